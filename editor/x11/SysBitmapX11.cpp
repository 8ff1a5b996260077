// SysBitmap as plain memory; the X11 window layer puts it on screen with XPutImage.
#include "SysBitmap.h"

#include <new>

struct SysBitmap::Native {
    uint32_t* pixels;
};

SysBitmap::SysBitmap(int w, int h) {
    uint32_t* memory = AllocatePixels(w, h);
    if (!memory) return;
    native = new (std::nothrow) Native{memory};
    if (!native) {
        delete[] memory;
        return;
    }
    Attach(memory, w, h, w);
}

SysBitmap::~SysBitmap() {
    if (!native) return;
    delete[] native->pixels;
    delete native;
}

void* SysBitmap::DeviceContext() const {
    return nullptr;
}
