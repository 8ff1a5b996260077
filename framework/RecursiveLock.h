// The instance's re-entrant lock, which lets a waiting audio thread in before any other thread.
#pragma once

#include "PlainMutex.h"

#include <atomic>
#include <cstdint>

// A thread that holds it may take it again. While an audio thread waits for it, other threads
// do not take it, also not one that just left: a busy host thread cannot keep the audio thread
// waiting longer than the hold in progress. Other threads try the lock and yield rather than
// sleep on it, so that the audio thread's release stays out of the kernel.
class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Process calls: marks the caller as the audio thread and enters ahead of other threads.
    // It waits at most for the hold in progress.
    void EnterForAudio();
    // Every other entry. The audio thread (the latest to make a process call or to mark itself:
    // hosts may move blocks between worker threads) enters ahead as in EnterForAudio; other
    // threads first let a waiting audio thread have its turn.
    void Enter();
    // Takes the lock only when that needs no waiting and no audio thread waits; true when it
    // is now held.
    bool TryEnter();
    void Leave();
    // Marks the calling thread as the audio thread before its process call, so that the
    // parameter changes a face applies ahead of that call enter ahead too.
    void MarkAudioThread();

private:
    void EnterAhead(uintptr_t self);
    // One try of a thread that is not an audio thread: the mutex without waiting, else a yield
    // (false), and after kHostTries tries the mutex with waiting.
    bool TakeMutexAsHost(int tries);
    void TakeOwnership(uintptr_t self);

    PlainMutex mutex;
    std::atomic<uintptr_t> owner{0};  // the holder's token, 0 when free
    int depth = 0;                    // the holder's entries; only the holder touches it
    std::atomic<int> audioWaiting{0}; // audio-thread entries announced and not yet in
    // The audio thread's token. Kept here, not in a thread-local: the module's code keeps off
    // dynamic TLS, which sanitizers lose track of once a host unloads the module.
    std::atomic<uintptr_t> audioThread{0};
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

// Holds a RecursiveLock for a process call: entered ahead of the other threads.
class AudioLockGuard {
public:
    explicit AudioLockGuard(RecursiveLock& lock) : held(lock) { held.EnterForAudio(); }
    ~AudioLockGuard() { held.Leave(); }
    AudioLockGuard(const AudioLockGuard&) = delete;
    AudioLockGuard& operator=(const AudioLockGuard&) = delete;

private:
    RecursiveLock& held;
};
