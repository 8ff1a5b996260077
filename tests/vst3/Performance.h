// One performance played through both faces: the VST 3 instance gets each block's notes as
// events and its parameter, program and controller changes as parameter points at their
// offsets; the VST 2.4 reference gets the same as a VST 2.4 host gives them, the block cut at
// each parameter or program change and the controllers as MIDI.
#pragma once

#include "Vst2Reference.h"
#include "Vst3TestHost.h"

#include <vector>

enum class CueKind { kNoteOn, kNoteOff, kParameter, kProgram, kPitchBend, kAllNotesOff };

struct Cue {
    int frame; // from the start of the performance
    CueKind kind;
    int number;  // pitch, parameter index or program
    int data;    // velocity, 14-bit bend or controller value
    float value; // a parameter's normalised value
};

struct Playing {
    const std::vector<Cue>* cues;
    std::vector<int> blocks; // frames of each block, repeated until `frames` are rendered
    int frames;
};

// The score every render test plays: notes, bends, all-notes-off, parameter and program
// changes inside blocks.
const std::vector<Cue>& TestScore();

// Interleaved left and right of every frame, as doubles.
std::vector<double> RenderVst3(Vst3Instance& plugin, const Playing& playing, bool wide);
std::vector<double> RenderVst2(Vst2Reference& reference, const Playing& playing, bool wide,
                               int maxPiece);
double PeakOf(const std::vector<double>& samples);
