// Typed reads from a fuzz input.
#include "FuzzInput.h"

#include <algorithm>
#include <cstring>

// Consumes the input from front to back through the shared position pos, with multi-byte numbers
// built little-endian from Byte. An exhausted input yields zeros, so number reads never fail.
uint8_t FuzzInput::Byte() {
    return pos < size ? data[pos++] : 0;
}

int32_t FuzzInput::Int32() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(bits);
}

int64_t FuzzInput::Int64() {
    // The casts to unsigned stop a negative low half from filling the high 32 bits with ones.
    uint64_t low = static_cast<uint32_t>(Int32());
    uint64_t high = static_cast<uint32_t>(Int32());
    return static_cast<int64_t>(low | (high << 32));
}

float FuzzInput::Float() {
    uint32_t bits = static_cast<uint32_t>(Int32());
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const uint8_t* FuzzInput::Bytes(size_t count, size_t* taken) {
    // Cut to what is left, so callers must use taken, not count.
    size_t n = std::min(count, Remaining());
    const uint8_t* start = data + pos;
    pos += n;
    if (taken) *taken = n;
    return start;
}
