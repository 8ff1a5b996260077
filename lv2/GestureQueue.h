// The editor's gestures on their way from its window thread to the LV2 UI thread.
#pragma once

#include <atomic>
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
class GestureQueue {
public:
    bool Push(const Gesture& gesture) {
        const uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - taken.load(std::memory_order_acquire) == kCapacity) return false;
        slots[tail % kCapacity] = gesture;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool Pop(Gesture* gesture) {
        const uint32_t head = taken.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) return false;
        *gesture = slots[head % kCapacity];
        taken.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr uint32_t kCapacity = 1024; // a power of two: the counters wrap cleanly
    Gesture slots[kCapacity];
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> taken{0};
};
