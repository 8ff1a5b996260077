// Time-ordered insertion, compaction and growth of the MIDI queue.
#include "MidiQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Only offset and data1 are set here. data1 carries a tag, so a test can tell messages with equal
// offsets apart.
MidiMessage At(int32_t offset, uint8_t tag) {
    MidiMessage m;
    m.offset = offset;
    m.data1 = tag;
    return m;
}

// Walks from Front() up to Size(), which is an end index into the storage and not a count of
// waiting messages. Handled messages before the front are therefore left out.
std::vector<int> Tags(const MidiQueue& q) {
    std::vector<int> tags;
    for (int32_t i = q.Front(); i < q.Size(); ++i)
        tags.push_back(q.At(i).data1);
    return tags;
}

TEST(MidiQueue, InsertsByOffsetKeepingArrivalOrderForEqualOffsets) {
    MidiQueue q;
    q.Add(At(5, 1));
    q.Add(At(5, 2));
    q.Add(At(2, 3));
    q.Add(At(9, 4));
    q.Add(At(5, 5));
    q.Add(At(-3, 6));
    EXPECT_EQ(Tags(q), (std::vector<int>{6, 3, 1, 2, 5, 4})) << "sorted by offset, stable";
}

TEST(MidiQueue, InsertionDoesNotReachBehindFront) {
    MidiQueue q;
    q.Add(At(1, 1));
    q.Add(At(8, 2));
    ASSERT_TRUE(q.HasDue(1)) << "offset 1 is due at sample 1";
    q.TakeFront();
    // Offset 0 sorts below the handled message's offset 1, so a search over the whole storage
    // would put it at index 0, behind the front, where it would not be read.
    q.Add(At(0, 3));
    EXPECT_EQ(q.Front(), 1) << "handled messages stay before front";
    EXPECT_EQ(Tags(q), (std::vector<int>{3, 2})) << "a late early message goes to the front";
}

TEST(MidiQueue, FullQueueCompactsHandledMessages) {
    MidiQueue q;
    for (int i = 0; i < 1024; ++i)
        q.Add(At(0, static_cast<uint8_t>(i)));
    // Leaves 24 messages waiting. The tag is one byte, so message 1000 carries 1000 - 3 * 256 =
    // 232.
    for (int i = 0; i < 1000; ++i)
        q.TakeFront();
    q.Add(At(0, 200));
    EXPECT_EQ(q.Capacity(), 1024) << "handled messages make room, no growth";
    EXPECT_EQ(q.Front(), 0) << "compaction moves front back to the start";
    EXPECT_EQ(q.Size(), 25) << "24 unhandled plus the new one";
    EXPECT_EQ(q.At(0).data1, 1000 % 256) << "the oldest unhandled message comes first";
}

TEST(MidiQueue, GrowsInStepsWhenNothingIsHandled) {
    MidiQueue q;
    EXPECT_EQ(q.Capacity(), 1024) << "1024 messages at construction";
    for (int i = 0; i < 1025; ++i)
        q.Add(At(1 << 20, 0));
    EXPECT_EQ(q.Capacity(), 2048) << "the 1025th message grows the storage by 1024";
    for (int i = 0; i < 1024; ++i)
        q.Add(At(1 << 20, 0));
    EXPECT_EQ(q.Capacity(), 3072) << "and again after the next 1024";
    EXPECT_EQ(q.Size(), 2049) << "no message was lost";
}
} // namespace
