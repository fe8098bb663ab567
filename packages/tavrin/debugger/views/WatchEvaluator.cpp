#include "tavrin/debugger/views/WatchEvaluator.h"

#include <algorithm>
#include <utility>

#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebugProcs.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/debugger/VisualizerList.h"

namespace tavrin {
namespace {

/// Tells the window when members of a watch's value come later, for as long as the watch is there.
class TMembersHeard : public IOTAInspectorNotifier {
public:
    TMembersHeard(std::weak_ptr<TWatchItem> watch, std::function<void(const PWatchItem&)> arrived)
        : FWatch(std::move(watch)), FArrived(std::move(arrived)) {}
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override {}
    void RefreshComplete(const Ref<IOTAExpressionInspector>& inspector) override {
        if (const PWatchItem watch = FWatch.lock(); watch && watch->ExpressionInspector == inspector && FArrived)
            FArrived(watch);
    }

private:
    std::weak_ptr<TWatchItem> FWatch;
    std::function<void(const PWatchItem&)> FArrived;
};

}  // namespace

void TWatchEvaluator::Step() {
    if (FPending || FGroup < 0 || FGroup >= FGroups.Count())
        return;
    const auto watches = FGroups[FGroup].Watches;  // A repaint may change the group.
    const TOTAProcessState state = DebugMgr->GetProcessState();
    const bool stopped = IsProcessStopped(state);
    while (FCurEvalWatch < static_cast<int>(watches.size())) {
        const PWatchItem& watch = watches[FCurEvalWatch];
        if (!watch->Enabled || (watch->Evaluated && watch->Inspected)) {
            ++FCurEvalWatch;
            continue;
        }
        if (!stopped) {
            watch->Value.clear();
            watch->VisualizerValue.clear();
        } else if (!watch->Evaluated && !Evaluate(watch, DebugMgr->GetCurrentThread())) {
            return;
        } else {
            DropMembersOnError(watch);
        }
        if (stopped && !watch->EvalErr && !watch->Plain && !Inspect(watch, DebugMgr->GetCurrentThread()))
            return;
        Show(watch);
        ++FCurEvalWatch;
    }
    const bool passEnds =
        (state == TOTAProcessState::Stopped || state == TOTAProcessState::Exception) && FView.PassEnded;
    if (!std::exchange(FRowsShown, true)) {
        // The rows whose values came meanwhile are painted together, in one paint of the window.
        for (const auto& shown : std::exchange(FUnshown, {}))
            if (const PWatchItem watch = shown.lock())
                FView.Repaint(watch);
        if (passEnds)
            FView.PassEnded();
    }
    // The walks of values without members come once every row shows its value: their rows are whole without them.
    while (stopped && FCurWalkWatch < static_cast<int>(watches.size())) {
        const PWatchItem& watch = watches[FCurWalkWatch];
        if (watch->Enabled && watch->Evaluated && !watch->Inspected && !watch->EvalErr &&
            !Inspect(watch, DebugMgr->GetCurrentThread()))
            return;
        ++FCurWalkWatch;
    }
    // A node made anew for members that a walk found brings back what was expanded in it.
    if (std::exchange(FReinitAfterRows, false) && passEnds)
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
                          .AllowSideEffects = watch->AllowSideEffects,
                          .NoWait = true});
    switch (result.Result) {
        case TOTAEvaluateResult::Busy:
            RetryWhenFree(thread);
            return false;
        case TOTAEvaluateResult::Deferred:
            FPending = TPending{watch, thread};
            FEvaluation.Add(thread, this);
            FView.SetWaiting(true);
            return false;
        default:
            Store(*watch, result);
            watch->Address = result.Address;
            watch->Size = result.Size;
            return true;
    }
}

void TWatchEvaluator::Show(const PWatchItem& watch) {
    if (FRowsShown)
        FView.Repaint(watch);
    else if (std::ranges::none_of(FUnshown, [&](const auto& shown) { return shown.lock() == watch; }))
        FUnshown.push_back(watch);
}

void TWatchEvaluator::RetryWhenFree(const Ref<IOTAThread>& thread) {
    // Another window's evaluation is under way: the pass goes on once it is over, rather than asking again and again.
    const auto waiting = Supports<IOTAThreadEvaluatorFree>(thread);
    if (!waiting || waiting->WhenEvaluatorFree([self = TWeak<TWatchEvaluator>(this)] {
            if (self && self->FView.Continue)
                self->FView.Continue();
        }))
        FView.RetryWhenIdle();
}

void TWatchEvaluator::Store(TWatchItem& watch, const TOTAEvaluation& result) {
    watch.Value = result.Text;
    watch.TypeName = result.TypeName;
    watch.EvalErr = result.Result == TOTAEvaluateResult::Error;
    // A record's evaluation names no type; the walk of this stop does, where it came before the value was read again,
    // as when the stop's names were spelled at last while the walk was on its way.
    if (watch.TypeName.empty() && !watch.EvalErr && watch.Inspected && watch.ExpressionInspector)
        watch.TypeName = watch.ExpressionInspector->GetTypeName();
    watch.Evaluated = true;
    watch.Respelling = false;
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
        DropMembersOnError(watch);
        Show(watch);
    }
    FView.Continue();
}

void TWatchEvaluator::DropMembersOnError(const PWatchItem& watch) {
    if (!watch->EvalErr || !watch->ExpressionInspector)
        return;
    watch->ExpressionInspector = nullptr;
    watch->Inspected = false;
    if (FView.Reinit)
        FView.Reinit(watch);
}

bool TWatchEvaluator::Inspect(const PWatchItem& watch, const Ref<IOTAThread>& thread) {
    if (watch->Inspected || !thread)
        return true;
    Ref<IOTAExpressionInspector>& inspector = watch->ExpressionInspector;
    const bool plain = watch->Plain;
    TOTAEvaluateResult result = TOTAEvaluateResult::Error;
    // Refreshing the inspector that the watch has keeps its members' inspectors, and so what is expanded.
    if (inspector && inspector->GetThread() == thread)
        result = inspector->Refresh(true);
    const bool made = result == TOTAEvaluateResult::Error;
    if (made) {
        inspector = nullptr;
        // The window reads the members as it paints: where the debugger can, their walks are not waited for.
        const auto debugger = DebugMgr->GetCurrentDebugger();
        if (const auto later = Supports<IOTADebuggerInspectorLater>(debugger))
            result = later->CreateInspectorLater(watch->Expr, {}, 0, inspector);
        else if (const auto inspecting = Supports<IOTADebuggerInspector>(debugger))
            result = inspecting->CreateInspector(watch->Expr, inspector);
        else
            return true;
    }
    switch (result) {
        case TOTAEvaluateResult::Ok:
            if (Inspected(watch, plain))
                Show(watch);
            return true;
        case TOTAEvaluateResult::Busy:
            RetryWhenFree(thread);
            return false;
        case TOTAEvaluateResult::Deferred:
            FPending = TPending{watch, thread, inspector, made, plain};
            FInspection.Add(inspector, Ref<IOTAInspectorNotifier>(this));
            FView.SetWaiting(true);
            return false;
        default:
            inspector = nullptr;
            return true;
    }
}

bool TWatchEvaluator::Inspected(const PWatchItem& watch, bool plain) {
    watch->Inspected = true;
    if (watch->HeardInspector != watch->ExpressionInspector.Get() && FView.MembersArrived) {
        watch->MembersHeard.Add(watch->ExpressionInspector, New<TMembersHeard>(watch, FView.MembersArrived));
        watch->HeardInspector = watch->ExpressionInspector.Get();
    }
    watch->ExpressionInspector->SetUseVisualizer(watch->UseVisualizer);
    watch->ExpressionInspector->SetDisplayFlags({TExpressionInspectorDisplayFlag::ShowInherited,
                                                 TExpressionInspectorDisplayFlag::Reserved4,
                                                 TExpressionInspectorDisplayFlag::Reserved5});
    const std::string shownType = watch->TypeName, shownValue = watch->VisualizerValue;
    // The inspector knows the type where the evaluation may not, and so the value-replacer's text.
    const std::string type = watch->ExpressionInspector->GetTypeName();
    if (watch->TypeName.empty())
        watch->TypeName = type;
    if (!type.empty() && DebugMgr->GetReplacerVisualizerForType(type))
        watch->VisualizerValue = DebugMgr->GetReplacerValue({watch->Expr, type, watch->Value});
    // A value that had no members and still has none keeps its node as it is.
    watch->Plain = !watch->ExpressionInspector->GetCanExpand();
    const bool changed = !plain || !watch->Plain;
    if (changed && FView.Reinit) {
        FView.Reinit(watch);
        FReinitAfterRows = FRowsShown;
    }
    return changed || watch->TypeName != shownType || watch->VisualizerValue != shownValue;
}

void TWatchEvaluator::InspectionDone(const Ref<IOTAExpressionInspector>& inspector) {
    if (!FPending || FPending->Inspector != inspector)
        return;
    const PWatchItem watch = FPending->Watch.lock();
    const Ref<IOTAThread> thread = FPending->Thread.Lock();
    const bool made = FPending->Made, plain = FPending->Plain;
    EndWait();
    if (watch && watch->ExpressionInspector == inspector) {
        // Only now is the value's type known, and so whether a plug-in's inspector shows it in place of this one.
        TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
        if (made)
            watch->ExpressionInspector =
                UseCustomInspector(DebugMgr->DebuggerVisualizers, watch->Expr, inspector, result);
        if (result == TOTAEvaluateResult::Deferred && thread) {
            const Ref<IOTAExpressionInspector>& own = watch->ExpressionInspector;
            FPending = TPending{watch, thread, own};
            FInspection.Add(own, Ref<IOTAInspectorNotifier>(this));
            FView.SetWaiting(true);
            return;
        }
        if (Inspected(watch, plain))
            Show(watch);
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
    FPending.reset();
    FEvaluation.Remove();
    FInspection.Remove();
    if (FView.SetWaiting)
        FView.SetWaiting(false);
}

}  // namespace tavrin
