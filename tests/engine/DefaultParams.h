// The parameters' defaults and ranges, for driving an engine the way the product's table does.
#pragma once

#include "SynthEngine.h"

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

// Passes a plain value to the engine with the parameter's range, as the product's hook does.
inline void SetParam(SynthEngine& engine, int index, double value) {
    engine.ApplyParamChange(index, value, kParamRanges[index].minimum, kParamRanges[index].maximum);
}

// The open-time sweep: every parameter at its default.
inline void ApplyDefaults(SynthEngine& engine) {
    for (int i = 0; i < kParamCount; ++i)
        SetParam(engine, i, kParamRanges[i].defaultValue);
}
