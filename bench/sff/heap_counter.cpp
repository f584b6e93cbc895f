/*
 * Allocations add malloc_usable_size, the block's real size, not the one requested, so Free
 * subtracts exactly what was added without storing sizes.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> in_use{0};
std::atomic<std::size_t> peak{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which the check below would take for exhausted memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    // fetch_add returns the total before the addition, so the size is added again: 100 held plus
    // 24 gives 124.
    const std::size_t now =
        in_use.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t high = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads high, so a larger peak from another thread ends the loop.
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return p;
}

void Free(void* p) {
    if (p != nullptr) {
        // The size must be read before free invalidates the block.
        in_use.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
        std::free(p);
    }
}

}  // namespace

std::size_t HeapInUse() {
    return in_use.load(std::memory_order_relaxed);
}
std::size_t HeapPeak() {
    return peak.load(std::memory_order_relaxed);
}
void ResetHeapPeak() {
    peak.store(in_use.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
