// PlainMutex over a Win32 critical section; thread tokens are the thread identifiers.
#include "PlainMutex.h"

#include <immintrin.h>
#include <new>
#include <windows.h>

namespace {
static_assert(sizeof(CRITICAL_SECTION) <= 64,
              "the lock storage is too small for a critical section");
static_assert(alignof(CRITICAL_SECTION) <= 8,
              "the lock storage is not aligned for a critical section");

CRITICAL_SECTION* SectionOf(unsigned char* storage) {
    // The storage holds raw bytes, so std::launder is needed to reach the section built in them,
    // and only between constructor and destructor.
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
} // namespace

PlainMutex::PlainMutex() {
    InitializeCriticalSection(new (storage) CRITICAL_SECTION);
}

PlainMutex::~PlainMutex() {
    DeleteCriticalSection(SectionOf(storage));
}

void PlainMutex::Lock() {
    // The owning thread may enter again and then owes one Unlock per entry; shared code cannot
    // rely on this, as the pthread version is not recursive.
    EnterCriticalSection(SectionOf(storage));
}

bool PlainMutex::TryLock() {
    return TryEnterCriticalSection(SectionOf(storage)) != 0;
}

void PlainMutex::Unlock() {
    LeaveCriticalSection(SectionOf(storage));
}

uintptr_t CurrentThreadToken() {
    return static_cast<uintptr_t>(GetCurrentThreadId()); // never 0 for a running thread
}

void YieldThread() {
    // Gives way only to a thread ready on this processor, else returns at once.
    SwitchToThread();
}

void SpinPause() {
    _mm_pause();
}

