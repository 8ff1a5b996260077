// Incoming MIDI messages ordered by sample offset, kept until the storage fills.
#pragma once

#include "MidiMessage.h"

#include <cstdint>

// Handled messages stay in place (front moves past them) and are only dropped when the storage
// is full, so queueing a message normally costs no memory traffic.
class MidiQueue {
public:
    MidiQueue();
    ~MidiQueue();
    MidiQueue(const MidiQueue&) = delete;
    MidiQueue& operator=(const MidiQueue&) = delete;

    // Inserts after every queued message with an offset at most the new one's. The message is
    // dropped when the storage is full and cannot grow.
    void Add(const MidiMessage& message);

    // True when the next unhandled message takes effect at or before `sample`.
    bool HasDue(int32_t sample) const { return front < size && items[front].offset <= sample; }

    // Takes the next unhandled message; only valid after HasDue returned true.
    const MidiMessage& TakeFront() { return items[front++]; }

    // Drops every queued message; the storage stays.
    void Clear() { front = size = 0; }

    // Messages queued and not yet handled.
    int32_t Pending() const { return size - front; }
    int32_t Front() const { return front; }
    int32_t Size() const { return size; }
    int32_t Capacity() const { return capacity; }
    const MidiMessage& At(int32_t index) const { return items[index]; }

private:
    bool MakeRoom();

    MidiMessage* items;
    int32_t capacity;
    int32_t growthStep = 1024;
    int32_t front = 0;
    int32_t size = 0;
};
