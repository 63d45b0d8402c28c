// The bench program's malloc: glibc's, with a count of the bytes held. Defined in the executable,
// these functions take the place of the C library's for every shared library of the process.
#include "AllocationCounter.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUSTRIN_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LUSTRIN_OWN_ALLOCATOR 1
#endif

#if !defined(LUSTRIN_OWN_ALLOCATOR) && defined(__GLIBC__)

#include <malloc.h>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<std::int64_t> g_live{0};

void* held(void* p) {
    if (p) g_live.fetch_add(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void released(void* p) {
    if (p) g_live.fetch_sub(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    return held(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size) {
    return held(__libc_calloc(count, size));
}
void* realloc(void* p, std::size_t size) {
    // What realloc keeps of the old block is counted again as part of the new one.
    const std::int64_t before = p ? std::int64_t(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    if (!q) {
        // realloc(p, 0) frees p; any other failure leaves the old block held as it was.
        if (p && size == 0) g_live.fetch_sub(before, std::memory_order_relaxed);
        return q;
    }
    g_live.fetch_add(std::int64_t(malloc_usable_size(q)) - before, std::memory_order_relaxed);
    return q;
}
void free(void* p) {
    released(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
    return held(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return held(__libc_memalign(alignment, size));
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = held(p);
    return 0;
}

}  // extern "C"

namespace lustrin::bench {
bool counting_allocations() {
    return true;
}
std::int64_t live_bytes() {
    return g_live.load(std::memory_order_relaxed);
}
}  // namespace lustrin::bench

#else

namespace lustrin::bench {
bool counting_allocations() {
    return false;
}
std::int64_t live_bytes() {
    return 0;
}
}  // namespace lustrin::bench

#endif
