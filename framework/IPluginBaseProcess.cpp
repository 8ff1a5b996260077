// The core's process calls: the host's buffers to the channel records, MIDI to the queue, and
// one render under the lock's audio entry.
#include "IPluginBase.h"

#include "FloatMode.h"
#include "MidiMessage.h"

#include <algorithm>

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

template <typename Sample, typename Render>
void IPluginBase::ProcessBlock(Sample** inputs, Sample** outputs, int frames,
                               const MidiMessage* midi, int midiCount, Render&& render) {
    FloatModeScope mode; // the samples must not depend on the host's floating-point mode
    AskForMidi();
    AudioLockGuard hold(stateLock);
    QueueMidiMessages(midi, midiCount);
    if (HostArrayUsable(inputs, inputChannels) &&
        PrepareBlock(frames, HostArrayUsable(outputs, outputChannels)))
        render();
}

void IPluginBase::ProcessDouble(double** inputs, double** outputs, int frames,
                                const MidiMessage* midi, int midiCount) {
    ProcessBlock(inputs, outputs, frames, midi, midiCount, [&] {
        AttachDoubleBuffers(inputs, outputs);
        RenderChannels(frames);
    });
}

void IPluginBase::ProcessFloat(float** inputs, float** outputs, int frames, const MidiMessage* midi,
                               int midiCount, bool accumulate) {
    ProcessBlock(inputs, outputs, frames, midi, midiCount, [&] {
        AttachFloatBuffers(inputs, outputs, frames);
        RenderChannels(frames);
        CopyScratchToHost(frames, accumulate);
    });
}

void IPluginBase::QueueMidiMessages(const MidiMessage* messages, int count) {
    if (!messages || count <= 0) return;
    LockGuard hold(stateLock); // the audio thread's own entry: it goes ahead of other threads
    for (int i = 0; i < count; ++i)
        QueueMidi(&messages[i]);
}

void IPluginBase::ChokeNote(int note) {
    if (note > 127) return;
    FloatModeScope mode;
    LockGuard hold(stateLock);
    ChokeNoteState(note < 0 ? -1 : note);
}

void IPluginBase::AskForMidi() {
    // Before the lock: a host may take a lock of its own in this callback while another of its
    // threads waits in one of our calls. handlesMidi is fixed at construction.
    if (handlesMidi) hostServices->WantMidi();
}

bool IPluginBase::PrepareBlock(int frames, bool outputsUsable) {
    // A malformed call from the host renders nothing rather than touching bad memory.
    if (frames <= 0 || !outputsUsable) return false;
    if (frames > maxBlockFrames) EnsureScratchFrames(frames);
    return true;
}

void IPluginBase::EnsureScratchFrames(int frames) {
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

void IPluginBase::AttachDoubleBuffers(double** inputs, double** outputs) {
    int next = 0;
    for (InputChannel& channel : inputChannels)
        if (channel.connected) *channel.pointerSlot = inputs[next++];
    next = 0;
    for (OutputChannel& channel : outputChannels)
        if (channel.connected) *channel.pointerSlot = outputs[next++];
}

void IPluginBase::AttachFloatBuffers(float** inputs, float** outputs, int frames) {
    int next = 0;
    for (InputChannel& channel : inputChannels) {
        if (!channel.connected) continue;
        const float* source = inputs[next++];
        std::copy(source, source + frames, channel.scratch.begin());
        *channel.pointerSlot = channel.scratch.data();
    }
    next = 0;
    for (OutputChannel& channel : outputChannels) {
        if (!channel.connected) continue;
        *channel.pointerSlot = channel.scratch.data();
        channel.hostBuffer = outputs[next++];
    }
}

void IPluginBase::RenderChannels(int frames) {
    double** in = inputPointers.empty() ? nullptr : inputPointers.data();
    RenderBlock(in, outputPointers.data(), frames);
}

void IPluginBase::CopyScratchToHost(int frames, bool accumulate) {
    for (OutputChannel& channel : outputChannels) {
        if (!channel.connected) continue;
        const double* rendered = channel.scratch.data();
        float* out = channel.hostBuffer;
        if (accumulate) {
            for (int i = 0; i < frames; ++i)
                out[i] += static_cast<float>(rendered[i]);
        } else {
            for (int i = 0; i < frames; ++i)
                out[i] = static_cast<float>(rendered[i]);
        }
    }
}
