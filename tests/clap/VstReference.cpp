// The VST 2.4 reference: the shared module driven as a VST host drives it.
#include "VstReference.h"

#include <algorithm>
#include <cstring>

// Plays a score and queries texts and the bank through the AEffect entry points of the one module
// instance in `host`, which the constructor creates and, only if that succeeded, starts. The other
// methods use host.effect without a check, so a test has to see Ready() first. They all act on the
// same instance, so parameters set or typed earlier still hold when a later call renders or reads
// the bank.
VstReference::VstReference() {
    if (host.Create()) host.Start(44100.0f, 4096);
}

// Needs `score` sorted by frame and `block` of at least 1, since `next` walks the score once and
// `start` advances by `block`.
void VstReference::Render(const Score& score, uint32_t frames, uint32_t block,
                          std::vector<float>* left, std::vector<float>* right) {
    left->assign(frames, 0.0f);
    right->assign(frames, 0.0f);
    size_t next = 0;
    for (uint32_t start = 0; start < frames; start += block) {
        const uint32_t end = std::min(frames, start + block);
        uint32_t runStart = start;
        // Each run ends at a parameter change or at the block's end.
        while (runStart < end) {
            uint32_t runEnd = end;
            // Only a change strictly after runStart cuts the run: with a block of 64 and a change
            // at frame 20 the runs are 0-20 and 20-64, and the change is applied before the
            // second.
            for (size_t i = next; i < score.size() && score[i].frame < end; ++i)
                if (score[i].kind == ScoreEvent::kParam && score[i].frame > runStart) {
                    runEnd = score[i].frame;
                    break;
                }
            for (; next < score.size() && score[next].frame < runEnd; ++next) {
                const ScoreEvent& e = score[next];
                // Offsets count from the run, because each processReplacing call starts its own
                // frame 0.
                const int delta = static_cast<int>(e.frame - runStart);
                if (e.kind == ScoreEvent::kParam) {
                    host.effect->setParameter(host.effect, e.param, e.normalized);
                } else if (e.kind == ScoreEvent::kMidi) {
                    host.SendMidi(delta, e.bytes[0], e.bytes[1], e.bytes[2]);
                } else {
                    host.SendMidi(delta, e.kind == ScoreEvent::kNoteOn ? 0x90 : 0x80, e.bytes[0],
                                  e.bytes[1]);
                }
            }
            float* outputs[2] = {left->data() + runStart, right->data() + runStart};
            host.effect->processReplacing(host.effect, nullptr, outputs,
                                          static_cast<VstInt32>(runEnd - runStart));
            runStart = runEnd;
        }
    }
}

std::string VstReference::TextAfterEntry(int index, const std::string& text) {
    host.Dispatch(effString2Parameter, index, 0, const_cast<char*>(text.c_str()));
    char display[64] = {};
    char unit[64] = {};
    host.Dispatch(effGetParamDisplay, index, 0, display);
    host.Dispatch(effGetParamLabel, index, 0, unit);
    return unit[0] ? std::string(display) + " " + unit : std::string(display);
}

std::vector<uint8_t> VstReference::Bank() {
    void* data = nullptr;
    const VstIntPtr size = host.Dispatch(effGetChunk, 0, 0, &data);
    if (!data || size <= 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, as the chunk's memory belongs to the plugin.
    return std::vector<uint8_t>(bytes, bytes + size);
}

void VstReference::SetNormalized(int index, float value) {
    host.effect->setParameter(host.effect, index, value);
}
