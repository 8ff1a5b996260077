// A growable byte sequence holding program states and the chunks handed to the host.
#pragma once

#include <cstdint>

class IStateChunk {
public:
    explicit IStateChunk(int32_t granularity = 4096);
    ~IStateChunk();
    // Takes the other's contents and storage, leaving it empty; allocates nothing.
    IStateChunk(IStateChunk&& other) noexcept;
    IStateChunk(const IStateChunk&) = delete;
    IStateChunk& operator=(const IStateChunk&) = delete;

    // Adds count bytes at the end. Returns false (and changes nothing) when memory is short.
    bool Append(const void* bytes, int32_t count);
    bool AppendInt32(int32_t value);
    bool AppendDouble(double value);
    bool AppendByte(uint8_t value);

    // Reads count bytes at pos into out; returns the position after them, or -1 when pos is
    // negative or fewer than count bytes remain (nothing is delivered then).
    int32_t Read(void* out, int32_t count, int32_t pos) const;
    int32_t ReadInt32(int32_t* out, int32_t pos) const;
    int32_t ReadDouble(double* out, int32_t pos) const;

    void Clear();                  // used size 0; storage kept
    void Swap(IStateChunk& other); // exchanges contents and storage; allocates nothing
    bool Resize(int32_t size);     // sets the used size, new bytes zero; false when memory is short

    const uint8_t* Data() const { return data; }
    uint8_t* Data() { return data; }
    int32_t Size() const { return used; }
    int32_t Allocated() const { return allocated; }

private:
    bool Reserve(int32_t size, bool allowShrink);
    bool GrowBy(int32_t count); // adds count bytes at the end, left for the caller to write

    uint8_t* data = nullptr;
    int32_t allocated = 0;
    int32_t used = 0;
    int32_t granularity;
};
