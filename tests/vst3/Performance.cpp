// The score and the two block loops that play it.
#include "Performance.h"

#include "MidiEvents.h"
#include "ParamId.h"
#include "Vst3Names.h"

#include <algorithm>
#include <cmath>

namespace {
// Plays one list of cues through either plug-in interface and gathers the sound as interleaved
// doubles, so that two runs can be compared sample by sample. Both players walk the same blocks
// through ForEachBlock and pick cues with CuesIn, asking for MIDI cues and for parameter or
// program changes separately. PlayVst3 hands over a whole block with an offset for each change,
// while PlayVst2 splits it so that each change falls on the start of a piece. The plug-in has to
// be started before either is called.
bool IsMidi(const Cue& cue) {
    return cue.kind != CueKind::kParameter && cue.kind != CueKind::kProgram;
}

// The cues of [start, end) in score order, the controllers before notes at one frame.
std::vector<const Cue*> CuesIn(const Playing& playing, int start, int end, bool midi) {
    // The range is half open, so a cue on a block boundary belongs to the later block: with blocks
    // of 256 and 128, frame 256 is offset 0 of the second. The pointers lead into the cue list
    // itself, which has to stay in place while they are used.
    std::vector<const Cue*> found;
    for (const Cue& cue : *playing.cues)
        if (cue.frame >= start && cue.frame < end && IsMidi(cue) == midi) found.push_back(&cue);
    // The sort has to be stable: two notes, or two changes, on one frame compare equal and keep
    // their order in the score, as the two note-offs at frame 4000 do.
    std::stable_sort(found.begin(), found.end(), [](const Cue* a, const Cue* b) {
        const bool aNote = a->kind == CueKind::kNoteOn || a->kind == CueKind::kNoteOff;
        const bool bNote = b->kind == CueKind::kNoteOn || b->kind == CueKind::kNoteOff;
        return a->frame != b->frame ? a->frame < b->frame : (!aNote && bNote);
    });
    return found;
}

// Appends to `out`, so the blocks follow one another. Widening a float to double is exact, so no
// difference between two float renders is lost.
template <typename Sample>
void Interleave(const std::vector<Sample>& left, const std::vector<Sample>& right, int frames,
                std::vector<double>* out) {
    for (int i = 0; i < frames; ++i) {
        out->push_back(static_cast<double>(left[static_cast<size_t>(i)]));
        out->push_back(static_cast<double>(right[static_cast<size_t>(i)]));
    }
}

// Block sizes in order until `frames` are covered.
template <typename Visit> void ForEachBlock(const Playing& playing, Visit visit) {
    // Counts blocks without wrapping; the modulo repeats the list. With {480, 17} and 14000
    // frames, 28 rounds cover 13916 and the next 480 is cut to the 84 left. `blocks` must not be
    // empty, and its sizes must be positive for the loop to advance.
    size_t next = 0;
    for (int start = 0; start < playing.frames;) {
        const int frames =
            std::min(playing.blocks[next++ % playing.blocks.size()], playing.frames - start);
        visit(start, frames);
        start += frames;
    }
}

template <typename Sample>
std::vector<double> PlayVst3(Vst3Instance& plugin, const Playing& playing) {
    std::vector<double> out;
    ForEachBlock(playing, [&](int start, int frames) {
        // Both lists are made anew for each block, so no event or change is sent twice.
        EventList events;
        ParameterChanges changes;
        for (const Cue* cue : CuesIn(playing, start, start + frames, true)) {
            const int at = cue->frame - start;
            if (cue->kind == CueKind::kNoteOn)
                events.NoteOn(at, 0, cue->number, cue->data / 127.0f);
            if (cue->kind == CueKind::kNoteOff)
                events.NoteOff(at, 0, cue->number, cue->data / 127.0f);
            // Scales the 14-bit bend to 0..1. The centre 0x2000 gives 8192 / 16383, a little above
            // 0.5.
            if (cue->kind == CueKind::kPitchBend)
                changes.Add(kolvane_vst3::kPitchBendParamId, at, cue->data / 16383.0);
            if (cue->kind == CueKind::kAllNotesOff)
                changes.Add(kolvane_vst3::kAllNotesOffParamId, at, cue->data / 127.0);
        }
        for (const Cue* cue : CuesIn(playing, start, start + frames, false)) {
            const int at = cue->frame - start;
            // A parameter's index serves unchanged as its VST 3 id. A program becomes a step of
            // 1/127, so program 14 is sent as about 0.110.
            if (cue->kind == CueKind::kParameter)
                changes.Add(static_cast<vst3::ParamID>(cue->number), at, cue->value);
            else
                changes.Add(kolvane_vst3::kProgramParamId, at, cue->number / 127.0);
        }
        std::vector<Sample> left(static_cast<size_t>(frames)), right(left.size());
        // The branch has to be chosen at compile time: a double buffer would not compile as an
        // argument of Process.
        if constexpr (sizeof(Sample) == 8)
            plugin.ProcessDouble(frames, left.data(), right.data(), &events, &changes);
        else
            plugin.Process(frames, left.data(), right.data(), &events, &changes);
        Interleave(left, right, frames, &out);
    });
    return out;
}

// Builds the message for channel 0, the same channel PlayVst3 uses. `offset` counts from the start
// of the piece, not of the block.
VstMidiEvent ToMidi(const Cue& cue, int offset) {
    switch (cue.kind) {
    case CueKind::kNoteOn:
        return MakeMidiEvent(offset, 0x90, static_cast<uint8_t>(cue.number),
                             static_cast<uint8_t>(cue.data));
    case CueKind::kNoteOff:
        return MakeMidiEvent(offset, 0x80, static_cast<uint8_t>(cue.number),
                             static_cast<uint8_t>(cue.data));
    case CueKind::kPitchBend:
        // The low seven bits go first, then the high seven: 0x3000 becomes 0 and 96, the centre
        // 0x2000 becomes 0 and 64.
        return MakeMidiEvent(offset, 0xE0, static_cast<uint8_t>(cue.data & 0x7F),
                             static_cast<uint8_t>(cue.data >> 7));
    default: // all notes off
        return MakeMidiEvent(offset, 0xB0, 123, static_cast<uint8_t>(cue.data));
    }
}

// SetParameter and the program change carry no frame offset, so they act from the start of the
// next render. In a block from 1024 to 1536, the change at 1500 gives the pieces 1024 to 1500 and
// 1500 to 1536.
template <typename Sample>
std::vector<double> PlayVst2(Vst2Reference& reference, const Playing& playing, int maxPiece) {
    std::vector<double> out;
    ForEachBlock(playing, [&](int start, int frames) {
        // The pieces: cut at each change after the block's start, and at the longest piece.
        std::vector<int> cuts = {start, start + frames};
        // The search starts one frame late because the block's start is already a cut.
        for (const Cue* cue : CuesIn(playing, start + 1, start + frames, false))
            cuts.push_back(cue->frame);
        // These cuts count from the block's start, not from the last change. A block of 1000 with
        // pieces of 64 is cut at 64, 128 and so on to 960, leaving 40 frames. `maxPiece` must be
        // positive.
        for (int at = start + maxPiece; at < start + frames; at += maxPiece)
            cuts.push_back(at);
        std::sort(cuts.begin(), cuts.end());
        // Two changes on one frame, as at 6500, give the same cut twice. Left in, it would make a
        // piece of no frames and apply those changes a second time.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int from = cuts[i];
            const int to = cuts[i + 1];
            // A window of one frame is enough, as a later change in the block starts a piece of
            // its own. The changes must be made before Render for the piece to sound with them.
            for (const Cue* cue : CuesIn(playing, from, from + 1, false)) {
                if (cue->kind == CueKind::kParameter)
                    reference.SetParameter(cue->number, cue->value);
                else
                    reference.Dispatch(effSetProgram, 0, cue->number);
            }
            std::vector<VstMidiEvent> midi;
            for (const Cue* cue : CuesIn(playing, from, to, true))
                midi.push_back(ToMidi(*cue, cue->frame - from));
            std::vector<Sample> left(static_cast<size_t>(to - from)), right(left.size());
            reference.Render(to - from, left.data(), right.data(), midi);
            Interleave(left, right, to - from, &out);
        }
    });
    return out;
}
} // namespace

// The list is built on the first call and lives until the program ends, so a Playing may keep its
// address. Cues beyond a run's `frames` are not played.
const std::vector<Cue>& TestScore() {
    using K = CueKind;
    // clang-format off
    static const std::vector<Cue> score = {
        {0, K::kProgram, 14, 0, 0},                       // FM through the filter
        {0, K::kParameter, kVoiceMode, 0, 0.0f},          // polyphonic
        {17, K::kNoteOn, 60, 100, 0},
        {30, K::kNoteOn, 64, 90, 0},
        {700, K::kNoteOn, 67, 127, 0},
        {1500, K::kParameter, kFilterCutoff, 0, 0.3f},    // inside a block
        {1500, K::kPitchBend, 0, 0x3000, 0},              // with a bend on the same frame
        {2100, K::kNoteOn, 72, 1, 0},                     // the softest note
        {2101, K::kParameter, kFilterResonance, 0, 0.8f},
        {2102, K::kParameter, kFilterResonance, 0, 0.6f}, // two changes one frame apart
        {3000, K::kPitchBend, 0, 0x2000, 0},
        {4000, K::kNoteOff, 60, 0, 0},
        {4000, K::kNoteOff, 64, 64, 0},
        {4600, K::kAllNotesOff, 0, 0, 0},
        {5000, K::kProgram, 1, 0, 0},                     // legato bass with glide
        {5003, K::kNoteOn, 36, 110, 0},
        {6020, K::kNoteOn, 43, 80, 0},
        {6500, K::kParameter, kOsc1Waveform, 0, 0.2f},
        {6500, K::kParameter, kMasterVolume, 0, 0.9f},
        {7001, K::kNoteOff, 36, 0, 0},
        {8333, K::kNoteOff, 43, 0, 0},
        {9000, K::kParameter, kVoiceMode, 0, 0.0f},
        {9001, K::kNoteOn, 48, 120, 0},
        {9002, K::kNoteOn, 55, 70, 0},
        {10500, K::kParameter, kVibratoAmount, 0, 0.9f},
        {12000, K::kNoteOff, 48, 0, 0},
        {12000, K::kNoteOff, 55, 0, 0},
    };
    // clang-format on
    return score;
}

std::vector<double> RenderVst3(Vst3Instance& plugin, const Playing& playing, bool wide) {
    return wide ? PlayVst3<double>(plugin, playing) : PlayVst3<float>(plugin, playing);
}

// `maxPiece` should not exceed the block size given to the reference's Start, since no piece is
// longer than it.
std::vector<double> RenderVst2(Vst2Reference& reference, const Playing& playing, bool wide,
                               int maxPiece) {
    return wide ? PlayVst2<double>(reference, playing, maxPiece)
                : PlayVst2<float>(reference, playing, maxPiece);
}

// Gives 0 for an empty list. A NaN sample leaves the peak as it was, because std::max keeps its
// first argument when the comparison is false.
double PeakOf(const std::vector<double>& samples) {
    double peak = 0.0;
    for (double sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}
