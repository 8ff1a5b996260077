// Pixel comparisons for the imaging tests.
#include "TestPixels.h"

#include <cstdio>
#include <cstdlib>

// Turns a pixel into fixed-width hex text and compares two pixels byte by byte from blue up to
// alpha, stopping at the first channel that is too far off.
std::string Hex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(pixel));
    return text;
}

bool ChannelsWithin(uint32_t actual, uint32_t expected, int units) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > units) return false;
    }
    return true;
}
