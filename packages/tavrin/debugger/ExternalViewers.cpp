#include "tavrin/debugger/ExternalViewers.h"

#include "base/Errors.h"
#include "base/Threads.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

using enum TOTAProcessState;

/// One open viewer. It ends when the viewer closes or its thread does; what it posted to itself is dropped then.
class TExternalVisualizer : public virtual TObject {
public:
    TExternalVisualizer(Ref<IOTADebuggerVisualizerExternalViewerUpdater> updater, TOTAVisualizedValue value)
        : FUpdater(std::move(updater)), FValue(std::move(value)), FThread(DebugMgr->GetCurrentThread()) {
        FProcess = FThread ? FThread->GetOwningProcess() : nullptr;
        const auto refreshLater = [this] { DebugMgr->RequestCallback(this, [this] { Refresh(); }); };
        for (TOTAProcessState state : {Stopped, Fault, ResFault, Exception})
            DebugMgr->GetProcessEvent(state).Add(this, [refreshLater](const Ref<IOTAProcess>&) { refreshLater(); });
        DebugMgr->EvProcessMemoryChanged.Add(this, [refreshLater](bool) { refreshLater(); });
        DebugMgr->GetProcessEvent(Running).Add(this, [this](const Ref<IOTAProcess>&) {
            if (FUpdater)
                FUpdater->MarkUnavailable(TOTAVisualizerUnavailableReason::ProcessRunning);
        });
        DebugMgr->EvThreadListChanged.Add(this, &TExternalVisualizer::CheckThread);
        if (!FThread)
            FUpdater->MarkUnavailable(TOTAVisualizerUnavailableReason::OutOfScope);
    }

    void SetClosed(std::function<void()> closed) { FUpdater->SetClosedCallback(std::move(closed)); }
    void Close() {
        if (FUpdater)
            FUpdater->CloseVisualizer();
    }
    /// The window is gone: what is still posted finds nothing to do.
    void Closed() { FUpdater = nullptr; }

private:
    /// Evaluated anew; a value that is gone, or now of another type, is out of scope.
    void Refresh() {
        if (!FUpdater)
            return;
        if (!FThread || !ThreadAlive()) {
            FUpdater->MarkUnavailable(TOTAVisualizerUnavailableReason::OutOfScope);
            return;
        }
        const TOTAEvaluation result = FThread->Evaluate({.Expression = FValue.Expression, .AllowSideEffects = false});
        if (result.Result == TOTAEvaluateResult::Deferred || result.Result == TOTAEvaluateResult::Busy)
            return;  // the next stop refreshes it
        if (result.Result != TOTAEvaluateResult::Ok || (!result.TypeName.empty() && result.TypeName != FValue.TypeName)) {
            FUpdater->MarkUnavailable(TOTAVisualizerUnavailableReason::OutOfScope);
            return;
        }
        FUpdater->RefreshVisualizer({FValue.Expression, FValue.TypeName, result.Text});
    }

    bool ThreadAlive() const {
        return FProcess && std::ranges::count(FProcess->GetThreads(), FThread) > 0;
    }

    void CheckThread(const Ref<IOTAProcess>& process) {
        if (FThread && process == FProcess && !ThreadAlive())
            Close();
    }

    Ref<IOTADebuggerVisualizerExternalViewerUpdater> FUpdater;
    TOTAVisualizedValue FValue;
    Ref<IOTAThread> FThread;
    Ref<IOTAProcess> FProcess;
};

std::vector<std::unique_ptr<TExternalVisualizer>> OpenViewers;

void Forget(TExternalVisualizer* visualizer) {
    visualizer->Closed();
    // Later: the viewer may report its closing from within one of our calls. Addressed to the visualizer, so that
    // once it has ended the call is dropped and cannot take a later viewer made at the same address.
    Post(visualizer, [visualizer] {
        std::erase_if(OpenViewers, [visualizer](const auto& open) { return open.get() == visualizer; });
    });
}

}  // namespace

void PopulateMenuWithExternalViewers(TMenu& menu, const TViewedValue& value) {
    for (const auto& viewer : DebugMgr->GetExternalViewerVisualizersForType(value.Value.TypeName))
        menu.Add({.Caption = viewer->GetMenuText(), .Execute = [viewer, value] { ShowExternalViewer(viewer, value); }});
}

void ShowExternalViewer(const Ref<IOTADebuggerVisualizerExternalViewer>& viewer, const TViewedValue& value) {
    const auto updater = viewer->Show(value.Value, value.Left, value.Top);
    if (!updater)
        return;
    auto& visualizer = *OpenViewers.emplace_back(std::make_unique<TExternalVisualizer>(updater, value.Value));
    visualizer.SetClosed([&visualizer] { Forget(&visualizer); });
}

size_t OpenExternalViewerCount() {
    return OpenViewers.size();
}

void CloseExternalViewers() {
    for (const auto& visualizer : std::exchange(OpenViewers, {}))
        Guarded([&] { visualizer->Close(); });
}

}  // namespace tavrin
