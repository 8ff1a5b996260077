// RecursiveLock: re-entry counting and the audio thread's turn, over the platform's PlainMutex.
#include "RecursiveLock.h"

namespace {
// How long an audio thread spins before it sleeps on the mutex: about 50 us, longer than most
// holds, so that it rarely pays the operating system's wake-up after a short one.
constexpr int kAudioSpins = 1000;
// How often another thread tries the mutex, yielding in between, before it sleeps on it: about
// 1 ms. A thread asleep on the mutex makes its holder's release a system call, and the audio
// thread leaves the lock several times a block: it must find nobody asleep on it.
constexpr int kHostTries = 2000;
} // namespace

void RecursiveLock::MarkAudioThread() {
    audioThread.store(CurrentThreadToken(), std::memory_order_relaxed);
}

void RecursiveLock::EnterForAudio() {
    MarkAudioThread();
    Enter();
}

void RecursiveLock::Enter() {
    uintptr_t self = CurrentThreadToken();
    // Only this thread can have stored its own token, so a stale read never matches it.
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return;
    }
    if (audioThread.load(std::memory_order_relaxed) == self) {
        EnterAhead(self);
        return;
    }
    for (int tries = 0;;) {
        while (audioWaiting.load() > 0)
            YieldThread();
        if (!TakeMutexAsHost(tries++)) continue;
        // An audio thread that announced itself while this one waited for the mutex goes first.
        if (audioWaiting.load() == 0) break;
        mutex.Unlock();
    }
    TakeOwnership(self);
}

bool RecursiveLock::TryEnter() {
    uintptr_t self = CurrentThreadToken();
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return true;
    }
    if (audioWaiting.load() > 0 || !mutex.TryLock()) return false;
    TakeOwnership(self);
    return true;
}

void RecursiveLock::Leave() {
    if (--depth > 0) return;
    owner.store(0, std::memory_order_relaxed);
    mutex.Unlock();
}

bool RecursiveLock::TakeMutexAsHost(int tries) {
    if (mutex.TryLock()) return true;
    if (tries < kHostTries) {
        YieldThread();
        return false;
    }
    mutex.Lock();
    return true;
}

void RecursiveLock::EnterAhead(uintptr_t self) {
    // Mostly the lock is free: then the entry needs no announcement.
    if (mutex.TryLock()) {
        TakeOwnership(self);
        return;
    }
    audioWaiting.fetch_add(1);
    bool taken = mutex.TryLock();
    for (int spin = 0; !taken && spin < kAudioSpins; ++spin) {
        SpinPause();
        taken = mutex.TryLock();
    }
    if (!taken) mutex.Lock();
    audioWaiting.fetch_sub(1);
    TakeOwnership(self);
}

void RecursiveLock::TakeOwnership(uintptr_t self) {
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
}
