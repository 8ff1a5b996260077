// Note starts from silence and while sounding, split partners and vibrato routing of a voice.
#include "DefaultParams.h"
#include "EngineDriver.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// Drives a whole synth engine with raw MIDI bytes, renders a chosen number of samples, then reads
// the fields of single voices through VoiceAt to check how notes start, get stolen, vibrate and
// decay. The fixture supplies an engine with default parameters, voice mode 0 and a 44.1 kHz rate.
// The table-driven tests build a new engine for each case instead, so that no sounding note or
// smoothed level carries over from one case to the next. Events are sent before the render that is
// to play them.
class VoicePath : public ::testing::Test {
protected:
    VoicePath() {
        ApplyDefaults(engine);
        SetParam(engine, kVoiceMode, 0);
        engine.SetSampleRate(44100.0);
    }
    SynthEngine engine;
};

TEST_F(VoicePath, NoteFromSilencePlacesSplitPartners) {
    struct Case {
        double split;
        bool offsetPhase;
        double level;
        const char* why;
    };
    const Case cases[] = {
        {-0.01, true, 1.0, "a negative split starts the partner a third of a cycle in"},
        {0.01, false, 1.0, "a positive split starts it at phase 0"},
        {0.0, false, 0.0, "split 0 leaves the partner silent"},
    };
    for (const Case& c : cases) {
        SynthEngine e;
        ApplyDefaults(e);
        SetParam(e, kOsc1Split, c.split);
        e.SetSampleRate(44100.0);
        SendMidi(e, 0x90, 60, 100);
        Render(e, 1);
        const Voice& v = e.VoiceAt(0);
        // One sample has already been rendered, so a running partner may have moved on from its
        // start phase. A threshold just under 1/3 tells the two starts apart where an exact
        // comparison could not.
        EXPECT_EQ(v.osc1Partner.phase >= 0.33, c.offsetPhase) << c.why;
        // The comparison is exact because a note from silence takes its split level at once; a
        // level still gliding up from 0 would fail here.
        EXPECT_EQ(v.osc1SplitMix, c.level) << c.why << " (its level)";
        if (c.split == 0.0) {
            EXPECT_EQ(v.osc1Partner.phase, 0.0) << "and does not run it";
        }
    }
}

TEST_F(VoicePath, NoisePartnerFadesOutAfterTheStart) {
    SetParam(engine, kOsc1Waveform, 5);
    SetParam(engine, kOsc1Split, 0.02);
    SendMidi(engine, 0x90, 60, 100);
    Render(engine, 1);
    EXPECT_GT(engine.VoiceAt(0).osc1SplitMix, 0.99) << "the partner starts at full level";
    // With the first sample this makes 441 samples, which is 10 ms at 44.1 kHz or one time
    // constant, so the level should be near exp(-1), about 0.37. After the first sample alone it
    // is still about exp(-1/441), or 0.998.
    Render(engine, 440);
    EXPECT_NEAR(engine.VoiceAt(0).osc1SplitMix, std::exp(-1.0), 0.01)
        << "and fades out with the 10 ms lag, since noise has no split";
}

TEST_F(VoicePath, StolenVoiceJumpsInPitchAndReattacksFromItsLevel) {
    SetParam(engine, kVolDecay, 0.5);   // fastest decay
    SetParam(engine, kVolSustain, 0.5); // to half level
    // Eight held notes, 40 to 47, occupy the voices, so the ninth note below has to steal one.
    for (int k = 0; k < 8; ++k)
        SendMidi(engine, 0x90, static_cast<uint8_t>(40 + k), 100);
    Render(engine, 44100);
    // This reference shows the voice's live state after later renders, so the level and phase from
    // before the steal are copied out.
    const Voice& v = engine.VoiceAt(0);
    const double level = v.volumeEnvelope.value;
    const double phase = v.osc1.phase;
    ASSERT_NEAR(level, 0.5, 0.01) << "the voices sustain at half level";
    SendMidi(engine, 0x90, 80, 100);
    Render(engine, 1);
    EXPECT_EQ(v.note, 80) << "all voices sound equally loud: voice 0 is stolen";
    EXPECT_EQ(v.volumeEnvelope.stage, kStageAttack) << "the stolen voice re-attacks";
    EXPECT_GT(v.volumeEnvelope.value, level) << "from its current level, not from 0";
    // The expected phase is the old one plus a single increment, wrapped into one cycle: 0.99 with
    // an increment of 0.02 gives 0.01. The increment is read after the render because the new note
    // has changed it.
    EXPECT_NEAR(v.osc1.phase, std::fmod(phase + v.osc1.phaseIncrement, 1.0), 1e-12)
        << "without a phase reset";
}

TEST_F(VoicePath, VibratoAmountSignChoosesTheOscillators) {
    struct Case {
        double amount;
        bool osc1Vibrates;
        bool osc2Vibrates;
    };
    const Case cases[] = {{0.05, false, true}, {-0.05, true, true}, {0.0, false, false}};
    for (const Case& c : cases) {
        SynthEngine e;
        ApplyDefaults(e);
        SetParam(e, kOscMix, 0.5);            // both pairs heard
        SetParam(e, kVibratoDelay, 0.1);      // vibrato at once
        SetParam(e, kVibratoFrequency, 10.0); // ten cycles a second
        SetParam(e, kVibratoAmount, c.amount);
        e.SetSampleRate(44100.0);
        SendMidi(e, 0x90, 60, 100);
        Render(e, 4410);
        // Minimum and maximum start at opposite extremes so that the first sample replaces both.
        // The 4410 samples measured are 0.1 s, one full cycle at 10 Hz, so both the highest and
        // the lowest pitch are met.
        double range1[2] = {1e9, 0.0};
        double range2[2] = {1e9, 0.0};
        for (int i = 0; i < 4410; ++i) {
            Render(e, 1);
            const Voice& v = e.VoiceAt(0);
            range1[0] = std::min(range1[0], v.osc1.phaseIncrement);
            range1[1] = std::max(range1[1], v.osc1.phaseIncrement);
            range2[0] = std::min(range2[0], v.osc2.phaseIncrement);
            range2[1] = std::max(range2[1], v.osc2.phaseIncrement);
        }
        // The drift alone moves a pitch by at most 0.2 %; the vibrato by up to 10 %.
        EXPECT_EQ(range1[1] / range1[0] > 1.05, c.osc1Vibrates) << "amount " << c.amount;
        EXPECT_EQ(range2[1] / range2[0] > 1.05, c.osc2Vibrates) << "amount " << c.amount;
    }
}
} // namespace

// A fast decay to sustain 0 would sit on a subnormal fixed point for ever (each step rounds
// back to the same tiny value); the modulation envelope settles at 0 instead, in both renders.
TEST_F(VoicePath, ModulationEnvelopeDecaysToExactlyZero) {
    SetParam(engine, kModAttack, 0.5); // attack and decay at 1000 per second
    SetParam(engine, kModDecay, 0.5);
    SetParam(engine, kModSustain, 0.0);
    for (int width : {0, 4}) {
        if (!engine.SetVoiceLanes(width)) continue;
        SendMidi(engine, 0x90, 60 + width, 100);
        // 400 blocks of 256 samples last about 2.3 s. At 1000 per second an exponential decay
        // leaves the normal double range after roughly 0.7 s, so the envelope has ample time to
        // reach the subnormal region where it could stick.
        for (int block = 0; block < 400; ++block)
            Render(engine, 256);
        for (int k = 0; k < kVoiceCount; ++k)
            EXPECT_EQ(engine.VoiceAt(k).modulationEnvelope.value, 0.0)
                << "voice " << k << " with " << width << " lanes: no subnormal tail";
    }
}
