#pragma once

#include "base/Threads.h"
#include "pellam/personality/compiler/CompilerLock.h"

/// The compiler held by a build on a thread of its own, as a build in the background holds it, from construction
/// until LetGo or the end of the scope: what code insight asks meanwhile waits for it, and the window goes on. A step
/// that fails lets the build go at the scope's end, rather than leaving it to hold the compiler for ever.
class [[nodiscard]] THeldCompiler {
public:
    THeldCompiler() { FHeld.Wait(); }
    THeldCompiler(const THeldCompiler&) = delete;
    THeldCompiler& operator=(const THeldCompiler&) = delete;
    ~THeldCompiler() { LetGo(); }

    /// Ends the build: once this returns, the compiler is free.
    void LetGo() {
        FRelease.Set();
        FBuild.WaitFor();
    }

private:
    TSignal FHeld, FRelease;
    TWorkerThread FBuild{"Build", [this](TWorkerThread&) {
                             const pellam::TCompilerLock lock;
                             FHeld.Set();
                             FRelease.Wait();
                         }};
};
