// Four-stage envelope (attack, decay to sustain, release, off) of one-pole exponential segments.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

constexpr int32_t kStageAttack = 0;
constexpr int32_t kStageDecay = 1;
constexpr int32_t kStageRelease = 2;
constexpr int32_t kStageOff = 3;

struct Envelope {
    int32_t stage = kStageOff;
    double value = 0.0;

    // One sample. The attack aims past 1 and the release below 0 so both end in finite time.
    // The decay, where a held note spends its time, is tested first.
    void Advance(double attackRate, double decayRate, double sustain, double releaseRate,
                 double dt) {
        if (stage == kStageDecay) {
            value += (sustain - value) * decayRate * dt;
        } else if (stage == kStageAttack) {
            value += (1.1 - value) * attackRate * dt;
            if (value >= 1.0) {
                value = 1.0;
                stage = kStageDecay;
            }
        } else if (stage == kStageRelease) {
            value -= (value + 0.1) * releaseRate * dt;
            if (value <= 0.0) {
                value = 0.0;
                stage = kStageOff;
            }
        }
    }
};

// The level a voice uses: velocity scales the envelope by the given sensitivity (0 to 1).
inline double EnvelopeOutput(double velocityValue, double sensitivity, double value) {
    return ((velocityValue - 1.0) * sensitivity + 1.0) * value;
}

// A value below the smallest normal double counts as 0. A decay toward a sustain of 0 would
// otherwise end on a tiny fixed point where every step is arithmetic on subnormal numbers,
// many times slower; the difference is below 1e-307. Only for envelopes whose value nothing
// compares with 0 (the volume envelope's silence test does).
inline void FlushSubnormal(double& value) {
    if (std::fabs(value) < DBL_MIN) value = 0.0;
}
