// The performance of the render comparison.
#include "Score.h"

#include "ParamId.h"

// Returns the fixed list of events that both renders play, sorted by frame, with the voice mode
// set before the first note. The last event is at frame 5000, inside the 6000 frames rendered.
Score TestScore() {
    using E = ScoreEvent;
    // Fields a kind does not use are zero. Pitch bend carries its low seven bits first: 0, 80 is
    // 80 * 128 = 10240, above the centre of 8192, and 0, 64 at frame 3000 is the centre again.
    return {
        {E::kParam, 0, {}, kVoiceMode, 0.0f}, // polyphonic, so the chord is a chord
        {E::kNoteOn, 10, {60, 100}, 0, 0},           {E::kNoteOn, 300, {64, 80}, 0, 0},
        {E::kMidi, 300, {0x91, 67, 127}, 0, 0},      {E::kParam, 301, {}, kFilterEnabled, 1.0f},
        {E::kParam, 301, {}, kFilterCutoff, 0.25f},  {E::kParam, 700, {}, kFilterResonance, 0.75f},
        {E::kMidi, 900, {0xE0, 0, 80}, 0, 0}, // bend up
        {E::kParam, 1100, {}, kOsc1Waveform, 0.6f},  {E::kParam, 1100, {}, kFmMode, 0.5f},
        {E::kParam, 1500, {}, kFmCoarse, 0.25f},     {E::kNoteOff, 1700, {64, 0}, 0, 0},
        {E::kParam, 2000, {}, kOscMix, 0.5f},        {E::kNoteOn, 2000, {72, 1}, 0, 0},
        {E::kMidi, 2400, {0xB3, 123, 0}, 0, 0}, // all notes off
        {E::kParam, 2600, {}, kMasterVolume, 0.75f}, {E::kNoteOn, 2900, {48, 127}, 0, 0},
        {E::kMidi, 3000, {0xE0, 0, 64}, 0, 0},       {E::kParam, 3333, {}, kVolToCutoff, 0.625f},
        {E::kNoteOff, 4100, {48, 64}, 0, 0},         {E::kNoteOn, 4101, {50, 90}, 0, 0},
        {E::kMidi, 5000, {0x80, 50, 0}, 0, 0},
    };
}
