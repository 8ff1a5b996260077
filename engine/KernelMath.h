// The engine's fast sines and exponential, for one voice or a vector of them (lane type L).
//
// Templates only: each vector unit includes this inside its own target region, so nothing here
// may be an ordinary inline function (its one copy would be shared between targets).
#pragma once

#include "EngineMath.h"

#include <cstddef>
#include <cstring>

// The integer nearest x (|x| < 2^31), as a double and in the low bits of `bits`, without a
// round trip through the integer unit: adding 1.5 * 2^52 leaves the integer in the mantissa.
template <class L> struct NearestInteger {
    typename L::Value value;
    typename L::Bits bits;
};

inline constexpr double kRoundingShift = 0x1.8p52;

template <class L>
[[gnu::always_inline]] inline NearestInteger<L> RoundToNearest(typename L::Value x) {
    const typename L::Value shifted = x + kRoundingShift;
    return {shifted - kRoundingShift, L::AsBits(shifted)};
}

// c[0] + c[1] x + ... + c[7] x^7 by Estrin's scheme: neighbouring terms are paired, then the
// pairs are combined with x^2 and x^4, so the chain of dependent operations is a third of
// Horner's. Its rounding differs from Horner's only at ulp level.
template <class V, class C> [[gnu::always_inline]] inline V Estrin8(const C& c, V x) {
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V low = (c[0] + c[1] * x) + (c[2] + c[3] * x) * x2;
    const V high = (c[4] + c[5] * x) + (c[6] + c[7] * x) * x2;
    return low + high * x4;
}

// e^r from its Taylor series to r^13, for |r| <= 0.35 (truncation below 1e-17).
template <class L> [[gnu::always_inline]] inline typename L::Value ExpSeries(typename L::Value r) {
    using Value = typename L::Value;
    const Value r2 = r * r;
    const Value r4 = r2 * r2;
    const double* c = kExpSeries + 8;
    const Value high = (c[0] + c[1] * r) + (c[2] + c[3] * r) * r2 + (c[4] + c[5] * r) * r4;
    return Estrin8(kExpSeries, r) + high * (r4 * r4);
}

// e^x within rounding of std::exp: x = k ln 2 + r with ln 2 in two parts (k times the first is
// exact), e^r from its series, scaled by 2^k. Below 0.34 in size k is 0, r is x and the scale
// is 1, so the series alone gives the same result; FM keeps most arguments there. From 700 up
// (and for NaN) the library's exp.
template <class L> [[gnu::always_inline]] inline typename L::Value Exp(typename L::Value x) {
    using Value = typename L::Value;
    constexpr double kLn2High = 0x1.62e42ffp-1;
    constexpr double kLn2Low = -0x1.718432a1b0e26p-35;
    constexpr double kInvLn2 = 1.4426950408889634;
    const Value size = L::Abs(x);
    if (L::All(size < 0.34)) return ExpSeries<L>(x);
    const NearestInteger<L> k = RoundToNearest<L>(x * kInvLn2);
    const Value r = (x - k.value * kLn2High) - k.value * kLn2Low;
    const Value scale = L::FromBits((k.bits - L::AsBits(kRoundingShift) + 1023) << 52);
    return L::Fallback(size < 700.0, ExpSeries<L>(r) * scale, x,
                       [](double v) { return std::exp(v); });
}

// sin x for |x| <= pi/4 from its Taylor series to x^17; the truncation error there is below
// 1e-18, so the result is within rounding of the true value.
template <class L> [[gnu::always_inline]] inline typename L::Value SinSmall(typename L::Value x) {
    const typename L::Value z = x * x;
    return x + x * z * Estrin8(kSinSeries, z);
}

// Each lane's row of coefficients for every pattern of odd lanes (bit j of the pattern: lane j
// is odd): with SSE2, whose selections take three instructions, a load per coefficient picks
// the series of two lanes.
template <size_t N> struct QuadrantSeriesTable { double row[size_t{1} << N][8][N]; };
template <size_t N> constexpr QuadrantSeriesTable<N> MakeQuadrantSeriesTable() {
    QuadrantSeriesTable<N> table{};
    for (size_t pattern = 0; pattern < (size_t{1} << N); ++pattern)
        for (size_t k = 0; k < 8; ++k)
            for (size_t j = 0; j < N; ++j)
                table.row[pattern][k][j] = (pattern >> j) & 1 ? kCosSeries[k] : kSinSeries[k];
    return table;
}
template <size_t N>
inline constexpr QuadrantSeriesTable<N> kQuadrantSeriesTable = MakeQuadrantSeriesTable<N>();

// The series of the quadrant's function at z, lane by lane: the cosine's where `odd`, the
// sine's elsewhere. Only that one series is evaluated, with each lane's coefficients.
template <class L>
[[gnu::always_inline]] inline typename L::Value QuadrantSeries(typename L::Mask odd,
                                                               typename L::Value z) {
    using Value = typename L::Value;
    constexpr int N = L::kWidth;
    if constexpr (N == 1) {
        // The row is indexed, not chosen by a branch, which would miss at every quadrant.
        const auto& row = kQuadrantSeriesTable<1>.row[odd];
        double c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = row[k][0];
        return Estrin8(c, z);
    } else if constexpr (N == 2) {
        const auto& row = kQuadrantSeriesTable<2>.row[L::LaneBitsSet(odd)];
        Value c[8];
        for (int k = 0; k < 8; ++k)
            std::memcpy(&c[k], row[k], sizeof c[k]);
        return Estrin8(c, z);
    } else {
        Value c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = L::Select(odd, L::Splat(kCosSeries[k]), L::Splat(kSinSeries[k]));
        return Estrin8(c, z);
    }
}

// sin of quadrant * pi/2 + r, |r| <= pi/4: the cosine's series for an odd quadrant, the sine's
// for an even one, negated in the upper half. The cosine's 1 - z/2 is formed with its rounding
// error carried, which keeps it within an ulp.
template <class L>
[[gnu::always_inline]] inline typename L::Value QuadrantSine(typename L::Bits quadrant,
                                                             typename L::Value r) {
    using Value = typename L::Value;
    const typename L::Mask odd = L::BitSet(quadrant, 0);
    const typename L::Mask upper = L::BitSet(quadrant, 1);
    const Value z = r * r;
    const Value series = QuadrantSeries<L>(odd, z);
    const Value half = 0.5 * z;
    const Value w = 1.0 - half;
    const Value value =
        L::Select(odd, w + (((1.0 - w) - half) + z * z * series), r + r * z * series);
    return L::Select(upper, -value, value);
}

// sin(x) within rounding of std::sin. Multiples of pi/2 are taken off in two parts, the first
// with 33 significant bits so that k times it is exact for |k| < 2^20; larger arguments take
// the library sine.
template <class L> [[gnu::always_inline]] inline typename L::Value Sine(typename L::Value x) {
    using Value = typename L::Value;
    constexpr double kHalfPiHigh = 0x1.921fb544p+0;
    constexpr double kHalfPiLow = 0x1.0b4611a626331p-34;
    constexpr double kTwoOverPi = 0.6366197723675814;
    const NearestInteger<L> k = RoundToNearest<L>(x * kTwoOverPi);
    const Value r = (x - k.value * kHalfPiHigh) - k.value * kHalfPiLow;
    return L::Fallback(L::Abs(x) < 800000.0, QuadrantSine<L>(k.bits, r), x,
                       [](double v) { return std::sin(v); });
}

// sin(2 pi t) for a phase t. The quadrant comes from t itself, where splitting is exact, so
// only the final quarter-cycle is scaled by 2 pi; the result is within rounding of
// std::sin(2 pi t) at a fraction of its cost. Phases outside 0..1 take the library sine.
template <class L> [[gnu::always_inline]] inline typename L::Value SinTwoPi(typename L::Value t) {
    using Value = typename L::Value;
    const Value q = t * 4.0;
    const NearestInteger<L> quadrant = RoundToNearest<L>(q);
    const Value r = (q - quadrant.value) * (kPi / 2.0);
    // 0 < t <= 1 (NaN fails both tests). Zero goes to the library sine too: the series would
    // give +0 for -0, the library -0, and for +0 both give +0.
    return L::Fallback(L::Both(t > 0.0, t <= 1.0), QuadrantSine<L>(quadrant.bits, r), t,
                       [](double v) { return std::sin(2.0 * kPi * v); });
}
