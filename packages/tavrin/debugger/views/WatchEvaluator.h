#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "plugin-api/NotifierSlot.h"
#include "tavrin/debugger/views/WatchItems.h"

namespace tavrin {

/// Evaluates the watches of one group in the current thread, one after the other, a step at a time so that the
/// window stays responsive. The rows whose values come are painted together once every row shows its value; a value
/// that had no members at the last stop is walked after that. At most one deferred result is awaited; it belongs to
/// the watch and the thread that it was asked of, and is given up when either goes. Main thread only.
class TWatchEvaluator : public IOTAThreadNotifier, public IOTAInspectorNotifier {
public:
    /// What the window does for it.
    struct TView {
        std::function<void(const PWatchItem&)> Repaint;
        /// True while a deferred result is awaited: the window takes no changes then.
        std::function<void(bool waiting)> SetWaiting;
        /// The evaluator is busy: run Step again when the IDE is idle.
        std::function<void()> RetryWhenIdle;
        /// Run Step again soon.
        std::function<void()> Continue;
        /// The pass reached the end of the group while the process is stopped.
        std::function<void()> PassEnded;
        /// The watch's members changed: its node is made anew.
        std::function<void(const PWatchItem&)> Reinit;
        /// Members of the watch's value that the debugger answered later have come: they show as they are now.
        std::function<void(const PWatchItem&)> MembersArrived;
    };

    TWatchEvaluator(TWatchGroups& groups, TView view) : FGroups(groups), FView(std::move(view)) {}
    ~TWatchEvaluator() override { Cancel(); }

    /// The group whose watches are evaluated.
    void SetGroup(int index) { FGroup = index; }
    int Group() const { return FGroup; }
    /// The next step starts the pass from the first watch.
    void Restart() {
        FCurEvalWatch = FCurWalkWatch = 0;
        FRowsShown = FReinitAfterRows = false;
    }
    /// Evaluates until a result is deferred or the evaluator is busy, or the pass ends.
    void Step();

    bool Waiting() const { return FPending.has_value(); }
    /// Gives up the awaited result.
    void Cancel();
    /// Gives it up when it was asked of that watch.
    void WatchRemoved(const PWatchItem& watch);
    void ThreadDestroyed(const Ref<IOTAThread>& thread);

    void EvaluateComplete(const std::string& expression, const TOTAEvaluation& result) override;
    void InspectComplete(const Ref<IOTAExpressionInspector>& inspector) override { InspectionDone(inspector); }
    void RefreshComplete(const Ref<IOTAExpressionInspector>& inspector) override { InspectionDone(inspector); }

private:
    /// Repaints the watch's row, or once every row of the pass shows its value.
    void Show(const PWatchItem& watch);
    /// Goes on with the pass once the thread evaluates again; at the next idle moment where it cannot tell when.
    void RetryWhenFree(const Ref<IOTAThread>& thread);

    struct TPending {
        std::weak_ptr<TWatchItem> Watch;
        TWeak<IOTAThread> Thread;
        /// When it is an inspection that is awaited, and not an evaluation.
        Ref<IOTAExpressionInspector> Inspector;
        /// The debugger's inspector is being made, so a plug-in's may yet take its place.
        bool Made = false;
        /// The watch's value had no members when it was asked.
        bool Plain = false;
    };

    /// Answers false when the step must wait.
    bool Evaluate(const PWatchItem& watch, const Ref<IOTAThread>& thread);
    void Store(TWatchItem& watch, const TOTAEvaluation& result);
    /// A value that has gone, as out of its scope, has no members: the node loses those of the stop before.
    void DropMembersOnError(const PWatchItem& watch);
    /// Makes or refreshes the watch's inspector. Answers false when the step must wait.
    bool Inspect(const PWatchItem& watch, const Ref<IOTAThread>& thread);
    /// Answers whether the row shows otherwise now; `plain` when the value had no members before.
    bool Inspected(const PWatchItem& watch, bool plain = false);
    void InspectionDone(const Ref<IOTAExpressionInspector>& inspector);
    void EndWait();

    TWatchGroups& FGroups;
    TView FView;
    int FGroup = 0;
    /// The next watch to evaluate, and the next whose walk follows the values.
    int FCurEvalWatch = 0;
    int FCurWalkWatch = 0;
    /// Every row of the pass shows its value; a node was made anew since.
    bool FRowsShown = false;
    bool FReinitAfterRows = false;
    /// The watches whose rows show otherwise, painted once every row of the pass shows its value.
    std::vector<std::weak_ptr<TWatchItem>> FUnshown;
    std::optional<TPending> FPending;
    /// The evaluator's notifier on the thread or on the inspector whose answer is awaited.
    TNotifierSlot<IOTAThread> FEvaluation;
    TNotifierSlot<IOTAExpressionInspector> FInspection;
};

}  // namespace tavrin
