// Kolvane: identity, construction order, and the hooks that hand work to the engine.
#include "Kolvane.h"

#include "EditorLayout.h"
#include "FactoryPresets.h"
#include "IGraphics.h"
#include "ParamId.h"
#include "ParameterTable.h"
#include "PluginInstance.h"

#include <algorithm>

namespace {
constexpr int32_t FourCharCode(const char (&code)[5]) {
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}

const PluginIdentity kIdentity = {
    "Kolvane",            // effect name
    "",                   // product name
    "Dervani",            // maker
    FourCharCode("KvQr"), // unique identifier
    0x00010000,           // version 1.0.0
    "0-1 0-2",            // channel IO: no inputs, one or two outputs
    kParamCount,
    128,  // program slots
    true, // instrument
    true, // handles MIDI
};

const ProductDescription kDescription = {
    "com.dervani.kolvane",
    kIdentity.effectName,
    kIdentity.makerName,
    "",
    "An eight-voice synthesizer: two oscillators, FM, a resonant low-pass filter, three envelopes",
    kIdentity.isInstrument,
};
} // namespace

const ProductDescription& DescribeProduct() {
    return kDescription;
}

Kolvane::Kolvane(audioMasterCallback host) : Kolvane(host, nullptr) {}

Kolvane::Kolvane(IHostServices& host) : Kolvane(nullptr, &host) {}

Kolvane::Kolvane(audioMasterCallback vstCallback, IHostServices* otherHost)
    : IPluginVST(kIdentity, vstCallback, otherHost) {
    DefineParameters(*this);
    const IParameter* mix = Param(kOscMix);
    engine.paramValues[kOscMix] = mix->Maximum() + mix->Minimum() - mix->Value();
    // The cutoff smoothing starts at the cutoff itself, so a first note is not swept open.
    engine.paramValues[kFilterCutoff] = Param(kFilterCutoff)->Value();
    DefineFactoryPresets(*this);
    BuildEditor(*this, &editorControls);
    FillEmptyPresets("Empty", PresetCount());
    Effect()->numPrograms = std::max(Effect()->numPrograms, 1);
}

Kolvane::~Kolvane() {
    // The window layer may run on its own thread: stop it while the engine still exists.
    if (editor) editor->CloseEditorWindow();
}

void Kolvane::ResetDsp() {
    LockGuard hold(stateLock);
    engine.SetSampleRate(sampleRate);
}

void Kolvane::ParamChanged(int index) {
    LockGuard hold(stateLock);
    const IParameter* param = Param(index);
    if (!param) return;
    engine.ApplyParamChange(index, param->Value(), param->Minimum(), param->Maximum());
    if (DimmingReads(index)) UpdateControlDimming();
}

void Kolvane::NotifyAllParamsChanged() {
    LockGuard hold(stateLock);
    for (int i = 0; i < ParamCount(); ++i) {
        const IParameter* param = Param(i);
        engine.ApplyParamChange(i, param->Value(), param->Minimum(), param->Maximum());
    }
    // The dimming reads only the final values, so one pass after the last stands for all.
    UpdateControlDimming();
}

void Kolvane::RenderBlock(double**, double** outputs, int frameCount) {
    engine.RenderBlock(outputs, frameCount, Param(kFilterCutoff)->Value());
}

void Kolvane::QueueMidi(const MidiMessage* message) {
    if (message) engine.QueueMidi(*message);
}

void Kolvane::ResetSoundState() {
    engine.ResetSound();
}

void Kolvane::ChokeNoteState(int note) {
    engine.ChokeNote(note);
}
