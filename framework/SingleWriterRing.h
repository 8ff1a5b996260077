// A fixed ring of records between one writing thread and one reading thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

// Neither side waits or allocates: the writer drops a record that finds the ring full. The
// reading thread may change (a host's main thread, then its audio thread) as long as two reads
// never overlap. Capacity is a power of two, so that the counters wrap cleanly.
template <typename Record, uint32_t Capacity> class SingleWriterRing {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    bool Push(const Record& record) {
        const uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - taken.load(std::memory_order_acquire) == Capacity) return false;
        slots[tail % Capacity] = record;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool Pop(Record* record) {
        const uint32_t head = taken.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) return false;
        *record = slots[head % Capacity];
        taken.store(head + 1, std::memory_order_release);
        return true;
    }

    // The record Pop would give next, left in the ring; false when it is empty.
    bool Peek(Record* record) const {
        const uint32_t head = taken.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) return false;
        *record = slots[head % Capacity];
        return true;
    }

    bool Empty() const {
        return taken.load(std::memory_order_acquire) == written.load(std::memory_order_acquire);
    }

private:
    Record slots[Capacity];
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> taken{0};
};
