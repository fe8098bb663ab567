#include "base/Threads.h"
#include "debug-kernel/GdbKernel.h"

// Work aside: evaluations and walks that run on a thread that the session keeps and answer deferred, one at a time
// and in order, the process busy meanwhile.
namespace vorn::gdb {

TWorkAside::~TWorkAside() = default;

bool TWorkAside::Elsewhere() const {
    // Work whose thread has ended goes on until Finish has told its answer: gdb, free again by then, is not asked
    // meanwhile, or what was asked would be answered before the work it came after.
    return FThread && std::this_thread::get_id() != FThreadId.load();
}

TResult TWorkAside::Run(TErrInfoKind kind, Ref<IInterface> keep, std::function<void(TErrInfo&)> work,
                        std::function<void(bool)> finished) {
    TWork next{kind, FProc.FSession.NextCall(), std::move(keep), std::move(work), std::move(finished)};
    const uint16_t call = next.Call;
    if (Busy())
        FQueue.push_back(std::move(next));
    else
        Start(std::move(next));
    return DeferredResult(call);
}

void TWorkAside::Start(TWork work) {
    FDone = false;
    FNow = std::move(work);
    FThread = FProc.FSession.Workers().Run("gdb evaluation", [this](const TKeptJob&) {
        FThreadId = std::this_thread::get_id();
        TErrInfo info;
        info.ErrNum = FNow.Call;
        info.Kind = FNow.Kind;
        try {
            FNow.Work(info);
        } catch (const Exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.Message();
        } catch (const std::exception& error) {
            info.EvalResult.ReturnCode = 1;
            info.EvalResult.Result = error.what();
        }
        FAnswer = std::move(info);
        FDone = true;
        FProc.FSession.EventsPending();
    });
}

void TWorkAside::StartQueued() {
    if (FThread || FQueue.empty() || FProc.FGone)
        return;
    TWork next = std::move(FQueue.front());
    FQueue.pop_front();
    Start(std::move(next));
}

TErrInfo TWorkAside::Unanswered(const TWork& work, TKernelError error, const std::string& why) {
    TErrInfo info;
    info.Kind = work.Kind;
    info.ErrNum = work.Call;
    info.ErrCode = static_cast<uint32_t>(error);
    info.ErrVal = ErrorResult(error);
    info.Text = why;
    return info;
}

void TWorkAside::DropQueued() {
    for (auto& waiting : std::exchange(FQueue, {})) {
        if (waiting.Finished)
            Guarded([&] { waiting.Finished(false); });
        if (waiting.Kind == TErrInfoKind::None)
            continue;
        FUntold.push_back(
            Unanswered(waiting, TKernelError::AlreadyRunning, "The program went on before the value was read"));
    }
    // What the process posts goes if it ends first; what was let go of is told then all the same.
    if (!FUntold.empty())
        FProc.Later([this] { TellUntold(); });
}

void TWorkAside::TellUntold() {
    for (auto& info : std::exchange(FUntold, {}))
        if (const auto client = FProc.FSession.Client())
            Guarded([&] { client->ApiComplete(info); });
}

bool TWorkAside::WhenDone(std::function<void()> ready) {
    if (!FProc.EvaluatorBusy())
        return true;
    FDoneWaiters.push_back(std::move(ready));
    return false;
}

void TWorkAside::TellDone() {
    if (FDoneWaiters.empty() || FProc.EvaluatorBusy())
        return;
    for (auto& waiter : std::exchange(FDoneWaiters, {}))
        if (waiter)
            Guarded(waiter);
}

void TWorkAside::After(std::function<void()> call) {
    if (FThread)
        FAfter.push_back(std::move(call));
    else
        call();
}

void TWorkAside::Finish() {
    FThread.reset();
    FThreadId = std::thread::id();
    FDone = false;
    TWork done = std::exchange(FNow, {});
    TErrInfo info = std::move(FAnswer);
    FAnswer = {};
    // What was asked meanwhile goes to gdb first; the answer may well ask for more.
    for (auto& call : std::exchange(FAfter, {}))
        Guarded(call);
    if (done.Finished)
        Guarded([&] { done.Finished(true); });
    // Work of the kernel's own, told to nobody but `finished`.
    if (done.Kind == TErrInfoKind::None)
        return;
    if (const auto client = FProc.FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
}

void TWorkAside::Cancel(const std::string& ended) {
    // Nobody who waits for the work to be over is called on a process that has gone: its end is told instead.
    FDoneWaiters.clear();
    if (ended.empty())
        FUntold.clear();
    TellUntold();
    if (!Busy())
        return;
    if (FThread && FProc.FLink)
        FProc.FLink->Abort();
    FThread.reset();
    FThreadId = std::thread::id();
    FDone = false;
    FAfter.clear();
    // Whoever waits for the work learns that it is over, unanswered.
    std::vector<TWork> cut;
    if (FNow.Work)
        cut.push_back(std::exchange(FNow, {}));
    for (auto& waiting : std::exchange(FQueue, {}))
        cut.push_back(std::move(waiting));
    for (auto& work : cut) {
        if (work.Finished)
            Guarded([&] { work.Finished(false); });
        if (ended.empty() || work.Kind == TErrInfoKind::None)
            continue;
        TErrInfo info = Unanswered(work, TKernelError::KernelGone, ended);
        info.EvalResult.ReturnCode = 1;
        info.EvalResult.Result = ended;
        if (const auto client = FProc.FSession.Client())
            Guarded([&] { client->ApiComplete(info); });
    }
}

}  // namespace vorn::gdb
