// The growable byte sequence: growth and shrink policy, bounded reads, failures that keep data.
#include "IStateChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Checks how IStateChunk keeps the bytes in use (Size) apart from the storage it holds
// (Allocated), and how reads and failed calls respect that split. Each test works on its own
// chunks, but within a test the order of calls matters, because later checks rely on bytes and
// storage left by earlier ones.
TEST(StateChunk, GrowsWithPageRoundedSlack) {
    // The page-sized rows fit one calculation: add the slack, then go down to the nearest value
    // that is 96 below a page multiple. For 10000, half is 5000, which is one whole page of 4096;
    // the sum 14096 goes down to 3 * 4096 - 96 = 12192. The last two rows are not rounded: 100 +
    // 50 and 10 + 16.
    const struct {
        int32_t granularity;
        int32_t size;
        int32_t allocated;
    } cases[] = {
        {4096, 1, 4000},            // slack of one page, just under the page multiple
        {4096, 4000, 8096},         // a size of 4000 still fits one page of slack
        {4096, 10000, 12192},       // half the size, rounded down to whole pages
        {4096, 20000000, 24190880}, // slack capped at 4 MiB
        {8192, 1, 8096},            // the granularity is the least slack
        {16, 100, 150},             // below one page: half the size or the granularity
        {16, 10, 26},
    };
    for (const auto& c : cases) {
        // A new chunk for each row, since storage kept from an earlier size would change the
        // result.
        IStateChunk chunk(c.granularity);
        ASSERT_TRUE(chunk.Resize(c.size)) << "room for " << c.size << " bytes can be had";
        EXPECT_EQ(chunk.Allocated(), c.allocated)
            << "granularity " << c.granularity << ", size " << c.size << ": allocation";
        EXPECT_EQ(chunk.Size(), c.size) << "the used size is the size asked for";
    }
}

TEST(StateChunk, ShrinksOnlyOnResizeAndWellBelowTheAllocation) {
    IStateChunk chunk;
    ASSERT_TRUE(chunk.Resize(1000000)) << "a large chunk";
    const int32_t large = chunk.Allocated();
    chunk.Clear();
    EXPECT_EQ(chunk.Allocated(), large) << "clearing keeps the storage";
    ASSERT_TRUE(chunk.Append("x", 1)) << "an append on the cleared chunk";
    EXPECT_EQ(chunk.Allocated(), large) << "appending never shrinks";
    // Integer division makes this the first whole size above half, so it tests the edge of the
    // shrink rule.
    ASSERT_TRUE(chunk.Resize(large / 2 + 1)) << "a resize to just above half";
    EXPECT_EQ(chunk.Allocated(), large) << "is not below half the allocation: kept";
    ASSERT_TRUE(chunk.Resize(10)) << "a resize to a small size";
    EXPECT_EQ(chunk.Allocated(), 4000) << "releases the storage down to the policy's size";
    // The 'x' was appended at position 0 of the cleared chunk and has since been through one
    // growth and one release of storage.
    EXPECT_EQ(chunk.Data()[0], 'x') << "and keeps the bytes below the new size";
}

TEST(StateChunk, ReadsStayInsideTheUsedSize) {
    IStateChunk chunk;
    ASSERT_TRUE(chunk.AppendInt32(0x01020304)) << "an int";
    ASSERT_TRUE(chunk.AppendDouble(2.5)) << "a double";
    EXPECT_EQ(chunk.Data()[0], 0x04) << "ints are stored little-endian";
    int32_t i = 0;
    double d = 0;
    EXPECT_EQ(chunk.ReadInt32(&i, 0), 4) << "reading the int ends at 4";
    EXPECT_EQ(i, 0x01020304) << "the int reads back";
    EXPECT_EQ(chunk.ReadDouble(&d, 4), 12) << "reading the double ends at 12";
    EXPECT_EQ(d, 2.5) << "the double reads back";
    d = -1;
    // The int fills bytes 0 to 3 and the double 4 to 11, so 8 bytes from position 5 would end at
    // 13, past the size of 12.
    EXPECT_EQ(chunk.ReadDouble(&d, 5), -1) << "a read past the used size fails";
    EXPECT_EQ(d, -1.0) << "a failed read delivers nothing";
    EXPECT_EQ(chunk.ReadInt32(&i, -1), -1) << "a negative position fails";
    // Adding 4 to this position exceeds int32, so a check on the plain sum could wrap and let the
    // read through.
    EXPECT_EQ(chunk.ReadInt32(&i, std::numeric_limits<int32_t>::max()), -1)
        << "a position near the int32 limit fails without overflow";
    chunk.Clear();
    EXPECT_EQ(chunk.ReadInt32(&i, 0), -1) << "bytes beyond the used size are never read";
    // The cleared int still lay in the kept storage, so reading 0.0 shows that growing zeroes the
    // bytes it takes back into use.
    ASSERT_TRUE(chunk.Resize(8)) << "growing again";
    EXPECT_EQ(chunk.ReadDouble(&d, 0), 8) << "the grown bytes can be read";
    EXPECT_EQ(d, 0.0) << "and are zero";
}

TEST(StateChunk, FailedGrowthKeepsContentsAndSize) {
    IStateChunk chunk;
    ASSERT_TRUE(chunk.Append("abcd", 4)) << "four bytes";
    EXPECT_FALSE(chunk.Resize(std::numeric_limits<int32_t>::max()))
        << "a size whose allocation cannot be had fails";
    EXPECT_FALSE(chunk.Resize(-1)) << "a negative size fails";
    EXPECT_FALSE(chunk.Append("x", -1)) << "a negative count fails";
    EXPECT_FALSE(chunk.Append(nullptr, 1)) << "appending from nowhere fails";
    // Checked once after all the failures, so none of them may have altered the chunk.
    EXPECT_EQ(chunk.Size(), 4) << "the size is kept";
    EXPECT_EQ(std::memcmp(chunk.Data(), "abcd", 4), 0) << "the contents are kept";
}
