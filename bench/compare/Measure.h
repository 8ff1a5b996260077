// Times one instrument rendering a held chord through the renderer's host, round by round.
#pragma once

#include <string>
#include <vector>

struct RenderSettings {
    double sampleRate = 44100.0;
    int blockSize = 256;
    double seconds = 20.0;
};

// A module and the program it plays; -1 keeps the program the plug-in starts with.
struct Contender {
    std::string label;
    std::string modulePath;
    int program = -1;
};

struct RoundResult {
    double nanosecondsPerFrame = 0.0;
    double rms = 0.0; // of the left output, to tell sound from silence
};

// Opens a fresh instance, selects the program, and times the render of an eight-note chord
// held for the whole length. False with a reason when the instance cannot be set up.
bool MeasureRound(const Contender& contender, const RenderSettings& settings, RoundResult& result,
                  std::string& error);

double Median(std::vector<double> values);
