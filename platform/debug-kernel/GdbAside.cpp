#include "base/Threads.h"
#include "debug-kernel/GdbKernel.h"

// Work aside: evaluations and walks that run on a thread of their own and answer deferred, one at a time and in
// order, the process busy meanwhile.
namespace vorn::gdb {

bool TProc::AsideElsewhere() const {
    return FAside && !FAsideDone && std::this_thread::get_id() != FAsideThread.load();
}

TResult TProc::Aside(TErrInfoKind kind, Ref<IInterface> keep, std::function<void(TErrInfo&)> work,
                     std::function<void(bool)> finished) {
    TAsideWork next{kind, FSession.NextCall(), std::move(keep), std::move(work), std::move(finished)};
    const uint16_t call = next.Call;
    if (FAside || !FAsideQueue.empty())
        FAsideQueue.push_back(std::move(next));
    else
        StartAside(std::move(next));
    return DeferredResult(call);
}

void TProc::StartAside(TAsideWork work) {
    FAsideDone = false;
    FAsideNow = std::move(work);
    FAside = std::make_unique<TWorkerThread>("gdb evaluation", [this](TWorkerThread&) {
        FAsideThread = std::this_thread::get_id();
        TErrInfo info;
        info.ErrNum = FAsideNow.Call;
        info.Kind = FAsideNow.Kind;
        try {
            FAsideNow.Work(info);
        } catch (const Exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.Message();
        } catch (const std::exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.what();
        }
        FAsideAnswer = std::move(info);
        FAsideDone = true;
        FSession.EventsPending();
    });
}

void TProc::StartQueuedAside() {
    if (FAside || FAsideQueue.empty() || FGone)
        return;
    TAsideWork next = std::move(FAsideQueue.front());
    FAsideQueue.pop_front();
    StartAside(std::move(next));
}

void TProc::DropQueuedAside() {
    for (auto& waiting : std::exchange(FAsideQueue, {})) {
        if (waiting.Finished)
            Guarded([&] { waiting.Finished(false); });
        if (waiting.Kind == TErrInfoKind::None)
            continue;
        TErrInfo info;
        info.Kind = waiting.Kind;
        info.ErrNum = waiting.Call;
        info.ErrCode = static_cast<uint32_t>(TKernelError::AlreadyRunning);
        info.ErrVal = ErrorResult(TKernelError::AlreadyRunning);
        info.Text = "The program went on before the value was read";
        Later([this, info]() mutable {
            if (const auto client = FSession.Client())
                client->ApiComplete(info);
        });
    }
}

bool TProc::WhenAsideDone(std::function<void()> ready) {
    if (!EvaluatorBusy())
        return true;
    FAsideDoneWaiters.push_back(std::move(ready));
    return false;
}

void TProc::TellAsideDone() {
    if (FAsideDoneWaiters.empty() || EvaluatorBusy())
        return;
    for (auto& waiter : std::exchange(FAsideDoneWaiters, {}))
        if (waiter)
            Guarded(waiter);
}

void TProc::AfterAside(std::function<void()> call) {
    if (FAside)
        FAfterAside.push_back(std::move(call));
    else
        call();
}

void TProc::FinishAside() {
    FAside.reset();
    FAsideThread = std::thread::id();
    FAsideDone = false;
    TAsideWork done = std::exchange(FAsideNow, {});
    TErrInfo info = std::move(FAsideAnswer);
    FAsideAnswer = {};
    // What was asked meanwhile goes to gdb first; the answer may well ask for more.
    for (auto& call : std::exchange(FAfterAside, {}))
        Guarded(call);
    if (done.Finished)
        Guarded([&] { done.Finished(true); });
    // Work of the kernel's own, told to nobody but `finished`.
    if (done.Kind == TErrInfoKind::None)
        return;
    if (const auto client = FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
}

void TProc::CancelAside() {
    if (!FAside && FAsideQueue.empty())
        return;
    if (FAside && FLink)
        FLink->Abort();
    FAside.reset();
    FAsideThread = std::thread::id();
    FAsideDone = false;
    FAfterAside.clear();
    // Whoever waits for the work learns that it is over, unanswered.
    std::vector<TAsideWork> cut;
    if (FAsideNow.Work)
        cut.push_back(std::exchange(FAsideNow, {}));
    for (auto& waiting : std::exchange(FAsideQueue, {}))
        cut.push_back(std::move(waiting));
    for (auto& work : cut)
        if (work.Finished)
            Guarded([&] { work.Finished(false); });
}

}  // namespace vorn::gdb
