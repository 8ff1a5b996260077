// A performance both faces play: notes, MIDI and parameter changes at frames of a render.
#pragma once

#include <cstdint>
#include <vector>

struct ScoreEvent {
    enum Kind { kNoteOn, kNoteOff, kMidi, kParam } kind;
    uint32_t frame;
    uint8_t bytes[3]; // kNoteOn, kNoteOff: key and velocity; kMidi: the message
    int param;        // kParam: the index, and its value as a VST host sends it
    float normalized;
};
using Score = std::vector<ScoreEvent>;

// Notes with velocities, a chord, MIDI notes beside CLAP notes, pitch bend, controller 123 and
// parameter changes (switches, choices and linear knobs) at offsets inside blocks, and twice at
// one frame with a note. Its parameter values are ones whose plain value a CLAP host can give
// exactly: linear mappings of a float, and whole steps.
Score TestScore();
