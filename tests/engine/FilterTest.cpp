// Coefficient clamps, resonance cap, saturator, bypass and on/off crossfade of the filter.
#include "Filter.h"
#include "ScalarSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kDt = 1.0 / 44100.0;

// The voice's cutoff sources at rest: no envelope, vibrato or drift, a 440 Hz note.
FilterInputs<ScalarLane> Sources(double cutoff) {
    return {cutoff, 0.0, 0.0, 0.0, 440.0};
}

// One filter with its settings and a fixed cutoff. The filter's state carries over from one Sample
// call to the next, so runs that are to be compared need a fresh object each.
struct FilterRun {
    FilterSettings settings{};
    double cutoff;
    Filter filter;

    FilterRun(double cutoffHz, double resonance, bool enabled) : cutoff(cutoffHz) {
        settings.enabled = enabled;
        settings.resonance = resonance;
        // Starts the mix at the settled end for the chosen setting, so no crossfade runs unless a
        // test changes `settings.enabled` afterwards.
        filter.mix = enabled ? 1.0 : 0.0;
    }

    double Sample(double x) { return FilterSample(filter, x, Sources(cutoff), settings, kDt); }

    // A square wave of the given amplitude at about 441 Hz.
    std::vector<double> Run(int samples, double amplitude = 1.0) {
        // The sign flips every 50 samples, so a period is 100 samples and 44100 / 100 = 441 Hz.
        std::vector<double> out;
        for (int i = 0; i < samples; ++i)
            out.push_back(Sample((i / 50) % 2 == 0 ? amplitude : -amplitude));
        return out;
    }
};

TEST(Filter, CoefficientClampsMakeCutoffsIndistinguishable) {
    struct Case {
        double cutoff;
        double sameAs;
        double resonance;
        const char* why;
    };
    // The first two rows meet at the lower clamp and the last two at the upper one. A sixth of
    // 44100 is 7350 Hz, so 7400, 8000 and 8800 Hz all lie above it.
    const Case cases[] = {
        {50.0, 20.0, 0.5, "g below 0.01 clamps to 0.01"},
        {-500.0, 20.0, 0.5, "a negative cutoff clamps to g = 0.01"},
        {7400.0, 8000.0, 0.0, "at a sixth of the rate and above g is 1"},
        {8000.0, 8000.0 * 1.1, 1.0, "at g = 1 the resonance cap leaves no resonance"},
    };
    for (const Case& c : cases) {
        FilterRun a(c.cutoff, c.resonance, true);
        FilterRun b(c.sameAs, c.resonance, true);
        // Compares all 2000 samples exactly: clamped inputs must lead to identical coefficients,
        // not merely close ones.
        EXPECT_EQ(a.Run(2000), b.Run(2000)) << c.why;
    }
    FilterRun full(8000.0, 1.0, true);
    FilterRun none(8000.0, 0.0, true);
    EXPECT_EQ(full.Run(2000), none.Run(2000)) << "q = min(1 - g^5, resonance) is 0 at g = 1";
}

TEST(Filter, SaturatorKeepsLowBelowItsPeak) {
    double largest = 0.0;
    for (double amplitude : {1.0, 5.0, 20.0, 100.0}) {
        // The cutoff equals the square wave's 441 Hz, so the input drives the filter at its
        // resonance. Each amplitude starts from a fresh filter.
        FilterRun ringing(441.0, 1.0, true);
        for (double y : ringing.Run(20000, amplitude))
            largest = std::max(largest, std::fabs(y));
    }
    // 10 / sqrt(1.12) is about 9.449, and the 1e-12 allows for rounding. The lower bound that
    // follows shows the input was strong enough to put this limit to the test.
    EXPECT_LE(largest, 10.0 / std::sqrt(4.0 * 0.28) + 1e-12) << "low never exceeds about 9.449";
    EXPECT_GT(largest, 9.0) << "a resonant filter driven hard comes close to the bound";
}

TEST(Filter, BypassPassesInputAndFreezesState) {
    FilterRun run(1000.0, 0.5, false);
    // Nonzero values, so that clearing the state would be noticed as well as advancing it.
    run.filter.band = 0.25;
    run.filter.low = -0.5;
    for (double x : {0.3, -0.7, 1.0})
        EXPECT_EQ(run.Sample(x), x) << "bypass outputs x exactly";
    EXPECT_EQ(run.filter.band, 0.25) << "bypass leaves band untouched";
    EXPECT_EQ(run.filter.low, -0.5) << "bypass leaves low untouched";
}

TEST(Filter, SwitchingCrossfadesWithATenMillisecondLag) {
    FilterRun on(1000.0, 0.0, false);
    // Enabling after construction leaves the mix at 0, which is what makes the crossfade start.
    on.settings.enabled = true;
    // 441 samples are 10 ms, one time constant, after which the mix should be 1 - 1/e, about
    // 0.632.
    on.Run(441);
    EXPECT_NEAR(on.filter.mix, 1.0 - std::exp(-1.0), 0.005)
        << "switching on covers about 63 % of the mix in 10 ms";

    FilterRun off(1000.0, 0.0, true);
    off.settings.enabled = false;
    int samples = 0;
    double y = 0.0;
    double x = 0.5;
    // The body runs before the test, so `y` is the output of the very sample that brought the mix
    // to 0.01. The cap of 10000 ends the loop if the mix stops falling.
    do {
        y = off.Sample(x);
        ++samples;
    } while (off.filter.mix > 0.01 && samples < 10000);
    EXPECT_EQ(y, x) << "once the mix is at 0.01 the output is the input exactly";
    // ln(100) / 100 is about 0.046 s, or 2031 samples.
    EXPECT_NEAR(samples, std::log(100.0) / 100.0 / kDt, 10.0)
        << "the mix falls to 0.01 after about 4.6 time constants";
}
} // namespace
