// PlainMutex over a pthread mutex that lends a waiting real-time thread's priority to its holder.
#include "PlainMutex.h"

#include <immintrin.h>
#include <new>
#include <pthread.h>
#include <sched.h>

namespace {
static_assert(sizeof(pthread_mutex_t) <= 64, "the lock storage is too small for the mutex");

pthread_mutex_t* MutexOf(unsigned char* storage) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}
} // namespace

PlainMutex::PlainMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(new (storage) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

PlainMutex::~PlainMutex() {
    pthread_mutex_destroy(MutexOf(storage));
}

void PlainMutex::Lock() {
    pthread_mutex_lock(MutexOf(storage));
}

bool PlainMutex::TryLock() {
    return pthread_mutex_trylock(MutexOf(storage)) == 0;
}

void PlainMutex::Unlock() {
    pthread_mutex_unlock(MutexOf(storage));
}

uintptr_t CurrentThreadToken() {
    // The thread's own descriptor: distinct for every thread alive, never 0, and a plain read.
    return static_cast<uintptr_t>(pthread_self());
}

void YieldThread() {
    sched_yield();
}

void SpinPause() {
    _mm_pause();
}
