// Translation of plain parameter values into the value cache and the voices.
#include "DefaultParams.h"
#include "EngineDriver.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
class ParamChange : public ::testing::Test {
protected:
    // The defaults go in before the sample rate is set, so each test starts from a full parameter
    // set.
    ParamChange() {
        ApplyDefaults(engine);
        engine.SetSampleRate(44100.0);
    }
    SynthEngine engine;
};

TEST_F(ParamChange, StoresEachSlotInTheVoicesForm) {
    // index is the parameter that is changed and slot the place where the result is expected. They
    // differ for the oscillator mix, whose change goes to a separate target slot.
    struct Case {
        int index;
        double value;
        int slot;
        double expected;
        const char* why;
    };
    // Mirroring means minimum + maximum - value. Release runs from 0.5 to 1000, so 925 becomes
    // 1000.5 - 925 = 75.5. The square law is value * |value| / 8000, so -4000 becomes -2000 while
    // 8000 stays 8000.
    const Case cases[] = {
        {kVolAttack, 1000, kVolAttack, 0.5, "attack at its maximum is the slowest rate, 0.5"},
        {kVolAttack, 0.5, kVolAttack, 1000, "attack at its minimum is rate 1000"},
        {kVolRelease, 925, kVolRelease, 75.5, "release is mirrored"},
        {kVibratoDelay, 0.1, kVibratoDelay, 1000, "vibrato delay is mirrored on its own range"},
        {kGlideSpeed, 1, kGlideSpeed, 1000, "glide speed is mirrored"},
        {kOscMix, 0.25, kMixTargetSlot, 0.75, "the mix target is mirrored into its own slot"},
        {kVibratoToCutoff, -4000, kVibratoToCutoff, -2000,
         "vibrato to cutoff is square law with its sign"},
        {kVibratoToCutoff, 8000, kVibratoToCutoff, 8000, "and keeps its end points"},
        {kVibratoAmount, -0.05, kVibratoAmount, -0.05, "other slots hold the plain value"},
        {kVoiceMode, 1, kVoiceMode, 1, "the voice mode is plain"},
    };
    for (const Case& c : cases) {
        SetParam(engine, c.index, c.value);
        EXPECT_DOUBLE_EQ(engine.paramValues[c.slot], c.expected) << c.why;
    }
}

TEST_F(ParamChange, MixAndCutoffSlotsAreLeftToTheSmoothing) {
    // An arbitrary marker, so that any write to the slot by the parameter change would be noticed.
    engine.paramValues[kFilterCutoff] = 123.0;
    const double mix = engine.paramValues[kOscMix];
    SetParam(engine, kFilterCutoff, 500);
    SetParam(engine, kOscMix, 0.3);
    EXPECT_EQ(engine.paramValues[kFilterCutoff], 123.0) << "a cutoff change leaves its slot alone";
    EXPECT_EQ(engine.paramValues[kOscMix], mix) << "a mix change leaves its slot alone";
}

TEST_F(ParamChange, PushesDerivedValuesIntoEveryVoice) {
    struct Case {
        int index;
        double value;
        // A pointer to member lets one loop check a different voice field for each row.
        double Voice::*field;
        double expected;
        const char* why;
    };
    // The rows build on each other and must stay in this order. Fine 0.5 expects 1.0595^12.5 only
    // because coarse 12 was set in the row before, and -7.25 likewise needs the earlier coarse -7.
    const Case cases[] = {
        {kOsc1Coarse, 12, &Voice::osc1Ratio, std::pow(1.0595, 12.0), "coarse +12 is 1.0595^12"},
        {kOsc1Fine, 0.5, &Voice::osc1Ratio, std::pow(1.0595, 12.5), "fine adds to coarse"},
        {kOsc2Coarse, -7, &Voice::osc2Ratio, std::pow(1.0595, -7.0), "oscillator 2 coarse"},
        {kOsc2Fine, -0.25, &Voice::osc2Ratio, std::pow(1.0595, -7.25), "oscillator 2 fine"},
        {kOsc1Split, 0.02, &Voice::osc1SplitRatio, 1.02, "split ratio is 1 + split"},
        {kOsc1Split, 0.02, &Voice::osc1SplitInverse, 1.0 / 1.02, "split inverse is its reciprocal"},
        {kOsc2Split, -0.02, &Voice::osc2SplitRatio, 0.98, "oscillator 2 split ratio"},
        {kOsc2Split, -0.02, &Voice::osc2SplitInverse, 1.0 / 0.98, "oscillator 2 split inverse"},
    };
    for (const Case& c : cases) {
        SetParam(engine, c.index, c.value);
        for (int k = 0; k < kVoiceCount; ++k)
            EXPECT_DOUBLE_EQ(engine.VoiceAt(k).*c.field, c.expected) << c.why << ", voice " << k;
    }
    // Coarse is still 12 from the table, so clearing fine leaves 1.0595^12 = 2.00084.
    SetParam(engine, kOsc1Fine, 0);
    EXPECT_NEAR(engine.VoiceAt(0).osc1Ratio, 2.00084, 1e-5) << "an octave is not exactly 2";
}

TEST_F(ParamChange, WaveformChangeRestartsTheCrossfadeEvenForTheSameValue) {
    SendMidi(engine, 0x90, 60, 100);
    // A fade lasts 441 samples at this rate, so 2000 samples see any earlier one through in the
    // sounding voice.
    Render(engine, 2000);
    ASSERT_FALSE(engine.VoiceAt(0).osc1.crossfading) << "the sounding voice has no fade";
    // Nothing is rendered between this change and the checks, so the fade amount must still be
    // exactly 0.
    SetParam(engine, kOsc1Waveform, 2); // already 2
    for (int k = 0; k < kVoiceCount; ++k) {
        const Voice& v = engine.VoiceAt(k);
        for (const Oscillator* o : {&v.osc1, &v.osc1Partner}) {
            EXPECT_TRUE(o->crossfading) << "a fade restarts in silent voice " << k << " too";
            EXPECT_EQ(o->crossfadeAmount, 0.0) << "from amount 0";
            EXPECT_EQ(o->previousWaveform, kWaveSaw) << "between two saws";
            EXPECT_EQ(o->waveform, kWaveSaw) << "to the same waveform";
        }
        // The modulator is an oscillator of the same voice, so it could easily be caught up in a
        // waveform change.
        EXPECT_EQ(v.modulator.waveform, kWaveSine) << "the modulator stays a sine";
    }
    EXPECT_FALSE(engine.VoiceAt(0).osc2.crossfading) << "oscillator 2 is not touched";
    // 5.7 is cut to 5, the noise waveform; rounding would give 6, which is silent.
    SetParam(engine, kOsc2Waveform, 5.7);
    EXPECT_EQ(engine.VoiceAt(3).osc2Partner.waveform, kWaveNoise) << "the integer part is used";
}

TEST_F(ParamChange, VoiceModeChangeReleasesVoicesOneToSeven) {
    // In this mode the eight notes below take eight separate voices, so there is something to
    // release in voices 1 to 7.
    SetParam(engine, kVoiceMode, 0);
    for (int k = 0; k < 8; ++k)
        SendMidi(engine, 0x90, static_cast<uint8_t>(60 + k), 100);
    Render(engine, 100);
    // The stage is remembered and not assumed, so the check holds whichever stage voice 0 has
    // reached after 100 samples.
    const int32_t stage0 = engine.VoiceAt(0).volumeEnvelope.stage;
    SetParam(engine, kVoiceMode, 0); // the same value still releases
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, stage0) << "voice 0 is untouched";
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(engine.VoiceAt(k).vibratoEnvelope.stage, kStageRelease)
            << "voice " << k << " is released";
    // The release acts on the voices alone; the held list changes only with the keys.
    EXPECT_EQ(engine.Held().Count(), 8) << "the held keys stay";
}

TEST_F(ParamChange, OutOfRangeIndexDoesNothing) {
    double before[kParamSlots];
    // A full copy of the slots is compared afterwards, so a stray write to any of them is found.
    std::copy(engine.paramValues, engine.paramValues + kParamSlots, before);
    // -1 and kParamCount are the nearest indices outside the valid range, where an off-by-one in
    // the bounds check would show.
    engine.ApplyParamChange(-1, 5.0, 0.0, 10.0);
    engine.ApplyParamChange(kParamCount, 5.0, 0.0, 10.0);
    EXPECT_TRUE(std::equal(before, before + kParamSlots, engine.paramValues))
        << "indices outside 0 to 37 change no slot";
}
} // namespace
