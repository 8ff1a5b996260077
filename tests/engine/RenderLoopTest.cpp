// The per-sample loop: silence rules, identical channels, master volume and smoothing.
#include "DefaultParams.h"
#include "EngineDriver.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// Drives a whole SynthEngine through parameter calls, MIDI messages and short renders, then checks
// the samples and the smoothed state left behind. Each test builds its own starting point:
// parameters and sample rate first, then notes, then renders whose lengths matter, since smoothing
// and envelopes advance once per sample. At 44100 Hz, 441 samples are 10 ms. Exact comparisons are
// used where the result must be bit-for-bit, and tolerances where many rounded steps are set
// against a closed formula.
class RenderLoop : public ::testing::Test {
protected:
    RenderLoop() {
        ApplyDefaults(engine);
        SetParam(engine, kVoiceMode, 0);
    }

    void PlayChord() {
        for (int note : {48, 55, 60, 64})
            SendMidi(engine, 0x90, static_cast<uint8_t>(note), 100);
    }

    // GoogleTest constructs a new fixture for each test, so every test starts with an engine that
    // has not rendered a sample; the gain and sample rate tests depend on that.
    SynthEngine engine;
};

// The fixture leaves the sample rate unset, so the notes are queued and rendered while dt is still
// 0.
TEST_F(RenderLoop, SilentBeforeTheSampleRateIsSet) {
    PlayChord();
    const Rendered out = Render(engine, 512);
    for (double y : out.left)
        ASSERT_EQ(y, 0.0) << "dt is 0 until the sample rate is set";
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.value, 0.0) << "no envelope moves with dt 0";
    EXPECT_EQ(engine.Dt(), 0.0) << "dt starts at 0";
    engine.SetSampleRate(44100.0);
    EXPECT_EQ(engine.Dt(), 1.0 / 44100.0) << "dt is one over the sample rate";
}

TEST_F(RenderLoop, IdleVoicesGiveExactZero) {
    engine.SetSampleRate(44100.0);
    const Rendered out = Render(engine, 1024);
    for (size_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(out.left[i], 0.0) << "idle voices sum to exactly 0";
        ASSERT_EQ(out.right[i], 0.0) << "on both channels";
    }
}

TEST_F(RenderLoop, ChannelsAreIdentical) {
    engine.SetSampleRate(44100.0);
    PlayChord();
    const Rendered out = Render(engine, 4096);
    EXPECT_EQ(out.left, out.right) << "both channels carry the same samples";
    // Two silent channels would also compare equal, so the peak check keeps this test from passing
    // on silence.
    double peak = 0.0;
    for (double y : out.left)
        peak = std::fmax(peak, std::fabs(y));
    EXPECT_GT(peak, 0.1) << "the chord is audible";
}

TEST_F(RenderLoop, MasterVolumeSetBeforeTheFirstSampleHoldsFromTheStart) {
    SetParam(engine, kMasterVolume, 0.4);
    EXPECT_EQ(engine.Gain(), 0.4) << "no fade-in: the gain starts at the volume";
    // The second change must also take effect at once: a gain gliding down from 0.4 would leave
    // the first samples of the chord non-zero.
    SetParam(engine, kMasterVolume, 0.0);
    engine.SetSampleRate(44100.0);
    PlayChord();
    const Rendered muted = Render(engine, 4096);
    for (double y : muted.left)
        ASSERT_EQ(y, 0.0) << "master volume 0 from the start gives exact silence";
}

// A step of the volume, and a host's fade (one value per block), reach the output through the
// same one-pole smoothing as the mix and the cutoff: no jump in any sample.
TEST_F(RenderLoop, MasterVolumeStepsAndFadesGlide) {
    engine.SetSampleRate(44100.0);
    const double dt = engine.Dt();
    PlayChord();
    Render(engine, 4410);
    ASSERT_EQ(engine.Gain(), 0.25) << "at constant volume the gain is the volume itself";
    SetParam(engine, kMasterVolume, 0.5);
    Render(engine, 1);
    EXPECT_EQ(engine.Gain(), 0.25 + (0.5 - 0.25) * 100.0 * dt) << "one smoothing step a sample";
    Render(engine, 440);
    // The single sample above plus these 440 make 441 steps. Each leaves 1 - 100/44100 of the gap,
    // so about 0.367 of the 0.25 step remains and the gain is near 0.408.
    EXPECT_NEAR(engine.Gain(), 0.5 - 0.25 * std::pow(1.0 - 100.0 * dt, 441.0), 1e-12)
        << "63 % of the step after 441 samples, like the other smoothed values";

    double largestStep = 0.0, previous = engine.Gain();
    for (int block = 0; block < 40; ++block) {
        SetParam(engine, kMasterVolume, 0.5 - 0.0125 * (block + 1)); // a fade to 0 in 40 blocks
        for (int i = 0; i < 64; ++i) {
            // Rendering one sample per call exposes the gain after every sample; 64 calls at one
            // volume stand for a host block.
            const Rendered one = Render(engine, 1);
            const double gain = engine.Gain();
            EXPECT_EQ(one.left[0] == 0.0, gain == 0.0) << "the output is scaled by the gain";
            largestStep = std::max(largestStep, std::fabs(gain - previous));
            previous = gain;
        }
    }
    // The fade's slope is 0.0125 / 64, about 0.000195 a sample, and the limit is 0.000234. An
    // unsmoothed step of 0.0125 would exceed it more than fifty times over.
    EXPECT_LT(largestStep, 1.2 * 0.0125 / 64)
        << "the host's steps of 0.0125 a block arrive as a ramp of about the fade's own slope";
}

TEST_F(RenderLoop, SmoothedSlotsCoverAboutSixtyThreePercentIn441Samples) {
    engine.SetSampleRate(44100.0);
    SetParam(engine, kOscMix, 0.0); // mix target 1, the smoothed mix starts at 0
    ASSERT_EQ(engine.paramValues[kOscMix], 0.0) << "the mix slot is left to the smoothing";
    // Writing the slot directly sets where the smoothing starts; the target is the 2000 passed to
    // Render, so the slot should end near 1632.5.
    engine.paramValues[kFilterCutoff] = 1000.0;
    Render(engine, 441, 2000.0);
    const double covered = 1.0 - std::pow(1.0 - 100.0 / 44100.0, 441.0);
    EXPECT_NEAR(engine.paramValues[kFilterCutoff], 1000.0 + 1000.0 * covered, 1e-9)
        << "the cutoff follows its target with a 10 ms lag";
    EXPECT_NEAR(engine.paramValues[kOscMix], covered, 1e-12) << "the mix follows its target too";
    EXPECT_NEAR(covered, 0.63, 0.01) << "which is about 63 % after 441 samples";
}

TEST_F(RenderLoop, AVoiceRestsAsSoonAsItsVolumeEnvelopeEnds) {
    engine.SetSampleRate(44100.0);
    SetParam(engine, kVolRelease, 0.5);    // fastest release, 2.4 ms
    // With a slow vibrato envelope still falling, the voice could not rest this early if it waited
    // for every envelope.
    SetParam(engine, kVibratoDelay, 1000); // the vibrato delay falls for seconds after a release
    SendMidi(engine, 0x90, 60, 100);
    Render(engine, 4410);
    SendMidi(engine, 0x80, 60, 0);
    Render(engine, 441);
    const Voice& v = engine.VoiceAt(0);
    EXPECT_EQ(v.volumeEnvelope.stage, kStageOff) << "the sound has ended within 10 ms";
    EXPECT_TRUE(v.AtRest()) << "and so has the work: the other envelopes end with it";
    EXPECT_EQ(v.vibratoEnvelope.value, 0.0) << "a note from silence starts them from 0";
}

TEST_F(RenderLoop, RingingFilterKeepsAVoiceRunningAfterItsEnvelope) {
    engine.SetSampleRate(44100.0);
    SetParam(engine, kFilterEnabled, 1);
    SetParam(engine, kFilterCutoff, 200);
    SetParam(engine, kFilterResonance, 1);
    SetParam(engine, kVolRelease, 0.5); // fastest release
    SendMidi(engine, 0x90, 36, 127);
    // The cutoff target is an argument of each render, so 200 is passed every time to keep the
    // smoothed slot from gliding elsewhere.
    Render(engine, 4410, 200.0);
    SendMidi(engine, 0x80, 36, 0);
    Render(engine, 200, 200.0);
    const Voice& v = engine.VoiceAt(0);
    ASSERT_EQ(v.volumeEnvelope.stage, kStageOff) << "the envelope has ended";
    ASSERT_NE(v.filter.low, 0.0) << "the filter still rings";
    // A copy is needed because v refers to the live voice, which the next render changes.
    const double before = v.filter.low;
    const Rendered tail = Render(engine, 64, 200.0);
    EXPECT_NE(v.filter.low, before) << "a ringing voice is still computed";
    EXPECT_NE(tail.left.back(), 0.0) << "and still heard";

    SetParam(engine, kFilterEnabled, 0);
    // A tenth of a second passes before the zero check, which therefore tests the settled bypass
    // and not the moment of switching.
    Render(engine, 4410, 200.0);
    ASSERT_NE(v.filter.low, 0.0) << "switching the filter off freezes a non-zero low";
    const Rendered bypassed = Render(engine, 64, 200.0);
    for (double y : bypassed.left)
        EXPECT_EQ(y, 0.0) << "the bypassed silent voice outputs 0";
}
} // namespace
