// One voice: FM modulator, two split oscillator pairs, three envelopes and the filter.
#pragma once

#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"

#include <cstdint>

struct Voice {
    explicit Voice(const double* paramValues) : params(paramValues) {}

    // Begins the note whose pitch and velocity the note logic has just set. A silent voice
    // restarts from a clean state; a sounding one re-attacks from where it is.
    void StartNote();

    // One sample. vibrato is the global vibrato value, drift the global pitch drift.
    double Render(double dt, double vibrato, double drift);

    // Sets all three envelopes to release (note off, all notes off, voice-mode change).
    void Release();

    // Volume envelope output with velocity sensitivity: the voice's loudness.
    double Loudness() const;

    const double* params; // the engine's value cache
    Oscillator modulator; // FM source, always a sine
    Oscillator osc1;
    Oscillator osc1Partner;
    Oscillator osc2;
    Oscillator osc2Partner;
    Envelope volumeEnvelope;
    Envelope modulationEnvelope;
    Envelope vibratoEnvelope;
    Filter filter;
    int32_t note = 69;
    double targetFrequency = 440.0;
    double currentFrequency = 440.0;
    double pitchBend = 1.0;
    double velocity = 0.0; // (velocity / 128)^1.25
    double osc1Ratio = 1.0;
    double osc1SplitRatio = 1.0;
    double osc1SplitInverse = 1.0;
    double osc1SplitMix = 0.0;
    double osc2Ratio = 1.0;
    double osc2SplitRatio = 1.0;
    double osc2SplitInverse = 1.0;
    double osc2SplitMix = 0.0;

private:
    void ResetFromSilence();
    void AdvanceEnvelopes(double dt);
    double MixOscillators(double f1, double f2, double dt);
};
