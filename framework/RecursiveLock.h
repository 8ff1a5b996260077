// The instance's re-entrant lock, which lets a waiting process call in before any other thread.
#pragma once

#include "PlainMutex.h"

#include <atomic>
#include <cstdint>

// A thread that holds it may take it again. While a process call waits for it, other threads
// do not take it, also not one that just left: a busy host thread cannot keep the audio thread
// waiting longer than the hold in progress. Beyond that, other threads keep to a steady audio
// thread's idle time: shortly before and after its next block is due (a block lasts from its
// first entry to the end of the process call), they wait a little, so that its entries seldom
// find the lock taken at all.
class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Process calls: marks the caller as the audio thread and enters ahead of other threads.
    // It waits at most for the hold in progress.
    void EnterForAudio();
    // Every other entry. The audio thread (between its blocks: events, automation) enters
    // ahead as in EnterForAudio, and so does any thread that has made a process call (hosts
    // that move blocks between worker threads); other threads first let a waiting audio thread
    // have its turn and keep to its idle time.
    void Enter();
    // Takes the lock only when that needs no waiting and no audio thread waits; true when it
    // is now held.
    bool TryEnter();
    void Leave();
    // Leaves the process call's entry: its block is over.
    void LeaveForAudio();
    // The audio thread calls the host (true) and is back (false): meanwhile nobody waits for its
    // block, as the host may need one of its own threads that is about to enter.
    void AudioCallsOut(bool outside);

private:
    void EnterAhead(uintptr_t self);
    // One try of a thread other than the audio thread: the mutex without waiting, else a yield
    // (false), and after kHostTries tries the mutex with waiting.
    bool TakeMutexAsHost(int tries);
    void TakeOwnership(uintptr_t self);
    // The audio thread, on entering: the first entry after a process call starts a block.
    void NoteAudioEntry();
    // Whether a thread other than the audio thread should hold off now: a block of a steady
    // audio thread has just begun or is due, and the audio thread is not out in the host.
    bool AudioBlockNear() const;

    PlainMutex mutex;
    std::atomic<uintptr_t> owner{0};       // the holder's token, 0 when free
    int depth = 0;                         // the holder's entries; only the holder touches it
    std::atomic<int> audioWaiting{0};      // audio-thread entries announced and not yet in
    std::atomic<uintptr_t> audioThread{0}; // the thread of the latest process call
    // The audio thread's blocks, written by it alone, in steady-clock nanoseconds; on a line
    // of their own, as other threads read them while they hold off. blockStart is when its
    // latest block began (0 before the first), blockPeriod the time from the one before.
    alignas(64) std::atomic<int64_t> blockStart{0};
    std::atomic<int64_t> blockPeriod{0};
    std::atomic<bool> inBlock{false};
    std::atomic<bool> audioCallingOut{false};
};

// Holds a RecursiveLock for the lifetime of a scope.
class LockGuard {
public:
    explicit LockGuard(RecursiveLock& lock) : held(lock) { held.Enter(); }
    ~LockGuard() { held.Leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    RecursiveLock& held;
};

// Marks an audio thread's call to the host for its lifetime.
class AudioCallOut {
public:
    explicit AudioCallOut(RecursiveLock& lock) : marked(lock) { marked.AudioCallsOut(true); }
    ~AudioCallOut() { marked.AudioCallsOut(false); }
    AudioCallOut(const AudioCallOut&) = delete;
    AudioCallOut& operator=(const AudioCallOut&) = delete;

private:
    RecursiveLock& marked;
};

// Holds a RecursiveLock for a process call: entered ahead of the other threads.
class AudioLockGuard {
public:
    explicit AudioLockGuard(RecursiveLock& lock) : held(lock) { held.EnterForAudio(); }
    ~AudioLockGuard() { held.LeaveForAudio(); }
    AudioLockGuard(const AudioLockGuard&) = delete;
    AudioLockGuard& operator=(const AudioLockGuard&) = delete;

private:
    RecursiveLock& held;
};
