// The engine's power function gives the correctly rounded bits on every platform it runs on.
#include "Power.h"
#include "EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct PowerCase {
    const char* what;
    double x;
    double y;
    double expected; // x^y in 113-bit arithmetic, rounded to the nearest double
};

// Each of the runtimes' pow functions misses some of these: glibc's by an ulp in the fourth
// and fifth rows and the cube, 64-bit mingw's by 7 to 65 ulp in every pitch ratio.
const PowerCase kCases[] = {
    {"two octaves down", 1.0595, -24.0, 0x1.ff9277f043707p-3},
    {"a fifth up", 1.0595, 7.0, 0x1.7fa8ff9cd4c64p+0},
    {"far down", 1.0595, -200.0, 0x1.404cf0bd68685p-17},
    {"a detuned note up", 1.0595, 0x1.0172447d32c28p+4, 0x1.4468fe43ea241p+1},
    {"a detuned note down", 1.0595, -0x1.15435af9c86dp+3, 0x1.364d1823649f1p-1},
    {"velocity 100", 100 * 0.0078125, 1.25, 0x1.780f706e4c402p-1},
    {"velocity 1", 0.0078125, 1.25, 0x1.306fe0a31b715p-9},
    {"a cubed shape", 0x1.23b449b20459ap-2, 3.0, 0x1.7abf09fc2ecd1p-6},
    {"a cube root", 0.3, 1.0 / 3.0, 0x1.56bfea66ef78dp-1},
    {"a square root", 0.7, 0.5, 0x1.ac5eb3f7ab2f8p-1},
    {"an exact square", 0.5, 2.0, 0.25},
    {"an exact power of two", 2.0, 10.0, 1024.0},
    {"a negative base to an odd power", -0.5, 3.0, -0.125},
    {"a negative base to an even power", -0.3, 2.0, 0x1.70a3d70a3d70ap-4},
    {"zero to a positive power", 0.0, 2.0, 0.0},
    {"anything to the power zero", 123.0, 0.0, 1.0},
};

TEST(Power, GivesTheCorrectlyRoundedResult) {
    for (const PowerCase& c : kCases)
        EXPECT_EQ(Power(c.x, c.y), c.expected) << c.what << ": " << c.x << "^" << c.y;
}

TEST(Power, PitchRatiosComeFromIt) {
    EXPECT_EQ(PitchRatio(-24.0), 0x1.ff9277f043707p-3) << "two octaves down, to the bit";
    EXPECT_EQ(PitchRatio(0.0), 1.0) << "no transposition is exactly 1";
}

TEST(Power, OutsideItsRangeItBehavesAsTheLibrary) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(Power(-0.5, 0.5))) << "a negative base to a fraction is NaN";
    EXPECT_TRUE(std::isnan(Power(std::nan(""), 2.0))) << "NaN stays NaN";
    EXPECT_EQ(Power(0.0, -1.0), kInfinity) << "zero to a negative power is infinite";
    EXPECT_EQ(Power(10.0, 400.0), kInfinity) << "an overflow is infinite";
    EXPECT_EQ(Power(10.0, -400.0), 0.0) << "an underflow is zero";
    EXPECT_EQ(Power(0.5, kInfinity), 0.0) << "a fraction to infinity is zero";
}

} // namespace
