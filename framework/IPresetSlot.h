// One of the plug-in's program slots: a name, whether it holds a program, and its values.
#pragma once

#include "IStateChunk.h"

constexpr int kPresetNameSize = 256; // 255 characters and a terminator
// A program's values take a few hundred bytes and an instance has many slots: stored at their
// size, growing in small steps, rather than in the page a chunk's default growth would give.
constexpr int32_t kPresetStateGrowth = 64;

struct IPresetSlot {
    IPresetSlot();

    bool initialized = false;
    char name[kPresetNameSize];
    IStateChunk state; // one double per parameter, the layout SerializeParams writes
};
