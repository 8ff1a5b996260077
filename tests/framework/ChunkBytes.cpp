// Independent little-endian encoding and decoding of program and bank chunks for the tests.
#include "ChunkBytes.h"

#include "IPluginBase.h"

#include <cstring>

// Builds expected chunks byte by byte and takes saved ones apart again, so tests can compare the
// plugin's format with a second implementation. Shifts rather than memory copies set the byte
// order, which makes the result the same on any host. The append functions feed the header, value
// and bank builders, and ParseBank walks the layout that BankBytes writes. The last three
// functions connect these bytes to a plugin by saving, loading or reading back a preset slot.
void AppendInt32(Bytes& bytes, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Copying the bits into an integer keeps the value exact, including negative zero and NaN
// payloads, and allows the shifts.
void AppendDouble(Bytes& bytes, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Four tag bytes and a four-byte version make the 8 bytes that ParseBank skips.
Bytes HeaderBytes(int32_t version) {
    Bytes bytes = {'t', 'f', 'f', 'p'};
    AppendInt32(bytes, version);
    return bytes;
}

Bytes ValuesBytes(const std::vector<double>& values) {
    Bytes bytes;
    for (double v : values)
        AppendDouble(bytes, v);
    return bytes;
}

// A record is a name length, the name without a terminator, a flag byte and, only if initialized,
// its values. An uninitialized record named "Ab" takes 4 + 2 + 1 = 7 bytes. No value count is
// stored, so ParseBank has to be told it.
Bytes BankBytes(const std::vector<BankRecord>& records) {
    Bytes bytes = HeaderBytes();
    for (const BankRecord& record : records) {
        AppendInt32(bytes, static_cast<int32_t>(record.name.size()));
        bytes.insert(bytes.end(), record.name.begin(), record.name.end());
        bytes.push_back(record.initialized ? 1 : 0);
        if (record.initialized) {
            Bytes values = ValuesBytes(record.values);
            bytes.insert(bytes.end(), values.begin(), values.end());
        }
    }
    return bytes;
}

namespace {
int32_t Int32At(const Bytes& bytes, size_t pos) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

double DoubleAt(const Bytes& bytes, size_t pos) {
    uint64_t bits = 0;
    // Each byte is widened to 64 bits before the shift, since a promoted int could not be shifted
    // by up to 56.
    for (size_t i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[pos + i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

std::vector<BankRecord> ParseBank(const Bytes& bytes, int paramCount) {
    std::vector<BankRecord> records;
    size_t pos = 8;
    // Five bytes are the shortest record, an empty name's length and the flag. A bank of only a
    // header yields no records.
    while (pos + 5 <= bytes.size()) {
        BankRecord record;
        size_t length = static_cast<size_t>(Int32At(bytes, pos));
        pos += 4;
        const auto name = bytes.begin() + static_cast<std::ptrdiff_t>(pos);
        record.name.assign(name, name + static_cast<std::ptrdiff_t>(length));
        pos += length;
        record.initialized = bytes[pos++] != 0;
        // The position moves with the value index, so an uninitialized record leaves it at the
        // next record's length.
        for (int i = 0; record.initialized && i < paramCount; ++i, pos += 8) {
            record.values.push_back(DoubleAt(bytes, pos));
        }
        records.push_back(record);
    }
    return records;
}

Bytes SavedChunk(IPluginBase& plugin, bool isProgram) {
    IStateChunk buffer;
    void* data = nullptr;
    int32_t size = plugin.GetStateChunk(isProgram, &buffer, &data);
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    // The bytes are copied out while the local chunk still exists, as data may point into it. A
    // size of 0 or less gives an empty result.
    return size > 0 ? Bytes(begin, begin + size) : Bytes();
}

int LoadChunk(IPluginBase& plugin, bool isProgram, const Bytes& bytes) {
    IStateChunk buffer;
    return plugin.SetStateChunk(isProgram, &buffer, bytes.data(),
                                static_cast<int32_t>(bytes.size()));
}

std::vector<double> SlotValues(const IPluginBase& plugin, int slot) {
    const IStateChunk& state = plugin.Preset(slot)->state;
    std::vector<double> values;
    double v = 0.0;
    // ReadDouble returns the position after the value it read, which feeds the next call; a result
    // of 0 or less ends the loop before anything is appended.
    for (int32_t pos = 0; (pos = state.ReadDouble(&v, pos)) > 0;)
        values.push_back(v);
    return values;
}
