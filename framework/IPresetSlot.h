// One of the plug-in's program slots: a name, whether it holds a program, and its values.
#pragma once

#include "IStateChunk.h"

constexpr int kPresetNameSize = 256; // 255 characters and a terminator

struct IPresetSlot {
    IPresetSlot();

    bool initialized = false;
    char name[kPresetNameSize];
    IStateChunk state; // one double per parameter, the layout SerializeParams writes
};
