// Counts the heap allocations the calling thread makes while counting is on. It replaces malloc,
// calloc, realloc, the aligned allocators and operator new for the whole process, so calls that
// a dlopen'ed module makes are seen as well.
#pragma once

namespace AllocationCounter {
// From now on, allocations on this thread are counted.
void Start();
// Stops counting on this thread; returns the allocations since Start.
long Stop();
} // namespace AllocationCounter
