// The platform's plain lock and thread services beneath RecursiveLock.
#pragma once

#include <cstdint>

// Not re-entrant: RecursiveLock counts its holder's entries itself.
class PlainMutex {
public:
    PlainMutex();
    ~PlainMutex();
    PlainMutex(const PlainMutex&) = delete;
    PlainMutex& operator=(const PlainMutex&) = delete;

    void Lock();
    bool TryLock(); // true when it is now held; never waits
    void Unlock();

private:
    alignas(8) unsigned char storage[64]; // the platform's lock object lives here
};

// A token for the calling thread, never 0, unique among the threads alive.
uintptr_t CurrentThreadToken();
// Lets another thread run before the caller goes on.
void YieldThread();
// Tells the processor that the caller spins waiting for another thread (x86 pause).
void SpinPause();
