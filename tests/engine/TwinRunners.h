// The twin test's runners of the kernel's steps for one lane width (TwinUnits.h).
#pragma once

#include "Voice.h"

constexpr int kTwinUnitCount = 30;

// Each runner reads its inputs from `in` and writes its outputs to `out`, input k of lane j at
// [k * width + j].
using TwinUnitFunction = void (*)(const double* in, double* out);
// One sample of `width` voices (their waveforms shared, and each
// oscillator's previous one where it fades) into out[0..width).
using TwinVoiceFunction = void (*)(Voice* voices, const VoiceInputs& in, double* out);

struct TwinRunners {
    int width;
    const TwinUnitFunction* units; // kTwinUnitCount of them
    TwinVoiceFunction voice;
};

// Built in their own target regions; call only where the processor has the instructions.
TwinRunners TwoLaneTwins();   // SSE2, TwinLanesSse2.cpp
TwinRunners FourLaneTwins();  // AVX2, TwinLanesAvx2.cpp
TwinRunners EightLaneTwins(); // AVX-512F, TwinLanesAvx512.cpp
