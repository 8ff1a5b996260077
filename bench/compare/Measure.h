// The measurements of the CPU comparison: held chords, the tail after a release, instances.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct RenderSettings {
    double sampleRate = 48000.0;
    int blockSize = 256;
    double seconds = 5.0;
};

// A module as one row plays it: its program (-1 keeps the one it starts with), normalised
// parameter values set after the program, and KOLVANE_LANES for its instances (empty: unset).
struct Contender {
    std::string label;
    std::string modulePath;
    int program = -1;
    std::vector<std::pair<int, float>> params;
    std::string lanes;
};

// Opens a fresh instance and times the render of a chord of `notes` notes (0: no note) held
// for the whole length: nanoseconds per frame, and the RMS of the left output.
bool TimeHeldChord(const Contender& contender, const RenderSettings& settings, int notes,
                   double& nanosecondsPerFrame, double& rms, std::string& error);

// An eight-note chord held for a second and released: how long the sound goes on after the
// release (until the last non-zero sample), what the blocks cost from 0.1 s after that sample
// for a second, and what blocks of silence cost in the same instance afterwards.
struct TailResult {
    double soundSeconds = 0.0;
    double nanosecondsPerFrame = 0.0;
    double idleNanosecondsPerFrame = 0.0;
    bool ended = false; // false: still sounding at the cap
};
bool TimeTail(const Contender& contender, const RenderSettings& settings, double capSeconds,
              TailResult& result, std::string& error);

// Instances opened and activated one after another beside a first one: the memory each holds
// from the allocator after its first block, and the median time from the entry point to processing
// switched on.
struct InstanceCost {
    double mebibytesEach = 0.0;
    double openMilliseconds = 0.0;
};
bool MeasureInstances(const Contender& contender, const RenderSettings& settings, int count,
                      InstanceCost& result, std::string& error);

double Median(std::vector<double> values);
