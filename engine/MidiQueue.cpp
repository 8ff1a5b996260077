// Storage, compaction and time-ordered insertion of the MIDI queue.
#include "MidiQueue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int32_t kInitialCapacity = 1024;
}

MidiQueue::MidiQueue()
    : items(static_cast<MidiMessage*>(std::malloc(kInitialCapacity * sizeof(MidiMessage)))),
      capacity(items != nullptr ? kInitialCapacity : 0) {}

MidiQueue::~MidiQueue() {
    std::free(items);
}

// Compacts before it grows. Either way messages may move, so references from TakeFront or At no
// longer hold.
bool MidiQueue::MakeRoom() {
    if (front > 0) {
        // Lowered first because the move copies just the pending messages: size 1024 with front
        // 1000 leaves 24.
        size -= front;
        std::memmove(items, items + front, static_cast<size_t>(size) * sizeof(MidiMessage));
        front = 0;
        return true;
    }
    if (growthStep == 0) return false;
    // A capacity an int32 or a size_t cannot count is refused like a failed allocation.
    const int64_t grown = int64_t{capacity} + growthStep - capacity % growthStep;
    if (grown > INT32_MAX || static_cast<uint64_t>(grown) > SIZE_MAX / sizeof(MidiMessage))
        return false;
    // On failure the old block stays owned by items. If the constructor's allocation failed, items
    // is null and this allocates the first 1024 messages.
    void* storage = std::realloc(items, static_cast<size_t>(grown) * sizeof(MidiMessage));
    if (storage == nullptr) return false;
    items = static_cast<MidiMessage*>(storage);
    capacity = static_cast<int32_t>(grown);
    return true;
}

void MidiQueue::Add(const MidiMessage& message) {
    if (size >= capacity && !MakeRoom()) return;
    // Read after MakeRoom, which may have lowered size.
    int32_t position = size;
    if (size > front && message.offset < items[size - 1].offset) {
        // With offsets 10, 20, 20, 30 a new 20 stops at index 2, so only the 30 shifts.
        int32_t i = size - 2;
        while (i >= front && message.offset < items[i].offset)
            --i;
        position = i + 1;
        std::memmove(items + position + 1, items + position,
                     static_cast<size_t>(size - position) * sizeof(MidiMessage));
    }
    items[position] = message;
    size += 1;
}
