// Power: x^y from a double-double logarithm and exponential, the same on every platform.
// Compiled without contraction into fused multiply-adds: the error-free sums and products
// below rely on every operation being rounded on its own.
#include "Power.h"

#include <cmath>

namespace {

// An unevaluated sum hi + lo with |lo| at most half an ulp of hi.
struct DoubleDouble {
    double hi;
    double lo;
};

constexpr DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

constexpr DoubleDouble QuickTwoSum(double a, double b) { // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits each (Veltkamp); |a| stays far below 2^996 here.
constexpr DoubleDouble Split(double a) {
    const double c = 134217729.0 * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

constexpr DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}

constexpr DoubleDouble Negate(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

constexpr DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr DoubleDouble Multiply(DoubleDouble a, double b) {
    const DoubleDouble p = TwoProduct(a.hi, b);
    return QuickTwoSum(p.hi, p.lo + a.lo * b);
}

constexpr DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble r = Add(a, Negate(Multiply(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Negate(Multiply(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// ln 2 in two parts; the third part lies below 2^-110 and is left out.
constexpr DoubleDouble kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// 1/n for n up to 41, in double-double: the series coefficients.
constexpr int kInverseCount = 42;
struct Inverses {
    DoubleDouble of[kInverseCount];
};
constexpr Inverses MakeInverses() {
    Inverses table = {};
    for (int n = 1; n < kInverseCount; ++n)
        table.of[n] = Divide({1.0, 0.0}, {static_cast<double>(n), 0.0});
    return table;
}
constexpr Inverses kInverse = MakeInverses();

// ln x for a positive normal or subnormal x: x = 2^k m with m in [sqrt 1/2, sqrt 2), and
// ln m = 2 atanh s with s = (m - 1)/(m + 1), |s| < 0.172, from the series in s^2 to 2^-104.
DoubleDouble Log(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent); // m in [1/2, 1)
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        exponent -= 1;
    }
    const DoubleDouble s = Divide({m - 1.0, 0.0}, TwoSum(m, 1.0));
    const DoubleDouble s2 = Multiply(s, s);
    constexpr int kTerms = 21;
    DoubleDouble series = kInverse.of[2 * kTerms - 1];
    for (int n = kTerms - 2; n >= 0; --n)
        series = Add(Multiply(series, s2), kInverse.of[2 * n + 1]);
    const DoubleDouble lnM = Multiply(Multiply(s, series), 2.0);
    return Add(Multiply(kLn2, static_cast<double>(exponent)), lnM);
}

// e^z for |z| < 709: z = k ln 2 + r, e^(r/256) - 1 from its series, squared back up eight
// times as e - 1 so that the small part keeps its bits, then scaled by 2^k.
double Exp(DoubleDouble z) {
    const double k = std::floor(z.hi / kLn2.hi + 0.5);
    const DoubleDouble r = Add(z, Negate(Multiply(kLn2, k)));
    const DoubleDouble x = {r.hi * 0x1p-8, r.lo * 0x1p-8};
    constexpr int kTerms = 11;
    DoubleDouble sum = {1.0, 0.0};
    for (int n = kTerms; n >= 2; --n)
        sum = Add({1.0, 0.0}, Multiply(Multiply(x, sum), kInverse.of[n]));
    DoubleDouble expm1 = Multiply(x, sum);
    for (int i = 0; i < 8; ++i)
        expm1 = Add(Multiply(expm1, 2.0), Multiply(expm1, expm1));
    const DoubleDouble e = Add({1.0, 0.0}, expm1);
    return std::ldexp(e.hi, static_cast<int>(k));
}

bool IsInteger(double y) {
    return std::floor(y) == y;
}

} // namespace

double Power(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0) return std::pow(x, y);
    if (x < 0.0) {
        if (!IsInteger(y)) return std::pow(x, y);
        const double magnitude = Power(-x, y);
        return std::fmod(y, 2.0) != 0.0 ? -magnitude : magnitude;
    }
    if (y == 0.0 || x == 1.0) return 1.0;
    if (y == 1.0) return x;
    const DoubleDouble z = Multiply(Log(x), y);
    // Outside e^+-708 the result overflows or leaves the normal range, where scaling by 2^k
    // would round twice.
    if (!(std::fabs(z.hi) < 708.0)) return std::pow(x, y);
    return Exp(z);
}
