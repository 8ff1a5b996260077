// The editor's off-screen drawing surface, in the form the window system can copy to a window.
#pragma once

#include "ImageBitmap.h"

// On Windows a 32-bit top-down device-independent section selected into a memory device
// context of its own; elsewhere plain memory that the window layer uploads. Either way the
// pixels are 0xAARRGGBB words with rows of exactly Width() pixels.
class SysBitmap : public ImageBitmap {
public:
    // A surface that cannot be created has size 0 x 0 and no pixels.
    SysBitmap(int width, int height);
    ~SysBitmap() override;

    // The memory device context holding the section on Windows (an HDC); null elsewhere.
    void* DeviceContext() const;

private:
    struct Native;
    Native* native = nullptr;
};
