// Host-side records built from fuzz bytes: a guarded buffer and a VST event list.
#pragma once

#include "FuzzInput.h"
#include "VstAbi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A generous host buffer followed by a canary, for texts and records handed to the plug-in.
class GuardedBuffer {
public:
    static constexpr size_t kBytes = 4096;

    GuardedBuffer();
    // Copies up to kBytes - 1 bytes, zeroes the rest, so the buffer serves as a terminated
    // text as well as a record.
    void Fill(const uint8_t* source, size_t count);
    // The same with a length byte (in steps of 16) and that many bytes from the input.
    void Fill(FuzzInput& input);
    uint8_t* Data() { return bytes.data(); }
    // Aborts when anything was written past kBytes.
    void CheckCanary() const;

private:
    std::vector<uint8_t> bytes;
};

// A VstEvents list of MIDI events, SysEx events and null entries, deltas taken from the data.
class FuzzEventList {
public:
    FuzzEventList(FuzzInput& input, int maxEvents);
    VstEvents* Events() { return reinterpret_cast<VstEvents*>(header.data()); }

private:
    void AddMidi(FuzzInput& input, int32_t delta);
    void AddSysEx(FuzzInput& input, int32_t delta);

    std::vector<VstMidiEvent> midi;
    std::vector<VstMidiSysexEvent> sysex;
    std::vector<std::vector<char>> dumps;
    std::vector<uint8_t> header; // numEvents, reserved and the pointer array
};
