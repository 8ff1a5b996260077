// The process-wide image cache: one decode per image, and a failed load tried again.
#include "HeadlessGraphics.h"
#include "IBitmapControl.h"
#include "PngResource.h"
#include "SysBitmap.h"

#include <gtest/gtest.h>

namespace {
constexpr int kUnusedId = 990; // no image of the product has this ID

// A window layer whose image loading fails once, then delivers the fader handle image.
class FlakyLoader : public HeadlessGraphics {
public:
    FlakyLoader() : HeadlessGraphics(nullptr, 64, 64, 120) {}
    ImageBitmap* LoadPngResource(int, const char*) override {
        return ++loads == 1 ? nullptr : ::LoadPngResource(104, "resources/img/slider.png");
    }
    int loads = 0;
};
} // namespace

TEST(ImageCache, AFailedLoadIsRetriedAndASuccessIsKept) {
    FlakyLoader graphics;
    IFilmstrip failed = graphics.LoadFilmstrip(kUnusedId, "missing.png", 1);
    EXPECT_EQ(failed.bitmap, nullptr) << "the first load fails";
    EXPECT_EQ(failed.width, 0) << "a failed load gives an empty strip";

    graphics.AddBackground(failed);
    graphics.OpenSurface();
    EXPECT_TRUE(graphics.PaintRegion(IPixelRect{0, 0, 64, 64})) << "an empty strip draws nothing";

    IFilmstrip retried = graphics.LoadFilmstrip(kUnusedId, "missing.png", 1);
    ASSERT_NE(retried.bitmap, nullptr) << "the next request tries again and succeeds";
    EXPECT_EQ(retried.width, 25) << "the strip has the image's size";
    IFilmstrip cached = graphics.LoadFilmstrip(kUnusedId, "missing.png", 4);
    EXPECT_EQ(cached.bitmap, retried.bitmap) << "later requests use the decoded image";
    EXPECT_EQ(cached.frameCount, 4) << "the frame count belongs to the strip, not the cache";
    EXPECT_EQ(graphics.loads, 2) << "nothing is decoded a third time";
}
