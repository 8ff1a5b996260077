// The core's lifecycle, parameter, program and editor operations: what every face calls.
#include "IPluginBase.h"

#include "EditorBinding.h"
#include "FixedText.h"
#include "FloatMode.h"

#include <cmath>

namespace {
// Below this the engine's fastest smoothing steps (1000 per second) overshoot and diverge.
constexpr double kMinSampleRate = 1000.0;

} // namespace

void IPluginBase::Open() {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    NotifyAllParamsChanged();
}

bool IPluginBase::SetSampleRate(double rate) {
    if (!std::isfinite(rate) || rate < kMinSampleRate) return false;
    FloatModeScope mode;
    LockGuard hold(stateLock);
    sampleRate = rate;
    ResetDsp();
    return true;
}

void IPluginBase::SetMaxBlock(int frames) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    SetMaxBlockFrames(frames);
    ResetDsp();
}

void IPluginBase::SetActive(bool active) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    ActivationChanged(active);
    if (!active) ResetDsp();
}

void IPluginBase::ResetSound() {
    LockGuard hold(stateLock);
    ResetSoundState();
}

bool IPluginBase::SetParamNormalized(int index, double normalized) {
    FloatModeScope mode; // parameter mappings reach the engine: the same arithmetic in any host
    LockGuard hold(stateLock);
    IParameter* param = Param(index);
    // A careless automation lane must not put NaN or infinity into the engine.
    if (!param || !std::isfinite(normalized)) return false;
    if (editor) Binding(editor)->SetControlsFromParam(index, normalized, true);
    param->SetFromNormalized(normalized);
    ParamChanged(index);
    return true;
}

bool IPluginBase::SetParamPlain(int index, double plain) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    IParameter* param = Param(index);
    if (!param || !std::isfinite(plain)) return false;
    param->SetClamped(param->ClampedToStep(plain));
    if (editor) Binding(editor)->SetControlsFromParam(index, param->Value(), false);
    ParamChanged(index);
    return true;
}

bool IPluginBase::SetParamFromText(int index, const char* text) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    IParameter* param = Param(index);
    double plain = 0.0;
    if (!param || !text || !param->ValueFromText(text, &plain)) return false;
    if (editor) Binding(editor)->SetControlsFromParam(index, plain, false);
    param->SetClamped(plain);
    ParamChanged(index);
    return true;
}

double IPluginBase::ParamPlainValue(int index) {
    LockGuard hold(stateLock);
    const IParameter* param = Param(index);
    return param ? param->Value() : 0.0;
}

double IPluginBase::ParamNormalizedValue(int index) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    const IParameter* param = Param(index);
    return param ? param->NormalizedValue() : 0.0;
}

// Texts read only the parameter's fixed table, so they need no lock.
bool IPluginBase::FormatParam(int index, double plain, char* text) const {
    const IParameter* param = Param(index);
    if (!param || !text) return false;
    FloatModeScope mode;
    param->FormatForHost(plain, text);
    return true;
}

bool IPluginBase::ParseParam(int index, const char* text, double* plain) const {
    const IParameter* param = Param(index);
    if (!param || !text || !plain) return false;
    FloatModeScope mode;
    return param->ValueFromText(text, plain);
}

bool IPluginBase::SelectProgram(int index) {
    FloatModeScope mode;
    LockGuard hold(stateLock);
    // The program left keeps its edits, also when the request names no program.
    ModifyCurrentPreset(nullptr);
    return SelectPreset(index);
}

void IPluginBase::RenameCurrentProgram(const char* name) {
    if (!name) return;
    FloatModeScope mode;
    LockGuard hold(stateLock);
    ModifyCurrentPreset(name);
    ProgramsChanged();
}

bool IPluginBase::CopyProgramName(int index, char* name) {
    if (!name || index < 0 || index >= PresetCount()) return false;
    LockGuard hold(stateLock);
    CopyFixedText(name, kPresetNameSize, PresetName(index));
    return true;
}

int IPluginBase::CurrentProgram() {
    LockGuard hold(stateLock);
    return currentPreset;
}

void IPluginBase::EditorSize(int* width, int* height) const {
    int w = 0;
    int h = 0;
    if (editor) Binding(editor)->EditorSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// The window is made, painted and taken down without stateLock: what it shows are the
// controls' atomics, and no other thread may wait while a window opens or its thread ends.
void* IPluginBase::OpenEditor(void* parent, bool hostRunsEvents) {
    if (!editor) return nullptr;
    Binding(editor)->SetHostRunsEvents(hostRunsEvents);
    void* window = Binding(editor)->OpenEditorWindow(parent);
    if (window) {
        LockGuard hold(stateLock);
        EditorOpened();
    }
    return window;
}

void IPluginBase::CloseEditor() {
    if (!editor) return;
    {
        LockGuard hold(stateLock);
        EditorClosing();
    }
    Binding(editor)->CloseEditorWindow();
}

int IPluginBase::EditorEventDescriptor() const {
    return editor ? Binding(editor)->EventDescriptor() : -1;
}

int IPluginBase::EditorTimerMilliseconds() const {
    return editor ? Binding(editor)->TimerMilliseconds() : 0;
}

void IPluginBase::RunEditorEvents() {
    if (editor) Binding(editor)->RunHostEvents();
}
