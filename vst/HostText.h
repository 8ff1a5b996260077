// Copies our texts into buffers that hosts hand us, never past the size we promise to respect.
#pragma once

#include <cstddef>

// Bytes we write at most, terminator included. Hosts allocate these in practice; every text
// of ours fits except long program names, which are cut.
constexpr size_t kHostParamTextBytes = 32;        // parameter names, labels, display texts
constexpr size_t kHostProgramNameBytes = 24;      // program names for most hosts
constexpr size_t kHostLongProgramNameBytes = 256; // hosts known to pass 256-byte buffers
constexpr size_t kHostEffectNameBytes = 32;
constexpr size_t kHostVendorTextBytes = 64; // vendor, product, pin labels, key names

// Writes at most `capacity` bytes including the terminator; a longer text is cut before a
// UTF-8 sequence that would not fit whole. Does nothing for a null destination or capacity 0.
void CopyHostText(char* destination, const char* source, size_t capacity);
