// The processor half: bus arrangements, setup, and each block rendered in pieces between its
// parameter changes, so that a change lands on its sample as a VST 2.4 host's would between
// two process calls.
#include "Vst3Component.h"

#include "IPluginBase.h"

#include <algorithm>

vst3::tresult VST3_API Vst3Component::setBusArrangements(vst3::SpeakerArrangement*, int32_t numIns,
                                                         vst3::SpeakerArrangement* outputs,
                                                         int32_t numOuts) {
    const bool ours = numIns == 0 && numOuts == 1 && outputs && outputs[0] == vst3::kStereo;
    return ours ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::getBusArrangement(vst3::BusDirection direction, int32_t index,
                                                        vst3::SpeakerArrangement* arrangement) {
    if (!arrangement || direction != vst3::kOutput || index != 0) return vst3::kInvalidArgument;
    *arrangement = vst3::kStereo;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::canProcessSampleSize(int32_t symbolicSampleSize) {
    const bool known =
        symbolicSampleSize == vst3::kSample32 || symbolicSampleSize == vst3::kSample64;
    return known ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::setupProcessing(vst3::ProcessSetup* setup) {
    if (!setup || canProcessSampleSize(setup->symbolicSampleSize) != vst3::kResultTrue ||
        setup->maxSamplesPerBlock < 1 || setup->maxSamplesPerBlock > kMaxBlockFrames)
        return vst3::kInvalidArgument;
    // The buffers are sized here: never while a block may be rendering.
    if (active) return vst3::kResultFalse;
    if (!core->SetSampleRate(setup->sampleRate)) return vst3::kInvalidArgument;
    core->SetMaxBlock(setup->maxSamplesPerBlock);
    maxBlock = setup->maxSamplesPerBlock;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::setProcessing(vst3::TBool) {
    return vst3::kResultOk;
}

uint32_t VST3_API Vst3Component::getTailSamples() {
    // Release tails run as long as a voice sounds: the host must keep calling.
    return 0xFFFFFFFFu;
}

vst3::tresult VST3_API Vst3Component::process(vst3::ProcessData* data) {
    if (!data || data->numSamples < 0) return vst3::kInvalidArgument;
    core->MarkAudioThread();
    const int frames = data->numSamples;
    pieces.Begin(data->inputParameterChanges, data->inputEvents, frames);
    vst3::AudioBusBuffers* out = data->numOutputs >= 1 ? data->outputs : nullptr;
    const bool wide = data->symbolicSampleSize == vst3::kSample64;
    const bool usable =
        frames > 0 && out && out->numChannels >= 2 &&
        (wide ? out->channelBuffers64 && out->channelBuffers64[0] && out->channelBuffers64[1]
              : out->channelBuffers32 && out->channelBuffers32[0] && out->channelBuffers32[1]);
    if (!usable) {
        // A flush or a block without buffers: its changes and messages still arrive.
        vst3::ParamID id = 0;
        vst3::ParamValue value = 0.0;
        while (pieces.TakeDueChange(frames, &id, &value))
            ApplyParameter(id, value);
        int count = 0;
        while ((count = pieces.TakeMidi(0, 1, true)) > 0)
            core->QueueMidiMessages(pieces.Batch(), count);
        return vst3::kResultOk;
    }
    if (wide)
        RenderPieces(out->channelBuffers64, frames);
    else
        RenderPieces(out->channelBuffers32, frames);
    out->silenceFlags = 0;
    return vst3::kResultOk;
}

template <typename Sample> void Vst3Component::RenderPieces(Sample** outputs, int frames) {
    vst3::ParamID id = 0;
    vst3::ParamValue value = 0.0;
    for (int position = 0; position < frames;) {
        while (pieces.TakeDueChange(position, &id, &value))
            ApplyParameter(id, value);
        // A block longer than announced renders in pieces the buffers were sized for.
        const int end = std::min({pieces.NextChange(position), position + maxBlock, frames});
        int count = 0;
        while ((count = pieces.TakeMidi(position, end, end == frames)) == BlockPieces::kMidiBatch)
            core->QueueMidiMessages(pieces.Batch(), count);
        Sample* piece[2] = {outputs[0] + position, outputs[1] + position};
        RenderPiece(piece, end - position, pieces.Batch(), count);
        position = end;
    }
    while (pieces.TakeDueChange(frames, &id, &value))
        ApplyParameter(id, value);
}

void Vst3Component::RenderPiece(float** outputs, int frames, const MidiMessage* midi, int count) {
    core->ProcessFloat(nullptr, outputs, frames, midi, count, false);
}

void Vst3Component::RenderPiece(double** outputs, int frames, const MidiMessage* midi, int count) {
    core->ProcessDouble(nullptr, outputs, frames, midi, count);
}
