// The engine's own sine and exp agree with the library's to rounding over their whole use.
#include "EngineMath.h"
#include "ScalarSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
struct Sweep {
    const char* name;
    std::function<double(double)> ours;
    std::function<double(double)> library;
    double from;
    double to;
    double tolerance; // relative to max(1, |library value|)
};

TEST(EngineMath, SeriesFunctionsAgreeWithTheLibraryToRounding) {
    const Sweep sweeps[] = {
        {"SinTwoPi", ScalarSinTwoPi, [](double t) { return std::sin(2.0 * kPi * t); }, 0.0, 1.0,
         1e-15},
        {"Sine near 0", ScalarSine, [](double x) { return std::sin(x); }, -4.0, 4.0, 4e-16},
        // Far out the Windows runtime's own sine is a few ulp off the true value.
        {"Sine far out", ScalarSine, [](double x) { return std::sin(x); }, -5e5, 5e5, 1e-15},
        {"ScalarExp", ScalarExp, [](double x) { return std::exp(x); }, -40.0, 40.0, 6e-16},
        // Rounding x ln 1.0595 costs up to |x ln 1.0595| ulp: 12 at 200 semitones.
        {"exp pitch ratio", [](double x) { return ScalarExp(x * kLnPitchBase); }, PitchRatio,
         -200.0, 200.0, 2.5e-15},
    };
    constexpr int kSteps = 200001;
    for (const Sweep& s : sweeps) {
        double worst = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            const double x = s.from + (s.to - s.from) * i / (kSteps - 1);
            const double expected = s.library(x);
            const double error =
                std::fabs(s.ours(x) - expected) / std::fmax(1.0, std::fabs(expected));
            worst = std::fmax(worst, error);
        }
        EXPECT_LE(worst, s.tolerance) << s.name << " stays within rounding of the library";
    }
}

TEST(EngineMath, QuarterCyclesAndOutOfRangeArguments) {
    EXPECT_EQ(ScalarSinTwoPi(0.25), 1.0) << "a quarter cycle is exactly 1";
    EXPECT_EQ(ScalarSinTwoPi(0.75), -1.0) << "three quarters are exactly -1";
    // Arguments the compiler cannot see: it would fold one side with its own exact sine, while
    // the other calls the runtime's, and the Windows runtime's differs in the last bits.
    volatile double phase = 1.5, huge = 1e7, overflowing = 800.0;
    EXPECT_EQ(ScalarSinTwoPi(phase), std::sin(2.0 * kPi * phase))
        << "phases beyond 1 use the library";
    EXPECT_EQ(ScalarSine(huge), std::sin(huge)) << "huge arguments use the library";
    EXPECT_EQ(ScalarExp(overflowing), std::exp(overflowing))
        << "overflowing exponents use the library";
    EXPECT_TRUE(std::isnan(ScalarExp(std::nan("")))) << "NaN stays NaN";
    EXPECT_EQ(IntegerPart(5.7), 5) << "selectors truncate";
    EXPECT_EQ(IntegerPart(-0.5), 0) << "toward zero";
    EXPECT_EQ(IntegerPart(std::nan("")), -1) << "NaN selects nothing";
    EXPECT_EQ(IntegerPart(1e300), -1) << "out-of-range values select nothing";
}
} // namespace
