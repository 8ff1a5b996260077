// Reads typed values from a fuzz input front to back; past the end every read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint8_t Byte();
    int32_t Int32();
    int64_t Int64();
    float Float(); // any bit pattern: NaN, infinities and denormals included
    // Up to `count` bytes from the current position; *taken says how many there were.
    const uint8_t* Bytes(size_t count, size_t* taken);

    size_t Remaining() const { return size - pos; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};
