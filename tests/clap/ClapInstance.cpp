// The score through the CLAP plug-in: each block's events at their offsets in one process call.
#include "ClapInstance.h"

#include <algorithm>

// Takes a position in the plug-in's list, not an ID. The record stays zeroed when the plug-in has
// no params extension.
clap_param_info ParamInfo(ClapHost& host, uint32_t index) {
    clap_param_info info = {};
    const auto* params = host.Extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (params) params->get_info(host.plugin, index, &info);
    return info;
}

// Maps 0 to 1 linearly onto the reported range: 0.5 on a range of 20 to 8000 gives 4010.
double PlainFor(ClapHost& host, int param, float normalized) {
    const clap_param_info info = ParamInfo(host, static_cast<uint32_t>(param));
    return info.min_value + (info.max_value - info.min_value) * static_cast<double>(normalized);
}

// The score must be sorted by frame and block must be above zero, or the loop would not advance.
// With blocks of 256, an event at frame 300 goes into the second block at offset 44. Events at or
// after `frames` are not sent.
void RenderScore(ClapHost& host, const Score& score, uint32_t frames, uint32_t block,
                 std::vector<float>* left, std::vector<float>* right) {
    left->clear();
    right->clear();
    size_t next = 0;
    for (uint32_t start = 0; start < frames; start += block) {
        // The last block may be shorter: 1000 frames in blocks of 256 end with one of 232.
        const uint32_t end = std::min(frames, start + block);
        EventList events;
        // The position carries over between blocks, so each event is sent once.
        for (; next < score.size() && score[next].frame < end; ++next) {
            const ScoreEvent& e = score[next];
            const uint32_t time = e.frame - start;
            switch (e.kind) {
            case ScoreEvent::kNoteOn:
                events.NoteOn(time, e.bytes[0], e.bytes[1] / 127.0);
                break;
            case ScoreEvent::kNoteOff:
                events.NoteOff(time, e.bytes[0], e.bytes[1] / 127.0);
                break;
            case ScoreEvent::kMidi:
                events.Midi(time, e.bytes[0], e.bytes[1], e.bytes[2]);
                break;
            case ScoreEvent::kParam:
                events.Param(time, static_cast<clap_id>(e.param),
                             PlainFor(host, e.param, e.normalized));
                break;
            }
        }
        std::vector<float> l, r;
        host.Process(end - start, &events, nullptr, &l, &r);
        left->insert(left->end(), l.begin(), l.end());
        right->insert(right->end(), r.begin(), r.end());
    }
}
