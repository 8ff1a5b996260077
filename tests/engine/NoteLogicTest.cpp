// Note on/off, voice choice, glide targets, pitch bend and all-notes-off, driven by MIDI bytes.
#include "DefaultParams.h"
#include "EngineDriver.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {
// Sends MIDI bytes into an engine, renders some frames so that queued messages take effect, then
// reads the voices, the held-key list and the queue. The base fixture sets up voice mode 0,
// polyphonic; two derived fixtures pass 1 for mono and 2 for legato, and tests that need a fresh
// start per case build their own engines. A queued message shows no effect until a render of at
// least one frame follows, while ChokeNote is called directly and checked before the next render.
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

// The semitone ratio is 1.0595, not the equal-tempered 2^(1/12), so an octave is slightly more
// than double: note 81 is 440 * 1.0595^12 = 880.368 Hz. Several tests compare this value for exact
// equality with the engine's, so even rearranging the formula can fail them by a rounding step.
double NoteFrequency(int note) {
    return 440.0 * std::pow(1.0595, note - 69);
}

class NoteLogic : public ::testing::Test {
protected:
    explicit NoteLogic(int mode = 0) {
        ApplyDefaults(engine);
        SetParam(engine, kVoiceMode, mode);
        engine.SetSampleRate(44100.0);
    }

    // One frame is enough for the message to be handled and for the envelopes to move by one
    // sample, so checks right after a Play see the first sample of its effect.
    void Play(uint8_t status, int note, int velocity, int frames = 1) {
        SendMidi(engine, status, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
        Render(engine, frames);
    }

    std::vector<int32_t> HeldList() const {
        std::vector<int32_t> held;
        for (int32_t i = 0; i < engine.Held().Count(); ++i)
            held.push_back(engine.Held().At(i));
        return held;
    }

    SynthEngine engine;
};

TEST_F(NoteLogic, NinthNoteStealsTheQuietestPreferringReleased) {
    struct Case {
        int velocities[8];
        int releasedNote; // 0: none
        int expectedVoice;
        const char* why;
    };
    // Key 60 + k lands on voice k. In the second row velocity 20 sits at index 5, so voice 5 goes;
    // in the third, key 62 has been released, so voice 2 goes although its velocity of 80 makes it
    // louder than voice 5.
    const Case cases[] = {
        {{100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, "equal loudness goes to the lowest"},
        {{100, 90, 80, 70, 60, 20, 40, 30}, 0, 5, "the quietest sounding voice is stolen"},
        {{100, 90, 80, 70, 60, 20, 40, 30}, 62, 2, "a released voice beats a quieter busy one"},
    };
    for (const Case& c : cases) {
        SynthEngine fresh;
        ApplyDefaults(fresh);
        SetParam(fresh, kVoiceMode, 0);
        SetParam(fresh, kVolVelocity, 1.0); // loudness follows velocity
        fresh.SetSampleRate(44100.0);
        for (int k = 0; k < 8; ++k)
            SendMidi(fresh, kNoteOn, 60 + k, c.velocities[k]);
        // All eight notes start on the same sample, so their envelopes rise together and loudness
        // differs by velocity alone. Without this wait the levels would still be at or near zero.
        Render(fresh, 2000);
        if (c.releasedNote != 0) SendMidi(fresh, kNoteOff, c.releasedNote, 0);
        Render(fresh, 10);
        SendMidi(fresh, kNoteOn, 90, 100);
        Render(fresh, 1);
        EXPECT_EQ(fresh.VoiceAt(c.expectedVoice).note, 90) << c.why;
        EXPECT_EQ(fresh.VoiceAt(c.expectedVoice).currentFrequency, NoteFrequency(90))
            << "a stolen voice jumps to the new pitch";
    }
}

TEST_F(NoteLogic, FirstNotesTakeFreeVoicesInOrder) {
    for (int k = 0; k < 8; ++k)
        Play(kNoteOn, 40 + k, 100);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(engine.VoiceAt(k).note, 40 + k) << "voice " << k;
}

TEST_F(NoteLogic, VelocityValueAndNoteFrequency) {
    Play(kNoteOn, 81, 64);
    // Velocity is divided by 128, not 127, so even 127 gives a little under 1, about 0.990.
    EXPECT_DOUBLE_EQ(engine.VoiceAt(0).velocity, std::pow(0.5, 1.25)) << "(64/128)^1.25";
    EXPECT_NEAR(engine.VoiceAt(0).targetFrequency, 880.368, 0.001) << "note 81 is 880.368 Hz";
}

TEST_F(NoteLogic, NoteOnWithVelocityZeroIsANoteOff) {
    // 0x80 is a true note-off on the first channel; 0x93 is a note-on on the fourth, which
    // velocity 0 turns into a note-off. Both must release notes started on the first channel, so
    // the channel nibble plays no part.
    for (uint8_t offStatus : {uint8_t{0x80}, uint8_t{0x93}}) {
        SynthEngine e;
        ApplyDefaults(e);
        SetParam(e, kVoiceMode, 0);
        e.SetSampleRate(44100.0);
        SendMidi(e, kNoteOn, 60, 100);
        // A repeated key takes a second voice, so one note-off has two voices and two held entries
        // to deal with.
        SendMidi(e, kNoteOn, 60, 100);
        Render(e, 100);
        SendMidi(e, offStatus, 60, 0);
        Render(e, 1);
        EXPECT_EQ(e.Held().Count(), 0) << "both presses of the key are removed";
        EXPECT_EQ(e.VoiceAt(0).volumeEnvelope.stage, kStageRelease) << "voice 0 releases";
        EXPECT_EQ(e.VoiceAt(1).volumeEnvelope.stage, kStageRelease) << "voice 1 releases";
    }
}

TEST_F(NoteLogic, RepeatedKeyReleasedOnceLeavesOthersInOrder) {
    Play(kNoteOn, 60, 100);
    Play(kNoteOn, 64, 100);
    Play(kNoteOn, 60, 100);
    Play(kNoteOn, 67, 100);
    Play(kNoteOff, 60, 0);
    EXPECT_EQ(HeldList(), (std::vector<int32_t>{64, 67})) << "every 60 goes, the rest keep order";
    Play(kNoteOff, 61, 0);
    EXPECT_EQ(HeldList(), (std::vector<int32_t>{64, 67})) << "a key not held removes nothing";
}

class MonoNoteLogic : public NoteLogic {
protected:
    MonoNoteLogic() : NoteLogic(1) {}
};

TEST_F(MonoNoteLogic, NewNoteAfterAPauseStillGlides) {
    SetParam(engine, kGlideSpeed, 900); // rate 101 per second
    // One second of sound and one second of release let the volume envelope run out completely
    // before the next note.
    Play(kNoteOn, 60, 100, 44100);
    Play(kNoteOff, 60, 0, 44100);
    ASSERT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageOff) << "the first note has ended";
    const double from = engine.VoiceAt(0).currentFrequency;
    Play(kNoteOn, 72, 50);
    const Voice& v = engine.VoiceAt(0);
    EXPECT_EQ(v.volumeEnvelope.stage, kStageAttack) << "mono restarts the envelopes";
    EXPECT_EQ(v.targetFrequency, NoteFrequency(72)) << "mono aims at the new key";
    // In one sample the glide covers 101 / 44100, about 0.23 percent, of the way up the octave,
    // which leaves the pitch near 1.0023 times the old one. A jump would give about 2 times.
    EXPECT_LT(v.currentFrequency, from * 1.01) << "the pitch starts from the previous note";
    EXPECT_DOUBLE_EQ(v.velocity, std::pow(50 * 0.0078125, 1.25)) << "mono takes the velocity";
}

class LegatoNoteLogic : public NoteLogic {
protected:
    LegatoNoteLogic() : NoteLogic(2) {}
};

TEST_F(LegatoNoteLogic, OverlappingNotesGlideWithoutRestart) {
    Play(kNoteOn, 57, 100, 4410);
    ASSERT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageDecay) << "A has attacked";
    const double velocityA = engine.VoiceAt(0).velocity;

    Play(kNoteOn, 64, 20);
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageDecay) << "B does not re-attack";
    EXPECT_EQ(engine.VoiceAt(0).targetFrequency, NoteFrequency(64)) << "B is the glide target";
    EXPECT_EQ(engine.VoiceAt(0).velocity, velocityA) << "B keeps A's velocity";
    EXPECT_LT(engine.VoiceAt(0).currentFrequency, NoteFrequency(64)) << "the pitch glides to B";

    // Key 57 is still down, so this note-off changes the target instead of releasing the voice.
    Play(kNoteOff, 64, 0, 4410);
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageDecay) << "releasing B keeps going";
    EXPECT_EQ(engine.VoiceAt(0).note, 57) << "voice 0 returns to the held key A";
    EXPECT_EQ(engine.VoiceAt(0).targetFrequency, NoteFrequency(57)) << "and glides back to A";

    Play(kNoteOff, 57, 0);
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageRelease) << "releasing A ends it";
}

TEST_F(LegatoNoteLogic, FirstNoteJumpsToPitch) {
    Play(kNoteOn, 50, 100);
    EXPECT_EQ(engine.VoiceAt(0).currentFrequency, NoteFrequency(50)) << "no glide from silence";
    EXPECT_EQ(engine.VoiceAt(1).volumeEnvelope.stage, kStageOff) << "only voice 0 plays";
}

TEST_F(NoteLogic, PitchBendSetsEveryVoiceAtOnce) {
    struct Case {
        uint8_t low;
        uint8_t high;
        double factor;
    };
    // The data bytes form high * 128 + low, with 8192 as the centre and 2 semitones at full
    // deflection: 127/127 is 16383, so 8191 / 8192 of 2 semitones. 255/255 is 32895, which leaves
    // 24703 and bends up about 6 semitones.
    const Case cases[] = {
        {0, 64, 1.0},
        {0, 0, std::pow(1.0595, -2.0)},
        {127, 127, std::pow(1.0595, 2.0 * 8191.0 / 8192.0)},
        {255, 255, std::pow(1.0595, 2.0 * 24703.0 / 8192.0)}, // bytes above 127 just compute
    };
    for (const Case& c : cases) {
        SendMidi(engine, 0xE5, c.low, c.high);
        Render(engine, 1);
        for (int k = 0; k < kVoiceCount; ++k)
            EXPECT_EQ(engine.VoiceAt(k).pitchBend, c.factor)
                << "bend " << int(c.low) << "/" << int(c.high) << " on voice " << k;
    }
}

TEST_F(NoteLogic, ControllerAllNotesOffReleasesEveryVoiceOnly) {
    for (int k = 0; k < 8; ++k)
        Play(kNoteOn, 60 + k, 100);
    const uint8_t ignored[][3] = {
        {0xB0, 64, 127}, {0xB0, 120, 0}, {0xC0, 5, 0},  {0xD0, 90, 0},
        {0xA0, 60, 90},  {0xF8, 0, 0},   {0x7F, 60, 0}, {0xF0, 123, 0},
    };
    for (const auto& m : ignored)
        Play(m[0], m[1], m[2]);
    for (int k = 0; k < 8; ++k)
        EXPECT_NE(engine.VoiceAt(k).volumeEnvelope.stage, kStageRelease)
            << "other controllers, programs, pressure and system bytes do nothing";
    Play(0xBF, 123, 0);
    for (int k = 0; k < 8; ++k) {
        const Voice& v = engine.VoiceAt(k);
        EXPECT_EQ(v.volumeEnvelope.stage, kStageRelease) << "controller 123 releases voice " << k;
        EXPECT_EQ(v.modulationEnvelope.stage, kStageRelease) << "and its modulation envelope";
        EXPECT_EQ(v.vibratoEnvelope.stage, kStageRelease) << "and its vibrato delay";
    }
    // The keys stay listed because their own note-offs are still to come.
    EXPECT_EQ(engine.Held().Count(), 8) << "all notes off leaves the held keys";
}

TEST_F(NoteLogic, ChokeSilencesItsKeyAtOnceAndKeepsTheBend) {
    Play(kNoteOn, 60, 100);
    Play(kNoteOn, 64, 100);
    Play(0xE0, 0, 0); // bend fully down
    engine.ChokeNote(60);
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageOff) << "the choked key's voice is off";
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.value, 0.0) << "without a release tail";
    EXPECT_EQ(engine.VoiceAt(0).pitchBend, engine.VoiceAt(1).pitchBend)
        << "the silenced voice keeps the instrument's bend";
    EXPECT_EQ(engine.VoiceAt(1).volumeEnvelope.stage, kStageAttack) << "the other key plays on";
    EXPECT_EQ(HeldList(), (std::vector<int32_t>{64})) << "the choked key is no longer held";
    engine.ChokeNote(-1);
    EXPECT_EQ(engine.VoiceAt(1).volumeEnvelope.stage, kStageOff)
        << "a negative key ends every note";
    EXPECT_TRUE(engine.Held().Empty()) << "and no key stays held";
    const Rendered after = Render(engine, 64);
    for (double sample : after.left)
        ASSERT_EQ(sample, 0.0) << "nothing sounds after every note is choked";
}

TEST_F(LegatoNoteLogic, ChokeOfTheSoundingKeyGlidesBackToAHeldOne) {
    Play(kNoteOn, 60, 100);
    Play(kNoteOn, 67, 100);
    // Key 60 is the last one left in the held list, so legato hands voice 0 back to it, as a
    // note-off would.
    engine.ChokeNote(67);
    EXPECT_EQ(engine.VoiceAt(0).note, 60) << "the voice returns to the key still held";
    EXPECT_NE(engine.VoiceAt(0).volumeEnvelope.stage, kStageOff) << "and keeps sounding";
}

TEST_F(NoteLogic, QueueOrderDecidesHandling) {
    SendMidi(engine, kNoteOn, 60, 100, 8);
    SendMidi(engine, kNoteOn, 61, 100, 4);   // earlier offset, queued later
    SendMidi(engine, kNoteOn, 62, 100, 8);   // equal offset: after 60
    SendMidi(engine, kNoteOn, 63, 100, 300); // beyond a 256-frame block
    SendMidi(engine, kNoteOff, 63, 0, 280);  // beyond it too, but earlier
    // The block's last sample is 255, so the messages at 280 and 300 both fall due there and run
    // in offset order. The note-off for 63 finds nothing to release, then the note-on takes voice
    // 3, after 61, 60 and 62 took voices 0 to 2.
    Render(engine, 256);
    EXPECT_EQ(HeldList(), (std::vector<int32_t>{61, 60, 62, 63})) << "handled in offset order";
    EXPECT_EQ(engine.Queue().Pending(), 0) << "offsets past the block are handled within it";
    EXPECT_EQ(engine.VoiceAt(3).volumeEnvelope.stage, kStageAttack)
        << "the note-off at 280 comes before the note-on at 300";
    EXPECT_LT(engine.VoiceAt(3).volumeEnvelope.value, 0.05) << "at the block's last sample";
}

TEST_F(NoteLogic, LateNoteOffEndsItsNoteInItsBlock) {
    const int32_t lateOffsets[] = {64, 65, 100000, 2147483647};
    for (int32_t offset : lateOffsets) {
        SendMidi(engine, kNoteOn, 60, 100);
        Render(engine, 64);
        SendMidi(engine, kNoteOff, 60, 0, offset);
        Render(engine, 64);
        EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageRelease)
            << "a note-off at delta " << offset << " in a 64-frame block releases the note there";
        // One second lets the release die away, so the next note finds voice 0 silent and takes it
        // again. With a tail left there, a quieter voice would win.
        Render(engine, 44100);
    }
}

// One note per block with its note-off at the block's length, as a careless host sends it.
TEST_F(NoteLogic, StreamOfLateNoteOffsKeepsTheQueueSmall) {
    // The 3000 blocks pass 6000 messages through 1024 places, so handled entries must give their
    // room back for the capacity to stay put.
    for (int block = 0; block < 3000; ++block) {
        SendMidi(engine, kNoteOn, 60, 100, 0);
        SendMidi(engine, kNoteOff, 60, 0, 64);
        Render(engine, 64);
        ASSERT_EQ(engine.Queue().Pending(), 0) << "block " << block << " leaves nothing queued";
    }
    EXPECT_EQ(engine.Queue().Capacity(), 1024) << "the storage never grows";
    EXPECT_EQ(engine.Held().Count(), 0) << "every note-off found its note";
}

TEST_F(NoteLogic, EqualOffsetsKeepArrivalOrder) {
    SendMidi(engine, kNoteOn, 60, 100, 5);
    SendMidi(engine, kNoteOff, 60, 0, 5);
    SendMidi(engine, kNoteOff, 61, 0, 5);
    SendMidi(engine, kNoteOn, 61, 100, 5);
    Render(engine, 10);
    EXPECT_EQ(HeldList(), (std::vector<int32_t>{61})) << "60 on then off, 61 off then on";
    // All four messages fall on sample 5 before the envelopes move, so voice 0 is already released
    // at level 0. It ties with the unused voices, and the lowest index wins.
    EXPECT_EQ(engine.VoiceAt(0).note, 61) << "61 takes the voice 60 released";
    EXPECT_EQ(engine.VoiceAt(0).volumeEnvelope.stage, kStageAttack) << "and sounds";
}

TEST_F(NoteLogic, AnyBytesAndOffsetsAreSafe) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit in an int.
    const int32_t offsets[] = {0, 3, 255, -1, -2147483647 - 1, 2147483647, 100000};
    SetParam(engine, kFmMode, 2); // FM and filter on to exercise every path with odd pitches
    SetParam(engine, kFilterEnabled, 1);
    for (int round = 0; round < 4; ++round) {
        // Rounds use modes 0, 1, 2 and 0, changing mode while earlier notes may still be held or
        // sounding.
        SetParam(engine, kVoiceMode, round % 3);
        for (int status = 0; status < 256; ++status) {
            const int32_t offset = offsets[(status + round) % 7];
            SendMidi(engine, static_cast<uint8_t>(status), static_cast<uint8_t>(byte(random)),
                     static_cast<uint8_t>(byte(random)), offset);
        }
        const Rendered out = Render(engine, 256);
        for (double y : out.left)
            ASSERT_TRUE(std::isfinite(y)) << "every sample stays finite";
    }
}
} // namespace
