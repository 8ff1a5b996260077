// Puts rectangles of the editor's drawing surface on its X window.
#pragma once

#include "IGraphicsTypes.h"

#include <X11/Xlib.h>
#include <cstdint>

class SysBitmap;

// The surface's 0xAARRGGBB words are, byte for byte, a ZPixmap of a 24-bit TrueColor visual
// with red, green and blue masks 0xff0000, 0xff00 and 0xff: on such a window one XImage
// over the surface memory is put as it is. Any other TrueColor visual (16 or 30 bits, or 32
// bits with alpha, whose opacity must stay opaque) gets an image of its own that each put
// converts into first. Used by one thread at a time, the one that owns the connection.
class X11SurfaceImage {
public:
    X11SurfaceImage() = default;
    ~X11SurfaceImage();
    X11SurfaceImage(const X11SurfaceImage&) = delete;
    X11SurfaceImage& operator=(const X11SurfaceImage&) = delete;

    // False when the window cannot be read, is not TrueColor, or memory runs out.
    bool Create(Display* display, Window window, const SysBitmap* surface);
    void Destroy();
    // Copies `region`, clipped to the surface, to the same place in the window.
    void Put(const IPixelRect& region);

private:
    struct ChannelShift {
        int shift = 0; // position of the mask's lowest bit
        int bits = 0;  // width of the mask
    };

    bool CreateDirect(const XWindowAttributes& attributes);
    bool CreateConverting(const XWindowAttributes& attributes);
    void Convert(const IPixelRect& region);
    unsigned long PixelOf(uint32_t argb) const;

    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    const SysBitmap* surface = nullptr;
    bool direct = false;
    ChannelShift red, green, blue;
    unsigned long opaqueBits = 0; // bits of the pixel outside the colour masks, set to 1
};
