// The bytes the process's heap has handed out and not taken back: what a load or an editor leaves.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#if defined(_WIN32)
// Walks the C runtime's heap, which the module shares: the Windows builds link it as a DLL.
inline size_t HeapBytesInUse() {
    size_t used = 0;
    _HEAPINFO entry = {};
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) used += entry._size;
    return used;
}
#else
// Every arena's allocated bytes; blocks the allocator maps on their own are not counted, and
// none of the memory a module leaves per load is that large.
inline size_t HeapBytesInUse() {
    return mallinfo2().uordblks;
}
#endif

// The heap bytes `cycles` runs of `cycle` leave behind, counted after three runs that fill what
// a first opening caches; printed as "heap after <cycles> <what>".
inline long HeapLeftBy(const std::function<void()>& cycle, int cycles, const char* what) {
    for (int i = 0; i < 3; ++i)
        cycle();
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < cycles; ++i)
        cycle();
    const long grown = static_cast<long>(HeapBytesInUse()) - static_cast<long>(before);
    std::printf("heap after %d %s: %+ld bytes\n", cycles, what, grown);
    return grown;
}
