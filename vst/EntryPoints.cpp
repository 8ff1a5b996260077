// The five AEffect callbacks: three process paths and the parameter get and set.
#include "IPluginVST.h"

#include "FloatMode.h"
#include "IGraphics.h"

#include <cmath>

namespace {
// Entries of a host's channel array that our connected channels will consume.
template <typename Sample, typename Channel>
bool HostArrayUsable(Sample** array, const std::vector<Channel>& channels) {
    int consumed = 0;
    for (const Channel& channel : channels)
        if (channel.connected) {
            if (!array || !array[consumed]) return false;
            ++consumed;
        }
    return true;
}
} // namespace

bool IPluginVST::PrepareBlock(VstInt32 frames, bool outputsUsable) {
    // A malformed call from the host renders nothing rather than touching bad memory.
    if (frames <= 0 || !outputsUsable) return false;
    if (frames > maxBlockFrames) EnsureScratchFrames(frames);
    return true;
}

void IPluginVST::EnsureScratchFrames(int frames) {
    // A block larger than announced: grow instead of writing past the scratch buffers.
    for (InputChannel& channel : inputChannels) {
        channel.scratch.resize(static_cast<size_t>(frames), 0.0);
        if (!channel.connected) *channel.pointerSlot = channel.scratch.data();
    }
    for (OutputChannel& channel : outputChannels) {
        channel.scratch.resize(static_cast<size_t>(frames), 0.0);
        if (!channel.connected) *channel.pointerSlot = channel.scratch.data();
    }
    maxBlockFrames = frames;
}

void VSTCALLBACK IPluginVST::EntryProcessDoubleReplacing(AEffect* effect, double** inputs,
                                                         double** outputs, VstInt32 frames) {
    FloatModeScope mode; // the samples must not depend on the host's floating-point mode
    IPluginVST* plugin = FromEffect(effect);
    if (!plugin) return;
    plugin->AskForMidi();
    AudioLockGuard hold(plugin->stateLock);
    if (!HostArrayUsable(inputs, plugin->inputChannels) ||
        !plugin->PrepareBlock(frames, HostArrayUsable(outputs, plugin->outputChannels)))
        return;
    int next = 0;
    for (InputChannel& channel : plugin->inputChannels)
        if (channel.connected) *channel.pointerSlot = inputs[next++];
    next = 0;
    for (OutputChannel& channel : plugin->outputChannels)
        if (channel.connected) *channel.pointerSlot = outputs[next++];
    double** in = plugin->inputPointers.empty() ? nullptr : plugin->inputPointers.data();
    plugin->RenderBlock(in, plugin->outputPointers.data(), frames);
}

void VSTCALLBACK IPluginVST::EntryProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                                   VstInt32 frames) {
    FloatModeScope mode;
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->RenderFloatBlock(inputs, outputs, frames, false);
}

void VSTCALLBACK IPluginVST::EntryProcessAccumulating(AEffect* effect, float** inputs,
                                                      float** outputs, VstInt32 frames) {
    FloatModeScope mode;
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->RenderFloatBlock(inputs, outputs, frames, true);
}

void IPluginVST::RenderFloatBlock(float** inputs, float** outputs, VstInt32 frames,
                                  bool accumulate) {
    AskForMidi();
    AudioLockGuard hold(stateLock);
    if (!HostArrayUsable(inputs, inputChannels) ||
        !PrepareBlock(frames, HostArrayUsable(outputs, outputChannels)))
        return;
    PrepareFloatBlock(inputs, outputs, frames);
    if (accumulate) {
        RenderAndAccumulate(frames);
        return;
    }
    double** in = inputPointers.empty() ? nullptr : inputPointers.data();
    RenderBlock(in, outputPointers.data(), frames);
    CastDoublesToFloats(frames);
}

void IPluginVST::AskForMidi() {
    // Before the lock: a host may take a lock of its own in this callback while another of its
    // threads waits in our dispatcher. handlesMidi is fixed at construction.
    if (!handlesMidi) return;
    AudioCallOut out(stateLock);
    CallHost(audioMasterWantMidi);
}

void IPluginVST::PrepareFloatBlock(float** inputs, float** outputs, VstInt32 frames) {
    AttachFloatInputs(inputs, frames);
    int next = 0;
    for (OutputChannel& channel : outputChannels) {
        if (!channel.connected) continue;
        *channel.pointerSlot = channel.scratch.data();
        channel.hostBuffer = outputs[next++];
    }
}

void IPluginVST::AttachFloatInputs(float** inputs, VstInt32 frames) {
    int next = 0;
    for (InputChannel& channel : inputChannels) {
        if (!channel.connected) continue;
        const float* source = inputs[next++];
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
            channel.scratch[i] = source[i];
        *channel.pointerSlot = channel.scratch.data();
    }
}

void IPluginVST::RenderAndAccumulate(VstInt32 frames) {
    double** in = inputPointers.empty() ? nullptr : inputPointers.data();
    RenderBlock(in, outputPointers.data(), frames);
    for (OutputChannel& channel : outputChannels) {
        if (!channel.connected) continue;
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
            channel.hostBuffer[i] += static_cast<float>(channel.scratch[i]);
    }
}

void IPluginVST::CastDoublesToFloats(VstInt32 frames) {
    for (OutputChannel& channel : outputChannels) {
        if (!channel.connected) continue;
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
            channel.hostBuffer[i] = static_cast<float>(channel.scratch[i]);
    }
}

float VSTCALLBACK IPluginVST::EntryGetParameter(AEffect* effect, VstInt32 index) {
    FloatModeScope mode;
    IPluginVST* plugin = FromEffect(effect);
    if (!plugin) return 0.0f;
    LockGuard hold(plugin->stateLock);
    const IParameter* param = plugin->Param(index);
    return param ? static_cast<float>(param->NormalizedValue()) : 0.0f;
}

void VSTCALLBACK IPluginVST::EntrySetParameter(AEffect* effect, VstInt32 index, float value) {
    FloatModeScope mode; // parameter mappings reach the engine: the same arithmetic in any host
    IPluginVST* plugin = FromEffect(effect);
    if (!plugin) return;
    LockGuard hold(plugin->stateLock);
    IParameter* param = plugin->Param(index);
    // A careless automation lane must not put NaN or infinity into the engine.
    if (!param || !std::isfinite(value)) return;
    if (plugin->editor) plugin->editor->SetControlsFromParam(index, value, true);
    param->SetFromNormalized(value);
    plugin->ParamChanged(index);
}
