// The audio thread's calls allocate nothing once playing, apart from the documented cases:
// held-note growth, more than 1024 unhandled MIDI messages, a block larger than announced.
#include "MidiEvents.h"
#include "AllocationCounter.h"
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {
// Counts the heap allocations the plug-in makes while it receives events, parameter changes and
// process calls. The fixture gives each test its own warmed-up instance from the shared module, so
// first-use costs fall outside the counts. A test fills an EventList, Deliver hands it over and
// adds to `delivered`, and RenderAllPaths then runs the process callbacks, usually inside Counted.
// The tests' own lists and buffers are built before counting starts, because the counter would
// otherwise include them.
constexpr int kFrames = 256;
// Over 400 blocks, block / 100 % 3 runs through 0, 1, 2 and 0 again, so the voice-mode parameter
// is set to 0.0, 0.5, 1.0 and back to 0.0.
constexpr int kBlocks = 400;
using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);

// Answers nothing and records nothing, so every allocation counted is the plug-in's.
VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

VstMidiEvent Midi(int delta, int status, int data1, int data2) {
    return MakeMidiEvent(delta, status, data1, data2);
}

// A host's event list for one block, built before the audio thread's calls are counted.
class EventList {
public:
    void Add(const VstMidiEvent& event) { events.push_back(event); }
    // Lays out the variable-length VstEvents in raw bytes: for 3 events, the header plus 5
    // pointers, the last two left null. The result points into both vectors, so it holds only
    // until the next Add, Clear or Prepare.
    VstEvents* Prepare() {
        pointers.assign(offsetof(VstEvents, events) + sizeof(VstEvent*) * (events.size() + 2), 0);
        auto* list = reinterpret_cast<VstEvents*>(pointers.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        // Indexing goes through a plain pointer because the list may run past the array bound
        // declared in VstEvents.
        VstEvent** entries = list->events;
        for (size_t i = 0; i < events.size(); ++i)
            entries[i] = reinterpret_cast<VstEvent*>(&events[i]);
        return list;
    }
    void Clear() { events.clear(); }

private:
    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> pointers;
};

class Allocation : public ::testing::Test {
protected:
    void SetUp() override {
        auto entry = reinterpret_cast<EntryPoint>(SharedModule().Symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(&QuietHost);
        ASSERT_NE(effect, nullptr);
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, 0, kFrames);
        Dispatch(effMainsChanged, 0, 1);
        // Warm-up: the first note grows the held-note array once, every path runs once.
        EventList list;
        list.Add(Midi(0, 0x90, 60, 100));
        Dispatch(effProcessEvents, 0, 0, list.Prepare());
        RenderAllPaths();
        list.Clear();
        list.Add(Midi(0, 0x80, 60, 0));
        Dispatch(effProcessEvents, 0, 0, list.Prepare());
        RenderAllPaths();
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so effect can still be
        // null here.
        if (effect) Dispatch(effClose);
    }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Each call renders three blocks in a row, one per callback, so the instance advances by 768
    // frames.
    void RenderAllPaths() {
        float* floats[2] = {left.data(), right.data()};
        double* doubles[2] = {leftDouble.data(), rightDouble.data()};
        effect->processReplacing(effect, nullptr, floats, kFrames);
        effect->process(effect, nullptr, floats, kFrames);
        effect->processDoubleReplacing(effect, nullptr, doubles, kFrames);
    }

    // Allocations made by `call` on this thread.
    static long Counted(const std::function<void()>& call) {
        // The std::function is built by the caller before this point, so an allocation for its
        // captures is not counted.
        AllocationCounter::Start();
        call();
        return AllocationCounter::Stop();
    }

    void Deliver(EventList& list) {
        // Prepare may grow its own vectors, so it runs outside the count. The list is cleared only
        // after the dispatch, which reads through its pointers.
        VstEvents* events = list.Prepare();
        delivered += Counted([&] { Dispatch(effProcessEvents, 0, 0, events); });
        list.Clear();
    }

    AEffect* effect = nullptr;
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
    std::vector<double> leftDouble = std::vector<double>(kFrames);
    std::vector<double> rightDouble = std::vector<double>(kFrames);
    // Summed over one test only, since GoogleTest builds a new fixture object for each; SetUp
    // dispatches directly and adds nothing to it.
    long delivered = 0;
};
} // namespace

TEST_F(Allocation, PlayingAllocatesNothingOnTheAudioThread) {
    // The fixed seed gives the same events and parameter changes on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    EventList list;
    long rendered = 0;
    long automated = 0;
    for (int block = 0; block < kBlocks; ++block) {
        // Notes on and off in every voice mode, bends, all-notes-off and controllers.
        effect->setParameter(effect, kVoiceMode, (block / 100 % 3) * 0.5f);
        for (int event = 0; event < 12; ++event) {
            // Gives 0x80 to 0xEF, the channel messages on all 16 channels; system messages from
            // 0xF0 up are left out.
            int status = 0x80 + static_cast<int>(random() % 0x70);
            list.Add(Midi(static_cast<int>(random() % kFrames), status,
                          static_cast<int>(random() % 128), static_cast<int>(random() % 128)));
        }
        Deliver(list);
        int index = static_cast<int>(random() % 38);
        float value = static_cast<float>(random() % 1000) / 1000.0f;
        // Three separate totals tell which kind of call allocated when the test fails.
        automated += Counted([&] { effect->setParameter(effect, index, value); });
        rendered += Counted([&] { RenderAllPaths(); });
    }
    EXPECT_EQ(rendered, 0) << "the three process callbacks allocate nothing";
    EXPECT_EQ(delivered, 0) << "event delivery allocates nothing";
    EXPECT_EQ(automated, 0) << "automation from the audio thread allocates nothing";
}

TEST_F(Allocation, HeldNotesGrowPast1024Keys) {
    EventList list;
    long rendered = 0;
    for (int block = 0; block < 11; ++block) { // 1100 held keys, 100 per block
        for (int event = 0; event < 100; ++event)
            list.Add(Midi(event, 0x90, 60, 100));
        // Ten blocks hold 1000 keys, so the 1025th arrives as the 25th event of the eleventh
        // block. Repeated note-ons of key 60 without a note-off each count as a held key.
        Deliver(list);
        rendered += Counted([&] { RenderAllPaths(); });
    }
    EXPECT_GE(rendered, 1) << "the 1025th held key grows the held-note array while rendering";
    EXPECT_EQ(delivered, 0) << "100 messages per block fit the queue";
}

TEST_F(Allocation, MoreThan1024UnhandledMessagesGrowTheQueue) {
    EventList list;
    // All 1100 messages go out in one delivery with no rendering in between, so they wait in the
    // queue together. Being note-offs, they add no held notes that could make the later render
    // allocate.
    for (int event = 0; event < 1100; ++event)
        list.Add(Midi(event % kFrames, 0x80, 60, 0));
    Deliver(list);
    EXPECT_GE(delivered, 1) << "the queue grows beyond 1024 unhandled messages";
    EXPECT_EQ(Counted([&] { RenderAllPaths(); }), 0) << "rendering them allocates nothing";
}

// A careless host stamps each note-off with the block's length, block after block.
TEST_F(Allocation, NoteOffsAtTheBlockLengthAllocateNothing) {
    EventList list;
    long rendered = 0;
    // If one note-off per block stayed behind, the 1024 places would run out soon after block
    // 1024, so 3000 blocks are enough to show it.
    for (int block = 0; block < 3000; ++block) {
        list.Add(Midi(0, 0x90, 60, 100));
        // A block's frames are 0 to 255, so delta 256 lies one past the end of the first
        // callback's block.
        list.Add(Midi(kFrames, 0x80, 60, 0));
        Deliver(list);
        rendered += Counted([&] { RenderAllPaths(); });
    }
    EXPECT_EQ(delivered, 0) << "the late note-offs never pile up until the queue grows";
    EXPECT_EQ(rendered, 0) << "nor do their notes pile up in the held-note array";
}

TEST_F(Allocation, BlockLargerThanAnnouncedGrowsTheScratchBuffers) {
    // Larger than any size the scratch buffers ever had (they start at 1024 frames).
    constexpr int kLarge = 16 * kFrames;
    // The fixture's buffers hold only 256 frames, so this block of 4096 needs its own, allocated
    // before the count starts.
    std::vector<float> l(kLarge), r(kLarge);
    float* floats[2] = {l.data(), r.data()};
    EXPECT_GE(Counted([&] { effect->processReplacing(effect, nullptr, floats, kLarge); }), 1)
        << "a block 16 times the announced size grows the buffers";
    // The same call is repeated on the same instance, which shows that the grown buffers are kept.
    EXPECT_EQ(Counted([&] { effect->processReplacing(effect, nullptr, floats, kLarge); }), 0)
        << "once grown, the same size allocates nothing";
}
