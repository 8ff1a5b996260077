// The fixed performance that every build of the module plays, so that their outputs compare.
#pragma once

#include "VstHost.h"

#include <vector>

// Creates an instance through `entry`, plays the performance (programs, parameter changes and
// MIDI over blocks of varying size) with processDoubleReplacing at 44100 Hz, and closes the
// instance. `samples` receives the left and right output of every frame, interleaved.
// Returns false when no instance could be created.
bool RenderScenario(EntryProc entry, std::vector<double>* samples);

// One sample per line, with the digits that give back the same double when read.
bool WriteSamples(const char* path, const std::vector<double>& samples);
bool ReadSamples(const char* path, std::vector<double>* samples);
