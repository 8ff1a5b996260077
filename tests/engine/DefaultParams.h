// The parameters' defaults and ranges, for driving an engine the way the product's table does.
#pragma once

constexpr int kParamTableSize = 38;

struct ParamRange {
    double defaultValue;
    double minimum;
    double maximum;
};

inline constexpr ParamRange kParamRanges[kParamTableSize] = {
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
    for (int i = 0; i < kParamTableSize; ++i)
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
        {35, 0},     {9, 2},   {10, 7},    {11, 0.3}, {3, 0.01},  {7, -0.015},
        {8, 0.5},    {12, 1},  {14, 0.9},  {15, 1},   {26, -0.1}, {29, 3},
        {30, -5000}, {31, -2}, {32, 2000}, {33, 1.5}, {34, 3000}, {22, 990},
    };
    ApplyDefaults(engine);
    for (const Setting& s : kHeavy)
        SetParam(engine, s.index, s.value);
}
