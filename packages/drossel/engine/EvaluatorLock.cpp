/*
 * Counts holds under one mutex and posts the waiting callbacks when the count drops to zero or is
 * reset.
 */
#include "drossel/engine/EvaluatorLock.h"

#include "base/Threads.h"

namespace drossel {

int TEvaluatorLock::Lock() {
    std::lock_guard lock(FMutex);
    const int before = FCount++;
    // FMutex is not recursive, so this callback must not call Lock, Unlock, Reset or WhenFree.
    FLocked(before);
    return before;
}

int TEvaluatorLock::Unlock() {
    std::lock_guard lock(FMutex);
    if (FCount > 0) {
        --FCount;
        FUnlocked();
        if (FCount == 0)
            PostFreed();
    }
    return FCount;
}

void TEvaluatorLock::Reset() {
    std::lock_guard lock(FMutex);
    FCount = 0;
    PostFreed();
}

bool TEvaluatorLock::WhenFree(std::function<void()> then) {
    std::lock_guard lock(FMutex);
    // On true `then` is dropped uncalled, and the caller goes on itself.
    if (FCount == 0)
        return true;
    FFreed.push_back(std::move(then));
    return false;
}

void TEvaluatorLock::PostFreed() {
    for (auto& then : std::exchange(FFreed, {}))
        Post(FOwner, std::move(then));
}

}  // namespace drossel
