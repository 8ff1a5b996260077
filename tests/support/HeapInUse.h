// The bytes the process's heap has handed out and not taken back: what a module load leaves.
#pragma once

#include <malloc.h>

#include <cstddef>

// Every arena's allocated bytes; blocks the allocator maps on their own are not counted, and
// none of the memory a module leaves per load is that large.
inline size_t HeapBytesInUse() {
    return mallinfo2().uordblks;
}
