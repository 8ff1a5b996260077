// The parameters' defaults and ranges, for driving an engine the way the product's table does.
#pragma once

#include "ParamId.h"

struct ParamRange {
    double defaultValue;
    double minimum;
    double maximum;
};

inline constexpr ParamRange kParamRanges[kParamCount] = {
    {2, 0, 5},        {0, -24, 24},     {0, -1, 1},       {0, -0.025, 0.025}, // 0-3
    {2, 0, 5},        {0, -24, 24},     {0, -1, 1},       {0, -0.025, 0.025}, // 4-7
    {1, 0, 1},        {0, 0, 2},        {0, 0, 48},       {0, -1, 1},         // 8-11
    {0, 0, 1},        {8000, 20, 8000}, {0, 0, 1},        {0, -1, 1},         // 12-15
    {0.5, 0.5, 1000}, {998, 0.5, 1000}, {1, 0, 1},        {925, 0.5, 1000},   // 16-19
    {0, 0, 1},        {998, 0.5, 1000}, {998, 0.5, 1000}, {0.5, 0, 1},        // 20-23
    {998, 0.5, 1000}, {0, 0, 1},        {0, -0.1, 0.1},   {4, 0.1, 10},       // 24-27
    {0.1, 0.1, 1000}, {0, -24, 24},     {0, -8000, 8000}, {0, -24, 24},       // 28-31
    {0, -8000, 8000}, {0, -24, 24},     {0, -8000, 8000}, {2, 0, 2},          // 32-35
    {1, 1, 1000},     {0.25, 0, 0.5},                                         // 36-37
};

// Passes a plain value to an engine with the parameter's range, as the product's hook does.
template <class Engine> void SetParam(Engine& engine, int index, double value) {
    engine.ApplyParamChange(index, value, kParamRanges[index].minimum, kParamRanges[index].maximum);
}

// The open-time sweep: every parameter at its default.
template <class Engine> void ApplyDefaults(Engine& engine) {
    for (int i = 0; i < kParamCount; ++i)
        SetParam(engine, i, kParamRanges[i].defaultValue);
}

// Polyphonic defaults with every costly path switched on: FM into oscillator 2, both splits,
// both pairs mixed in, the filter with resonance and key tracking, vibrato on both oscillators
// and every modulation routing. The cutoff sum stays mostly inside the filter's useful range.
template <class Engine> void ApplyHeavy(Engine& engine) {
    struct Setting {
        int index;
        double value;
    };
    static constexpr Setting kHeavy[] = {
        {kVoiceMode, 0},          {kFmMode, 2},
        {kFmCoarse, 7},           {kFmFine, 0.3},
        {kOsc1Split, 0.01},       {kOsc2Split, -0.015},
        {kOscMix, 0.5},           {kFilterEnabled, 1},
        {kFilterResonance, 0.9},  {kFilterKeyTracking, 1},
        {kVibratoAmount, -0.1},   {kVolToFm, 3},
        {kVolToCutoff, -5000},    {kModToFm, -2},
        {kModToCutoff, 2000},     {kVibratoToFm, 1.5},
        {kVibratoToCutoff, 3000}, {kModDecay, 990},
    };
    ApplyDefaults(engine);
    for (const Setting& s : kHeavy)
        SetParam(engine, s.index, s.value);
}

// Three of the costliest factory programs, value by value in parameter order: "Echo Chrome"
// (program 8), "Horn" (17) and "Plng" (23), a filtered FM triangle with split and key tracking.
inline constexpr double kEchoChromeProgram[kParamCount] = {
    1,        0,   -0.09375, -0.002539, 0,   0, 0,          -0.005273, 0.486111, 1,
    4,        0,   1,        3400,      0.9, 0, 983.502289, 998,       1,        998.937107,
    0.458333, 998, 998,      0.5,       998, 0, 0.00625,    0.443384,  0.1,      0,
    0,        0,   0,        2.0625,    0,   0, 1,          0.289063,
};
inline constexpr double kHornProgram[kParamCount] = {
    2,          0,   0.09375, -0.001563,  3,        -12,         0,        0.003125,
    0.597222,   1,   0,       1,          1,        1235.703125, 0.386719, 1,
    979.163809, 998, 1,       995.036636, 0.583333, 0.5,         961.5628, 0,
    0.5,        0,   0,       0.215719,   0.1,      0,           3000,     11.0625,
    0,          0,   2000,    0,          1,        0.228516,
};
inline constexpr double kPlngProgram[kParamCount] = {
    1, 12,       0,        0.000781,    0,     12, 0,   0,          0.763889, 1,
    0, 0.164063, 1,        3791.796875, 0,     -1, 0.5, 997.447572, 0,        0.5,
    0, 0.5,      961.5628, 0,           1000,  0,  0,   4,          0.1,      0,
    0, 5.0625,   3937.5,   0,           -2125, 0,  1,   0.183594,
};

// Every parameter from a program row, as a program load passes them.
template <class Engine> void ApplyProgram(Engine& engine, const double* values) {
    for (int i = 0; i < kParamCount; ++i)
        SetParam(engine, i, values[i]);
}
