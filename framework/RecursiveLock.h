// A re-entrant lock from the operating system: a critical section on Windows, a recursive mutex
// elsewhere. A thread that holds it may take it again.
#pragma once

class RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Enter();
    // Takes the lock only when that needs no waiting; true when it is now held.
    bool TryEnter();
    void Leave();

private:
    alignas(8) unsigned char storage[64]; // the platform's lock object lives here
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
