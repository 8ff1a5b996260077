// Copy and weighted source-over composition of pixel rectangles between two images.
#include "Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// One size serves both origins, so clipping against either image trims the other side equally.
struct Span {
    int dstX, dstY, srcX, srcY, width, height;
};

// Moves the rectangle's edges inward until it lies inside both images; false when nothing is
// left to draw.
bool ClipToBoth(Span& s, const ImageBitmap& dst, const ImageBitmap& src) {
    if (!dst.Pixels() || !src.Pixels()) return false;
    // Both origins move by the same amount, which keeps source and destination pixels paired. With
    // dstX = -3, srcX = 2 and width 10 the shift is 3, giving dstX 0, srcX 5 and width 7.
    const int shiftX = std::max({0, -s.dstX, -s.srcX});
    const int shiftY = std::max({0, -s.dstY, -s.srcY});
    s.dstX += shiftX;
    s.srcX += shiftX;
    s.width -= shiftX;
    s.dstY += shiftY;
    s.srcY += shiftY;
    s.height -= shiftY;
    // The origins are no longer negative here. One that lies beyond its image makes the size zero
    // or negative, which the return value rejects.
    s.width = std::min({s.width, dst.Width() - s.dstX, src.Width() - s.srcX});
    s.height = std::min({s.height, dst.Height() - s.dstY, src.Height() - s.srcY});
    return s.width > 0 && s.height > 0;
}

constexpr uint32_t kOne = 1u << 16; // fixed-point 1.0 of the source fraction

// Per source opacity: the source fraction a * w / 255 in 16.16 and the opacity added, a * w.
struct OverTable {
    uint32_t fraction[256];
    uint32_t opacity[256];
};

void FillOverTable(OverTable& table, float weight) {
    // Written as a comparison with zero so that a NaN weight also ends up as 0.
    const double w = weight > 0.0f ? std::min(1.0, static_cast<double>(weight)) : 0.0;
    for (int a = 0; a < 256; ++a) {
        // For a = 128 and w = 0.5 the fraction is 16448 and the opacity 64. For a = 255 and w = 1
        // the fraction is exactly kOne, so the source colour replaces the destination's.
        table.fraction[a] = static_cast<uint32_t>(std::lround(a * w * kOne / 255.0));
        table.opacity[a] = static_cast<uint32_t>(std::lround(a * w));
    }
}

uint32_t MixChannel(uint32_t src, uint32_t dst, int shift, uint32_t fraction) {
    const uint32_t s = (src >> shift) & 0xFF;
    const uint32_t d = (dst >> shift) & 0xFF;
    // The two weights add up to kOne, so the sum peaks at 255 * 65536 + 32768: it fits 32 bits and
    // the result stays within its byte. With s = 200, d = 100 and fraction 16448 the channel
    // becomes 125.
    return ((s * fraction + d * (kOne - fraction) + kOne / 2) >> 16) << shift;
}

uint32_t Over(uint32_t dst, uint32_t src, const OverTable& table) {
    const uint32_t a = src >> 24;
    const uint32_t fraction = table.fraction[a];
    const uint32_t added = table.opacity[a];
    // Both must be zero: a = 1 at weight 0.25 adds no opacity but still has a fraction of 64.
    if (fraction == 0 && added == 0) return dst;
    const uint32_t opacity = std::min<uint32_t>(255, (dst >> 24) + added);
    return (opacity << 24) | MixChannel(src, dst, 16, fraction) |
           MixChannel(src, dst, 8, fraction) | MixChannel(src, dst, 0, fraction);
}
} // namespace

void BlitCopy(ImageBitmap& dst, int dstX, int dstY, const ImageBitmap& src, int srcX, int srcY,
              int width, int height) {
    Span s{dstX, dstY, srcX, srcY, width, height};
    if (!ClipToBoth(s, dst, src)) return;
    for (int y = 0; y < s.height; ++y) {
        // memmove, unlike memcpy, allows the two ranges of a row to overlap when both images are
        // the same.
        std::memmove(dst.Row(s.dstY + y) + s.dstX, src.Row(s.srcY + y) + s.srcX,
                     static_cast<size_t>(s.width) * sizeof(uint32_t));
    }
}

void BlitOver(ImageBitmap& dst, int dstX, int dstY, const ImageBitmap& src, int srcX, int srcY,
              int width, int height, float weight) {
    Span s{dstX, dstY, srcX, srcY, width, height};
    if (!ClipToBoth(s, dst, src)) return;
    // Built once per blit, after clipping, so the pixel loop needs no floating-point work.
    OverTable table;
    FillOverTable(table, weight);
    for (int y = 0; y < s.height; ++y) {
        uint32_t* to = dst.Row(s.dstY + y) + s.dstX;
        const uint32_t* from = src.Row(s.srcY + y) + s.srcX;
        for (int x = 0; x < s.width; ++x)
            to[x] = Over(to[x], from[x], table);
    }
}
