// Waveform values, step correction, phase wrapping, crossfades and noise of the oscillator.
#include "Oscillator.h"
#include "ScalarSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kDt = 1.0 / 44100.0;

struct WaveCase {
    int32_t waveform;
    double phase;
    double increment;
    double expected;
};

TEST(Oscillator, WaveformValuesAtChosenPhases) {
    // Near a jump the waves are rounded by a square-law correction over one increment on either
    // side. For the saw at 0.005 the distance is u = 0.005 / 0.01 = 0.5, so the plain value 0.99
    // drops by (1 - u)^2 = 0.25 to 0.74. The pulse stays high until phase 0.75, so 0.755 is the
    // same case after a falling edge: -1 + 0.25.
    const WaveCase cases[] = {
        {kWaveSine, 0.25, 0.01, 1.0},
        {kWaveSine, 0.75, 0.01, -1.0},
        {kWaveSaw, 0.25, 0.01, 0.5},
        {kWaveSaw, 0.005, 0.01, 0.74},  // just after the jump: 1 - 0.01 - 0.25
        {kWaveSaw, 0.995, 0.01, -0.74}, // just before it: 1 - 1.99 + 0.25
        {kWaveSaw, 0.0, 0.0, 1.0},      // no increment, no correction
        {kWaveSquare, 0.25, 0.01, 1.0},
        {kWaveSquare, 0.75, 0.01, -1.0},
        {kWaveSquare, 0.5, 0.01, 0.0}, // s = -1 and the correction at u = 0 is -1
        {kWaveSquare, 0.495, 0.01, 0.75},
        {kWavePulse, 0.5, 0.01, 1.0},
        {kWavePulse, 0.9, 0.01, -1.0},
        {kWavePulse, 0.755, 0.01, -0.75},
        {kWaveTriangle, 0.25, 0.01, 0.05}, // 5 * (1 * 0.01 + 0 * 0.99)
        {kWaveNone, 0.3, 0.01, 0.0},
        {6, 0.3, 0.01, 0.0},
        {-1, 0.3, 0.01, 0.0},
    };
    for (const WaveCase& c : cases) {
        // A new oscillator for each row keeps the integrator at its starting value, on which the
        // triangle's expected value depends.
        Oscillator osc;
        osc.phase = c.phase;
        osc.phaseIncrement = c.increment;
        EXPECT_NEAR(Evaluate(osc, c.waveform), c.expected, 1e-12)
            << "waveform " << c.waveform << " at phase " << c.phase << " has the tabled value";
    }
}

TEST(Oscillator, UnknownWaveformTouchesNoState) {
    Oscillator osc;
    osc.phase = 0.4;
    osc.phaseIncrement = 0.02;
    // A value other than the starting one, so that a reset would show up as well as an update.
    osc.integrator = 0.3;
    EXPECT_EQ(Evaluate(osc, kWaveNone), 0.0) << "waveform 7 is silence";
    EXPECT_EQ(osc.integrator, 0.3) << "silence leaves the integrator alone";
    EXPECT_EQ(osc.noiseState, kNoiseSeed) << "silence leaves the noise state alone";
}

TEST(Oscillator, ZeroFrequencyKeepsPhaseAndSawStartsAtOne) {
    Oscillator osc;
    osc.waveform = kWaveSaw;
    // Repeated calls would reveal a phase that creeps even though the frequency is 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NextSample(osc, 0.0, kDt), 1.0) << "saw at phase 0 is 1";
    EXPECT_EQ(osc.phase, 0.0) << "frequency 0 does not move the phase";
}

TEST(Oscillator, LargeIncrementsWrapToAtMostOne) {
    struct Case {
        double start;
        double increment;
        double expected;
    };
    // Wrapping happens only above 1, so a whole number of cycles ends at 1 and not at 0: 0.3 + 3.7
    // = 4 gives 1.0. In the last row 1e12 + 0.25 is still exact in a double, so the fraction
    // survives.
    const Case cases[] = {
        {0.0, 1.0, 1.0}, // strictly greater: exactly 1 stays
        {0.0, 2.5, 0.5}, {0.3, 3.7, 1.0}, {0.25, 1000000.5, 0.75}, {0.25, 1e12, 0.25},
    };
    for (const Case& c : cases) {
        Oscillator osc;
        osc.phase = c.start;
        // With a time step of 1 the frequency argument is the phase increment itself.
        NextSample(osc, c.increment, 1.0);
        EXPECT_EQ(osc.phase, c.expected)
            << "phase " << c.start << " + " << c.increment << " wraps by whole cycles";
    }
}

TEST(Oscillator, CrossfadeLastsTenMilliseconds) {
    for (double rate : {44100.0, 96000.0}) {
        Oscillator osc;
        osc.StartCrossfade(kWaveSaw);
        int samples = 0;
        // The limit ends the loop if a fade never finishes; the sample count then fails the check
        // below.
        while (osc.crossfading && samples < 100000) {
            NextSample(osc, 440.0, 1.0 / rate);
            ++samples;
        }
        // That is 441 samples at 44100 Hz and 960 at 96000 Hz. The tolerance of one sample covers
        // rounding in the summed steps.
        EXPECT_NEAR(samples, rate / 100.0, 1.0) << "the crossfade lasts 1 / (100 dt) samples";
        EXPECT_EQ(osc.crossfadeAmount, 1.0) << "the crossfade ends at full weight";
    }
}

TEST(Oscillator, CrossfadeFromSilenceFadesTheSineIn) {
    Oscillator osc;
    osc.StartCrossfade(kWaveNone);
    osc.StartCrossfade(kWaveSine); // restarts the fade with silence as the old waveform
    EXPECT_EQ(osc.previousWaveform, kWaveNone) << "the restarted fade drops the older pair";
    const double out = NextSample(osc, 1000.0, kDt);
    // The fade weight after one sample, 100 / 44100 or about 0.0023. The weight is advanced before
    // it is used, or the first sample would be 0.
    const double amount = 100.0 * kDt;
    EXPECT_DOUBLE_EQ(out, std::sin(2.0 * kPi * osc.phase) * amount)
        << "the first sample carries the sine at the first fade weight only";
}

// The waveforms with state of their own: both copies are evaluated on every fade sample.
TEST(Oscillator, SameWaveformCrossfadeAdvancesStateTwice) {
    Oscillator plain;
    Oscillator fading;
    plain.waveform = kWaveNoise;
    fading.waveform = kWaveNoise;
    fading.StartCrossfade(kWaveNoise);
    NextSample(fading, 100.0, kDt);
    // Two plain steps are needed to match one step of the fading oscillator.
    NextSample(plain, 100.0, kDt);
    NextSample(plain, 100.0, kDt);
    EXPECT_EQ(fading.noiseState, plain.noiseState) << "the noise should advance twice";

    Oscillator once;
    once.waveform = kWaveTriangle;
    fading = Oscillator();
    fading.waveform = kWaveTriangle;
    fading.StartCrossfade(kWaveTriangle);
    NextSample(fading, 100.0, kDt);
    NextSample(once, 100.0, kDt);
    // From 0, one leaky step gives square * leak; a second at the same phase adds that again
    // to what is left of the first.
    const double leak = 100.0 * kDt;
    // Guards the next check, which would hold trivially if both integrators were 0.
    ASSERT_NE(once.integrator, 0.0);
    // With s as the square's value, the first step gives s * leak and the second s * leak * (1 -
    // leak) + s * leak, which is the first result times 2 - leak.
    EXPECT_DOUBLE_EQ(fading.integrator, once.integrator * (2.0 - leak))
        << "the triangle's integrator should advance twice";
}

TEST(Oscillator, NoiseSequenceFromTheConstructionState) {
    EXPECT_EQ(kNoiseSeed, 19.19191919191919) << "the seed is the double 19.19191919191919";
    // Each output is the new state minus 0.5. The seed gives 38.1919...^2 = 1458.62269..., so the
    // state becomes 0.62269 and the output 0.12269; next, 19.62269^2 = 385.05002 gives -0.44998.
    const double expected[] = {0.1226915620852651, -0.4499758592677381, 0.403419762481974,
                               -0.3538817584420144};
    Oscillator osc;
    osc.waveform = kWaveNoise;
    for (double value : expected)
        EXPECT_DOUBLE_EQ(NextSample(osc, 440.0, kDt), value) << "noise follows frac((x + 19)^2)";
}
} // namespace
