// Loading one of the module's embedded PNG images by resource ID.
#pragma once

#include "ImageBitmap.h"

// Decodes resource `id`. `path` only vouches for the format: the text after its last "."
// must be "png" in any letter case. Null for another extension, a missing resource, one of
// 7 bytes or fewer, or one that does not decode. The caller owns the result.
MemBitmap* LoadPngResource(int id, const char* path);
