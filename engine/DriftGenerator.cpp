// The shared drift state words and the spinlock that keeps their sequence whole across threads.
#include "DriftGenerator.h"

#include <atomic>

namespace {
DriftState sharedState{123456789u, 362436069u, 521288629u};

// Engines draw a run's words at once, so the lock is taken a few times per block, never per
// sample; it is held only for a few arithmetic steps per word, so a spinlock beats a mutex and
// never sleeps on the audio thread.
std::atomic_flag stateBusy = ATOMIC_FLAG_INIT;
} // namespace

DriftState& DriftGenerator::Acquire() {
    while (stateBusy.test_and_set(std::memory_order_acquire)) {
    }
    return sharedState;
}

void DriftGenerator::Release() {
    stateBusy.clear(std::memory_order_release);
}

void DriftGenerator::Draw(uint32_t* words, int count) {
    Stream(count, [&words](uint32_t word) { *words++ = word; });
}

DriftState DriftGenerator::Snapshot() {
    const DriftState state = Acquire();
    Release();
    return state;
}

void DriftGenerator::Restore(const DriftState& state) {
    Acquire() = state;
    Release();
}
