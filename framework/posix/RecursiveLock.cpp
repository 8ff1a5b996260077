// RecursiveLock over a recursive std::mutex.
#include "RecursiveLock.h"

#include <mutex>
#include <new>

namespace {
using Native = std::recursive_mutex;
static_assert(sizeof(Native) <= 64, "the lock storage is too small for the platform's mutex");

Native& NativeOf(unsigned char* storage) {
    return *std::launder(reinterpret_cast<Native*>(storage));
}
} // namespace

// The mutex is built inside the object's own bytes, so the destructor has to end its lifetime by
// an explicit call.
RecursiveLock::RecursiveLock() {
    new (storage) Native();
}

RecursiveLock::~RecursiveLock() {
    NativeOf(storage).~Native();
}

void RecursiveLock::Enter() {
    NativeOf(storage).lock();
}

// Also succeeds for the thread already holding it; each success needs its own Leave.
bool RecursiveLock::TryEnter() {
    return NativeOf(storage).try_lock();
}

void RecursiveLock::Leave() {
    NativeOf(storage).unlock();
}
