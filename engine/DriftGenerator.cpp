// The shared drift state words and the spinlock that keeps their sequence whole across threads.
#include "DriftGenerator.h"

#include <atomic>

namespace {
DriftState sharedState{123456789u, 362436069u, 521288629u};

// Engines draw a block's words in one batch, so the lock is taken a few times per block, never
// per sample; it is held only for those few arithmetic steps, so a spinlock beats a mutex and
// never sleeps on the audio thread.
std::atomic_flag stateBusy = ATOMIC_FLAG_INIT;

class SpinGuard {
public:
    SpinGuard() {
        while (stateBusy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { stateBusy.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};
} // namespace

void DriftGenerator::Draw(uint32_t* words, int count) {
    SpinGuard guard;
    for (int i = 0; i < count; ++i)
        words[i] = NextDriftWord(sharedState);
}

DriftState DriftGenerator::Snapshot() {
    SpinGuard guard;
    return sharedState;
}

void DriftGenerator::Restore(const DriftState& state) {
    SpinGuard guard;
    sharedState = state;
}
