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

struct Filter {
    double band = 0.0;
    double low = 0.0; // saturated low-pass state, also the output
    double mix = 0.0; // 0 = unfiltered, 1 = filtered; follows "Filter enabled"

    // One sample of input x; `params` is the engine's value cache.
    double Process(double x, const FilterInputs& in, const double* params, double dt) {
        const double target = params[12] != 0.0 ? 1.0 : 0.0;
        mix += (target - mix) * kSmoothingRate * dt;
        if (mix <= 0.01) return x;
        const double cutoff = params[13] * (1.0 + in.drift) + params[30] * in.volumeOutput +
                              params[32] * in.modulationOutput + params[34] * in.vibratoOutput +
                              params[15] * in.noteFrequency;
        const double g = Coefficient(kPi * cutoff * dt);
        // Resonance is capped near g = 1, where the two-integrator loop would go unstable.
        const double g2 = g * g;
        const double q = std::min(1.0 - g2 * g2 * g, params[14]);
        const double d = 1.0 - q;
        const double high = x - (d * band + low);
        band = g * high + band;
        const double raw = g * band + low;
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
