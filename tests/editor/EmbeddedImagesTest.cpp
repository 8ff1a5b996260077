// The nine embedded editor images: found by ID, decoded, with the sizes, frames and colours the
// layout relies on; and the extension and ID checks of the resource loader.
#include "Blit.h"
#include "PngCodec.h"
#include "PngResource.h"
#include "TestPixels.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// Loads each image by resource ID and checks it against tables of expected sizes, colours and
// opacities. Frames of a strip are stacked from top to bottom, so frame f of a 64-pixel strip
// starts at row f * 64, and the pixel tests address frames that way. Pixels are read as
// 0xAARRGGBB. Each test asserts that a load gave a bitmap before it reads pixels, and the last
// test covers the loads that must give null.
struct ImageCase {
    int id;
    const char* path;
    int width, height, frameHeight, frames;
};

// In each row height equals frameHeight * frames, for example 64 * 100 = 6400 for a knob strip.
// The IDs run from 100 to 108 without a gap; the loader test relies on 99 and 109 being unknown.
const ImageCase kImages[] = {
    {100, "resources/img/bg.png", 896, 448, 448, 1},
    {101, "resources/img/knob left.png", 64, 6400, 64, 100},
    {102, "resources/img/knob middle.png", 64, 6400, 64, 100},
    {103, "resources/img/knob right.png", 64, 6400, 64, 100},
    {104, "resources/img/slider.png", 25, 8, 8, 1},
    {105, "resources/img/sliderbg.png", 17, 88, 88, 1},
    {106, "resources/img/waveforms.png", 64, 384, 64, 6},
    {107, "resources/img/switch.png", 64, 128, 64, 2},
    {108, "resources/img/fm.png", 64, 192, 64, 3},
};

// The unique_ptr takes ownership of the raw pointer, so a test that stops at a failed ASSERT still
// frees the bitmap. The default path serves tests that care only about the ID, because a made-up
// name loads as long as its extension is right.
std::unique_ptr<MemBitmap> Load(int id, const char* path = "x.png") {
    return std::unique_ptr<MemBitmap>(LoadPngResource(id, path));
}

// Alpha is the top byte: 0xFF4D4D4D gives 255 and 0x00ABCDEF gives 0.
uint32_t Opacity(uint32_t pixel) {
    return pixel >> 24;
}

TEST(EmbeddedImages, EachDecodesWithItsSizeAndFrames) {
    for (const ImageCase& c : kImages) {
        const auto image = Load(c.id, c.path);
        ASSERT_NE(image, nullptr) << c.path << " should be embedded and decode";
        EXPECT_EQ(image->Width(), c.width) << c.path << " should have its stated width";
        EXPECT_EQ(image->Height(), c.height) << c.path << " should have its stated height";
        // The division below drops a remainder: a strip 6401 pixels high would still count as 100
        // frames, so the remainder is checked on its own.
        EXPECT_EQ(image->Height() % c.frameHeight, 0) << c.path << " should hold whole frames";
        EXPECT_EQ(image->Height() / c.frameHeight, c.frames)
            << c.path << " should hold its stated number of frames";
    }
}

TEST(EmbeddedImages, BackgroundIsOpaqueWithTheDescribedAreas) {
    const auto bg = Load(100);
    ASSERT_NE(bg, nullptr) << "the background should decode";
    for (int i = 0; i < 896 * 448; ++i) {
        // ASSERT stops at the first bad pixel; EXPECT could print up to 401408 messages.
        ASSERT_EQ(Opacity(bg->Pixels()[i]), 255u)
            << "background pixel " << i << " should be opaque";
    }
    // The two samples at y 400 lie on either side of the slanted edge, at x 420 and 455, so a
    // shifted or mirrored edge changes one of them. Corner x 895 is the last column of the 896.
    const struct {
        const char* area;
        int x, y;
        uint32_t colour;
    } samples[] = {
        {"the panel-grey oscillator area", 400, 340, 0xFF4D4D4D},
        {"the panel-grey area's top-left corner", 0, 0, 0xFF4D4D4D},
        {"the dark-grey envelope area", 880, 340, 0xFF333333},
        {"the dark-grey area's top-right corner", 895, 0, 0xFF333333},
        {"the band's dark-magenta part", 300, 440, 0xFF8E1055},
        {"dark magenta left of the slanted edge", 420, 400, 0xFF8E1055},
        {"magenta right of the slanted edge", 455, 400, 0xFFBD1571},
        {"the band's magenta part", 500, 360, 0xFFBD1571},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(Hex(bg->Row(s.y)[s.x]), Hex(s.colour))
            << s.area << " at (" << s.x << "," << s.y << ") should have its colour";
    }
}

TEST(EmbeddedImages, FramedImagesAreTransparentAroundTheirShapes) {
    // These six share 64 x 64 frames. The background and the two slider images do not, and the
    // latter are too narrow for x 63.
    for (int id : {101, 102, 103, 106, 107, 108}) {
        const auto strip = Load(id);
        ASSERT_NE(strip, nullptr) << "image " << id << " should decode";
        for (int top = 0; top < strip->Height(); top += 64) {
            // The four corners plus one point near the top edge and one near the left edge. The
            // first element names std::pair because the bare braces after it give the compiler no
            // type to deduce.
            for (const auto& p : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 2}, {2, 32}}) {
                ASSERT_EQ(Opacity(strip->Row(top + p.second)[p.first]), 0u)
                    << "image " << id << " frame at y " << top << " should be transparent at ("
                    << p.first << "," << p.second << ")";
            }
            // Without this check a fully empty frame would pass the transparency checks above.
            ASSERT_EQ(Opacity(strip->Row(top + 32)[32]), 255u)
                << "image " << id << " frame at y " << top << " should be opaque at its centre";
        }
    }
}

// Ring pixels well inside the 6-pixel ring: at the top, lower left and upper right.
TEST(EmbeddedImages, KnobArcsMarkTheValueAsEachStripDescribes) {
    constexpr uint32_t kMagenta = 0xFFBD1571;
    constexpr uint32_t kMidGrey = 0xFF808080;
    // Frame 0 stands for value 0 and frame 99 for value 1; frame 50 is 50 / 99, just past the
    // centre. All three sample points lie about 23 pixels from the frame's centre (32,32), so they
    // fall on the same ring.
    const struct {
        int id, frame, x, y;
        uint32_t colour;
        const char* what;
    } cases[] = {
        {101, 0, 32, 9, kMidGrey, "knob left at 0 has no arc"},
        {101, 99, 32, 9, kMagenta, "knob left at 1 has the whole arc"},
        {103, 0, 32, 9, kMagenta, "knob right at 0 has the whole arc"},
        {103, 99, 32, 9, kMidGrey, "knob right at 1 has no arc"},
        {102, 0, 12, 43, kMagenta, "knob middle at 0 runs from the lower left to the top"},
        {102, 0, 52, 20, kMidGrey, "knob middle at 0 leaves the right half grey"},
        {102, 99, 12, 43, kMidGrey, "knob middle at 1 leaves the left half grey"},
        {102, 99, 52, 20, kMagenta, "knob middle at 1 runs from the top to the lower right"},
        {102, 50, 12, 43, kMidGrey, "knob middle at the centre has almost no arc"},
    };
    for (const auto& c : cases) {
        const auto strip = Load(c.id);
        ASSERT_NE(strip, nullptr) << "knob image " << c.id << " should decode";
        // Frame 99 with y 9 reads strip row 99 * 64 + 9 = 6345.
        EXPECT_EQ(Hex(strip->Row(c.frame * 64 + c.y)[c.x]), Hex(c.colour)) << c.what;
    }
}

TEST(EmbeddedImages, ComposeOverTheBackground) {
    const auto bg = Load(100);
    const auto knob = Load(102);
    ASSERT_NE(bg, nullptr) << "the background should decode";
    ASSERT_NE(knob, nullptr) << "the knob should decode";
    MemBitmap editor(896, 448);
    BlitCopy(editor, 0, 0, *bg, 0, 0, 896, 448);
    // Both knobs use frame 50, whose top row in the strip is 3200. They sit side by side, since
    // 152 + 64 = 216, so neither covers the other's sample point.
    BlitOver(editor, 152, 40, *knob, 0, 50 * 64, 64, 64, 1.0f);
    BlitOver(editor, 216, 40, *knob, 0, 50 * 64, 64, 64, 0.25f);
    EXPECT_EQ(editor.Row(40)[152], bg->Row(40)[152])
        << "a knob's transparent corner keeps the background";
    // (184,72) is the knob's centre: 152 + 32 and 40 + 32.
    EXPECT_EQ(Hex(editor.Row(72)[184]), Hex(0xFFE6E6E6))
        << "a full-weight knob shows its light-grey disc";
    // Per channel, 0x4D is 77 and 0xE6 is 230, so a quarter of the way is 77 + 153 / 4 = 115.25,
    // about 0x73. The tolerance of 1 leaves the rounding to the blitter.
    EXPECT_TRUE(ChannelsWithin(editor.Row(72)[248], 0xFF737373, 1))
        << "a greyed knob's disc is a quarter of the way from panel grey to light grey, got "
        << Hex(editor.Row(72)[248]);
    // An artifact to look at: the background with one knob at full weight and one greyed.
    const std::string path = std::string(KOLVANE_SNAPSHOT_DIR) + "/imaging_snapshot.png";
    EXPECT_TRUE(WritePng(editor, path.c_str())) << "the snapshot should be written to " << path;
}

TEST(LoadPngResource, NeedsAPngExtensionAndAKnownId) {
    // The extension must be the very end of the path and include its dot, in upper, lower or mixed
    // case; a dot in a folder name does not matter. The last three rows have a good path, so only
    // their ID can make them fail.
    const struct {
        int id;
        const char* path;
        bool loads;
    } cases[] = {
        {104, "resources/img/slider.png", true},
        {104, "x.PNG", true},
        {104, "x.pNg", true},
        {104, "dir.d/x.png", true},
        {104, "x.jpg", false},
        {104, "png", false},
        {104, "x.png.bak", false},
        {104, "x.pngs", false},
        {104, "x.", false},
        {104, "", false},
        {104, nullptr, false},
        {99, "x.png", false},
        {109, "x.png", false},
        {-1, "x.png", false},
    };
    for (const auto& c : cases) {
        const auto image = Load(c.id, c.path);
        // The message swaps a null path for text, since streaming a null char pointer is
        // undefined.
        EXPECT_EQ(image != nullptr, c.loads)
            << "ID " << c.id << " with path \"" << (c.path ? c.path : "(null)") << "\" should "
            << (c.loads ? "load" : "give null");
    }
}
} // namespace
