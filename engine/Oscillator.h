// One oscillator's state: normalised phase, waveform, crossfade, integrator and noise state.
#pragma once

#include <cstdint>

constexpr int32_t kWaveSine = 0;
constexpr int32_t kWaveTriangle = 1;
constexpr int32_t kWaveSaw = 2;
constexpr int32_t kWaveSquare = 3;
constexpr int32_t kWavePulse = 4;
constexpr int32_t kWaveNoise = 5;
constexpr int32_t kWaveNone = 7;

// Rate per second of every smoothing, glide and crossfade in the engine (10 ms).
constexpr double kSmoothingRate = 100.0;

// The first noise state, 19.19191919191919 (bits 0x403331219DBCC486).
constexpr double kNoiseSeed = 0x1.331219DBCC486p+4;

// The per-sample steps (Next and the waveforms) are in UnitSteps.h.
struct Oscillator {
    int32_t previousWaveform = kWaveNone;
    int32_t waveform = kWaveSine;
    bool crossfading = false;
    double crossfadeAmount = 1.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double integrator = 0.0;
    double noiseState = kNoiseSeed;

    // Fades from the current waveform to `w` over 10 ms, also when `w` is already selected.
    void StartCrossfade(int32_t w) {
        previousWaveform = waveform;
        waveform = w;
        crossfading = true;
        crossfadeAmount = 0.0;
    }

    // Restart at a note from silence: integrator and noise state carry on.
    void HardReset(double startPhase) {
        phase = startPhase;
        crossfading = false;
        crossfadeAmount = 1.0;
    }
};
