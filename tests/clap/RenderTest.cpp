// Renders: the CLAP plug-in plays a score to the bit as the VST module does, and its chokes.
#include "ClapInstance.h"
#include "VstReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Renders one score through both modules and compares the samples exactly, then checks how the
// CLAP side treats chokes, unusable events and events past a block's end. The comparison runs once
// per block size, with the same score, frame count and block size on both sides. The remaining
// tests use a plug-in that is already processing and feed it one block after another. Notes sound
// on from block to block, so there the order of the Process calls matters.
constexpr uint32_t kFrames = 6000;

// Returns the index of the worst sample, not the difference, so that the caller can report the
// frame and both values. Equal signals give 0, and ties keep the earliest frame. b must be at
// least as long as a, and the caller needs a sample at the returned index.
size_t LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    size_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > std::fabs(a[worst] - b[worst])) worst = i;
    return worst;
}

// A block size and the reason for trying it, which a failure message quotes.
struct BlockCase {
    uint32_t block;
    const char* why;
};

class ScoreRender : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ScoreRender, EqualsTheVstModuleToTheBit) {
    VstReference vst;
    ASSERT_TRUE(vst.Ready()) << "the VST module gives an instance";
    ClapModule module;
    ASSERT_TRUE(module.Ready()) << module.Error();
    ClapHost host;
    ASSERT_NE(host.Create(module), nullptr) << "the CLAP module gives an instance";
    // 4096 matches the largest block size in the suite below.
    ASSERT_TRUE(host.Start(44100.0, 4096));

    const Score score = TestScore();
    std::vector<float> vstLeft, vstRight, clapLeft, clapRight;
    vst.Render(score, kFrames, GetParam().block, &vstLeft, &vstRight);
    RenderScore(host, score, kFrames, GetParam().block, &clapLeft, &clapRight);
    // The comparison indexes both renders by the same frame, so the lengths have to match before
    // it starts.
    ASSERT_EQ(clapLeft.size(), vstLeft.size());

    // Two silent renders would be equal as well, so the sum of squares has to show a signal first.
    double energy = 0.0;
    for (float sample : vstLeft)
        energy += double{sample} * sample;
    EXPECT_GT(energy, 1.0) << "the score is heard, so equality says something";
    const size_t left = LargestDifference(clapLeft, vstLeft);
    const size_t right = LargestDifference(clapRight, vstRight);
    std::printf("blocks of %u: largest difference %.3g left, %.3g right\n", GetParam().block,
                std::fabs(clapLeft[left] - vstLeft[left]),
                std::fabs(clapRight[right] - vstRight[right]));
    // The worst frame stands in for the whole channel, so a failure prints one frame instead of
    // 6000 samples.
    EXPECT_EQ(clapLeft[left], vstLeft[left])
        << "every left sample matches the VST render (" << GetParam().why << "); frame " << left;
    EXPECT_EQ(clapRight[right], vstRight[right]) << "and every right sample, frame " << right;
    EXPECT_EQ(clapLeft, clapRight) << "both channels carry the same signal";
    EXPECT_EQ(host.wrongThreadCalls, 0) << "the plug-in calls the host on the right threads";
}

// Of the 6000 frames, 4096 leaves 1904 for a second block. With 1000, the parameter changes at
// frames 0, 301 and 700 share the first block.
INSTANTIATE_TEST_SUITE_P(Blocks, ScoreRender,
                         ::testing::Values(BlockCase{256, "events inside blocks"},
                                           BlockCase{1000,
                                                     "several parameter changes in one block"},
                                           BlockCase{4096, "the whole score in two blocks"}),
                         [](const ::testing::TestParamInfo<BlockCase>& blockCase) {
                             return "Of" + std::to_string(blockCase.param.block);
                         });

// A plug-in processing at 44100 Hz.
class Started : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Create(module), nullptr) << module.Error();
        ASSERT_TRUE(host.Start());
    }
    ClapModule module;
    ClapHost host;
};

TEST_F(Started, AChokeEndsItsKeyAtItsFrame) {
    EventList events;
    events.Param(0, 35, 0.0); // polyphonic
    events.NoteOn(0, 60, 0.8);
    std::vector<float> left, right;
    // The note starts in this block and is held into the next, so the choke at frame 100 there
    // comes 612 frames after the note began.
    host.Process(512, &events, nullptr, &left, &right);
    // Without clearing, the next block would send the parameter change and the note-on a second
    // time.
    events.Clear();
    events.Choke(100, 60);
    host.Process(512, &events, nullptr, &left, &right);
    // Frame 99 is the last one before the choke; together with the loop below it pins the cut to
    // the exact frame.
    EXPECT_NE(left[99], 0.0f) << "the note sounds up to the choke";
    for (size_t i = 100; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0.0f) << "from the choke's frame on nothing sounds, frame " << i;

    events.Clear();
    events.NoteOn(0, 60, 0.8);
    events.NoteOn(0, 67, 0.8);
    // A key of -1 is CLAP's wildcard, so this one event matches both 60 and 67.
    events.Choke(200, -1);
    host.Process(512, &events, nullptr, &left, &right);
    EXPECT_NE(left[199], 0.0f);
    for (size_t i = 200; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0.0f) << "a choke of any key ends both notes, frame " << i;
}

TEST_F(Started, UnknownAndShortEventsAreSkippedAndTheBlockStillRenders) {
    EventList events;
    // A playable note in all but its space id: only events of space 0 are CLAP's own, so type and
    // key mean nothing here.
    clap_event_note foreign = {};
    foreign.header = {sizeof foreign, 0, 7, CLAP_EVENT_NOTE_ON, 0}; // another event space
    foreign.key = 60;
    foreign.velocity = 1.0;
    events.Raw(&foreign, sizeof foreign);
    // Claims to be a note-on but is only as long as the header, so reading its key or velocity
    // would run past the event.
    clap_event_header shortNote = {sizeof shortNote, 0, 0, CLAP_EVENT_NOTE_ON, 0};
    events.Raw(&shortNote, sizeof shortNote);
    clap_event_header unknown = {sizeof unknown, 0, 0, 999, 0};
    events.Raw(&unknown, sizeof unknown);
    // The key is what rules this out, as keys end at 127. Lying past the block's end is no reason
    // to drop a note, as the block further down shows.
    events.NoteOn(5000, 130, 1.0); // past the block, and no key
    std::vector<float> left, right;
    EXPECT_EQ(host.Process(256, &events, nullptr, &left, &right), CLAP_PROCESS_CONTINUE);
    for (float sample : left)
        ASSERT_EQ(sample, 0.0f) << "none of them plays a note, and the block is written";
    events.Clear();
    events.NoteOn(300, 60, 1.0); // beyond the block's end: at its last frame
    host.Process(256, &events, nullptr, &left, &right);
    // The late note starts at frame 255, the last of the block before, so there is hardly anything
    // to hear until this block, which has no events of its own.
    host.Process(256, nullptr, nullptr, &left, &right);
    EXPECT_NE(left[10], 0.0f) << "a late note is still played";
}
} // namespace
