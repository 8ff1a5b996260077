// The editor's gestures on their way from its window thread to the LV2 UI thread.
#pragma once

#include "SingleWriterRing.h"

#include <cstdint>

struct Gesture {
    enum Kind : int32_t { kBegin, kValue, kEnd };
    Kind kind = kValue;
    int32_t param = 0;
    float plain = 0.0f; // kValue: the parameter's new value in its own units
};

// One producer (the editor's window thread, inside the product's host calls) and one consumer
// (the UI's idle callback, which hands the gestures to the host's write function). Neither side
// waits or allocates; a gesture that finds the ring full is dropped.
using GestureQueue = SingleWriterRing<Gesture, 1024>;
