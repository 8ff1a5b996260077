// Pixel images of the editor: the view and the self-owned memory image.
#include "ImageBitmap.h"

#include <cstddef>
#include <cstdint>
#include <new>

void ImageBitmap::Attach(uint32_t* memory, int imageWidth, int imageHeight, int stride) {
    if (!memory) return;
    pixels = memory;
    width = imageWidth;
    height = imageHeight;
    rowPixels = stride;
}

uint32_t* AllocatePixels(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // A 32-bit module cannot address every size a PNG header may state.
    const size_t limit = SIZE_MAX / sizeof(uint32_t) / static_cast<size_t>(width);
    if (static_cast<size_t>(height) > limit) return nullptr;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return new (std::nothrow) uint32_t[count]();
}

MemBitmap::MemBitmap(int w, int h) : buffer(AllocatePixels(w, h)) {
    Attach(buffer, w, h, w);
}

MemBitmap::~MemBitmap() {
    delete[] buffer;
}
