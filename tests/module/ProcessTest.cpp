// The process and parameter callbacks: sample-accurate MIDI, the three paths, host calls.
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Feeds MIDI to an instance and renders blocks through its three process callbacks, checking where
// sound begins, what is written and which host calls are made. Events are sent before the block
// they belong to, and their delta frames count from that block's start. Comparisons between paths
// go through RenderFloat and RenderDoubleFresh, which load a new copy of the module each time so
// that every render starts from the same state. The other tests use the Process fixture, whose
// single instance keeps its state from one block to the next.
constexpr int kFrames = 256;

// Serves both as onset finder and as silence check: -1 means that every sample is exactly zero, so
// even a very faint tail counts as sound.
int FirstNonZero(const std::vector<double>& samples) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0) return static_cast<int>(i);
    return -1;
}

// One scenario rendered in a fresh copy of the module: a note at delta 17, then one block
// through the path under test. The host buffers start at `fill`.
std::vector<float> RenderFloat(bool accumulate, float fill) {
    // Declared before the host so that it is destroyed after it; the instance must be gone before
    // its module is.
    FreshModule fresh;
    TestHost host(fresh.Module());
    host.Create();
    host.Start();
    host.SendMidi(17, 0x90, 60, 100);
    std::vector<float> left(kFrames, fill), right(kFrames, fill);
    float* outputs[2] = {left.data(), right.data()};
    if (accumulate)
        host.effect->process(host.effect, nullptr, outputs, kFrames);
    else
        host.effect->processReplacing(host.effect, nullptr, outputs, kFrames);
    EXPECT_EQ(left, right) << "both outputs carry the same signal";
    return left;
}

std::vector<double> RenderDoubleFresh() {
    FreshModule fresh;
    TestHost host(fresh.Module());
    host.Create();
    host.Start();
    // Must stay the same note, velocity and delta as in RenderFloat, or the sample-by-sample
    // comparison loses its meaning.
    host.SendMidi(17, 0x90, 60, 100);
    std::vector<double> left, right;
    host.RenderDouble(kFrames, left, right);
    EXPECT_EQ(left, right) << "both outputs carry the same signal";
    return left;
}

class Process : public ::testing::Test {
protected:
    // Only creates the instance. Opening it and setting the sample rate are left to each test,
    // which SilentUntilTheTimeStepIsSet needs.
    void SetUp() override { ASSERT_NE(host.Create(), nullptr); }
    TestHost host;
    std::vector<double> left, right;
};
} // namespace

TEST_F(Process, SilentUntilTheTimeStepIsSet) {
    host.Dispatch(effOpen);
    host.SendMidi(0, 0x90, 60, 100);
    host.RenderDouble(kFrames, left, right);
    EXPECT_EQ(FirstNonZero(left), -1) << "no sample rate yet: silence";
    // No second note is sent, so the sound that follows comes from the note sent before the silent
    // block.
    host.Dispatch(effMainsChanged, 0, 0);
    host.RenderDouble(kFrames, left, right);
    EXPECT_NE(FirstNonZero(left), -1) << "processing off runs the reset: 44.1 kHz by default";
}

TEST_F(Process, NoteStartsAtItsDeltaFrame) {
    host.Start();
    host.SendMidi(17, 0x90, 60, 100);
    host.RenderDouble(kFrames, left, right);
    // Samples 0 to 16 must be exactly zero, and sample 17 must already differ from zero.
    EXPECT_EQ(FirstNonZero(left), 17) << "a note at delta 17 sounds from sample 17 on";
    EXPECT_EQ(left, right);
}

TEST(ProcessPaths, FloatPathsRoundTheDoubleOutput) {
    std::vector<double> exact = RenderDoubleFresh();
    // The fill of 7.0 must vanish when replacing, while the 0.5 below must remain under the signal
    // when accumulating.
    std::vector<float> replaced = RenderFloat(false, 7.0f);
    std::vector<float> accumulated = RenderFloat(true, 0.5f);
    for (size_t i = 0; i < static_cast<size_t>(kFrames); ++i) {
        ASSERT_EQ(replaced[i], static_cast<float>(exact[i])) << "replacing rounds, sample " << i;
        // The double is rounded to float first and then added in float. Adding in double and
        // rounding once could differ in the last bit, and this comparison is exact.
        ASSERT_EQ(accumulated[i], 0.5f + static_cast<float>(exact[i]))
            << "accumulating adds, sample " << i;
    }
    // Without this, a silent render would satisfy every comparison above.
    EXPECT_NE(FirstNonZero(exact), -1) << "the scenario makes sound";
}

TEST_F(Process, EventListWithSysExAndNullEntries) {
    host.Start();
    char dump[4] = {'\xF0', 1, 2, '\xF7'};
    VstMidiSysexEvent sysex = {};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(sysex);
    sysex.dumpBytes = 4;
    sysex.sysexDump = dump;
    VstMidiEvent note = {};
    note.type = kVstMidiType;
    note.byteSize = sizeof(note);
    note.deltaFrames = 5;
    note.midiData[0] = '\x90';
    note.midiData[1] = 64;
    note.midiData[2] = 90;
    // The SDK's VstEvents declares room for two pointers only; this struct has the same leading
    // fields and room for three.
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[3];
    } list = {
        3, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, reinterpret_cast<VstEvent*>(&note)}};
    // The note comes last, so it is reached only if the SysEx event and the null entry are passed
    // over without ending the loop.
    EXPECT_EQ(host.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(host.Dispatch(effProcessEvents, 0, 0, nullptr), 0) << "null list";
    host.RenderDouble(kFrames, left, right);
    EXPECT_EQ(FirstNonZero(left), 5) << "the note in the list was delivered";
}

TEST_F(Process, EveryProcessCallAsksForMidiOnce) {
    host.Start();
    // Drops the calls made while starting, so the count covers the three process calls alone.
    host.ClearCalls();
    std::vector<float> l(kFrames), r(kFrames);
    float* outputs[2] = {l.data(), r.data()};
    host.effect->processReplacing(host.effect, nullptr, outputs, kFrames);
    host.effect->process(host.effect, nullptr, outputs, kFrames);
    host.RenderDouble(kFrames, left, right);
    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 3u) << "one call per process call and nothing else";
    for (const HostCall& call : calls)
        EXPECT_EQ(call.opcode, audioMasterWantMidi);
}

TEST_F(Process, SetParameterIsNeverEchoed) {
    host.Start();
    host.ClearCalls();
    host.effect->setParameter(host.effect, kFilterCutoff, 0.5f);
    EXPECT_NEAR(host.effect->getParameter(host.effect, kFilterCutoff), 0.5f, 1e-6f);
    // Invalid indices on both sides of the range must be ignored when written and read as 0.
    host.effect->setParameter(host.effect, kParamCount, 0.5f);
    host.effect->setParameter(host.effect, -1, 0.5f);
    EXPECT_EQ(host.effect->getParameter(host.effect, kParamCount), 0.0f) << "invalid index reads 0";
    EXPECT_EQ(host.effect->getParameter(host.effect, -1), 0.0f);
    EXPECT_TRUE(host.Calls().empty()) << "no automate, no call at all";
}

TEST_F(Process, DisconnectedOutputIsLeftAlone) {
    host.Start();
    VstSpeakerArrangement mono = {};
    mono.type = kSpeakerArrMono;
    mono.numChannels = 1;
    // The value argument, which would carry the input arrangement, is 0; the mono output
    // arrangement goes in the pointer and disconnects the second output.
    host.Dispatch(effSetSpeakerArrangement, 0, 0, &mono);
    host.SendMidi(0, 0x90, 60, 100);
    // 3.0 reveals any write: a replacing path that cleared the channel would leave 0, and the
    // accumulating path would add signal to it.
    std::vector<float> l(kFrames, 0.0f), r(kFrames, 3.0f);
    float* outputs[2] = {l.data(), r.data()};
    host.effect->processReplacing(host.effect, nullptr, outputs, kFrames);
    host.effect->process(host.effect, nullptr, outputs, kFrames);
    std::vector<double> dl(kFrames, 0.0), dr(kFrames, 3.0);
    double* doubles[2] = {dl.data(), dr.data()};
    host.effect->processDoubleReplacing(host.effect, nullptr, doubles, kFrames);
    EXPECT_EQ(r, std::vector<float>(kFrames, 3.0f)) << "second float output untouched";
    EXPECT_EQ(dr, std::vector<double>(kFrames, 3.0)) << "second double output untouched";
    EXPECT_NE(FirstNonZero(dl), -1) << "the first output still plays";
}

TEST_F(Process, MalformedCallsRenderNothing) {
    host.Start();
    host.SendMidi(0, 0x90, 60, 100);
    std::vector<double> dl(kFrames, 9.0), dr(kFrames, 9.0);
    // One missing channel is enough to refuse the whole call, so the valid left buffer must keep
    // its 9.0 too.
    double* doubles[2] = {dl.data(), nullptr};
    host.effect->processDoubleReplacing(host.effect, nullptr, doubles, kFrames);
    host.effect->processDoubleReplacing(host.effect, nullptr, nullptr, kFrames);
    double* both[2] = {dl.data(), dr.data()};
    host.effect->processDoubleReplacing(host.effect, nullptr, both, 0);
    host.effect->processDoubleReplacing(host.effect, nullptr, both, -5);
    float* floats[2] = {nullptr, nullptr};
    host.effect->processReplacing(host.effect, nullptr, floats, kFrames);
    EXPECT_EQ(dl, std::vector<double>(kFrames, 9.0)) << "nothing was written";
    host.RenderDouble(kFrames, left, right);
    // A start at sample 0 shows that the refused calls neither consumed the note nor moved time
    // on.
    EXPECT_EQ(FirstNonZero(left), 0) << "the queued note still plays afterwards";
}

// A careless host stamps each note-off with the block's length, in blocks of one size: every
// note-off still ends its note within its block, however many come.
TEST_F(Process, NoteOffAtTheBlockLengthEndsItsNote) {
    constexpr int kShort = 64;
    host.Start(44100.0f, kShort);
    for (int block = 0; block < 2000; ++block) {
        host.SendMidi(0, 0x90, 60, 100);
        // Valid deltas in this block are 0 to 63, so 64 is one past the end. The note-off must
        // still take effect in this block and not carry over into the next.
        host.SendMidi(kShort, 0x80, 60, 0);
        host.RenderDouble(kShort, left, right);
    }
    // left holds only the last of the 2000 blocks, as each render replaces its contents.
    EXPECT_NE(FirstNonZero(left), -1) << "the last note sounds";
    for (int block = 0; block < 100; ++block) // 145 ms, past the 32 ms release
        host.RenderDouble(kShort, left, right);
    EXPECT_EQ(FirstNonZero(left), -1) << "the last note-off has ended its note: silence";
}

TEST_F(Process, BlocksLargerThanAnnouncedRenderWhole) {
    host.Start(44100.0f, 64);
    host.SendMidi(0, 0x90, 60, 100);
    constexpr int kLarge = 4096;
    std::vector<float> l(kLarge, 0.0f), r(kLarge, 0.0f);
    float* outputs[2] = {l.data(), r.data()};
    // 4096 frames are 64 times the announced 64, so the plug-in cannot rely on the announced size
    // as an upper limit.
    host.effect->processReplacing(host.effect, nullptr, outputs, kLarge);
    EXPECT_EQ(l, r);
    // The buffers start at zero, so a nonzero final sample means that rendering reached the end.
    EXPECT_NE(l[kLarge - 1], 0.0f) << "the whole large block was rendered";
    host.Dispatch(effSetBlockSize, 0, 64);
    host.effect->processReplacing(host.effect, nullptr, outputs, 64);
    EXPECT_EQ(l[0], r[0]) << "a later announced size still works";
}
