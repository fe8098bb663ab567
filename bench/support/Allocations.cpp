/*
 * Routes the replaced operators new and delete through one pair of functions, which keep a running
 * count of held bytes and its high mark for the two functions at the end.
 */
#include "bench/support/Allocations.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> Held = 0, Peak = 0, Base = 0;

void* Take(size_t size) {
    // malloc(0) may return null, which here would pass for exhaustion.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    // Counts the usable size, not the requested one, because Give can find only that again from
    // the pointer.
    const size_t now = Held += malloc_usable_size(block);
    // A failed exchange reloads peak, so the loop ends once another thread has stored as much or
    // more.
    for (size_t peak = Peak; now > peak && !Peak.compare_exchange_weak(peak, now);)
        ;
    return block;
}

void Give(void* block) noexcept {
    if (!block)
        return;
    Held -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) {
    return Take(size);
}
void* operator new[](size_t size) {
    return Take(size);
}
void operator delete(void* block) noexcept {
    Give(block);
}
void operator delete[](void* block) noexcept {
    Give(block);
}
void operator delete(void* block, size_t) noexcept {
    Give(block);
}
void operator delete[](void* block, size_t) noexcept {
    Give(block);
}

namespace bench {

void ResetAllocationPeak() {
    // Held is read once, so both marks start equal and the peak at 0.
    Base = Peak = Held.load();
}

size_t AllocationPeak() {
    return Peak - Base;
}

}  // namespace bench
