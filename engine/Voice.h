// One voice: FM modulator, two split oscillator pairs, three envelopes and the filter.
#pragma once

#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"

#include <cstdint>

// The longest run of samples a voice is rendered through in one call.
constexpr int kRunLength = 256;

// What every voice reads: the block's settings, and per sample of the current run (indexed by
// the sample's position in the run's batch) the values the engine computes once for all voices.
struct VoiceInputs {
    double dt;
    const double* vibrato;     // the global vibrato value
    const double* driftFactor; // 1 + the global pitch drift
    const double* weight1;     // sqrt(1 - w): oscillator 1's share of the equal-power mix
    const double* weight2;     // sqrt(w): oscillator 2's share
    const double* mix;         // w, the smoothed oscillator mix
    const double* cutoff;      // the smoothed "Filter cutoff" times (1 + drift)
    const bool* osc2Heard;     // w > 0.01: oscillator 2's pair is mixed in
    EnvelopeSettings volumeEnvelope;
    EnvelopeSettings modulationEnvelope;
    EnvelopeSettings vibratoEnvelope; // fades the vibrato in after a note starts
    FilterSettings filter;
    double glideRate;
    double vibratoAmount; // fraction of the frequency; negative: both pairs, else oscillator 2
    double fmOffset;      // FM coarse plus fine, semitones
    double volumeToFm;    // semitones at full volume envelope output
    double modulationToFm;
    double vibratoToFm;
    int32_t fmMode; // integer part of "FM mode"
    bool fmOn;      // FM mode 1 or 2
    bool split1;    // "Oscillator 1 split" is not 0
    bool split2;    // "Oscillator 2 split" is not 0
    // For the whole block: every split level at its target (full for a split that is on, 0
    // for one that is off), so none moves; the filter off and faded out in every voice, so it
    // stays bypassed. A note start keeps both true (it sets the levels from the splits and the
    // switch), except for a noise partner, which is therefore never counted at rest.
    bool splitsAtRest;
    bool filterAtRest;
};

struct Voice {
    explicit Voice(const double* paramValues) : params(paramValues) {}

    // Begins the note whose pitch and velocity the note logic has just set. A silent voice
    // restarts from a clean state; a sounding one re-attacks from where it is.
    void StartNote();

    // Sets all three envelopes to release (note off, all notes off, voice-mode change).
    void Release();

    // Ends the voice's sound at once: envelopes off at 0, the filter emptied, no pitch bend.
    void Silence();

    // Envelopes off and the filter settled at 0: every sample would find the voice silent, and
    // only a note start changes that.
    bool AtRest() const;

    // Volume envelope output with velocity sensitivity: the voice's loudness.
    double Loudness() const;

    // A triangle (its integrator) or noise (its state) among the waveforms the two pairs play
    // or fade from: oscillator state that a note from silence does not reset.
    bool OscillatorsKeepState() const;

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
};

// Samples first to end - 1 of one voice into out[first] to out[end - 1] (VoiceSample in
// VoiceSteps.h, per sample).
void RenderVoiceRun(Voice& voice, const VoiceInputs& in, int first, int end, double* out);
