// The in-process host of the fuzz targets: a fresh, started instance and the checks each target
// applies after feeding it: finite audio, parameters finite and in range.
#pragma once

#include "VstAbi.h"

#include <cstdint>

// Aborts with a message when ok is false, so that libFuzzer keeps the input as a crash.
void FuzzCheck(bool ok, const char* what);

class FuzzHost {
public:
    static constexpr int kBlockFrames = 256;

    FuzzHost();  // effOpen, 44100 Hz, 256-frame blocks, processing on
    ~FuzzHost(); // effClose
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void SendMidi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2);
    // Full-velocity notes from the bottom to the top of the keyboard, so extreme settings are
    // heard at extreme pitches.
    void PlayChord();
    // Renders blocks through the three process callbacks in turn (float, double, accumulating),
    // the turn going on from the instance's previous block; aborts on a non-finite sample.
    void RenderChecked(int blocks);
    // Aborts unless every parameter reads back finite and within [0, 1].
    void CheckParameters();

    AEffect* effect = nullptr;

private:
    int blocksRendered = 0;
};
