// Loading one of the module's embedded PNG images by resource ID.
#include "PngResource.h"

#include "PngCodec.h"
#include "ResourceBytes.h"

#include <cctype>
#include <cstring>

namespace {
constexpr size_t kShortestResource = 7; // no PNG fits in this many bytes

bool HasPngExtension(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || std::strlen(dot + 1) != 3) return false;
    const char* expected = "png";
    for (int i = 0; i < 3; ++i) {
        if (std::tolower(static_cast<unsigned char>(dot[1 + i])) != expected[i]) return false;
    }
    return true;
}
} // namespace

MemBitmap* LoadPngResource(int id, const char* path) {
    if (!HasPngExtension(path)) return nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindResourceBytes(id, &data, &size) || size <= kShortestResource) return nullptr;
    return DecodePng(data, size);
}
