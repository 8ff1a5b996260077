// Numeric constants and scalar helpers of the engine: pitch ratios, series, safe integer parts.
#pragma once

#include "Power.h"

#include <cmath>
#include <cstdint>

constexpr double kPi = 3.14159265358979323846;

// Semitones to a frequency ratio. The constant 1.0595 (not the twelfth root of two) is part of
// the instrument's sound: stored programs are tuned with it.
inline double PitchRatio(double semitones) {
    return Power(1.0595, semitones);
}

// ln of the double nearest 1.0595, correctly rounded: e^(x kLnPitchBase) is the pitch ratio
// within rounding, several times cheaper than pow; the per-sample FM ratio is taken that way.
constexpr double kLnPitchBase = 0x1.d9794d1aa62bap-5;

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

// Integer part (truncation toward zero) of a stored selector value. Values an int32 cannot hold,
// and NaN, give -1, which selects no waveform or mode, instead of an undefined conversion.
inline int32_t IntegerPart(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}
