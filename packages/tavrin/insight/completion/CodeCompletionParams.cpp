// The parameter hints of the code completion manager.

#include <QApplication>

#include "base/Scope.h"
#include "base/Text.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorReports.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/completion/CompletionPoints.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/TokenWindow.h"

namespace tavrin {
namespace {

// Shows the parameter hints of the call around the caret and keeps them in step with the editor
// until they close. A request asks the current manager for the parameter list, then either fills
// the hint window or, for an automatic request with the option on, starts a sync edit over the
// parameters. While the window shows, caret moves pick the bold parameter, buffer changes restart
// a timer that asks again, and anchor moves shift or hide it. FTokenWindowActive stays set while
// the hints are merely hidden, and only closing them clears it and lets go of the editor.
constexpr int ParameterRetryMs = 300;
constexpr std::string_view CodeInsightSection = "Code Insight", SyncEditParamsValue = "Sync Edit Params";
/// A shorter wait than this came from typing: the hints then count as a typed trigger.
constexpr int TypedTriggerMs = 400;

// Accepts both line endings and keeps blank lines inside the text, but a final newline adds no
// line: "a\r\nb\n" gives "a" and "b", "a\n\nb" gives three lines, and empty text gives none.
TStrings SplitLines(const std::string& text) {
    TStrings lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

/// Hands the end of a sync run to the manager, which sync edit holds no reference of.
class TParameterSyncNotifier : public IOTASyncEditNotifier {
public:
    explicit TParameterSyncNotifier(TCodeCompletionManager& manager) : FManager(&manager) {}
    void OnSyncEdit(const Ref<IOTASyncEditPoints>& points, TOTASyncEditPointEventType event) override {
        if (FManager)
            FManager->OnSyncEdit(points, event);
    }
    void OnPoint(const Ref<IOTASyncEditPoint>&, const Ref<IOTASyncEditPoints>&, TOTASyncEditPointEventType) override {}
    // Drops the plain pointer, so that an event arriving afterwards is ignored instead of reaching
    // a manager that may be gone.
    void Destroyed() override { FManager = nullptr; }

private:
    TCodeCompletionManager* FManager;
};

}  // namespace

// Each way out that shows nothing has to give the editor back: through CloseParameterHints when
// hints are active, since that also removes their handlers, and directly through ReleaseEditor
// otherwise.
void TCodeCompletionManager::ShowParameterHints(TOTAInvokeType invokeType) {
    const auto abandon = [this] {
        if (FTokenWindowActive)
            CloseParameterHints();
        else
            ReleaseEditor();
    };
    if (!FEditor || !FEditor->hasFocus())
        return abandon();
    // Cleared before the busy scope starts, so that a release put off by an earlier request is not
    // carried out at the end of this one.
    FDeferEditorNil = false;
    const TKibitzing kibitzing(*this);
    RefreshActiveManagers();
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    if (!current)
        return ReleaseEditor();
    int selectedIndex = 0;
    if (!current->InvokeParameterCodeInsight(invokeType, selectedIndex)) {
        // Halfway through an argument, an open string say, the source may not compile: hints already shown stay
        // while the caret is still inside the call, the bold parameter following its commas.
        if (FTokenWindowActive && FTokenWindow && FTokenWindow->isVisible())
            if (const int index = current->ParameterCodeInsightParamIndex(
                    {FEditor->PageState().CaretX(), FEditor->PageState().CaretY()});
                index >= 0) {
                FTokenWindow->SetItemIndex(index);
                return;
            }
        return abandon();
    }
    // Set up only once a manager has answered, so the event goes out on each later return, the
    // empty list and sync edit included. It is destroyed before the busy scope above, so listeners
    // are called while the manager still counts as busy.
    const TFinally finished([] { SendServiceEvent(&ICompileEvents::EvKibitzFinished); });
    const Ref<IOTACodeInsightParameterList> params = current->GetParameterList();
    if (!params || params->GetProcedureCount() <= 0)
        return abandon();
    if (const Ref<IOTACodeInsightParameterList100> positions = Supports<IOTACodeInsightParameterList100>(params);
        positions && positions->GetParmCount() > 0 && invokeType == TOTAInvokeType::Auto &&
        AppIniFile().ReadBool(CodeInsightSection, SyncEditParamsValue, false)) {
        SyncEditParameters(*positions);
        // The hint window is not used on this path, so the editor is let go when the busy scope
        // ends.
        FDeferEditorNil = true;
        return;
    }

    if (!FTokenWindow) {
        FTokenWindow = new TTokenWindow(QApplication::activeWindow());
        FTokenWindow->setObjectName("CodeParamWindow");
    }
    FTokenWindow->BeginUpdate();
    {
        // Ends the update even if a manager throws while its texts are being read, so the window
        // is not left in the middle of one.
        const TFinally update([this] { FTokenWindow->EndUpdate(); });
        FTokenWindow->ClearGroups();
        for (int i = 0; i < params->GetProcedureCount(); ++i)
            if (const std::string text = params->GetProcedureParamsText(i); !text.empty())
                FTokenWindow->AddGroup(SplitLines(text));
    }
    if (FTokenWindow->GetGroupCount() == 0)
        return abandon();

    FTokenWindow->SetDelimiter(params->GetParamDelimiter());
    // The caret is the starting value, which stands if the manager does not move the anchor. Note
    // the change of order when it is passed on: column first, then line.
    TOTAEditPos anchor{FEditor->PageState().CaretX(), FEditor->PageState().CaretY()};
    current->ParameterCodeInsightAnchorPos(anchor);
    FEditor->Reports().SetAnchorPos({anchor.Col, anchor.Line});
    const QPoint point = FEditor->viewport()->mapToGlobal(FEditor->Reports().AnchorPoint());
    if (!FTokenWindow->isVisible()) {
        FParameterHandlers.emplace_back(
            &FEditor->OnAnchorPosChange,
            FEditor->OnAnchorPosChange.Add(this, [this](std::optional<QPoint> at) { AnchorMoved(at); }));
        FEditor->HookControls.Add(FTokenWindow);
        FTokenWindow->OnCancelMode = [this] { CloseParameterHints(); };
    }
    // Must be set before ShowParameterWindow, which does nothing while the hints are inactive.
    FTokenWindowActive = true;
    FTokenWindow->SetItemIndex(selectedIndex);
    FTokenWindow->SetCursorPos(point);
    ShowParameterWindow();
}

void TCodeCompletionManager::TrackParameters() {
    // The flag keeps a second call from adding the same handlers again, which would run each
    // update twice.
    if (FTrackingParameters || !FEditor)
        return;
    FTrackingParameters = true;
    const auto update = [this](auto&) { UpdateParameterIndex(); };
    FParameterHandlers.emplace_back(&FEditor->EvCaretColChange, FEditor->EvCaretColChange.Add(this, update));
    FParameterHandlers.emplace_back(&FEditor->EvCaretLineChange, FEditor->EvCaretLineChange.Add(this, update));
    FParameterHandlers.emplace_back(&FEditor->EvBufferChanged,
                                    FEditor->EvBufferChanged.Add(this, [this](auto&) { ParameterBufferChanged(); }));
}

void TCodeCompletionManager::UntrackParameters() {
    RemoveEditorHandlers(FParameterHandlers);
    FTrackingParameters = false;
}

void TCodeCompletionManager::ShowParameterWindow() {
    if (!FTokenWindowActive || !FTokenWindow || FTokenWindow->isVisible())
        return;
    TrackParameters();
    FTokenWindow->VerticalSpacing = FEditor ? FEditor->Geometry().CharHeight() : 0;
    FTokenWindow->show();
    FTokenWindow->raise();
}

// A negative index does not close the hints at once. It starts the short timer, whose full request
// then either refreshes them or closes them.
void TCodeCompletionManager::UpdateParameterIndex() {
    if (!FTokenWindowActive || !FTokenWindow || !FTokenWindow->isVisible() || !FEditor)
        return;
    if (const int index = ParameterIndexAtCaret(); index >= 0)
        FTokenWindow->SetItemIndex(index);
    else
        StartParameterTimer(false);
}

int TCodeCompletionManager::ParameterIndexAtCaret() {
    RefreshActiveManagers();
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    return current && FEditor
               ? current->ParameterCodeInsightParamIndex({FEditor->PageState().CaretX(), FEditor->PageState().CaretY()})
               : -1;
}

// Each change stops and restarts the timer, so a burst of typing leads to one request, made after
// the last change.
void TCodeCompletionManager::ParameterBufferChanged() {
    if (FTokenWindowActive)
        StartParameterTimer(true);
}

void TCodeCompletionManager::AnchorMoved(std::optional<QPoint> point) {
    if (!point)
        return HideParameterHints();
    // The editor reports the anchor in screen coordinates already.
    if (FTokenWindow && FEditor) {
        FTokenWindow->SetCursorPos(*point);
        ShowParameterWindow();
    }
}

// Hides the window but leaves the hints active, so that AnchorMoved can show them again when the
// anchor comes back. While the completion list is visible the managers and the caret handlers are
// kept, because the list finds its rows through those same managers.
void TCodeCompletionManager::HideParameterHints() {
    if (!FTokenWindowActive)
        return;
    if (FTokenWindow)
        FTokenWindow->hide();
    if (!FViewer || !FViewer->isVisible()) {
        // The anchor keeps being followed, so that the hints come back with it.
        if (FEditor)
            RemoveEditorHandlers(FParameterHandlers, &FEditor->OnAnchorPosChange);
        FTrackingParameters = false;
        FActiveManagers.clear();
    }
}

void TCodeCompletionManager::CloseParameterHints() {
    HideParameterHints();
    // Has to follow HideParameterHints, which returns early once the flag is off. The old value
    // makes sure the editor is released only for hints that were active, so a second close does
    // not release it again.
    const bool wasActive = std::exchange(FTokenWindowActive, false);
    FTokenWindowTimer.Stop();
    if (!FEditor)
        return;
    if (FTokenWindow)
        FEditor->HookControls.Remove(FTokenWindow);
    // The handlers go before the anchor is reset, so the reset cannot come back through
    // AnchorMoved.
    UntrackParameters();
    FEditor->Reports().SetAnchorPos({0, 0});
    if (!wasActive)
        return;
    // During a request the editor is still in use further up the call, so the release waits for
    // the end of the busy scope.
    if (FKibitzing)
        FDeferEditorNil = true;
    else
        ReleaseEditor();
}

void TCodeCompletionManager::StartParameterTimer(bool useDelay) {
    FKeyWasPressed = false;
    FTokenWindowTimer.Stop();
    if (FEditor && !FTokenWindowActive)
        HookPendingKeys(!FViewer || !FViewer->isVisible());
    // The interval is remembered because ParameterTimerFired derives the kind of request from it.
    // The retry of 300 ms is below TypedTriggerMs, 400, so it counts as Timer and cannot start a
    // sync edit; a typing delay of 500 would count as Auto.
    FTokenWindowInterval = useDelay ? DelayMs() : ParameterRetryMs;
    FTokenWindowTimer.StartOnce(TMilliseconds(FTokenWindowInterval));
}

void TCodeCompletionManager::ParameterTimerFired() {
    FTokenWindowTimer.Stop();
    UnhookPendingKeys();
    if (FViewer && FViewer->isVisible()) {
        // The list stays in front; the hints behind it go once the caret has left their call.
        if (FTokenWindowActive && ParameterIndexAtCaret() < 0)
            CloseParameterHints();
        return;
    }
    ShowParameterHints(FTokenWindowInterval < TypedTriggerMs ? TOTAInvokeType::Timer : TOTAInvokeType::Auto);
}

void TCodeCompletionManager::SyncEditParameters(IOTACodeInsightParameterList100& params) {
    const int count = params.GetParmCount();
    const Ref<IOTAEditView> view = GetEditView();
    const Ref<ISyncEditServices> sync = SyncEditManager();
    if (count <= 0 || !view || !sync)
        return;
    const Ref<IOTAEditBlock> block = view->GetBlock();
    if (!block)
        return;
    {
        // Marking the call must not fill with tabs nor lose the block to the caret's moves.
        TEditView* editView = TEditView::Of(Ref<IInterface>(view));
        // Optional because the view may not be one of the editor's own; the block is then marked
        // with the modes as they are.
        std::optional<TScopedEdModes> modes;
        if (editView)
            modes.emplace(editView->EkView, TEdModes{}, TEdModes{TEdMode::OptimalFill, TEdMode::PersistentBlocks});
        const TOTAEditPos start = view->ConvertPos(params.GetCallStartPos());
        const TOTAEditPos end = view->ConvertPos(params.GetCallEndPos());
        view->GetPosition()->Move(start.Line, start.Col);
        block->BeginBlock();
        // Declared after the modes and so destroyed before them: the block is ended while the
        // changed modes still apply.
        const TFinally ended([&] { block->EndBlock(); });
        block->Extend(end.Line, end.Col);
    }

    const auto points = New<TCodeCompletionPoints>();
    for (int j = 0; j < count; ++j) {
        const auto point = New<TCodeCompletionPoint>();
        point->AddOffset(params.GetParmPos(j));
        const std::string name = params.GetParmName(j);
        point->SetName(name);
        point->SetText(name);
        point->SetHint(params.GetParmHint(j));
        point->SetEditable(!SameText(name, "end"));
        points->AddPoint(point);
    }
    // Added once and kept for later runs, and before the run starts, so that its end is heard.
    if (!FSyncEditNotifier.Added())
        FSyncEditNotifier.Add(sync, New<TParameterSyncNotifier>(*this));
    block->SyncEditBlock(points);
}

// Works on the top view rather than FEditor, which was let go when the request that started the
// run ended. A cancelled run, or one without a point named "end", leaves the caret where it is.
void TCodeCompletionManager::OnSyncEdit(const Ref<IOTASyncEditPoints>& points, TOTASyncEditPointEventType event) {
    if (event != TOTASyncEditPointEventType::Accepted || !points)
        return;
    const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
    const Ref<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    if (!view)
        return;
    for (int i = 0; i < points->GetCount(); ++i)
        if (const Ref<IOTASyncEditPoint> point = points->GetPoints(i);
            point && point->GetName() == "end" && point->GetCount() > 0) {
            view->SetCursorPos(view->ConvertPos(point->GetOffset(0)));
            return;
        }
}

}  // namespace tavrin
