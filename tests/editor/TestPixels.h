// Pixel comparisons for the imaging tests.
#pragma once

#include <cstdint>
#include <string>

// "0xAARRGGBB" for messages.
std::string Hex(uint32_t pixel);

// True when every channel of the two pixels differs by at most `units`.
bool ChannelsWithin(uint32_t actual, uint32_t expected, int units);
