// SysBitmap as a 32-bit top-down DIB section in a memory device context, ready for BitBlt.
#include "SysBitmap.h"

#include <new>
#include <windows.h>

struct SysBitmap::Native {
    HDC deviceContext;
    HBITMAP section;
    HGDIOBJ previous;
};

namespace {
// A negative height asks for rows from top to bottom, the order of every other image here.
BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
} // namespace

SysBitmap::SysBitmap(int width, int height) {
    if (width <= 0 || height <= 0) return;
    HDC deviceContext = CreateCompatibleDC(nullptr);
    if (!deviceContext) return;
    BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(deviceContext, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Native* created =
        section && bits ? new (std::nothrow) Native{deviceContext, section, nullptr} : nullptr;
    if (!created) {
        if (section) DeleteObject(section);
        DeleteDC(deviceContext);
        return;
    }
    created->previous = SelectObject(deviceContext, section);
    native = created;
    Attach(static_cast<uint32_t*>(bits), width, height, width);
}

SysBitmap::~SysBitmap() {
    if (!native) return;
    SelectObject(native->deviceContext, native->previous);
    DeleteObject(native->section);
    DeleteDC(native->deviceContext);
    delete native;
}

void* SysBitmap::DeviceContext() const {
    return native ? native->deviceContext : nullptr;
}
