// The test binary's own allocator entry points (see failing_allocation.hpp). Under AddressSanitizer the
// runtime's malloc and operator new are weak, so these take their place and hand the request to the
// runtime's __interceptor_* functions, which keep its checks and leak detection; without it they hand it to
// glibc's __libc_* functions. operator new allocates with malloc's allocator directly, so one request counts
// once.
#include "failing_allocation.hpp"

#include <errno.h>
#include <stddef.h>

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define JOLVTEST_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JOLVTEST_ASAN_ALLOCATOR 1
#endif
#endif

// The C entry points run before the sanitizers' runtime has mapped its shadow memory (the loader and the
// runtime's own start allocate): they and what they call are not instrumented.
#if defined(__clang__) || defined(JOLVTEST_ASAN_ALLOCATOR)
#define JOLVTEST_EARLY __attribute__((no_sanitize("address", "undefined")))
#else
#define JOLVTEST_EARLY
#endif
// Seen by every library of the process, whatever visibility the binary's build gives its own symbols.
#define JOLVTEST_SHARED __attribute__((visibility("default")))

extern "C" {
#ifdef JOLVTEST_ASAN_ALLOCATOR
void* __interceptor_malloc(size_t size);
void* __interceptor_calloc(size_t count, size_t size);
void* __interceptor_realloc(void* block, size_t size);
int __interceptor_posix_memalign(void** block, size_t alignment, size_t size);
void __interceptor_free(void* block);
#else
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
#endif
}

namespace {

// Plain words read with the compiler's atomic built-ins: std::atomic's members would be instrumented calls.
bool armed = false;
long counted = 0;
long failing = 0;
bool given = false;

// Whether this allocation is the one to fail (counting it while armed).
JOLVTEST_EARLY bool fails_now() {
    if (!__atomic_load_n(&armed, __ATOMIC_RELAXED)) return false;
    const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    if (n != __atomic_load_n(&failing, __ATOMIC_RELAXED)) return false;
    __atomic_store_n(&given, true, __ATOMIC_RELAXED);
    return true;
}

JOLVTEST_EARLY void* raw_malloc(size_t size) {
#ifdef JOLVTEST_ASAN_ALLOCATOR
    return __interceptor_malloc(size);
#else
    return __libc_malloc(size);
#endif
}

JOLVTEST_EARLY void* raw_calloc(size_t count, size_t size) {
#ifdef JOLVTEST_ASAN_ALLOCATOR
    return __interceptor_calloc(count, size);
#else
    return __libc_calloc(count, size);
#endif
}

JOLVTEST_EARLY void* raw_realloc(void* block, size_t size) {
#ifdef JOLVTEST_ASAN_ALLOCATOR
    return __interceptor_realloc(block, size);
#else
    return __libc_realloc(block, size);
#endif
}

void* raw_aligned(size_t alignment, size_t size) {
#ifdef JOLVTEST_ASAN_ALLOCATOR
    void* block = nullptr;
    return __interceptor_posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
#else
    return __libc_memalign(alignment, size);
#endif
}

void raw_free(void* block) {
#ifdef JOLVTEST_ASAN_ALLOCATOR
    __interceptor_free(block);
#else
    __libc_free(block);
#endif
}

// operator new's loop: the failing allocation throws; a real shortage goes to the new-handler as the
// standard asks.
void* new_block(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    if (fails_now()) throw std::bad_alloc();
    for (;;) {
        void* block = alignment > alignof(std::max_align_t) ? raw_aligned(alignment, size) : raw_malloc(size);
        if (block) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* new_block_or_null(size_t size, size_t alignment) noexcept {
    try {
        return new_block(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace jolvtest {

void FailingAllocation::arm(long nth) {
    __atomic_store_n(&armed, false, __ATOMIC_SEQ_CST);
    __atomic_store_n(&counted, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&failing, nth, __ATOMIC_SEQ_CST);
    __atomic_store_n(&given, false, __ATOMIC_SEQ_CST);
    __atomic_store_n(&armed, true, __ATOMIC_SEQ_CST);
}

long FailingAllocation::disarm() {
    __atomic_store_n(&armed, false, __ATOMIC_SEQ_CST);
    return __atomic_load_n(&counted, __ATOMIC_SEQ_CST);
}

bool FailingAllocation::failed() { return __atomic_load_n(&given, __ATOMIC_SEQ_CST); }

}  // namespace jolvtest

extern "C" {

JOLVTEST_SHARED JOLVTEST_EARLY void* malloc(size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return nullptr;
    }
    return raw_malloc(size);
}

JOLVTEST_SHARED JOLVTEST_EARLY void* calloc(size_t count, size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return nullptr;
    }
    return raw_calloc(count, size);
}

JOLVTEST_SHARED JOLVTEST_EARLY void* realloc(void* block, size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return nullptr;
    }
    return raw_realloc(block, size);
}

}  // extern "C"

JOLVTEST_SHARED void* operator new(size_t size) { return new_block(size, 0); }
JOLVTEST_SHARED void* operator new[](size_t size) { return new_block(size, 0); }
JOLVTEST_SHARED void* operator new(size_t size, const std::nothrow_t&) noexcept { return new_block_or_null(size, 0); }
JOLVTEST_SHARED void* operator new[](size_t size, const std::nothrow_t&) noexcept { return new_block_or_null(size, 0); }
JOLVTEST_SHARED void* operator new(size_t size, std::align_val_t a) { return new_block(size, static_cast<size_t>(a)); }
JOLVTEST_SHARED void* operator new[](size_t size, std::align_val_t a) { return new_block(size, static_cast<size_t>(a)); }
JOLVTEST_SHARED void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return new_block_or_null(size, static_cast<size_t>(a));
}
JOLVTEST_SHARED void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return new_block_or_null(size, static_cast<size_t>(a));
}

JOLVTEST_SHARED void operator delete(void* block) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete(void* block, const std::nothrow_t&) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block, const std::nothrow_t&) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete(void* block, size_t) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block, size_t) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete(void* block, std::align_val_t) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block, std::align_val_t) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete(void* block, size_t, std::align_val_t) noexcept { raw_free(block); }
JOLVTEST_SHARED void operator delete[](void* block, size_t, std::align_val_t) noexcept { raw_free(block); }
