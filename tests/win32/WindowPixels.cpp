// Window captures through a DIB section, and PNG reading and writing with libpng.
#include "WindowPixels.h"

#include <png.h>

#include <cstring>

namespace {
// In a 32-bit BI_RGB bitmap the top byte carries no colour, and a decoded PNG puts its alpha
// there. Masking both sources, so that 0xFF123456 becomes 0x00123456, lets their words be compared
// directly.
constexpr uint32_t kColourChannels = 0x00FFFFFF;

void KeepColourOnly(Pixels* pixels) {
    for (uint32_t& word : pixels->words)
        word &= kColourChannels;
}
} // namespace

Pixels CaptureWindow(HWND window) {
    Pixels result;
    RECT client = {};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return result;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
        HGDIOBJ previous = SelectObject(memory, section);
        if (BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY)) {
            // GDI may still hold the blit in its batch, so it has to be flushed before the bits
            // are read through the pointer.
            GdiFlush();
            result.width = client.right;
            result.height = client.bottom;
            const uint32_t* words = static_cast<const uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so the section is one run of width * height
            // words. They are copied here because the memory goes away with the section.
            result.words.assign(words, words + static_cast<size_t>(result.width) * result.height);
            KeepColourOnly(&result);
        }
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, previous);
    }
    if (section) DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return result;
}

Pixels DecodePngResource(HMODULE module, int id) {
    Pixels result;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!bytes) return result;
    png_image image;
    // libpng's simplified API expects a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, SizeofResource(module, found)))
        return result;
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    std::vector<uint32_t> words(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows. The result is filled only after this succeeds,
    // so a failed decode returns empty pixels.
    if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) return result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.words = std::move(words);
    // Alpha is dropped, not blended: 0x80FF0000 becomes plain red, 0x00FF0000.
    KeepColourOnly(&result);
    return result;
}

bool WritePng(const Pixels& pixels, const char* path) {
    if (pixels.Empty()) return false;
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.words.size() * 3);
    for (uint32_t word : pixels.words) {
        // The narrowing casts keep the low byte of each shift: 0x00112233 is stored as 11, 22, 33.
        rgb.push_back(static_cast<uint8_t>(word >> 16));
        rgb.push_back(static_cast<uint8_t>(word >> 8));
        rgb.push_back(static_cast<uint8_t>(word));
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}
