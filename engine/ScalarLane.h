// The value, mask and stage types of voice-by-voice rendering, for the kernel's templates.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// Every kernel step is written once over a lane type L: here one voice, where a mask is a bool
// and a masked update is a plain branch; the vector lanes (VectorLanes.h) keep the same source.
// In an unnamed namespace, so that each translation unit's instantiations of the kernel are its
// own: a vector unit built for another processor can never lend one of them to this code.
namespace {
struct ScalarLane {
    static constexpr int kWidth = 1;
    using Value = double;
    using Mask = bool;
    using Bits = uint64_t;
    using Stage = int32_t;

    static double Splat(double x) { return x; }
    static bool SplatMask(bool b) { return b; }
    static bool Any(bool m) { return m; }
    static bool All(bool m) { return m; }
    static bool Not(bool m) { return !m; }
    static bool Both(bool a, bool b) { return a & b; }
    static double Select(bool m, double a, double b) { return m ? a : b; }
    static int32_t SelectStage(bool m, int32_t a, int32_t b) { return m ? a : b; }
    static bool BitSet(uint64_t bits, int n) { return (bits >> n) & 1; }
    static double Abs(double x) { return std::fabs(x); }
    // std::min(a, b) is b < a ? b : a and std::max(a, b) is a < b ? b : a: the processor's minimum
    // and maximum of (b, a) to the bit, NaN and signed zeros included, which GCC otherwise
    // compiles to a comparison and a branch.
    static double Min(double a, double b) {
        return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(b), _mm_set_sd(a)));
    }
    static double Max(double a, double b) {
        return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(b), _mm_set_sd(a)));
    }
    static double Trunc(double x) { return std::trunc(x); }
    static uint64_t AsBits(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
    static double FromBits(uint64_t bits) {
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    // The fast result where its formula holds, elsewhere the library's (or another exact) one.
    template <class Scalar> static double Fallback(bool holds, double fast, double x, Scalar f) {
        return holds ? fast : f(x);
    }
};
} // namespace
