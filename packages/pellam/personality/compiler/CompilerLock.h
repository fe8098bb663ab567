#pragma once

#include <functional>
#include <mutex>

/// The one lock around all use of the compiler. A thread may take it again, and a main thread that waits for it keeps
/// serving Synchronize, but runs no input or posted call meanwhile.
namespace pellam {

extern "C" {
/// Whoever runs the build, when kept waiting for half a second, asks the holder to give way.
void Lock();
void UnLock();
/// Whether the holder of the lock should give way.
bool MainThreadRequest();
}

/// Takes the lock only if nobody else holds it now, never waiting nor asking the holder to give way; false otherwise.
bool TryLock();
/// Whether another thread holds the lock, or waits for it, so that taking it here would wait.
bool CompilerBusy();
/// Runs the call on the main thread once the lock is next let go; at once (posted) if it is free now. One call waits
/// for each waiter: a later one of the same waiter takes its place; those of others wait on beside it.
void WhenCompilerFree(std::function<void()> call, const void* waiter = nullptr);

class [[nodiscard]] TCompilerLock {
public:
    TCompilerLock() { Lock(); }
    /// Held only if it was free: for the main thread's work that can come again later (see WhenCompilerFree).
    explicit TCompilerLock(std::try_to_lock_t) : FHeld(TryLock()) {}
    TCompilerLock(const TCompilerLock&) = delete;
    TCompilerLock& operator=(const TCompilerLock&) = delete;
    ~TCompilerLock() {
        if (FHeld)
            UnLock();
    }

    explicit operator bool() const { return FHeld; }

private:
    bool FHeld = true;
};

}  // namespace pellam
