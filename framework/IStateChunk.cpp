// Growable byte sequence with little-endian scalar access and slack-based growth.
#include "IStateChunk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr int64_t kPage = 4096;
// Caps the slack on the page-sized path only: from 8388608 bytes upward, half the size would
// exceed it, so growth turns from proportional to a fixed step.
constexpr int64_t kMaxSlack = 4194304;
// Keeps the allocation just under a page multiple, leaving room for the allocator's header.
constexpr int64_t kAllocatorOverhead = 96;

// Steps below a page get plain proportional slack: 200 bytes at step 64 give 300. Otherwise the
// slack is whole pages, at least one, so rounding the total down still leaves more than size:
// 10000 at step 4096 gives 14192, cut to 12288, less 96 is 12192.
int64_t AllocationFor(int64_t size, int64_t granularity) {
    if (granularity < kPage) return size + std::max(size / 2, granularity);
    int64_t slack = std::max(size / 2, granularity) / kPage * kPage;
    slack = std::min(std::max(slack, kPage), kMaxSlack);
    return (size + slack + kAllocatorOverhead) / kPage * kPage - kAllocatorOverhead;
}

// Scalars are stored least significant byte first, straight into the storage: a program state
// is dozens of them, and a copy call or a loop per scalar cost more than the bytes themselves.
void Store32(uint8_t* out, uint32_t bits) {
    out[0] = static_cast<uint8_t>(bits);
    out[1] = static_cast<uint8_t>(bits >> 8);
    out[2] = static_cast<uint8_t>(bits >> 16);
    out[3] = static_cast<uint8_t>(bits >> 24);
}

// Low word first, so 1.0 (0x3FF0000000000000) is stored as six zero bytes, then F0, 3F, whatever
// the processor's byte order.
void Store64(uint8_t* out, uint64_t bits) {
    Store32(out, static_cast<uint32_t>(bits));
    Store32(out + 4, static_cast<uint32_t>(bits >> 32));
}

uint32_t Load32(const uint8_t* in) {
    // Widened before shifting: a byte promotes to signed int, where a top byte of 0x80 or more
    // shifted by 24 would not fit.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

uint64_t Load64(const uint8_t* in) {
    return Load32(in) | static_cast<uint64_t>(Load32(in + 4)) << 32;
}

uint64_t DoubleBits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

IStateChunk::IStateChunk(int32_t growthStep) : granularity(growthStep) {}

// The other members start null and zero, so the swap leaves the source empty but usable, with its
// growth step intact.
IStateChunk::IStateChunk(IStateChunk&& other) noexcept : granularity(other.granularity) {
    Swap(other);
}

IStateChunk::~IStateChunk() {
    std::free(data);
}

bool IStateChunk::Reserve(int32_t size, bool allowShrink) {
    bool grow = size > allocated;
    // Shrinks only when under half is needed and over four steps come free, so small size changes
    // don't reallocate: 300 allocated at step 64 shrinks only below 44.
    bool shrink = allowShrink &&
                  size < std::min<int64_t>(allocated / 2, allocated - int64_t{4} * granularity);
    if (!grow && !shrink) return true;
    int64_t target = AllocationFor(size, granularity);
    if (target > std::numeric_limits<int32_t>::max()) return !grow;
    if (!grow && target >= allocated) return true;
    // realloc may move the block, so pointers taken from Data() earlier go stale; on failure the
    // old block stays valid and data is untouched.
    void* moved = std::realloc(data, static_cast<size_t>(target));
    if (!moved) return !grow; // a failed shrink keeps the larger storage, which still fits
    data = static_cast<uint8_t*>(moved);
    allocated = static_cast<int32_t>(target);
    return true;
}

void IStateChunk::Swap(IStateChunk& other) {
    std::swap(data, other.data);
    std::swap(allocated, other.allocated);
    std::swap(used, other.used);
    // The growth step travels with the storage, so a slot that swaps with a compact chunk goes on
    // growing in small steps.
    std::swap(granularity, other.granularity);
}

bool IStateChunk::Append(const void* bytes, int32_t count) {
    if (count < 0 || (count > 0 && !bytes)) return false;
    if (count == 0) return true;
    // Compared by subtraction, because used + count could overflow.
    if (count > std::numeric_limits<int32_t>::max() - used) return false;
    if (!Reserve(used + count, false)) return false;
    std::memcpy(data + used, bytes, static_cast<size_t>(count));
    used += count;
    return true;
}

bool IStateChunk::AppendInt32(int32_t value) {
    if (!GrowBy(4)) return false;
    Store32(data + used - 4, static_cast<uint32_t>(value));
    return true;
}

bool IStateChunk::AppendDouble(double value) {
    if (!GrowBy(8)) return false;
    Store64(data + used - 8, DoubleBits(value));
    return true;
}

// Advances used before the bytes exist, so callers must write them at once, counting back from the
// new end.
bool IStateChunk::GrowBy(int32_t count) {
    if (count > std::numeric_limits<int32_t>::max() - used) return false;
    if (!Reserve(used + count, false)) return false;
    used += count;
    return true;
}

bool IStateChunk::AppendByte(uint8_t value) {
    return Append(&value, 1);
}

int32_t IStateChunk::Read(void* out, int32_t count, int32_t pos) const {
    if (pos < 0 || count < 0 || !out) return -1;
    // Summed in 64 bits so that a large pos cannot wrap past the check.
    if (static_cast<int64_t>(pos) + count > used) return -1;
    if (count > 0) std::memcpy(out, data + pos, static_cast<size_t>(count));
    return pos + count;
}

int32_t IStateChunk::ReadInt32(int32_t* out, int32_t pos) const {
    if (pos < 0 || int64_t{pos} + 4 > used || !out) return -1;
    *out = static_cast<int32_t>(Load32(data + pos));
    return pos + 4;
}

int32_t IStateChunk::ReadDouble(double* out, int32_t pos) const {
    if (pos < 0 || int64_t{pos} + 8 > used || !out) return -1;
    uint64_t bits = Load64(data + pos);
    std::memcpy(out, &bits, sizeof bits);
    return pos + 8;
}

void IStateChunk::Clear() {
    used = 0;
}

// The only caller that lets storage shrink. Bytes past used may be left over from before a Clear,
// hence the zeroing.
bool IStateChunk::Resize(int32_t size) {
    if (size < 0 || !Reserve(size, true)) return false;
    if (size > used) std::memset(data + used, 0, static_cast<size_t>(size - used));
    used = size;
    return true;
}
