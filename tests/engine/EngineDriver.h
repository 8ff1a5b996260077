// Small helpers that drive an engine with MIDI bytes and collect its two output channels.
#pragma once

#include "MidiMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Drives any engine type that has QueueMidi and RenderBlock: SendMidi packs the bytes and the
// sample offset into one queued message, and Render returns a block as two vectors of equal
// length.
struct Rendered {
    std::vector<double> left;
    std::vector<double> right;
};

template <class Engine>
void SendMidi(Engine& engine, uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0) {
    MidiMessage message;
    message.offset = offset;
    message.status = status;
    message.data1 = data1;
    message.data2 = data2;
    engine.QueueMidi(message);
}

template <class Engine> Rendered Render(Engine& engine, int frames, double cutoff = 8000.0) {
    const size_t count = frames > 0 ? static_cast<size_t>(frames) : 0;
    // Samples the engine does not write stay at -1.0 and so cannot pass for silence.
    Rendered out{std::vector<double>(count, -1.0), std::vector<double>(count, -1.0)};
    double* channels[2] = {out.left.data(), out.right.data()};
    engine.RenderBlock(channels, frames, cutoff);
    return out;
}
