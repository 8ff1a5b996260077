// Numeric helpers shared by the engine's units: pitch ratios, sines, safe integer parts.
#pragma once

#include "Power.h"

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr double kPi = 3.14159265358979323846;

// Semitones to a frequency ratio. The constant 1.0595 (not the twelfth root of two) is part of
// the instrument's sound: stored programs are tuned with it.
inline double PitchRatio(double semitones) {
    return Power(1.0595, semitones);
}

// ln of the double nearest 1.0595, correctly rounded: e^(x kLnPitchBase) is the pitch ratio
// within rounding, several times cheaper than pow; the per-sample FM ratio is taken that way.
constexpr double kLnPitchBase = 0x1.d9794d1aa62bap-5;

// The integer nearest x (|x| < 2^31), as a double and as an int, without a round trip through
// the integer unit: adding 1.5 * 2^52 leaves the integer in the low bits of the mantissa.
struct NearestInteger {
    double value;
    int32_t integer;
};

inline NearestInteger RoundToNearest(double x) {
    constexpr double kShift = 0x1.8p52;
    const double shifted = x + kShift;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return {shifted - kShift, static_cast<int32_t>(static_cast<uint32_t>(bits))};
}

// c[0] + c[1] x + ... + c[7] x^7 by Estrin's scheme: neighbouring terms are paired, then the
// pairs are combined with x^2 and x^4, so the chain of dependent operations is a third of
// Horner's. Its rounding differs from Horner's only at ulp level.
inline double Estrin8(const double* c, double x) {
    const double x2 = x * x;
    const double x4 = x2 * x2;
    const double low = (c[0] + c[1] * x) + (c[2] + c[3] * x) * x2;
    const double high = (c[4] + c[5] * x) + (c[6] + c[7] * x) * x2;
    return low + high * x4;
}

// Taylor coefficients 1/n! of e^r, sin and cos.
inline constexpr double kExpSeries[] = {
    1.0,
    1.0,
    1.0 / 2,
    1.0 / 6,
    1.0 / 24,
    1.0 / 120,
    1.0 / 720,
    1.0 / 5040,
    1.0 / 40320,
    1.0 / 362880,
    1.0 / 3628800,
    1.0 / 39916800,
    1.0 / 479001600,
    1.0 / 6227020800,
};
inline constexpr double kSinSeries[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000,
};
inline constexpr double kCosSeries[] = {
    1.0 / 24,        -1.0 / 720,         1.0 / 40320,          -1.0 / 3628800,
    1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000, -1.0 / 6402373705728000,
};

// e^r from its Taylor series to r^13, for |r| <= 0.35 (truncation below 1e-17).
inline double ExpSeries(double r) {
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double* c = kExpSeries + 8;
    const double high = (c[0] + c[1] * r) + (c[2] + c[3] * r) * r2 + (c[4] + c[5] * r) * r4;
    return Estrin8(kExpSeries, r) + high * (r4 * r4);
}

// e^x within rounding of std::exp: x = k ln 2 + r with ln 2 in two parts (k times the first is
// exact), e^r from its series, scaled by 2^k. Below 0.34 in size k is 0, r is x and the scale
// is 1, so the series alone gives the same result; FM keeps most arguments there.
inline double Exp(double x) {
    constexpr double kLn2High = 0x1.62e42ffp-1;
    constexpr double kLn2Low = -0x1.718432a1b0e26p-35;
    constexpr double kInvLn2 = 1.4426950408889634;
    if (std::fabs(x) < 0.34) return ExpSeries(x);
    if (!(std::fabs(x) < 700.0)) return std::exp(x);
    const NearestInteger k = RoundToNearest(x * kInvLn2);
    const double r = (x - k.value * kLn2High) - k.value * kLn2Low;
    const uint64_t bits = static_cast<uint64_t>(k.integer + 1023) << 52;
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return ExpSeries(r) * scale;
}

// Integer part (truncation toward zero) of a stored selector value. Values an int32 cannot hold,
// and NaN, give -1, which selects no waveform or mode, instead of an undefined conversion.
inline int32_t IntegerPart(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}

// sin and cos for |x| <= pi/4 from their Taylor series to x^17 and x^18; the truncation error
// there is below 1e-18, so the results are within rounding of the true values.
inline double SinSmall(double x) {
    const double z = x * x;
    return x + x * z * Estrin8(kSinSeries, z);
}

inline double CosSmall(double x) {
    const double z = x * x;
    // 1 - z/2 is formed with its rounding error carried, which keeps the result within an ulp.
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + z * z * Estrin8(kCosSeries, z));
}

[[gnu::always_inline]] inline double QuadrantSine(int quadrant, double r) {
    switch (quadrant & 3) {
    case 0:
        return SinSmall(r);
    case 1:
        return CosSmall(r);
    case 2:
        return -SinSmall(r);
    default:
        return -CosSmall(r);
    }
}

// sin(x) within rounding of std::sin. Multiples of pi/2 are taken off in two parts, the first
// with 33 significant bits so that k times it is exact for |k| < 2^20; larger arguments take
// the library sine.
inline double Sine(double x) {
    constexpr double kHalfPiHigh = 0x1.921fb544p+0;
    constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
    constexpr double kTwoOverPi = 0.6366197723675814;
    if (!(std::fabs(x) < 800000.0)) return std::sin(x);
    const NearestInteger k = RoundToNearest(x * kTwoOverPi);
    const double r = (x - k.value * kHalfPiHigh) - k.value * kHalfPiLow;
    return QuadrantSine(k.integer, r);
}

// sin(2 pi t) for a phase t. The quadrant comes from t itself, where splitting is exact, so
// only the final quarter-cycle is scaled by 2 pi; the result is within rounding of
// std::sin(2 pi t) at a fraction of its cost. Phases outside 0..1 take the library sine.
inline double SinTwoPi(double t) {
    // 0 <= t <= 1 in one unsigned comparison of the bit patterns: negative numbers and NaN have
    // larger ones than 1 (-0, sent to the library sine, gives -0 either way).
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    if (bits > 0x3ff0000000000000u) return std::sin(2.0 * kPi * t);
    const double q = t * 4.0;
    const NearestInteger quadrant = RoundToNearest(q);
    const double r = (q - quadrant.value) * (kPi / 2.0);
    return QuadrantSine(quadrant.integer, r);
}
