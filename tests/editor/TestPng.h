// PNG files of any colour type and depth, made in memory with libpng's writer for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TestPngColor {
    uint8_t red, green, blue;
};

// What to write. `rows` holds the packed sample bytes of every row, one after the other.
struct TestPng {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = 0;
    bool interlaced = false;
    std::vector<uint8_t> rows;
    std::vector<TestPngColor> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS entries of a palette image
    bool hasTransparentColor = false;  // tRNS of a grey or RGB image
    uint16_t transparentGrey = 0;
    uint16_t transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
};

// The PNG file for `png`; empty when libpng refused it.
std::vector<uint8_t> EncodeTestPng(const TestPng& png);

// Overwrites the CRC of the chunk whose data starts at `dataOffset` after changing its bytes.
void FixChunkCrc(std::vector<uint8_t>& file, size_t dataOffset, size_t dataLength);
