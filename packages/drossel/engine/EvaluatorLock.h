#pragma once

#include <functional>
#include <mutex>
#include <vector>

inline namespace tessel {
class TObject;
}

namespace drossel {

/// How many evaluations hold a debugger's evaluator, and what waits for it to be free. It is locked and unlocked
/// from any thread; what waits is posted to the main thread, for the owner, once the last lock ends or the locks are
/// reset. The count never falls below 0.
class TEvaluatorLock {
public:
    /// `locked` hears the count before each lock, `unlocked` each unlock that lowered it; both with the lock held.
    TEvaluatorLock(const TObject* owner, std::function<void(int countBefore)> locked, std::function<void()> unlocked)
        : FOwner(owner), FLocked(std::move(locked)), FUnlocked(std::move(unlocked)) {}

    /// Answers the count before locking; below 1 the lock was free.
    int Lock();
    /// Answers the count after unlocking.
    int Unlock();
    /// The process that held the locks is gone: the count is 0 and what waits goes on.
    void Reset();
    /// Whether no evaluation holds the lock; if one does, `then` is called on the main thread once the last lock
    /// ends, or the locks are reset.
    bool WhenFree(std::function<void()> then);
    bool Held() const { return FCount > 0; }

private:
    /// Posts what waits; called with the lock held.
    void PostFreed();

    const TObject* FOwner;
    std::function<void(int)> FLocked;
    std::function<void()> FUnlocked;
    std::mutex FMutex;
    int FCount = 0;
    std::vector<std::function<void()>> FFreed;
};

}  // namespace drossel
