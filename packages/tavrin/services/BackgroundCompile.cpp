#include "tavrin/services/BackgroundCompile.h"

#include <sys/resource.h>
#include <unistd.h>

#include "base/Format.h"
#include "base/Object.h"
#include "base/Scope.h"
#include "tavrin/services/ui/CancelBkgCompDlg.h"

namespace tavrin {
namespace {

int DisableCount = 0;
std::atomic<bool> Active = false;
std::atomic<bool> Background = false;
std::atomic<pid_t> ThreadId = 0;
thread_local bool OnCompileThread = false;
/// The compile thread waits for the main thread to return from a CallMainThread.
bool CompileThreadWaits = false;

/// As the receiver of its own notice of ending, so that a late one cannot end its successor.
struct TCompileThread : virtual TObject {
    std::function<void()> Finished;
    std::optional<TWorkerThread> Worker;
};
std::unique_ptr<TCompileThread> CompileThread;

void FinishCompileThread() {
    const auto finished = std::move(CompileThread->Finished);
    CompileThread.reset();
    ThreadId = 0;
    Active = false;
    finished();
}

}  // namespace

std::atomic<bool> CancelPrepare = false;

void DisableBackgroundCompiling() {
    ++DisableCount;
}

void EnableBackgroundCompiling() {
    DisableCount = std::max(DisableCount - 1, 0);
}

bool BackgroundCompileDisabled() {
    return DisableCount > 0;
}

EBackgroundCompileNotAllowed::EBackgroundCompileNotAllowed()
    : Exception(Format("Cannot create background compile thread. Disabled count = %d", DisableCount)) {}

bool GetBackgroundCompileActive() {
    return Active && Background;
}

bool CompileThreadActive() {
    return Active;
}

bool IsCompileThread() {
    return OnCompileThread;
}

bool CancelBackgroundCompile(bool prompt) {
    if (!Active || (prompt && !Background))
        return true;
    if (CompileThreadWaits) {
        if (!prompt)
            CancelPrepare = true;
        return false;
    }
    if (prompt)
        return AskToCancelBackgroundCompile();
    while (Active) {
        CancelPrepare = true;
        if (CompileThread->Worker->WaitFor(TMilliseconds(20)))
            FinishCompileThread();
    }
    return true;
}

void StartCompileThread(std::function<void()> work, std::function<void()> finished, bool background) {
    auto thread = std::make_unique<TCompileThread>();
    thread->Finished = std::move(finished);
    Background = background;
    Active = true;
    TFinally failed([] { Active = false; });
    thread->Worker.emplace("Background Compile Thread", [work, receiver = thread.get()](TWorkerThread&) {
        OnCompileThread = true;
        ThreadId = gettid();
        Guarded(work);
        Post(receiver, FinishCompileThread);
    });
    failed.Dismiss();
    CompileThread = std::move(thread);
}

void CallMainThread(const std::function<void()>& call) {
    Synchronize([&call, waits = OnCompileThread] {
        TScopedValue waiting(CompileThreadWaits, CompileThreadWaits || waits);
        call();
    });
}

void SetCompileThreadPriority(int priority) {
    constexpr int Normal = 3, NicenessPerStep = 5;
    // Only a privileged process may make a thread less nice again; for any other that leaves things as they are.
    if (pid_t thread = ThreadId)
        setpriority(PRIO_PROCESS, thread,
                    getpriority(PRIO_PROCESS, getpid()) + NicenessPerStep * std::max(Normal - priority, 0));
}

}  // namespace tavrin
