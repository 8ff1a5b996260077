// Pixel images of the editor: 32-bit words 0xAARRGGBB (bytes B, G, R, A), colour not premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>

// A view of pixel memory owned by a subclass. Rows may be longer than the image is wide.
class ImageBitmap {
public:
    virtual ~ImageBitmap() = default;
    ImageBitmap(const ImageBitmap&) = delete;
    ImageBitmap& operator=(const ImageBitmap&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    // Distance from one row to the next, in pixels.
    int RowPixels() const { return rowPixels; }
    // First pixel of the top row; null for an image whose memory could not be had.
    uint32_t* Pixels() { return pixels; }
    const uint32_t* Pixels() const { return pixels; }
    uint32_t* Row(int y) { return pixels + static_cast<std::ptrdiff_t>(y) * rowPixels; }
    const uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * rowPixels; }

protected:
    ImageBitmap() = default;
    // Called by subclasses once their memory exists; an image without memory stays 0 x 0.
    void Attach(uint32_t* memory, int imageWidth, int imageHeight, int stride);

private:
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int rowPixels = 0;
};

// An image in memory of its own, cleared to transparent black.
class MemBitmap : public ImageBitmap {
public:
    // A size that is not positive or whose memory cannot be had gives a 0 x 0 image.
    MemBitmap(int width, int height);
    ~MemBitmap() override;

private:
    uint32_t* buffer = nullptr;
};

// Allocates width x height pixels cleared to 0, or returns null when the size is not positive,
// too large for this address space, or the memory cannot be had.
uint32_t* AllocatePixels(int width, int height);
