// PNG decoding from memory and PNG writing to a file, both through libpng.
#pragma once

#include "ImageBitmap.h"

#include <cstddef>
#include <cstdint>

// Decodes a whole PNG file held in memory into a new image of 0xAARRGGBB pixels: palette and
// grey images become RGB, a transparency chunk becomes opacity, 16-bit channels keep their
// high byte and images without opacity are opaque. Null for anything that is not a complete,
// valid PNG, or when memory runs out; nothing is printed. The caller owns the result.
MemBitmap* DecodePng(const uint8_t* bytes, size_t size);

// Writes the image as an 8-bit RGBA PNG file; false when the file cannot be written.
bool WritePng(const ImageBitmap& image, const char* path);
