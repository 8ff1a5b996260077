// RecursiveLock over a Win32 critical section, which a thread that holds it may enter again.
#include "RecursiveLock.h"

#include <new>
#include <windows.h>

namespace {
static_assert(sizeof(CRITICAL_SECTION) <= 64,
              "the lock storage is too small for a critical section");
static_assert(alignof(CRITICAL_SECTION) <= 8,
              "the lock storage is not aligned for a critical section");

CRITICAL_SECTION* SectionOf(unsigned char* storage) {
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
} // namespace

RecursiveLock::RecursiveLock() {
    InitializeCriticalSection(new (storage) CRITICAL_SECTION);
}

RecursiveLock::~RecursiveLock() {
    DeleteCriticalSection(SectionOf(storage));
}

void RecursiveLock::Enter() {
    EnterCriticalSection(SectionOf(storage));
}

void RecursiveLock::Leave() {
    LeaveCriticalSection(SectionOf(storage));
}
