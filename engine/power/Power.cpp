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

// 1/n in double-double: the series coefficients.
constexpr int kInverseCount = 72;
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

// ln((1 + s)/(1 - s)) = 2 atanh s from its series in s^2, `terms` terms long.
constexpr DoubleDouble TwiceAtanh(DoubleDouble s, int terms) {
    const DoubleDouble s2 = Multiply(s, s);
    DoubleDouble series = kInverse.of[2 * terms - 1];
    for (int n = terms - 2; n >= 0; --n)
        series = Add(Multiply(series, s2), kInverse.of[2 * n + 1]);
    return Multiply(Multiply(s, series), 2.0);
}

// e^x - 1 from its series, `terms` terms long.
constexpr DoubleDouble ExpMinusOne(DoubleDouble x, int terms) {
    DoubleDouble sum = {1.0, 0.0};
    for (int n = terms; n >= 2; --n)
        sum = Add({1.0, 0.0}, Multiply(Multiply(x, sum), kInverse.of[n]));
    return Multiply(x, sum);
}

// The tables below are computed by the compiler, with the same operations as at run time.
constexpr int kSteps = 32;

// ln(1 + j/32): s = (c - 1)/(c + 1) stays below 1/3, where 34 terms reach 2^-106.
struct LogTable {
    DoubleDouble of[kSteps + 1];
};
constexpr LogTable MakeLogTable() {
    LogTable table = {};
    for (int j = 0; j <= kSteps; ++j) {
        const double c = 1.0 + static_cast<double>(j) / kSteps;
        table.of[j] = TwiceAtanh(Divide({c - 1.0, 0.0}, {c + 1.0, 0.0}), 34);
    }
    return table;
}
constexpr LogTable kLogOf = MakeLogTable();

// 2^(j/32) = e^(j ln 2/32): e^(v/256) - 1 from 14 terms, squared back up eight times as e - 1.
struct ExpTable {
    DoubleDouble of[kSteps];
};
constexpr ExpTable MakeExpTable() {
    ExpTable table = {};
    for (int j = 0; j < kSteps; ++j) {
        const DoubleDouble v = Multiply(kLn2, static_cast<double>(j) / kSteps / 256.0);
        DoubleDouble expm1 = ExpMinusOne(v, 14);
        for (int i = 0; i < 8; ++i)
            expm1 = Add(Multiply(expm1, 2.0), Multiply(expm1, expm1));
        table.of[j] = Add({1.0, 0.0}, expm1);
    }
    return table;
}
constexpr ExpTable kTwoTo = MakeExpTable();

// ln x for a positive normal or subnormal x: x = 2^k m with m in [1, 2), m = c (1 + t) with
// c = 1 + j/32 the nearest table point, and ln(m/c) = 2 atanh s with s = (m - c)/(m + c),
// |s| < 1/128, where 8 terms reach 2^-112.
DoubleDouble Log(double x) {
    int exponent = 0;
    const double m = 2.0 * std::frexp(x, &exponent); // frexp's part lies in [1/2, 1)
    const int j = static_cast<int>((m - 1.0) * kSteps + 0.5);
    const double c = 1.0 + static_cast<double>(j) / kSteps;
    const DoubleDouble s = Divide({m - c, 0.0}, TwoSum(m, c)); // m - c is exact
    const DoubleDouble lnM = Add(kLogOf.of[j], TwiceAtanh(s, 8));
    return Add(Multiply(kLn2, static_cast<double>(exponent - 1)), lnM);
}

// e^z for |z| < 709: z = (32 q + j) ln 2/32 + r with |r| < ln 2/64, e^r - 1 from 12 terms
// (to 2^-106), times 2^(j/32) from the table, scaled by 2^q.
double Exp(DoubleDouble z) {
    const double k = std::floor(z.hi * (kSteps / kLn2.hi) + 0.5);
    const DoubleDouble step = {kLn2.hi / kSteps, kLn2.lo / kSteps}; // exact: a power of 2
    const DoubleDouble r = Add(z, Negate(Multiply(step, k)));
    const int whole = static_cast<int>(k);
    const int j = ((whole % kSteps) + kSteps) % kSteps;
    const int q = (whole - j) / kSteps;
    const DoubleDouble table = kTwoTo.of[j];
    const DoubleDouble e = Add(table, Multiply(table, ExpMinusOne(r, 12)));
    return std::ldexp(e.hi, q);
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
