// Resonant state-variable low-pass with a soft saturator and a click-free on/off crossfade.
#pragma once

#include "EngineMath.h"
#include "Oscillator.h"

#include <algorithm>
#include <cmath>

// Per-sample modulation sources of the cutoff, supplied by the voice.
struct FilterInputs {
    double volumeOutput;
    double modulationOutput;
    double vibratoOutput;
    double drift;
    double noteFrequency; // Hz, for key tracking
};

// The per-sample coefficients: frequency g and damping d.
struct FilterCoefficients {
    double g;
    double d;
};

struct Filter {
    double band = 0.0;
    double low = 0.0; // saturated low-pass state, also the output
    double mix = 0.0; // 0 = unfiltered, 1 = filtered; follows "Filter enabled"

    // One sample of input x; `params` is the engine's value cache.
    double Process(double x, const FilterInputs& in, const double* params, double dt) {
        FilterCoefficients c;
        if (!Prepare(in, params, params[13], dt, c)) return x;
        return Run(x, c);
    }

    // The part of a sample that does not depend on the input: the on/off mix moves toward
    // "Filter enabled", and unless that bypasses the filter (false) the cutoff becomes the
    // coefficients. cutoffBase is the smoothed "Filter cutoff", which the voice gets per sample.
    bool Prepare(const FilterInputs& in, const double* params, double cutoffBase, double dt,
                 FilterCoefficients& c) {
        const double target = params[12] != 0.0 ? 1.0 : 0.0;
        if (mix != target) mix += (target - mix) * kSmoothingRate * dt;
        if (mix <= 0.01) return false;
        const double cutoff = cutoffBase * (1.0 + in.drift) + params[30] * in.volumeOutput +
                              params[32] * in.modulationOutput + params[34] * in.vibratoOutput +
                              params[15] * in.noteFrequency;
        c.g = Coefficient(kPi * cutoff * dt);
        // Resonance is capped near g = 1, where the two-integrator loop would go unstable.
        const double g2 = c.g * c.g;
        c.d = 1.0 - std::min(1.0 - g2 * g2 * c.g, params[14]);
        return true;
    }

    // The rest of the sample, after Prepare returned true: the integrators, the saturator on
    // the low-pass state and the crossfade with the unfiltered input.
    double Run(double x, const FilterCoefficients& c) {
        const double high = x - (c.d * band + low);
        band = c.g * high + band;
        const double raw = c.g * band + low;
        const double s = raw * 0.1;
        low = 10.0 * s / (0.28 * (s * s) + 1.0);
        return (1.0 - mix) * x + mix * low;
    }

private:
    // g = 2 sin(x) clamped to 0.01..1. Where the clamp decides the result whatever the sine's
    // rounding, the sine is skipped; elsewhere the series sine serves.
    static double Coefficient(double x) {
        if (x > 0.0049 && x < 0.52) return std::min(std::max(2.0 * SinSmall(x), 0.01), 1.0);
        if (x >= 0.53 && x <= 2.6) return 1.0;      // 2 sin x >= 1.01
        if (x <= 0.0049 && x >= -3.14) return 0.01; // 2 sin x <= 0.0098
        return std::min(std::max(2.0 * Sine(x), 0.01), 1.0);
    }
};
