// PNG decoding from memory and PNG writing to a file, both through libpng.
//
// libpng reports errors by longjmp. The functions that call setjmp therefore hold no C++
// objects with destructors, and keep what they must free in volatile pointers.
#include "PngCodec.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>

namespace {
constexpr size_t kSignatureBytes = 8;

struct MemoryReader {
    const uint8_t* next;
    size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->left) png_error(png, "truncated");
    std::memcpy(out, reader->next, count);
    reader->next += count;
    reader->left -= count;
}

// Silent handlers: the error handler must still leave through the jump buffer.
void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// Asks libpng for 8-bit B, G, R, A rows whatever the file holds.
void RequestBgra(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Row pointers into the image, or null when memory runs out.
png_bytep* RowsOf(ImageBitmap& image) {
    png_bytep* rows = new (std::nothrow) png_bytep[image.Height()];
    if (!rows) return nullptr;
    for (int y = 0; y < image.Height(); ++y)
        rows[y] = reinterpret_cast<png_bytep>(image.Row(y));
    return rows;
}

// Reads the image whose header `info` holds; null on any failure, which png_error reports
// by jumping back to the caller's setjmp.
MemBitmap* ReadImage(png_structp png, png_infop info, MemBitmap* volatile* bitmap,
                     png_bytep* volatile* rows) {
    png_read_info(png, info);
    RequestBgra(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return nullptr;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return nullptr;
    *bitmap = new (std::nothrow) MemBitmap(static_cast<int>(width), static_cast<int>(height));
    if (!*bitmap || !(*bitmap)->Pixels()) return nullptr;
    *rows = RowsOf(**bitmap);
    if (!*rows) return nullptr;
    png_read_image(png, *rows);
    return *bitmap;
}
} // namespace

MemBitmap* DecodePng(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) {
        return nullptr;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    MemBitmap* volatile bitmap = nullptr;
    png_bytep* volatile rows = nullptr;
    MemBitmap* result = nullptr;
    MemoryReader reader{bytes + kSignatureBytes, size - kSignatureBytes};
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_set_sig_bytes(png, static_cast<int>(kSignatureBytes));
        result = ReadImage(png, info, &bitmap, &rows);
    }
    delete[] rows;
    if (!result) delete bitmap;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return result;
}

namespace {
void WriteImage(png_structp png, png_infop info, const ImageBitmap& image) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < image.Height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.Row(y)));
    }
    png_write_end(png, info);
}
} // namespace

bool WritePng(const ImageBitmap& image, const char* path) {
    if (!path || !image.Pixels()) return false;
    std::FILE* volatile file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        WriteImage(png, info, image);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
