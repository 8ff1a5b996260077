// SysBitmap as plain memory; the X11 window layer puts it on screen with XPutImage.
#include "SysBitmap.h"

#include <new>

struct SysBitmap::Native {
    uint32_t* pixels;
};

SysBitmap::SysBitmap(int width, int height) {
    uint32_t* pixels = AllocatePixels(width, height);
    if (!pixels) return;
    native = new (std::nothrow) Native{pixels};
    if (!native) {
        delete[] pixels;
        return;
    }
    Attach(pixels, width, height, width);
}

SysBitmap::~SysBitmap() {
    if (!native) return;
    delete[] native->pixels;
    delete native;
}

void* SysBitmap::DeviceContext() const {
    return nullptr;
}
