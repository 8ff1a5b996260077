// The synthesizer engine of one plug-in instance: value cache, MIDI intake, voices, render loop.
#pragma once

#include "MidiMessage.h"

constexpr int kVoiceCount = 8;
constexpr int kParamCount = 38;
constexpr int kParamSlots = 39;   // one slot per parameter plus the oscillator-mix target
constexpr int kMixTargetSlot = 38;

// The engine has no host, window or lock of its own. Its owner (the product class) holds the
// instance's stateLock around every call, and fills paramValues through ApplyParamChange;
// tests may fill paramValues themselves.
class SynthEngine {
public:
    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // The parameter value cache in the form the voices read it.
    double paramValues[kParamSlots];

    // dt = 1 / sampleRate. Until this first runs, dt is 0 and the engine renders silence.
    void SetSampleRate(double sampleRate);

    // Stores a message in time order; it takes effect when RenderBlock reaches its offset.
    void QueueMidi(const MidiMessage& message);

    // Translates parameter `index`'s new plain value into paramValues and the voices.
    void ApplyParamChange(int index, double value, double minimum, double maximum);

    // Renders frameCount samples into outputs[0] and outputs[1] (identical mono signal).
    // cutoffTarget is the plain value of "Filter cutoff", the target of the cutoff smoothing.
    void RenderBlock(double* const* outputs, int frameCount, double cutoffTarget);
};
