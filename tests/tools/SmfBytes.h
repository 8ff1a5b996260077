// Builds Standard MIDI File images byte by byte for tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes Be(uint64_t value, int count); // big-endian, count bytes
Bytes VarLength(uint32_t value);     // a variable-length quantity
Bytes Chunk(const char* tag, const Bytes& body);
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division);
Bytes Join(std::initializer_list<Bytes> parts);
Bytes TempoEvent(uint32_t delta, uint32_t microsPerQuarter);
Bytes EndOfTrack(uint32_t delta = 0);
// A one-track format 0 file: a note at tick 480 that ends at tick 960, 480 ticks per quarter.
Bytes OneNoteFile();
bool WriteFile(const std::string& path, const Bytes& bytes);
