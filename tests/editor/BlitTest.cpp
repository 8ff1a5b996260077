// Copy and weighted source-over blits: the composition rules and the clipping to both images.
#include "Blit.h"
#include "ImageBitmap.h"
#include "SysBitmap.h"
#include "TestPixels.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Compares the blits pixel by pixel with results worked out separately. BlendOne shrinks a blit to
// one pixel, so fixed colours and a sweep over opacities can be held against literal values or
// ExactOver. The clipping test asks Covered what each destination pixel should hold. The remaining
// tests draw into a system surface and use images without a size. Blended colours may differ by
// one unit per channel, while clipped results must match exactly.
void Fill(ImageBitmap& image, uint32_t pixel) {
    std::fill(image.Pixels(), image.Pixels() + image.Width() * image.Height(), pixel);
}

enum class Method { Copy, Over };

// Lets one table or loop drive both blits. The weight reaches only BlitOver; for a copy it is
// ignored.
void BlitWith(Method method, ImageBitmap& dst, int dstX, int dstY, const ImageBitmap& src, int srcX,
              int srcY, int width, int height, float weight) {
    if (method == Method::Copy) BlitCopy(dst, dstX, dstY, src, srcX, srcY, width, height);
    if (method == Method::Over) BlitOver(dst, dstX, dstY, src, srcX, srcY, width, height, weight);
}

// With 1 x 1 images and a rectangle to match, clipping plays no part and the result shows the
// composition alone.
uint32_t BlendOne(uint32_t dst, uint32_t src, Method method, float weight) {
    MemBitmap to(1, 1);
    MemBitmap from(1, 1);
    to.Pixels()[0] = dst;
    from.Pixels()[0] = src;
    BlitWith(method, to, 0, 0, from, 0, 0, 1, 1, weight);
    return to.Pixels()[0];
}

// The composition rule in real arithmetic, as the editor's images rely on it.
uint32_t ExactOver(uint32_t dst, uint32_t src, double weight) {
    // The source opacity on a 0 to 255 scale after weighting: 0x80 at weight 0.25 gives 32.
    const double aw = (src >> 24) * weight;
    if (aw == 0.0) return dst;
    if (weight == 1.0 && (src >> 24) == 255) return src | 0xFF000000u;
    // Opacities add and stop at 255, so 0xC0 plus 0x80, 192 + 128, becomes 0xFF. Adding 0.5 before
    // the cast rounds to the nearest unit.
    uint32_t result = static_cast<uint32_t>(std::min(255.0, (dst >> 24) + aw) + 0.5) << 24;
    // Visits the three colour channels at shifts 0, 8 and 16; the opacity at shift 24 is already
    // in place.
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = (src >> shift) & 0xFF;
        const double d = (dst >> shift) & 0xFF;
        // Moves the destination towards the source by aw / 255. For half-opaque red over blue aw
        // is 128, so red becomes 128 and blue 127, which is 0xFF80007F. The destination's own
        // opacity has no part in this.
        result |= static_cast<uint32_t>(s + (d - s) * (1.0 - aw / 255.0) + 0.5) << shift;
    }
    return result;
}

struct BlendCase {
    const char* what;
    Method method;
    uint32_t dst, src;
    float weight;
    uint32_t expected;
};

// Expected values are literals, so they also stand apart from ExactOver. For 0xFFBD1571 at weight
// 0.25 over nothing, the opacity is 63.75, rounded to 0x40, and red is 189 / 4 = 47.25, rounded to
// 0x2F.
const BlendCase kBlendCases[] = {
    {"copy replaces all four channels", Method::Copy, 0xFF102030, 0x80405060, 1.0f, 0x80405060},
    {"copy ignores a transparent source", Method::Copy, 0xFF102030, 0x00000000, 1.0f, 0x00000000},
    {"opaque source at weight 1 replaces the colour, opaque", Method::Over, 0x20102030, 0xFF405060,
     1.0f, 0xFF405060},
    {"transparent source leaves the destination", Method::Over, 0x7F102030, 0x00FFFFFF, 1.0f,
     0x7F102030},
    {"weight 0 leaves the destination", Method::Over, 0x7F102030, 0xFFFFFFFF, 0.0f, 0x7F102030},
    {"half-opaque red over blue mixes evenly", Method::Over, 0xFF0000FF, 0x80FF0000, 1.0f,
     0xFF80007F},
    {"weight 0.25 takes a quarter of an opaque source", Method::Over, 0xFF000000, 0xFFFFFFFF, 0.25f,
     0xFF404040},
    {"weight 0.25 over nothing adds a quarter opacity", Method::Over, 0x00000000, 0xFFBD1571, 0.25f,
     0x402F051C},
    {"weight 0.25 on a half-opaque source", Method::Over, 0xFF000000, 0x80FFFFFF, 0.25f,
     0xFF202020},
    {"opacity adds up and stops at 255", Method::Over, 0xC0000000, 0x80000000, 1.0f, 0xFF000000},
};

TEST(Blit, NamedCasesFollowTheCompositionRules) {
    for (const BlendCase& c : kBlendCases) {
        const uint32_t actual = BlendOne(c.dst, c.src, c.method, c.weight);
        EXPECT_TRUE(ChannelsWithin(actual, c.expected, 1))
            << c.what << ": expected " << Hex(c.expected) << " within one unit, got "
            << Hex(actual);
    }
}

// Runs 4 destinations, 4 colours, 4 weights and 256 opacities, 16384 blends in all, to catch
// rounding errors that a few chosen cases could miss.
TEST(Blit, SourceOverIsWithinOneUnitForEveryOpacity) {
    const uint32_t dsts[] = {0xFF4D4D4D, 0x00000000, 0x80FF00FF, 0xFF333333};
    const uint32_t colours[] = {0xE6E6E6, 0xBD1571, 0x000000, 0xFFFFFF};
    const float weights[] = {1.0f, 0.25f, 0.5f, 0.01f};
    for (uint32_t dst : dsts) {
        for (uint32_t colour : colours) {
            for (float weight : weights) {
                for (uint32_t a = 0; a < 256; ++a) {
                    // The colours leave their top byte zero, so the opacity can simply be or-ed
                    // in.
                    const uint32_t src = (a << 24) | colour;
                    const uint32_t actual = BlendOne(dst, src, Method::Over, weight);
                    const uint32_t exact = ExactOver(dst, src, weight);
                    // ASSERT ends the test at the first mismatch, so one wrong rule does not print
                    // thousands of failures.
                    ASSERT_TRUE(ChannelsWithin(actual, exact, 1))
                        << Hex(src) << " over " << Hex(dst) << " at weight " << weight
                        << " should give " << Hex(exact) << " within one unit, got " << Hex(actual);
                }
            }
        }
    }
}

struct ClipCase {
    int dstX, dstY, srcX, srcY, width, height;
};

// The source is 3 x 3 and the destination 5 wide and 6 high. The rectangle at 3, 4 keeps only 2 x
// 2 pixels, the one at 5, 0 starts beyond the right edge, and widths of 0 and -2 must draw
// nothing.
const ClipCase kClipCases[] = {
    {1, 1, 0, 0, 3, 3}, {-2, -1, 0, 0, 3, 3},  {3, 4, 0, 0, 3, 3}, {0, 0, -1, -2, 3, 3},
    {0, 0, 2, 1, 3, 3}, {-1, 0, 1, 0, 10, 10}, {5, 0, 0, 0, 3, 3}, {0, -3, 0, 0, 3, 3},
    {1, 1, 0, 0, 0, 2}, {1, 1, 0, 0, -2, 2},   {0, 0, 3, 0, 3, 3}, {2, 2, 1, 1, 1, 1},
};

// Destination pixel (x, y) receives source pixel (sx, sy) exactly when both lie in their
// images and inside the requested rectangle.
bool Covered(const ClipCase& c, int x, int y, int* sx, int* sy) {
    *sx = x - c.dstX + c.srcX;
    *sy = y - c.dstY + c.srcY;
    // In the case {-1, 0, 1, 0, 10, 10} sx is x + 2, so only column 0 is covered, in rows 0 to 2.
    // Both outputs are written even when the answer is false and may then lie outside the source.
    return x >= c.dstX && x < c.dstX + c.width && y >= c.dstY && y < c.dstY + c.height &&
           *sx >= 0 && *sx < 3 && *sy >= 0 && *sy < 3;
}

TEST(Blit, BothBlitsAreClippedToBothImages) {
    MemBitmap src(3, 3);
    // Gives the nine pixels distinct opaque values, 0xFF010101 to 0xFF090909, none equal to the
    // black fill, so a pixel taken from the wrong place is noticed. Being opaque, they also make
    // both methods give the same result at weight 1.
    for (uint32_t i = 0; i < 9; ++i)
        src.Pixels()[i] = 0xFF000000u | (0x10101u * (i + 1));
    for (const ClipCase& c : kClipCases) {
        for (Method method : {Method::Copy, Method::Over}) {
            // A fresh destination for each method keeps pixels of an earlier blit from hiding a
            // missing write.
            MemBitmap dst(5, 6);
            Fill(dst, 0xFF000000);
            BlitWith(method, dst, c.dstX, c.dstY, src, c.srcX, c.srcY, c.width, c.height, 1.0f);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 5; ++x) {
                    int sx = 0;
                    int sy = 0;
                    // The source is read only when Covered returns true, which keeps sx and sy
                    // inside the 3 x 3 image.
                    const uint32_t expected =
                        Covered(c, x, y, &sx, &sy) ? src.Row(sy)[sx] : 0xFF000000u;
                    ASSERT_EQ(dst.Row(y)[x], expected)
                        << "rectangle (" << c.dstX << "," << c.dstY << ") from (" << c.srcX << ","
                        << c.srcY << ") " << c.width << "x" << c.height << ": pixel (" << x << ","
                        << y << ") should be "
                        << (Covered(c, x, y, &sx, &sy) ? "copied" : "untouched");
                }
            }
        }
    }
}

TEST(Blit, DrawsIntoTheSystemSurface) {
    SysBitmap surface(896, 448);
    // Stops here on failure, because the checks below read pixels through this surface.
    ASSERT_NE(surface.Pixels(), nullptr) << "the editor-sized surface should have pixels";
    EXPECT_EQ(surface.Width(), 896) << "the surface should be as wide as asked";
    EXPECT_EQ(surface.Height(), 448) << "the surface should be as high as asked";
    EXPECT_EQ(surface.RowPixels(), 896) << "surface rows should be exactly one image wide";
    MemBitmap knob(64, 64);
    Fill(knob, 0xFFE6E6E6);
    // The 64 x 64 rectangle runs past the right and bottom edges: from 860, 420 only 36 columns
    // and 28 rows fit in 896 x 448. Its last visible pixel is therefore column 895 of row 447.
    BlitOver(surface, 860, 420, knob, 0, 0, 64, 64, 1.0f);
    EXPECT_EQ(surface.Row(447)[895], 0xFFE6E6E6u) << "the last surface pixel should be drawn";
    // Row 419 lies directly above the rectangle; the 0 also shows that a new surface starts
    // cleared.
    EXPECT_EQ(surface.Row(419)[895], 0u) << "pixels above the drawn rectangle should stay clear";
}

TEST(Blit, ImagesWithoutAPositiveSizeHaveNoPixels) {
    const MemBitmap noWidth(0, 10);
    const MemBitmap negative(4, -1);
    const SysBitmap noSurface(0, 0);
    // The casts give the list one element type, since the images belong to two different classes.
    for (const ImageBitmap* image :
         {static_cast<const ImageBitmap*>(&noWidth), static_cast<const ImageBitmap*>(&negative),
          static_cast<const ImageBitmap*>(&noSurface)}) {
        EXPECT_EQ(image->Pixels(), nullptr) << "an image without a positive size has no pixels";
        // Holds for the 4 x -1 image too, so the requested width and height are not simply stored.
        EXPECT_EQ(image->Width() * image->Height(), 0) << "an image without pixels is 0 x 0";
    }
    MemBitmap dst(2, 2);
    Fill(dst, 0xFF000000);
    // Asks for 2 x 2 pixels from an image whose pixel pointer is null, so clipping has to empty
    // the rectangle before anything is read.
    BlitCopy(dst, 0, 0, noWidth, 0, 0, 2, 2);
    EXPECT_EQ(dst.Pixels()[0], 0xFF000000u) << "blitting from an empty image changes nothing";
}
} // namespace
