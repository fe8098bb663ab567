#include "base/Memory.h"

#include <malloc.h>

inline namespace tessel {

void GiveBackLargeBlocksWhenFreed() {
    // Setting the bound also keeps the library from moving it.
    constexpr int LargeBlock = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
}

void GrowTheHeapInLargeSteps() {
    constexpr int Step = 1 << 20;
    mallopt(M_TOP_PAD, Step);
    mallopt(M_TRIM_THRESHOLD, 2 * Step);
}

void ShareFewArenas() {
    constexpr int Arenas = 4;
    mallopt(M_ARENA_MAX, Arenas);
}

void UseTheIDEsMemoryOptions() {
    GiveBackLargeBlocksWhenFreed();
    GrowTheHeapInLargeSteps();
    ShareFewArenas();
}

void GiveBackFreedMemory() {
    malloc_trim(0);
}

}  // namespace tessel
