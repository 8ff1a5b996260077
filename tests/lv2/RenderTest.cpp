// The LV2 face renders what the VST module renders for the same notes and control moves.
#include "Score.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Ports moved between runs, notes at frame offsets, pitch bend, all-notes-off, and one run
// longer than the instance's block limit, which the face renders in parts. Each port value is
// one a VST host's normalised float also sets exactly (the cutoff's 1234.5 and a shaped
// parameter's values between its ends are not).
const std::vector<ScoreRun> kScore = {
    {256, {{kVoiceMode, 0}}, {{17, 0x90, 60, 100}}},
    {100,
     {{kFilterEnabled, 1}, {kFilterCutoff, 1217.4383544921875f}, {kFilterResonance, 0.6f}},
     {{3, 0x90, 64, 90}, {99, 0x91, 67, 127}}},
    {512,
     {{kOsc1Waveform, 3}, {kOsc2Coarse, -12}, {kVolRelease, 1000.0f}},
     {{200, 0xE0, 0x00, 0x50}, {300, 0x80, 60, 0}}},
    {5000,
     {{kVibratoAmount, 0.1f}, {kMasterVolume, 0.4f}},
     {{10, 0x90, 48, 80}, {4095, 0x90, 72, 100}, {4096, 0x80, 64, 0}, {4500, 0x80, 48, 0}}},
    {64, {}, {{10, 0xB0, 123, 0}}},
    {2048, {{kVoiceMode, 2}, {kGlideSpeed, 1000}}, {{0, 0x90, 50, 100}, {700, 0x90, 62, 100}}},
};

long Audible(const std::vector<float>& samples) {
    long count = 0;
    for (float s : samples)
        count += std::fabs(s) > 1e-4f;
    return count;
}
} // namespace

// Each test runs in a process of its own (ctest), so this LV2 instance is the first to render
// in it, and the VST module is a fresh copy: both drift generators start from the same state.
TEST(Lv2Render, MatchesTheVstModuleToTheBit) {
    Lv2Instance lv2(44100.0);
    ASSERT_TRUE(lv2.Created()) << "the bundle instantiates";
    std::vector<float> lv2Left, lv2Right;
    PlayLv2(lv2, kScore, lv2Left, lv2Right);

    std::vector<float> vstLeft, vstRight;
    RenderVst(kScore, 44100.0f, 4096, vstLeft, vstRight);

    EXPECT_GT(Audible(lv2Left), static_cast<long>(lv2Left.size() / 2)) << "the score is heard";
    EXPECT_EQ(FirstDifference(lv2Left, vstLeft), -1) << "left channels are identical";
    EXPECT_EQ(FirstDifference(lv2Right, vstRight), -1) << "right channels are identical";
}

TEST(Lv2Render, AnnouncedBlockLengthChangesNothing) {
    // The same score with the host announcing runs of at most 2048 frames (the 5000-frame run
    // then breaks that promise and is rendered in parts all the same).
    Lv2Instance lv2(48000.0, 2048);
    ASSERT_TRUE(lv2.Created());
    std::vector<float> lv2Left, lv2Right;
    PlayLv2(lv2, kScore, lv2Left, lv2Right);

    std::vector<float> vstLeft, vstRight;
    RenderVst(kScore, 48000.0f, 256, vstLeft, vstRight);
    EXPECT_EQ(FirstDifference(lv2Left, vstLeft), -1) << "identical at 48 kHz in parts";
}

TEST(Lv2Render, AnUnchangedPortIsNoParameterChange) {
    // Setting the waveform to its present value restarts a crossfade in the engine; a port that
    // keeps its value must not do that, while a VST host's repeated setParameter would.
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    std::vector<ScoreRun> score = {{512, {}, {{0, 0x90, 60, 100}}}, {512, {}, {}}};
    std::vector<float> lv2Left, lv2Right;
    PlayLv2(lv2, score, lv2Left, lv2Right);

    std::vector<float> vstLeft, vstRight;
    RenderVst(score, 44100.0f, 4096, vstLeft, vstRight);
    EXPECT_EQ(FirstDifference(lv2Left, vstLeft), -1)
        << "ports held at their defaults render as a VST host that sets nothing";
}
