// Putting the editor's surface on an X window: one shared image, or a converted copy.
#include "X11SurfaceImage.h"

#include "SysBitmap.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>

namespace {

// Copies rectangles of a surface of 32-bit pixels to an X window. Create reads the window's visual
// and chooses between an image laid over the surface's memory and one with memory of its own; Put
// clips each rectangle, converts it first in the second case, and sends it. The surface is held by
// pointer and must outlive the last Put, and the connection must stay open until Destroy has freed
// the graphics context.
constexpr unsigned long kRedMask = 0xff0000;
constexpr unsigned long kGreenMask = 0x00ff00;
constexpr unsigned long kBlueMask = 0x0000ff;

int NativeByteOrder() {
    const uint16_t probe = 1;
    // The first byte in memory is 1 only where the low byte is stored first.
    return *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
}

int LowestBit(unsigned long mask) {
    int shift = 0;
    // Testing the mask itself ends the loop for a zero mask, which gives 0; 0xf800 gives 11.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int BitCount(unsigned long mask) {
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += static_cast<int>(mask & 1);
    return bits;
}

// Scales an 8-bit channel to a mask of any width.
unsigned long Scaled(uint32_t channel, int bits, int shift) {
    // Full intensity 0xff becomes 31 in 5 bits and 1020 in 10.
    unsigned long value = bits <= 8 ? channel >> (8 - bits) : channel << (bits - 8);
    return value << shift;
}

} // namespace

X11SurfaceImage::~X11SurfaceImage() {
    Destroy();
}

bool X11SurfaceImage::Create(Display* toDisplay, Window toWindow, const SysBitmap* from) {
    // Must come before display is overwritten: the old graphics context is freed on the connection
    // that made it.
    Destroy();
    display = toDisplay;
    window = toWindow;
    surface = from;
    XWindowAttributes attributes = {};
    if (!surface || !surface->Pixels() || !XGetWindowAttributes(display, window, &attributes))
        return false;
    const Visual* visual = attributes.visual;
    // PixelOf builds pixels from channel masks, which describe a colour directly only in a
    // TrueColor visual.
    if (!visual || visual->c_class != TrueColor) return false;
    gc = XCreateGC(display, window, 0, nullptr);
    if (!gc) return false;
    direct = attributes.depth == 24 && visual->red_mask == kRedMask &&
             visual->green_mask == kGreenMask && visual->blue_mask == kBlueMask;
    return direct ? CreateDirect(attributes) : CreateConverting(attributes);
}

bool X11SurfaceImage::CreateDirect(const XWindowAttributes& attributes) {
    auto* memory = reinterpret_cast<char*>(const_cast<uint32_t*>(surface->Pixels()));
    // XCreateImage keeps the pointer without copying, so later drawing in the surface is what the
    // next Put sends. The row length comes from RowPixels, not from the width.
    image = XCreateImage(display, attributes.visual, 24, ZPixmap, 0, memory,
                         static_cast<unsigned>(surface->Width()),
                         static_cast<unsigned>(surface->Height()), 32, surface->RowPixels() * 4);
    if (!image) return false;
    // Xlib swaps while sending when the server's byte order differs from ours.
    image->byte_order = NativeByteOrder();
    image->bitmap_bit_order = NativeByteOrder();
    // Xlib takes the pixel size from the server's format for depth 24, and only 32-bit pixels line
    // up with the surface's words.
    return image->bits_per_pixel == 32;
}

bool X11SurfaceImage::CreateConverting(const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    red = {LowestBit(visual->red_mask), BitCount(visual->red_mask)};
    green = {LowestBit(visual->green_mask), BitCount(visual->green_mask)};
    blue = {LowestBit(visual->blue_mask), BitCount(visual->blue_mask)};
    // Shifting a 32-bit long by 32 is undefined, hence the separate case. Depth 32 with three
    // 8-bit colour masks leaves opaqueBits at 0xff000000; depth 16 with masks filling all 16 bits
    // leaves 0.
    unsigned long depthBits = attributes.depth >= 32 ? 0xffffffffUL : (1UL << attributes.depth) - 1;
    opaqueBits = depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    // A row length of 0 lets Xlib work it out; the memory is allocated afterwards from that
    // result.
    image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                         ZPixmap, 0, nullptr, static_cast<unsigned>(surface->Width()),
                         static_cast<unsigned>(surface->Height()), 32, 0);
    if (!image) return false;
    // XDestroyImage releases the data with free().
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line),
                                                 static_cast<size_t>(surface->Height())));
    return image->data != nullptr;
}

void X11SurfaceImage::Destroy() {
    if (image) {
        if (direct) image->data = nullptr; // the surface's memory is not ours to free
        XDestroyImage(image);
        image = nullptr;
    }
    if (gc) XFreeGC(display, gc);
    gc = nullptr;
    direct = false;
}

unsigned long X11SurfaceImage::PixelOf(uint32_t argb) const {
    // The source alpha is dropped. With 5, 6 and 5 bits at shifts 11, 5 and 0, 0xffff8040 becomes
    // 0xf800 | 0x0400 | 0x0008 = 0xfc08.
    return Scaled((argb >> 16) & 0xff, red.bits, red.shift) |
           Scaled((argb >> 8) & 0xff, green.bits, green.shift) |
           Scaled(argb & 0xff, blue.bits, blue.shift) | opaqueBits;
}

// Expects a region already clipped to the surface, since neither the row reads nor XPutPixel check
// bounds.
void X11SurfaceImage::Convert(const IPixelRect& region) {
    for (int y = region.top; y < region.bottom; ++y) {
        const uint32_t* row = surface->Row(y);
        for (int x = region.left; x < region.right; ++x)
            XPutPixel(image, x, y, PixelOf(row[x]));
    }
}

void X11SurfaceImage::Put(const IPixelRect& region) {
    if (!image) return;
    int left = std::max(region.left, 0);
    int top = std::max(region.top, 0);
    int right = std::min(region.right, surface->Width());
    int bottom = std::min(region.bottom, surface->Height());
    // A rectangle wholly outside ends up empty or inverted here, and the unsigned sizes below
    // would turn a negative width into a huge one.
    if (left >= right || top >= bottom) return;
    if (!direct) Convert({left, top, right, bottom});
    XPutImage(display, window, gc, image, left, top, left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
}
