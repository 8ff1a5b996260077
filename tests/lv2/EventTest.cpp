// MIDI through run(): a flood of events in one run loses none, and activation starts silent.
#include "Lv2Host.h"

#include "ParamId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
float Peak(const std::vector<float>& samples, size_t from = 0) {
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
} // namespace

TEST(Lv2Events, AFloodInOneRunLosesNoEventAndTheNoteEnds) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    lv2.control[kVoiceMode] = 0;     // polyphonic: the note-off ends the note at once
    lv2.control[kVolRelease] = 0.5f; // and its release is over within a few frames
    lv2.Run(64);
    // A note-on, 9,998 controller messages and the note-off, all in one 256-frame run.
    lv2.Midi(0, 0x90, 60, 100);
    for (int i = 0; i < 9998; ++i)
        lv2.Midi(1 + i * 100 / 9998, 0xB0, 1, static_cast<uint8_t>(i % 128));
    lv2.Midi(101, 0x80, 60, 0);
    lv2.Run(256);
    EXPECT_GT(Peak(lv2.left), 0.0f) << "the note sounded";
    lv2.Run(4096);
    EXPECT_EQ(Peak(lv2.left, 256), 0.0f) << "the note-off after 9,999 events ended the note";
}

TEST(Lv2Events, ActivationAfterAHeldNoteIsSilent) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    lv2.Midi(0, 0x90, 60, 100);
    lv2.Run(512);
    ASSERT_GT(Peak(lv2.left), 0.0f) << "the note sounds";
    lilv_instance_deactivate(lv2.Instance());
    lilv_instance_activate(lv2.Instance());
    lv2.Run(512);
    EXPECT_EQ(Peak(lv2.left), 0.0f) << "a note held across deactivate and activate is gone";
    lv2.Midi(0, 0x90, 64, 100);
    lv2.Run(512);
    EXPECT_GT(Peak(lv2.left), 0.0f) << "and new notes play";
}
