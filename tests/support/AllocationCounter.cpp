// The process's allocator entry points, forwarded to glibc's own and counted per thread.
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
// Thread-locals of the executable live in its static TLS block: reading them allocates nothing.
thread_local bool counting = false;
thread_local long allocations = 0;

void Count() {
    if (counting) ++allocations;
}
} // namespace

void AllocationCounter::Start() {
    allocations = 0;
    counting = true;
}

long AllocationCounter::Stop() {
    counting = false;
    return allocations;
}

extern "C" {
void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    Count();
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *result = pointer;
    return 0;
}
}

// operator new forwards to the counted malloc; a failed test allocation ends the test run.
void* operator new(size_t size) {
    void* pointer = malloc(size);
    if (!pointer) std::abort();
    return pointer;
}

void* operator new[](size_t size) {
    return operator new(size);
}

void operator delete(void* pointer) noexcept {
    free(pointer);
}

void operator delete[](void* pointer) noexcept {
    free(pointer);
}

void operator delete(void* pointer, size_t) noexcept {
    free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept {
    free(pointer);
}
