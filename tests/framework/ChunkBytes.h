// Chunk bytes built and read independently of the framework, for byte-exact expectations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IPluginBase;

using Bytes = std::vector<uint8_t>;

struct BankRecord {
    std::string name;
    bool initialized = true;
    std::vector<double> values; // empty for a free slot
};

void AppendInt32(Bytes& bytes, int32_t value);   // little-endian
void AppendDouble(Bytes& bytes, double value);   // IEEE-754, little-endian
Bytes HeaderBytes(int32_t version = 0x00010000); // "tffp" and the version
Bytes ValuesBytes(const std::vector<double>& values);
Bytes BankBytes(const std::vector<BankRecord>& records); // header, then the records

// Reads a bank of well-formed records (header included); stops at the end of the data.
std::vector<BankRecord> ParseBank(const Bytes& bytes, int paramCount);

// The chunk the plug-in hands to a host, copied out of its buffer.
Bytes SavedChunk(IPluginBase& plugin, bool isProgram);
// Hands bytes to the plug-in as a host would; returns SetStateChunk's result.
int LoadChunk(IPluginBase& plugin, bool isProgram, const Bytes& bytes);
// The values a program slot holds, read from its state.
std::vector<double> SlotValues(const IPluginBase& plugin, int slot);
