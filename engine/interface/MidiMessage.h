// One MIDI message as the engine receives it: sample offset within the block and three bytes.
#pragma once

#include <cstdint>

struct MidiMessage {
    int32_t offset = 0; // sample index within the block at which the message takes effect
    uint8_t status = 0; // kind in the high four bits, channel in the low four
    uint8_t data1 = 0;  // note number, pitch-bend low seven bits, controller number
    uint8_t data2 = 0;  // velocity, pitch-bend high seven bits, controller value
};
