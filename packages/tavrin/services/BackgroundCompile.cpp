#include "tavrin/services/BackgroundCompile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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
/// The running compile has been asked to stop: unlike CancelPrepare, nobody takes it back.
std::atomic<bool> Stopping = false;

/// As the receiver of its own notice of ending, so that a late one cannot end its successor.
struct TCompileThread : virtual TObject {
    std::function<void()> Finished;
    std::unique_ptr<TWorkerThread> Worker;
};
std::unique_ptr<TCompileThread> CompileThread;
/// A compile thread whose end the main thread has seen, but which may still be on its way out after posting it (its
/// thread's own objects, a low priority on a busy machine): the next compile thread waits for it before its work, so
/// that the main thread never does; the end of the process or a plug-in's wait for the thread's end join it there.
std::unique_ptr<TWorkerThread> Retired;

/// What goes on once the compile thread has ended, one call for each of those who wait, in the order they came.
std::vector<std::pair<const void*, std::function<void()>>> AfterEnd;

void FinishCompileThread() {
    const auto finished = std::move(CompileThread->Finished);
    Retired = std::move(CompileThread->Worker);
    CompileThread.reset();
    ThreadId = 0;
    Active = false;
    Stopping = false;
    Guarded(finished);
    for (auto& [waiter, call] : std::exchange(AfterEnd, {}))
        Guarded(call);
}

void WaitForCompileThread() {
    // The wait serves Synchronize, so that a compile thread that needs the main thread for its next step gets there.
    while (Active) {
        Stopping = true;
        CancelPrepare = true;
        if (CompileThread->Worker->WaitFor(TMilliseconds(20)))
            FinishCompileThread();
    }
    Retired.reset();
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
        return AskToCancelBackgroundCompile({GetBackgroundCompileActive, [](auto ended, const void* waiter) {
                                                 CancelBackgroundCompileThen(std::move(ended), waiter);
                                             }});
    CancelPrepare = true;
    WaitForCompileThread();
    return true;
}

void CancelBackgroundCompileThen(std::function<void()> then, const void* waiter, bool ask) {
    // A waiter that asked before has its answer.
    if (Active && ask && Background && !(waiter && CompileThreadAwaited(waiter)) && !ConfirmCancelBackgroundCompile())
        return;
    // The build may also have ended while the user was asked.
    if (!Active) {
        if (then)
            then();
        return;
    }
    // The compile thread asks for this every 20 ms, and kills the compiler when it finds it.
    Stopping = true;
    CancelPrepare = true;
    if (!then)
        return;
    const auto same = std::ranges::find(AfterEnd, waiter, &decltype(AfterEnd)::value_type::first);
    if (waiter && same != AfterEnd.end())
        same->second = std::move(then);
    else
        AfterEnd.emplace_back(waiter, std::move(then));
}

bool CompileStopRequested() {
    return Stopping;
}

bool CompileThreadAwaited(const void* waiter) {
    return std::ranges::find(AfterEnd, waiter, &decltype(AfterEnd)::value_type::first) != AfterEnd.end();
}

void EndCompileThreadAtExit() {
    if (!Active) {
        Retired.reset();
        return;
    }
    // The event loop has ended: what was to go on after the build would run into windows that are gone.
    AfterEnd.clear();
    CompileThread->Finished = [] {};
    WaitForCompileThread();
}

void StartCompileThread(std::function<void()> work, std::function<void()> finished, bool background) {
    auto thread = std::make_unique<TCompileThread>();
    thread->Finished = std::move(finished);
    Background = background;
    Stopping = false;
    Active = true;
    TFinally failed([] { Active = false; });
    // The new thread holds the retired one alone, so that it is joined there and never here, however soon it runs.
    thread->Worker = std::make_unique<TWorkerThread>(
        "Background Compile Thread",
        [work, previous = std::shared_ptr<TWorkerThread>(std::move(Retired)),
         receiver = thread.get()](TWorkerThread&) mutable {
            previous.reset();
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
