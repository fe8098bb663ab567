#include "tavrin/debugger/views/WatchEvaluator.h"

#include "tavrin/debugger/DebugProcs.h"
#include "tavrin/debugger/DebuggerMgr.h"

namespace tavrin {

void TWatchEvaluator::Step() {
    if (FPending || FGroup < 0 || FGroup >= FGroups.Count())
        return;
    const auto watches = FGroups[FGroup].Watches;  // A repaint may change the group.
    const TOTAProcessState state = DebugMgr->GetProcessState();
    while (FCurEvalWatch < static_cast<int>(watches.size())) {
        const PWatchItem& watch = watches[FCurEvalWatch];
        if (!watch->Enabled || (watch->Evaluated && watch->Inspected)) {
            ++FCurEvalWatch;
            continue;
        }
        if (!IsProcessStopped(state)) {
            watch->Value.clear();
            watch->VisualizerValue.clear();
        } else if (!watch->Evaluated && !Evaluate(watch, DebugMgr->GetCurrentThread())) {
            return;
        }
        // TODO(jostrin): the expression inspector, which lets a watch be expanded into its members; until it exists
        // the value is the evaluation's text.
        FView.Repaint(watch);
        ++FCurEvalWatch;
    }
    if ((state == TOTAProcessState::Stopped || state == TOTAProcessState::Exception) && FView.PassEnded)
        FView.PassEnded();
}

bool TWatchEvaluator::Evaluate(const PWatchItem& watch, const Ref<IOTAThread>& thread) {
    if (!thread) {
        Store(*watch, {.Result = TOTAEvaluateResult::Error, .Text = "[process not accessible]"});
        return true;
    }
    const TOTAEvaluation result =
        thread->Evaluate({.Expression = watch->Expr,
                          .FormatSpecifiers = MakeOptionsStr(watch->Format, watch->RepeatCount, watch->Digits),
                          .AllowSideEffects = watch->AllowSideEffects});
    switch (result.Result) {
        case TOTAEvaluateResult::Busy:
            FView.RetryWhenIdle();
            return false;
        case TOTAEvaluateResult::Deferred:
            FPending = TPending{watch, thread, thread->AddNotifier(this)};
            FView.SetWaiting(true);
            return false;
        default:
            Store(*watch, result);
            watch->Address = result.Address;
            watch->Size = result.Size;
            return true;
    }
}

void TWatchEvaluator::Store(TWatchItem& watch, const TOTAEvaluation& result) {
    watch.Value = result.Text;
    watch.TypeName = result.TypeName;
    watch.EvalErr = result.Result == TOTAEvaluateResult::Error;
    watch.Evaluated = true;
    watch.CanModify = result.CanModify;
    watch.VisualizerValue.clear();
    if (!watch.EvalErr && !watch.TypeName.empty() && DebugMgr->GetReplacerVisualizerForType(watch.TypeName))
        watch.VisualizerValue = DebugMgr->GetReplacerValue({watch.Expr, watch.TypeName, watch.Value});
}

void TWatchEvaluator::EvaluateComplete(const std::string&, const TOTAEvaluation& result) {
    if (!FPending)
        return;
    const PWatchItem watch = FPending->Watch.lock();
    EndWait();
    if (watch) {
        Store(*watch, result);
        FView.Repaint(watch);
    }
    FView.Continue();
}

void TWatchEvaluator::Cancel() {
    if (FPending)
        EndWait();
}

void TWatchEvaluator::WatchRemoved(const PWatchItem& watch) {
    if (FPending && FPending->Watch.lock() == watch)
        Cancel();
}

void TWatchEvaluator::ThreadDestroyed(const Ref<IOTAThread>& thread) {
    if (FPending && FPending->Thread.Lock() == thread)
        Cancel();
}

void TWatchEvaluator::EndWait() {
    const TPending pending = *std::exchange(FPending, std::nullopt);
    if (const auto thread = pending.Thread.Lock())
        thread->RemoveNotifier(pending.NotifierIndex);
    if (FView.SetWaiting)
        FView.SetWaiting(false);
}

}  // namespace tavrin
