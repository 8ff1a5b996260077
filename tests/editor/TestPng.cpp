// PNG files of any colour type and depth, made in memory with libpng's writer for the tests.
#include "TestPng.h"

#include <png.h>
#include <zlib.h>

namespace {
// Encodes a TestPng through libpng into a byte vector. EncodeTestPng owns the buffers, EncodeInto
// sets the jump target for libpng errors, and WriteAll sends the header, the colour tables and the
// rows, whose bytes arrive in AppendToVector. FixChunkCrc works apart from this, on a finished
// file that a test has edited.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Must run after the header is set and before png_write_info writes these chunks. `palette` is the
// caller's buffer with room for all entries; a vector made here would not be destroyed when libpng
// jumps out.
void SetTransparency(png_structp png, png_infop info, const TestPng& image, png_color* palette) {
    if (!image.palette.empty()) {
        for (size_t i = 0; i < image.palette.size(); ++i) {
            palette[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
        }
        png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
    }
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(),
                     static_cast<int>(image.paletteAlpha.size()), nullptr);
    }
    if (image.hasTransparentColor) {
        png_color_16 color = {};
        color.gray = image.transparentGrey;
        color.red = image.transparentRed;
        color.green = image.transparentGreen;
        color.blue = image.transparentBlue;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
}

// Runs inside the setjmp of EncodeInto; libpng errors jump out of it.
void WriteAll(png_structp png, png_infop info, const TestPng& image, png_color* palette) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitDepth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetTransparency(png, info, image, palette);
    png_write_info(png, info);
    // Assumes rows of equal length: the 9 x 7 RGBA gradient has 252 / 7 = 36 bytes each.
    const size_t rowBytes = image.rows.size() / static_cast<size_t>(image.height);
    // Seven for Adam7, otherwise one. Each pass gets all full rows again, and libpng picks the
    // pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t y = 0; y < static_cast<size_t>(image.height); ++y)
            png_write_row(png, &image.rows[y * rowBytes]);
    }
    png_write_end(png, info);
}

// No C++ object with a destructor lives in this frame, so a longjmp out of libpng is safe.
bool EncodeInto(const TestPng& image, std::vector<uint8_t>* out, png_color* palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Volatile keeps the value defined if a longjmp returns here after it was changed.
    volatile bool written = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, out, AppendToVector, NoFlush);
        WriteAll(png, info, image, palette);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return written;
}
} // namespace

std::vector<uint8_t> EncodeTestPng(const TestPng& png) {
    std::vector<uint8_t> file;
    // The extra element gives data() a real element even without a palette. The vector lives
    // outside EncodeInto, so an error jump does not skip its destructor.
    std::vector<png_color> palette(png.palette.size() + 1);
    // Bytes written before the error are dropped.
    if (!EncodeInto(png, &file, palette.data())) file.clear();
    return file;
}

void FixChunkCrc(std::vector<uint8_t>& file, size_t dataOffset, size_t dataLength) {
    // A chunk's CRC covers its four type bytes and its data, but not its length.
    const uint8_t* typeAndData = &file[dataOffset - 4];
    const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(dataLength + 4));
    for (size_t i = 0; i < 4; ++i) {
        // Stored big-endian, with shifts of 24, 16, 8 and 0.
        file[dataOffset + dataLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
}
