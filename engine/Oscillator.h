// One oscillator: normalised phase, six waveforms with a two-sample step correction, crossfades.
#pragma once

#include "EngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr int32_t kWaveSine = 0;
constexpr int32_t kWaveTriangle = 1;
constexpr int32_t kWaveSaw = 2;
constexpr int32_t kWaveSquare = 3;
constexpr int32_t kWavePulse = 4;
constexpr int32_t kWaveNoise = 5;
constexpr int32_t kWaveNone = 7;

// Rate per second of every smoothing, glide and crossfade in the engine (10 ms).
constexpr double kSmoothingRate = 100.0;

// The first noise state, 19.19191919191919 (bits 0x403331219DBCC486).
constexpr double kNoiseSeed = 0x1.331219DBCC486p+4;

struct Oscillator {
    int32_t previousWaveform = kWaveNone;
    int32_t waveform = kWaveSine;
    bool crossfading = false;
    double crossfadeAmount = 1.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double integrator = 0.0;
    double noiseState = kNoiseSeed;

    // Advances one sample at `frequency` Hz and returns the (crossfaded) output.
    [[gnu::always_inline]] double Next(double frequency, double dt) {
        AdvancePhase(frequency, dt);
        if (crossfading) return CrossfadeStep(dt);
        return Evaluate(waveform);
    }

    // Next without computing the output, for a sine whose value nobody uses this sample (a
    // sine has no state of its own beyond the phase).
    void Advance(double frequency, double dt) {
        AdvancePhase(frequency, dt);
        if (crossfading) StepCrossfadeAmount(dt);
    }

    // The value of waveform `w` at the current phase; the triangle and the noise advance state.
    [[gnu::always_inline]] double Evaluate(int32_t w) {
        const double t = phase;
        if (w == kWaveSaw) return 1.0 - 2.0 * t + Correction(t); // the default, tested first
        switch (w) {
        case kWaveSine:
            return SinTwoPi(t);
        case kWaveTriangle: {
            // An increment above 2 (FM can push a note far past the sample rate) would make the
            // leak negative and the integrator diverge to infinity; kept within [0, 1], the
            // integrator stays a weighted mean of the square and cannot leave its range.
            const double leak = std::min(std::max(phaseIncrement, 0.0), 1.0);
            integrator = Pulse(0.5) * leak + integrator * (1.0 - leak);
            return 5.0 * integrator;
        }
        case kWaveSquare:
            return Pulse(0.5);
        case kWavePulse:
            return Pulse(0.75);
        case kWaveNoise:
            return NextNoise();
        default:
            return 0.0;
        }
    }

    // Fades from the current waveform to `w` over 10 ms, also when `w` is already selected.
    void StartCrossfade(int32_t w) {
        previousWaveform = waveform;
        waveform = w;
        crossfading = true;
        crossfadeAmount = 0.0;
    }

    // Restart at a note from silence: integrator and noise state carry on.
    void HardReset(double startPhase) {
        phase = startPhase;
        crossfading = false;
        crossfadeAmount = 1.0;
    }

private:
    void AdvancePhase(double frequency, double dt) {
        phaseIncrement = frequency * dt;
        phase += phaseIncrement;
        WrapPhase();
    }

    void StepCrossfadeAmount(double dt) {
        crossfadeAmount += kSmoothingRate * dt;
        if (crossfadeAmount >= 1.0) {
            crossfadeAmount = 1.0;
            crossfading = false;
        }
    }

    // Both waveforms are evaluated on every sample of a fade, the current one first, the
    // last sample included. Kept out of line: fades are rare and it holds two evaluations.
    double CrossfadeStep(double dt);

    // Repeated subtraction of 1 is exact below 2^53, so one subtraction of ceil(phase) - 1 gives
    // the same phase and cannot spin for huge increments.
    void WrapPhase() {
        if (!(phase > 1.0)) return;
        phase -= 1.0;
        if (phase > 1.0) phase -= std::ceil(phase) - 1.0;
    }

    // Two-sample polynomial correction of a unit step at phase 0, for phase t.
    double Correction(double t) const {
        const double d = phaseIncrement;
        if (t < d) {
            const double x = t / d;
            return 2.0 * x - x * x - 1.0;
        }
        if (t > 1.0 - d) {
            const double x = (t - 1.0) / d;
            return x * x + 2.0 * x + 1.0;
        }
        return 0.0;
    }

    // Band-limited rectangle, high for the first `duty` of the cycle.
    double Pulse(double duty) const {
        const double t = phase;
        const double s = t < duty ? 1.0 : -1.0;
        return s + Correction(t) - Correction(WrapUnit(t + (1.0 - duty)));
    }

    // fmod(u, 1): for u in 0..2, which covers every phase in 0..1, one exact subtraction.
    static double WrapUnit(double u) {
        if (u >= 0.0 && u < 2.0) return u >= 1.0 ? u - 1.0 : u;
        return std::fmod(u, 1.0);
    }

    double NextNoise() {
        double x = noiseState + 19.0;
        x = x * x;
        x = x - std::trunc(x);
        noiseState = x;
        return x - 0.5;
    }
};
