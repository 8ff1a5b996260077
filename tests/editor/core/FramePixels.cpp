// Expected pixels of a control drawn over the background, from the composition formula.
#include "FramePixels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Recomputes in floating point what each surface pixel should be and compares it with what was
// painted. ShowsFrame walks the rectangle, pairs each surface pixel with the strip pixel at the
// same offset inside the frame and the background pixel at the same position, and checks four
// 8-bit channels, stopping at the first mismatch.
int Channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Source-over of a non-premultiplied source with its opacity scaled by weight.
double ComposedChannel(uint32_t src, uint32_t dst, int shift, float weight) {
    double aw = Channel(src, 24) * static_cast<double>(weight);
    if (aw == 0.0) return Channel(dst, shift);
    if (shift == 24) return std::fmin(255.0, Channel(dst, 24) + aw);
    // Source 200 over 100 with alpha 255 and weight 0.5 gives aw 127.5, so 200 + (100 - 200) * 0.5
    // = 150.
    return Channel(src, shift) + (Channel(dst, shift) - Channel(src, shift)) * (1.0 - aw / 255.0);
}
} // namespace

testing::AssertionResult ShowsFrame(const ImageBitmap& surface, const ImageBitmap& background,
                                    const IFilmstrip& strip, int frame, const IPixelRect& rect,
                                    float weight) {
    int originX = 0;
    int originY = 0;
    strip.FrameOrigin(frame, &originX, &originY);
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            uint32_t src = strip.bitmap->Row(originY + y - rect.top)[originX + x - rect.left];
            uint32_t dst = background.Row(y)[x];
            uint32_t actual = surface.Row(y)[x];
            for (int shift = 0; shift < 32; shift += 8) {
                double expected = ComposedChannel(src, dst, shift, weight);
                // One unit of slack absorbs the rounding of the painted 8-bit values against this
                // unrounded result.
                if (std::fabs(Channel(actual, shift) - expected) <= 1.0) continue;
                char text[160];
                std::snprintf(
                    text, sizeof text,
                    "pixel (%d, %d) is %08X; frame %d at weight %.2f gives channel %d = %.1f", x, y,
                    actual, frame, weight, shift / 8, expected);
                return testing::AssertionFailure() << text;
            }
        }
    }
    return testing::AssertionSuccess();
}
