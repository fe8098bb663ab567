#pragma once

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

class [[nodiscard]] TCompilerLock {
public:
    TCompilerLock() { Lock(); }
    TCompilerLock(const TCompilerLock&) = delete;
    TCompilerLock& operator=(const TCompilerLock&) = delete;
    ~TCompilerLock() { UnLock(); }
};

}  // namespace pellam
