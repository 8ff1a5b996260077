// Small numeric helpers shared by the engine's units: pitch ratios and safe integer parts.
#pragma once

#include <cmath>
#include <cstdint>

// Semitones to a frequency ratio. The constant 1.0595 (not the twelfth root of two) is part of
// the instrument's sound: stored programs are tuned with it.
inline double PitchRatio(double semitones) {
    return std::pow(1.0595, semitones);
}

// Integer part (truncation toward zero) of a stored selector value. Values an int32 cannot hold,
// and NaN, give -1, which selects no waveform or mode, instead of an undefined conversion.
inline int32_t IntegerPart(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}
