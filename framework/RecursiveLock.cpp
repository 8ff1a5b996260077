// RecursiveLock: re-entry counting and the audio thread's turn, over the platform's PlainMutex.
#include "RecursiveLock.h"

#include <algorithm>
#include <chrono>

namespace {
// How long a process call spins before it sleeps on the mutex: about 50 us, longer than most
// holds, so that it rarely pays the operating system's wake-up after a short one.
constexpr int kAudioSpins = 1000;
// How often another thread tries the mutex, yielding in between, before it sleeps on it: about
// 1 ms. A thread asleep on the mutex makes its holder's release a system call, and the audio
// thread leaves the lock five times a block: it must find nobody asleep on it.
constexpr int kHostTries = 2000;

// The audio thread's blocks count as steady between these periods: below, it has no idle time
// to keep to (offline rendering); above, it has stopped or pauses.
constexpr int64_t kShortestPeriodNanos = 250'000;
constexpr int64_t kLongestPeriodNanos = 250'000'000;
// Other threads keep an eighth of the period (at most 10 ms) clear of either side of the
// audio thread's next block start: most holds are far shorter, so one that begins before that
// margin ends before the block does. An entry thus waits at most a quarter of a period, which
// also bounds what a host loses whose audio thread needs, meanwhile, a lock of the host's that
// the waiting thread holds.
constexpr int64_t kLongestMarginNanos = 10'000'000;

// Whether the calling thread has made a process call on any instance: hosts that spread their
// blocks over worker threads call from several, and none of them may hold off.
thread_local bool t_madeProcessCall = false;

int64_t NowNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void RecursiveLock::EnterForAudio() {
    uintptr_t self = CurrentThreadToken();
    t_madeProcessCall = true;
    audioThread.store(self, std::memory_order_relaxed);
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return;
    }
    NoteAudioEntry();
    EnterAhead(self);
}

void RecursiveLock::Enter() {
    uintptr_t self = CurrentThreadToken();
    // Only this thread can have stored its own token, so a stale read never matches it.
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return;
    }
    // An audio thread between its blocks (events, automation), the latest one or another of the
    // host's workers: its block's own entries.
    if (t_madeProcessCall) {
        if (audioThread.load(std::memory_order_relaxed) == self) NoteAudioEntry();
        EnterAhead(self);
        return;
    }
    for (int tries = 0;;) {
        while (audioWaiting.load() > 0)
            YieldThread();
        if (AudioBlockNear()) {
            // Asleep rather than spinning: a busy neighbour slows the audio thread's processor,
            // and each look at the lock pulls its memory away from it.
            SleepBriefly();
            continue;
        }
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
    if (audioWaiting.load() > 0 || AudioBlockNear() || !mutex.TryLock()) return false;
    TakeOwnership(self);
    return true;
}

void RecursiveLock::Leave() {
    if (--depth > 0) return;
    owner.store(0, std::memory_order_relaxed);
    mutex.Unlock();
}

void RecursiveLock::LeaveForAudio() {
    if (depth == 1) inBlock.store(false, std::memory_order_relaxed);
    Leave();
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

void RecursiveLock::NoteAudioEntry() {
    if (inBlock.load(std::memory_order_relaxed)) return;
    const int64_t now = NowNanos();
    const int64_t previous = blockStart.load(std::memory_order_relaxed);
    blockPeriod.store(previous != 0 ? now - previous : 0, std::memory_order_relaxed);
    blockStart.store(now, std::memory_order_relaxed);
    inBlock.store(true, std::memory_order_relaxed);
}

bool RecursiveLock::AudioBlockNear() const {
    const int64_t period = blockPeriod.load(std::memory_order_relaxed);
    if (period < kShortestPeriodNanos || period > kLongestPeriodNanos) return false;
    if (audioCallingOut.load(std::memory_order_relaxed)) return false;
    const int64_t margin = std::min(period / 8, kLongestMarginNanos);
    const int64_t sinceStart = NowNanos() - blockStart.load(std::memory_order_relaxed);
    if (inBlock.load(std::memory_order_relaxed) && sinceStart < margin) return true;
    const int64_t untilNext = period - sinceStart;
    return untilNext < margin && untilNext > -margin;
}

void RecursiveLock::AudioCallsOut(bool outside) {
    audioCallingOut.store(outside, std::memory_order_relaxed);
}
