// PNG decoding of every colour type and depth, rejection of broken files, and writing.
#include "PngCodec.h"
#include "ImageBitmap.h"
#include "TestPixels.h"
#include "TestPng.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <png.h>
#include <string>
#include <vector>

namespace {
// Builds small PNG files in memory, decodes them and compares the result pixel by pixel as
// 0xAARRGGBB. The format and interlacing tests describe an image as a TestPng and pass it through
// EncodeTestPng and then Decode. The broken files are edited copies of one good file, some with a
// corrected CRC so that a later check than the checksum has to reject them. The writer is tested
// by reading its file back through the same decoder.
std::unique_ptr<MemBitmap> Decode(const std::vector<uint8_t>& file) {
    return std::unique_ptr<MemBitmap>(DecodePng(file.data(), file.size()));
}

// Leaves the height at its default of 1, so `bytes` is one packed row in file order. A width that
// does not fill the last byte leaves padding bits there.
TestPng Row(int width, int bitDepth, int colorType, std::vector<uint8_t> bytes) {
    TestPng png;
    png.width = width;
    png.bitDepth = bitDepth;
    png.colorType = colorType;
    png.rows = std::move(bytes);
    return png;
}

TestPng PaletteWithAlpha() {
    // 0x1B is 00 01 10 11 in binary; the leftmost pixel sits in the highest bits.
    TestPng png = Row(4, 2, PNG_COLOR_TYPE_PALETTE, {0x1B}); // indices 0, 1, 2, 3
    png.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // One entry fewer than the palette: colours that tRNS does not reach are opaque, so index 3
    // must decode with alpha 0xFF.
    png.paletteAlpha = {255, 128, 0};
    return png;
}

TestPng PaletteOpaque() {
    // The indices run backwards, so the first pixel must be palette entry 1, 0xFFABCDEF.
    TestPng png = Row(2, 8, PNG_COLOR_TYPE_PALETTE, {1, 0});
    png.palette = {{0x12, 0x34, 0x56}, {0xAB, 0xCD, 0xEF}};
    return png;
}

TestPng GreyWithTransparentGrey() {
    // Three big-endian samples: 0x0000, 0x8080 and 0x1234. The last equals the transparent grey,
    // so it decodes to 0x00121212: alpha 0, with its high byte still in the colour channels.
    TestPng png = Row(3, 16, PNG_COLOR_TYPE_GRAY, {0x00, 0x00, 0x80, 0x80, 0x12, 0x34});
    png.hasTransparentColor = true;
    png.transparentGrey = 0x1234;
    return png;
}

TestPng RgbWithTransparentColour() {
    // The second pixel differs from the transparent colour only in the lowest bit of blue, and
    // must stay opaque.
    TestPng png = Row(2, 8, PNG_COLOR_TYPE_RGB, {0x12, 0x34, 0x56, 0x12, 0x34, 0x57});
    png.hasTransparentColor = true;
    png.transparentRed = 0x12;
    png.transparentGreen = 0x34;
    png.transparentBlue = 0x56;
    return png;
}

// The images are one row high, so the length of `expected` is also the width the decoder must
// report.
struct FormatCase {
    const char* what;
    TestPng png;
    std::vector<uint32_t> expected;
};

std::vector<FormatCase> FormatCases() {
    // Low depths are stretched to the full range: 0xA0 starts with bits 101, giving white, black,
    // white, and the 4-bit sample 8 becomes 8 * 17 = 0x88. 16-bit samples are cut, not rounded:
    // 0x1299 must give 0x12, where scaling to the nearest value would give 0x13.
    return {
        {"2-bit palette with tRNS",
         PaletteWithAlpha(),
         {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF}},
        {"8-bit palette without tRNS is opaque", PaletteOpaque(), {0xFFABCDEF, 0xFF123456}},
        {"1-bit grey",
         Row(3, 1, PNG_COLOR_TYPE_GRAY, {0xA0}),
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"4-bit grey expands to 8 bits",
         Row(3, 4, PNG_COLOR_TYPE_GRAY, {0x0F, 0x80}),
         {0xFF000000, 0xFFFFFFFF, 0xFF888888}},
        {"16-bit grey with a transparent grey",
         GreyWithTransparentGrey(),
         {0xFF000000, 0xFF808080, 0x00121212}},
        {"8-bit grey with alpha", Row(1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x80}), {0x80404040}},
        {"16-bit grey with alpha",
         Row(1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0xFF, 0x80, 0x01}),
         {0x80404040}},
        {"8-bit RGB gets an opaque filler",
         Row(1, 8, PNG_COLOR_TYPE_RGB, {0x12, 0x34, 0x56}),
         {0xFF123456}},
        {"8-bit RGB with a transparent colour",
         RgbWithTransparentColour(),
         {0x00123456, 0xFF123457}},
        {"16-bit RGB keeps the high bytes",
         Row(1, 16, PNG_COLOR_TYPE_RGB, {0x12, 0x99, 0x56, 0x99, 0x9A, 0x99}),
         {0xFF12569A}},
        {"8-bit RGBA", Row(1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {0x11, 0x22, 0x33, 0x44}), {0x44112233}},
        {"16-bit RGBA keeps the high bytes",
         Row(1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}),
         {0xDE12569A}},
    };
}

TEST(PngDecode, EveryColourTypeBecomesStraightArgb) {
    for (const FormatCase& c : FormatCases()) {
        const std::vector<uint8_t> file = EncodeTestPng(c.png);
        // Keeps a failure to encode from looking like a fault of the decoder.
        ASSERT_FALSE(file.empty()) << c.what << ": the test image should encode";
        const auto image = Decode(file);
        ASSERT_NE(image, nullptr) << c.what << ": a valid PNG should decode";
        // Must hold before the loop below, which indexes the decoded pixels up to this width.
        ASSERT_EQ(image->Width(), static_cast<int>(c.expected.size()))
            << c.what << ": the decoded width should be the file's";
        ASSERT_EQ(image->Height(), 1) << c.what << ": the decoded height should be the file's";
        for (size_t x = 0; x < c.expected.size(); ++x) {
            EXPECT_EQ(Hex(image->Pixels()[x]), Hex(c.expected[x]))
                << c.what << ": pixel " << x << " should decode to the expected 0xAARRGGBB";
        }
    }
}

// A 9 x 7 RGBA image whose every pixel differs, stored plain or interlaced.
TestPng Gradient(bool interlaced) {
    TestPng png;
    png.width = 9;
    png.height = 7;
    png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.interlaced = interlaced;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            // Bytes go in as red, green, blue, alpha. The largest values are 200, 180, 14 and 255,
            // so no cast wraps, and red and green together tell each position apart.
            png.rows.insert(png.rows.end(),
                            {static_cast<uint8_t>(x * 25), static_cast<uint8_t>(y * 30),
                             static_cast<uint8_t>(x + y), static_cast<uint8_t>(255 - x * y)});
        }
    }
    return png;
}

// Must keep the same formulas as Gradient. For (2,3) alpha is 249, red 50, green 90 and blue 5,
// giving 0xF9325A05.
uint32_t GradientPixel(int x, int y) {
    // Each part is made unsigned before it is shifted; an alpha above 127 shifted by 24 would
    // overflow an int.
    return (static_cast<uint32_t>(255 - x * y) << 24) | (static_cast<uint32_t>(x * 25) << 16) |
           (static_cast<uint32_t>(y * 30) << 8) | static_cast<uint32_t>(x + y);
}

TEST(PngDecode, PlainAndInterlacedRowsLandInPlace) {
    // At 9 x 7 all seven Adam7 passes hold pixels, and the first one holds two columns, 0 and 8.
    for (bool interlaced : {false, true}) {
        const auto image = Decode(EncodeTestPng(Gradient(interlaced)));
        ASSERT_NE(image, nullptr) << "the gradient should decode, interlaced " << interlaced;
        ASSERT_EQ(image->Width(), 9) << "the gradient is 9 pixels wide";
        ASSERT_EQ(image->Height(), 7) << "the gradient is 7 pixels high";
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(Hex(image->Row(y)[x]), Hex(GradientPixel(x, y)))
                    << "pixel (" << x << "," << y << ") should be in place, interlaced "
                    << interlaced;
            }
        }
    }
}

// Byte offsets in a PNG file: 8 signature bytes, then IHDR's length, type and 13 data bytes.
constexpr size_t kIhdrData = 16;
// 16 + 13 = 29, the first of the four CRC bytes.
constexpr size_t kIhdrCrc = kIhdrData + 13;
// 33, where the length field of the next chunk starts.
constexpr size_t kFirstChunkAfterIhdr = kIhdrCrc + 4;

// Works on a copy, so the caller's good file stays intact. The CRC is left as it was, and `at`
// must lie inside the file.
std::vector<uint8_t> Changed(std::vector<uint8_t> file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t size) {
    file.resize(size);
    return file;
}

std::vector<uint8_t> WithZeroWidth(std::vector<uint8_t> file) {
    // The width is the first four of the 13 header bytes.
    for (size_t i = 0; i < 4; ++i)
        file[kIhdrData + i] = 0;
    // With a matching CRC the header passes its checksum, so the zero width itself must cause the
    // rejection.
    FixChunkCrc(file, kIhdrData, 13);
    return file;
}

// Scrambles the deflate stream of the first IDAT but keeps its CRC right, so only the
// decompression can notice.
std::vector<uint8_t> WithBrokenDeflate(std::vector<uint8_t> file) {
    // Skips the chunk's length and type, four bytes each: 33 + 8 = 41.
    const size_t data = kFirstChunkAfterIhdr + 8;
    // Reads just the low two bytes of the big-endian length, which is enough for chunks under
    // 65536 bytes. The gradient has 252 sample bytes.
    const size_t length = (size_t{file[data - 6]} << 8) | file[data - 5];
    // Starts at 2 to keep the two-byte zlib header valid, so the error lies in the compressed data
    // behind it.
    for (size_t i = 2; i < length; ++i)
        file[data + i] ^= 0x5A;
    FixChunkCrc(file, data, length);
    return file;
}

TEST(PngDecode, BrokenFilesGiveNull) {
    const std::vector<uint8_t> good = EncodeTestPng(Gradient(false));
    ASSERT_NE(Decode(good), nullptr) << "the unbroken file should decode";
    // WithBrokenDeflate takes the chunk at this offset to be IDAT; with another chunk there it
    // would damage the wrong data.
    ASSERT_EQ(std::string(good.begin() + kFirstChunkAfterIhdr + 4,
                          good.begin() + kFirstChunkAfterIhdr + 8),
              "IDAT")
        << "the test file should have its image data right after the header";
    // Cutting at 20 leaves only the width of the header data. Flipping one bit of the stored CRC
    // byte guarantees that it is wrong, whatever its value was.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"no bytes", {}},
        {"seven bytes of signature", Cut(good, 7)},
        {"only the signature", Cut(good, 8)},
        {"a wrong signature byte", Changed(good, 1, 'Q')},
        {"cut in the header", Cut(good, 20)},
        {"cut in the image data", Cut(good, good.size() / 2)},
        {"a header with a wrong CRC", Changed(good, kIhdrCrc, good[kIhdrCrc] ^ 1)},
        {"a zero width", WithZeroWidth(good)},
        {"a broken deflate stream", WithBrokenDeflate(good)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.file), nullptr) << c.what << ": a broken file should decode to null";
    }
    // The size claims 100 bytes, so a check of the size alone would not stop the null pointer from
    // being read.
    EXPECT_EQ(DecodePng(nullptr, 100), nullptr) << "no bytes at all should decode to null";
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    // Binary mode and the unformatted iterator keep every byte, including those that look like
    // line ends or spaces. A file that cannot be opened gives an empty vector, which decodes to
    // null.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(PngWrite, WrittenFileDecodesToTheSamePixels) {
    MemBitmap image(5, 3);
    // The product wraps modulo 2^32. An odd factor maps different inputs to different results, so
    // the 15 pixels are distinct and a swapped pair would show.
    for (uint32_t i = 0; i < 15; ++i)
        image.Pixels()[i] = 0x9E3779B9u * (i + 1);
    image.Pixels()[7] = 0x00ABCDEF; // colour under zero opacity must survive: nothing premultiplies
    const std::string path = testing::TempDir() + "kolvane_roundtrip.png";
    ASSERT_TRUE(WritePng(image, path.c_str())) << "writing to the temporary folder should work";
    const auto back = Decode(ReadFile(path));
    ASSERT_NE(back, nullptr) << "the written file should decode";
    ASSERT_EQ(back->Width(), 5) << "the width should survive the round trip";
    ASSERT_EQ(back->Height(), 3) << "the height should survive the round trip";
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Hex(back->Pixels()[i]), Hex(image.Pixels()[i]))
            << "pixel " << i << " should survive the round trip unchanged";
    }
    std::remove(path.c_str());
}

TEST(PngWrite, UnwritableTargetsGiveFalse) {
    MemBitmap image(2, 2);
    const MemBitmap empty(0, 0);
    EXPECT_FALSE(WritePng(image, "/nonexistent-folder/x.png")) << "a missing folder gives false";
    EXPECT_FALSE(WritePng(image, nullptr)) << "no path gives false";
    // The folder is the one the round trip writes to, so the missing pixels rather than the path
    // must cause the failure.
    EXPECT_FALSE(WritePng(empty, (testing::TempDir() + "kolvane_empty.png").c_str()))
        << "an image without pixels gives false";
}
} // namespace
