// Construction, base hook bodies, editor binding and channel records of a plug-in instance.
#include "IPluginBase.h"

#include "EditorBinding.h"
#include "FixedText.h"
#include "FloatMode.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Sets `connected` on channels [start, start + count); an unconnected channel's entry points at
// its own scratch buffer, so an input reads silence and an output renders into it unseen.
template <typename Channel>
void SetConnections(std::vector<Channel>& channels, int start, int count, bool connected) {
    int64_t end = std::min<int64_t>(int64_t{start} + count, static_cast<int64_t>(channels.size()));
    for (int64_t i = std::max(start, 0); i < end; ++i) {
        Channel& channel = channels[static_cast<size_t>(i)];
        channel.connected = connected;
        if (!connected) *channel.pointerSlot = channel.scratch.data();
    }
}

// Gives every channel frames zeroed doubles of scratch. Every entry is pointed at the new
// storage: one left on the old storage would address freed memory.
template <typename Channel> void ResizeScratch(std::vector<Channel>& channels, int frames) {
    for (Channel& channel : channels) {
        channel.scratch.assign(static_cast<size_t>(frames), 0.0);
        *channel.pointerSlot = channel.scratch.data();
    }
}

// The host of an instance built without one: it hears nothing and answers nothing.
class NoHostServices final : public IHostServices {
public:
    void BeginEdit(int) override {}
    void Automate(int, double) override {}
    void EndEdit(int) override {}
};
NoHostServices noHost;
} // namespace

void IHostServices::TimeSignature(int* numerator, int* denominator) {
    if (numerator) *numerator = 0;
    if (denominator) *denominator = 0;
}

IPluginBase::IPluginBase(const PluginIdentity& identity, IHostServices* services)
    : uniqueId(identity.uniqueId), version(identity.version), isInstrument(identity.isInstrument),
      handlesMidi(identity.handlesMidi),
      params(static_cast<size_t>(std::max(identity.paramCount, 0))),
      presets(static_cast<size_t>(std::max(identity.presetCount, 0))),
      hostServices(services ? services : &noHost) {
    CopyFixedText(effectName, kIdentityTextSize, identity.effectName);
    CopyFixedText(productName, kIdentityTextSize, identity.productName);
    CopyFixedText(makerName, kIdentityTextSize, identity.makerName);
    ParseChannelIO(identity.channelIO);
}

// The editor goes first, while the parameters it shows still exist; the members follow in
// reverse order of declaration.
IPluginBase::~IPluginBase() {
    delete Binding(editor);
}

void IPluginBase::ParseChannelIO(const char* text) {
    int maxInputs = 0;
    int maxOutputs = 0;
    for (const char* token = text; token && *token != '\0';) {
        ChannelIOPair pair;
        const char* end = token;
        pair.inputs = ParseLeadingInt(token, &end);
        if (end != token && *end == '-') pair.outputs = ParseLeadingInt(end + 1, nullptr);
        channelIOPairs.push_back(pair);
        maxInputs = std::max(maxInputs, pair.inputs);
        maxOutputs = std::max(maxOutputs, pair.outputs);
        token = std::strchr(token, ' ');
        if (token) ++token;
    }
    inputPointers.assign(static_cast<size_t>(maxInputs), nullptr);
    outputPointers.assign(static_cast<size_t>(maxOutputs), nullptr);
    inputChannels.resize(static_cast<size_t>(maxInputs));
    outputChannels.resize(static_cast<size_t>(maxOutputs));
    for (size_t i = 0; i < inputChannels.size(); ++i)
        inputChannels[i].pointerSlot = &inputPointers[i];
    for (size_t i = 0; i < outputChannels.size(); ++i)
        outputChannels[i].pointerSlot = &outputPointers[i];
}

void IPluginBase::ResetDsp() {
    LockGuard hold(stateLock);
}

void IPluginBase::ParamChanged(int) {
    LockGuard hold(stateLock);
}

void IPluginBase::RenderBlock(double** inputs, double** outputs, int frameCount) {
    if (!outputs || frameCount <= 0) return;
    size_t bytes = sizeof(double) * static_cast<size_t>(frameCount);
    for (int i = 0; i < OutputCount(); ++i) {
        if (!outputs[i]) continue;
        if (inputs && i < InputCount() && inputs[i]) {
            std::memmove(outputs[i], inputs[i], bytes);
        } else {
            std::fill(outputs[i], outputs[i] + frameCount, 0.0);
        }
    }
}

void IPluginBase::ActivationChanged(bool) {
    LockGuard hold(stateLock);
}

void IPluginBase::QueueMidi(const MidiMessage* message) {
    SendMidiToHost(message);
}

bool IPluginBase::MidiNoteName(int, char* text) {
    if (text) text[0] = '\0';
    return false;
}

bool IPluginBase::ParamsMatchValues(const double* values, int startIndex) {
    if (!values) return false;
    for (int i = 0; i < ParamCount(); ++i) {
        float current = static_cast<float>(Param(i)->Value());
        float given = static_cast<float>(values[startIndex + i]);
        if (!(std::fabs(current - given) < 0.00001f)) return false;
    }
    return true;
}

void IPluginBase::SetParamFromEditor(int index, double normalized) {
    FloatModeScope mode; // the window thread is the host's on Windows: our arithmetic mode
    LockGuard hold(stateLock);
    IParameter* param = Param(index);
    if (!param) return;
    param->SetFromNormalized(normalized);
    HostAutomate(index, normalized);
    ParamChanged(index);
}

void IPluginBase::AttachEditor(IGraphics* graphics) {
    if (!graphics) return;
    LockGuard hold(stateLock);
    for (int i = 0; i < ParamCount(); ++i) {
        Binding(graphics)->SetControlsFromParam(i, Param(i)->NormalizedValue(), true);
    }
    editor = graphics;
}

void IPluginBase::HostEditBegin(int index) {
    hostServices->BeginEdit(index);
}

void IPluginBase::HostAutomate(int index, double normalized) {
    hostServices->Automate(index, normalized);
}

void IPluginBase::HostEditEnd(int index) {
    hostServices->EndEdit(index);
}

bool IPluginBase::SendMidiToHost(const MidiMessage* message) {
    return hostServices->SendMidi(message);
}

void IPluginBase::ProgramsChanged() {
    hostServices->ProgramsChanged();
}

void IPluginBase::HostRefreshDisplay() {
    hostServices->RefreshDisplay();
}

bool IPluginBase::IsOfflineRendering() {
    return hostServices->IsOfflineRendering();
}

int IPluginBase::HostSamplePosition() {
    return hostServices->SamplePosition();
}

double IPluginBase::HostTempo() {
    return hostServices->Tempo();
}

void IPluginBase::HostTimeSignature(int* numerator, int* denominator) {
    hostServices->TimeSignature(numerator, denominator);
}

void IPluginBase::HostTimeInfo(TimeInfo* info) {
    hostServices->GetTimeInfo(info);
}

void IPluginBase::EditorSizeChanged(int width, int height) {
    hostServices->ResizeEditor(width, height);
    EditorResized();
}

bool IPluginBase::SendSysExToHost(const SysExMessage* message) {
    return hostServices->SendSysEx(message);
}

// This product has no latency delay line; the wrapper also reports the value to the host.
void IPluginBase::SetLatencySamples(int samples) {
    latencySamples = samples;
}

void IPluginBase::RefreshControlsFromParams() {
    if (!editor) return;
    for (int i = 0; i < ParamCount(); ++i)
        Binding(editor)->SetControlsFromParam(i, Param(i)->Value(), false);
}

void IPluginBase::SetMaxBlockFrames(int frames) {
    // A negative count cannot size a buffer, nor a garbled huge one; both are ignored. A larger
    // block still renders whole.
    if (frames == maxBlockFrames || frames < 0 || frames > kMaxBlockFrames) return;
    ResizeScratch(inputChannels, frames);
    ResizeScratch(outputChannels, frames);
    maxBlockFrames = frames;
}

void IPluginBase::NotifyAllParamsChanged() {
    for (int i = 0; i < ParamCount(); ++i)
        ParamChanged(i);
}

bool IPluginBase::LegalIO(int inputs, int outputs) const {
    for (const ChannelIOPair& pair : channelIOPairs) {
        if ((inputs < 0 || pair.inputs == inputs) && (outputs < 0 || pair.outputs == outputs)) {
            return true;
        }
    }
    return false;
}

void IPluginBase::SetInputConnections(int start, int count, bool connected) {
    SetConnections(inputChannels, start, count, connected);
}

void IPluginBase::SetOutputConnections(int start, int count, bool connected) {
    SetConnections(outputChannels, start, count, connected);
}
