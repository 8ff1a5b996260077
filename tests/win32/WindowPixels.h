// Pixels as a window shows them, images from the module's resources, and PNG files of both.
#pragma once

#include <cstdint>
#include <vector>
#include <windows.h>

// 0x00RRGGBB words, rows top to bottom; empty when the pixels could not be had.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> words;

    uint32_t At(int x, int y) const { return words[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return words.empty(); }
};

// What the window's client area shows on the screen now, read through its device context.
Pixels CaptureWindow(HWND window);
// The colour channels of "PNG" resource `id` of `module`, decoded by libpng.
Pixels DecodePngResource(HMODULE module, int id);
// Writes `pixels` as an opaque RGB PNG file; false on failure.
bool WritePng(const Pixels& pixels, const char* path);
