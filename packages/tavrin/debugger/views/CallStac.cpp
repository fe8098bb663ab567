#include "tavrin/debugger/views/CallStac.h"

#include <QMouseEvent>
#include <QScrollBar>

#include "base/Settings.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {


namespace {

constexpr char CallStackSection[] = "CallStackWindow";
constexpr char CallStackCaption[] = "Call Stack";
constexpr char NotAccessible[] = "Process is not accessible";

bool ProgramRuns() {
    using enum TOTAProcessState;
    const TOTAProcessState state = DebugMgr ? DebugMgr->GetProcessState() : NoProcess;
    return DebugMgr && DebugMgr->GetCurrentProcess() && (state == Running || state == Stopping);
}
constexpr int ImageMargin = 4;
constexpr char SettingsSection[] = "Debugging", FullyQualifiedKey[] = "Fully Qualified Stack Frames";
constexpr int CallStackMenuHelp = 4705;

std::optional<TObject> Listener;

/// The inspector package's locals, which load first if the package still waits to be needed.
Ref<ICallStackLocals> Locals() {
    LoadIDEPackagesWhenNeeded();
    return Service<ICallStackLocals>();
}

}  // namespace

TCallStackWindow::TCallStackWindow()
    : TDockableForm(CallStackSection, CallStackCaption),
      FTree(new TVirtualTree("CallStackTree")),
      FStunLater(std::make_unique<TTimer>([this] {
          if (!TCallStackList::Accessible())
              return TerminateDebugUpdate();
          Stun(true);  // The stack has not come yet.
      })),
      FPaintLater(std::make_unique<TTimer>([this] { FTree->Invalidate(); })) {
    if (HasAppIniFile())
        FFullQualStack = AppIniFile().ReadBool(SettingsSection, FullyQualifiedKey, true);
    DefaultEdge = TDockEdge::Left;
    FTree->SetMultiSelect(true);
    FTree->SetNodeHeight(16);
    FTree->OnGetText = [this](TVirtualNode& node, int) -> std::string {
        // A dirty row shows what it showed until its header has been fetched again.
        const TCallListItem* item = FList.Item(node.Index());
        if (!FStunned && TCallStackList::Accessible() && (!item || item->Dirty))
            PostFetch();
        return GetHeaderText(node.Index());
    };
    FTree->OnGetImage = [this](TVirtualNode& node, int) -> QIcon {
        if (FStunned || !TCallStackList::Accessible() || !FList.Item(node.Index()))
            return {};
        const int row = node.Index();
        if (row == 0)
            return GutterIcon(TGutterGlyph::ExecutionPoint);
        // Asked of a stack that an evaluation holds, they would read as none until the next stop.
        if (FList.StatesUnasked(row) && !FramesReadable())
            return {};
        switch (FList.BreakpointState(row)) {
            // Set in the process the caller runs in, as the gutter shows it beside the line.
            case TCallItemBreakpointState::Enabled: return GutterIcon(TGutterGlyph::VerifiedBreakpoint);
            case TCallItemBreakpointState::Disabled: return GutterIcon(TGutterGlyph::DisabledVerifiedBreakpoint);
            default: break;
        }
        return GutterIcon(FList.DebugInfoState(row) == TCallItemDebugInfoState::HasDebug ? TGutterGlyph::CodeLine
                                                                                         : TGutterGlyph::NoDebugCode);
    };
    FTree->OnFocusChanged.Add(this, [](TVirtualNode* node) {
        if (const auto frames = node ? Service<ICallStackFrames>() : nullptr; frames && TCallStackList::Accessible())
            frames->FrameChosen(node->Index() + 1);
    });
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (hit.Node)
            ViewSourceAndLocals();
    });
    FTree->OnEnter.Add(this, [this](TVirtualNode&) { ViewSourceAndLocals(); });
    FTree->OnContextMenu.Add(this, [this](QPoint position) { LocalMenu()->Popup(position); });
    Connect(FTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        ShowHeldRows();
        PostFetch();
    });
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    SetBody(FTree);
    BuildMenu();
    UpdateCaption();
}

TCallStackWindow::~TCallStackWindow() {
    if (HasAppIniFile())
        AppIniFile().WriteBool(SettingsSection, FullyQualifiedKey, FFullQualStack);
    FListener.reset();
    Expire();
}

void TCallStackWindow::BuildMenu() {
    auto* menu = new TMenu("CallStackMenu", {}, this);
    SetHelpContext(menu, CallStackMenuHelp);
    const auto canView = [this] { return TCallStackList::Accessible() && FocusedRow() >= 0; };
    const auto add = [&](TActionInfo info) { return menu->Add(DockActionList->Add(std::move(info))); };
    add({.Name = "ViewSourceItem", .Caption = "&View Source", .Execute = [this] { EditViewSource(true); },
         .Enabled = canView});
    add({.Name = "EditSourceItem", .Caption = "Edit &Source", .Execute = [this] { EditViewSource(false); },
         .Enabled = canView});
    add({.Name = "ViewLocalsItem",
         .Caption = "View &Locals",
         .Execute = [this] { ViewLocals(true); },
         .Enabled = canView,
         .Visible = [] { return Locals() != nullptr; }});
    add({.Name = "ToggleBreakpointItem",
         .Caption = "Toggle &Breakpoint",
         .Execute = [this] { ToggleBreakpoint(); },
         .Enabled =
             [this] {
                 const int row = FocusedRow();
                 const auto debugger = DebugMgr->GetCurrentDebugger();
                 return TCallStackList::Accessible() && row >= 1 && debugger &&
                        debugger->CanToggleBreakpointOnFrame(row + 1);
             },
         .Checked =
             [this] {
                 const int row = FocusedRow();
                 const auto debugger = DebugMgr->GetCurrentDebugger();
                 return row >= 1 && debugger && TCallStackList::Accessible() && debugger->GetFrameBreakpoint(row + 1);
             }});
    menu->AddSeparator("N1");
    add({.Name = "FullyQualifiedItem",
         .Caption = "Show &Fully Qualified Names",
         .Execute = [this] { SetFullyQualified(!FFullQualStack); },
         .Checked = [this] { return FFullQualStack; }});
    menu->Add(ZoomWindowCmd, "ZoomWindowItem");
    menu->Add(CloseWindowCmd, "CloseWindowItem");
    SetLocalMenu(menu);
}

int TCallStackWindow::FocusedRow() const {
    TVirtualNode* node = FTree->FocusedNode();
    return node ? node->Index() : -1;
}

void TCallStackWindow::SetFullyQualified(bool on) {
    FFullQualStack = on;
    DebugUpdate();
}

void TCallStackWindow::UpdateCaption() { setWindowTitle(ToQt(GetDebugViewCaption(CallStackCaption))); }

std::string TCallStackWindow::GetHeaderText(int row) {
    if (FStunned || !TCallStackList::Accessible())
        return row == 0 ? NotAccessible : "";
    return FList.Header(row);
}

void TCallStackWindow::DebugUpdate() {
    FPreparing = false;
    if (TCallStackList::Accessible())
        ThreadDebugUpdate();
    else if (ProgramRuns()) {
        FList.Outdate();
        Stun(false);  // What it showed stays until the program has run for longer than a step.
    }
    else
        TerminateDebugUpdate();
}

void TCallStackWindow::ThreadDebugUpdate() {
    UpdateCaption();
    FPreparing = false;
    if (TCallStackList::Accessible()) {
        // Another thread's stack is another stack, as a new stop's is.
        if (const IOTAThread* thread = DebugMgr->GetCurrentThread().Get();
            std::exchange(FShownThread, thread) != thread)
            UnpickCallers();
        // The stack is asked of the debugger without waiting; until it has answered, what shows is greyed.
        if (!TCallStackList::Prepare([self = TWeak<TCallStackWindow>(this)] {
                if (self)
                    self->DebugUpdate();
            })) {
            FPreparing = true;
            FList.Outdate();
            Stun(false);
            return;
        }
        FStunLater->Stop();
        // Rows that show, not greyed, stay until the new ones in view are read.
        const bool showing = !FStunned && FTree->RootNodeCount() > 0 && FTree->isVisible();
        if (showing && !FPaintLater->Running())
            FPaintLater->StartOnce(StunDelay);
        Refresh(!showing);
        UpdateCallStack();
        return;
    }
    TerminateDebugUpdate();
}

void TCallStackWindow::UnpickCallers() {
    for (TVirtualNode* node : FTree->SelectedNodes())
        if (node->Index() > 0)
            FTree->SetSelected(node, false);
    if (const TVirtualNode* focused = FTree->FocusedNode(); focused && focused->Index() > 0)
        FTree->SetFocusedNode(nullptr);
}

void TCallStackWindow::TerminateDebugUpdate() {
    UpdateCaption();
    Refresh();
    Stun(true);
}

void TCallStackWindow::Stun(bool now) {
    FPaintLater->Stop();
    if (FStunned)
        return FStunLater->Stop();
    if (!now) {
        if (!FStunLater->Running())
            FStunLater->StartOnce(StunDelay);
        return;
    }
    FStunLater->Stop();
    FStunned = true;
    FTree->Invalidate();
}

void TCallStackWindow::Refresh(bool paint) {
    const int count = FList.Update();
    if (FTree->RootNodeCount() == count) {
        if (paint)
            FTree->Invalidate();
    } else
        FTree->SetRootNodeCount(count);
    FTree->setEnabled(TCallStackList::Accessible());
}

bool TCallStackWindow::FramesReadable() {
    if (FFramesAwaited)
        return false;
    FFramesAwaited = !TCallStackList::Prepare([self = TWeak<TCallStackWindow>(this)] {
        if (!self)
            return;
        self->FFramesAwaited = false;
        self->FTree->Invalidate();
    });
    return !FFramesAwaited;
}

void TCallStackWindow::PostFetch() {
    if (std::exchange(FFetchPosted, true))
        return;
    Post(this, [this] {
        FFetchPosted = false;
        UpdateCallStack();
    });
}

void TCallStackWindow::UpdateCallStack(bool allRows) {
    // The rows of the stack that is being read are fetched once it has come; until then those in the window are an
    // earlier stop's, and the thread's frames not theirs.
    if (FPreparing)
        return;
    std::optional<std::pair<int, int>> rows;
    if (!allRows)
        rows = RowsInView();
    const auto changed = [self = TWeak<TCallStackWindow>(this)](int row) {
        if (self)
            self->HeaderRead(row);
    };
    switch (FList.Fetch(rows, FFullQualStack, changed)) {
        case TCallStackList::TFetch::Inaccessible: return Stun(!ProgramRuns());
        case TCallStackList::TFetch::NotReady:
            // A thread that tells when its stack frees is asked again then; any other once the IDE is idle.
            if (FStackAwaited)
                return;
            FStackAwaited = !TCallStackList::Prepare([self = TWeak<TCallStackWindow>(this), allRows] {
                if (!self)
                    return;
                self->FStackAwaited = false;
                self->UpdateCallStack(allRows);
            });
            if (!FStackAwaited)
                DebugMgr->DebuggerActionQueue.Add(this, "UpdateCallStack", &TCallStackWindow::UpdateCallStack,
                                                  allRows);
            return;
        case TCallStackList::TFetch::Done:
            FStunned = false;
            PaintFetched();
            return;
    }
}

void TCallStackWindow::PaintFetched() {
    if (FPaintLater->Running()) {
        if (const auto [first, last] = RowsInView(); FList.ValuesComing(first, last))
            return;
        FPaintLater->Stop();
    }
    FTree->Invalidate();
}

void TCallStackWindow::ShowHeldRows() {
    if (!FPaintLater->Running())
        return;
    FPaintLater->Stop();
    FTree->Invalidate();
}

std::pair<int, int> TCallStackWindow::RowsInView() const {
    TVirtualNode* top = FTree->TopNode();
    const int first = top ? top->Index() : 0;
    const int rowHeight = std::max(FTree->CellRect(top).height(), 1);
    return {first, first + FTree->viewport()->height() / rowHeight + 1};
}

void TCallStackWindow::HeaderRead(int row) {
    if (FPreparing)
        return;
    // The row shows what it showed until it is fetched again: one in view at the next turn, where the rows read
    // meanwhile are painted together, once; one out of view once it scrolls in.
    FList.HeaderChanged(row);
    if (const auto [first, last] = RowsInView(); row >= first && row <= last)
        PostFetch();
}

void TCallStackWindow::EditViewSource(bool viewOnly) {
    const int row = FocusedRow();
    if (row < 0 || !TCallStackList::Accessible())
        return;
    TShowModes modes{smFrozenLine, smError, smOpenedDuringDebugging};
    if (viewOnly && !StayOnTop())
        modes.Set(smBehind);
    if (const TOTASourceLocation location = FList.Location(row); !location.FileName.empty())
        ShowInEditor(location.FileName, location.Line, 1, modes, this);
    else if (const auto frames = Service<ICallStackFrames>())
        frames->ViewFrameCode(row + 1, modes.Has(smBehind) ? this : nullptr);
}

void TCallStackWindow::ViewLocals(bool focus) {
    if (const auto locals = Locals())
        locals->ViewLocals(FocusedRow() + 1, focus);
}

void TCallStackWindow::ViewSourceAndLocals() {
    EditViewSource(true);
    ViewLocals(false);
}

void TCallStackWindow::ToggleBreakpoint() {
    ToggleBreakpoint(FocusedRow());
}

void TCallStackWindow::ToggleBreakpoint(int row) {
    const auto debugger = DebugMgr->GetCurrentDebugger();
    if (row < 1 || row >= FList.Count() || !debugger)
        return;
    debugger->ToggleBreakpointOnFrame(row + 1);
    FTree->InvalidateNode(FTree->Child(nullptr, row));
}

bool TCallStackWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree && watched != FTree->viewport())
        return TDockableForm::eventFilter(watched, event);
    switch (event->type()) {
        // What the user clicks, scrolls or moves to acts on the rows of this stop: they show before it does.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ContextMenu: ShowHeldRows(); break;
        default: break;
    }
    if (watched != FTree->viewport() || event->type() != QEvent::MouseButtonRelease)
        return TDockableForm::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const THitInfo hit = FTree->HitTest(mouse->pos());
    if (mouse->button() == Qt::LeftButton && hit.Node) {
        const QRect cell = FTree->CellRect(hit.Node);
        // The image stands first in the cell, after the style's margin.
        const bool onImage = mouse->pos().x() < cell.left() + FTree->iconSize().width() + ImageMargin;
        if (hit.Part == THitInfo::TPart::Indent || (hit.Part == THitInfo::TPart::Item && onImage))
            ToggleBreakpoint(hit.Node->Index());
    }
    return TDockableForm::eventFilter(watched, event);
}

void TCallStackWindow::Subscribe() {
    if (FListener)
        return;
    const TObject* on = &FListener.emplace();
    TDebuggerMgr& manager = *DebugMgr;
    const auto update = [this] { DebugUpdate(); };
    // An ended process may leave another one stopped, which the window then shows.
    for (const auto state : {TOTAProcessState::Running, TOTAProcessState::Terminated})
        manager.GetProcessEvent(state).Add(on, update);
    // A new stop has a new stack, marked by the arrow on its top frame: a caller's row that the user picked at the
    // stop before stays highlighted no longer. The top frame's row stays as it is, so that the rows of the stop
    // before are not painted again before the new ones have come.
    for (const auto state : {TOTAProcessState::Stopped, TOTAProcessState::Exception})
        manager.GetProcessEvent(state).Add(on, [this] {
            UnpickCallers();
            DebugUpdate();
        });
    manager.EvCurrentProcessChanged.Add(on, update);
    manager.EvProcessDestroyed.Add(on, update);
    manager.EvCurrentThreadChanged.Add(on, [this] { ThreadDebugUpdate(); });
    // The calls' names may be spelled as declared at last: the frames are read again as for the same thread.
    manager.EvDeclaredSpellingChanged.Add(on, [this] { ThreadDebugUpdate(); });
    manager.EvCurrentDebuggerChanged.Add(on, update);
    // A write of memory may change the arguments that the headers show, which are read again without waiting.
    manager.EvProcessMemoryChanged.Add(on, [this] { ThreadDebugUpdate(); });
    const auto breakpointsChanged = [this] {
        FList.BreakpointsChanged();
        FTree->Invalidate();
    };
    TBreakpointManager& breakpoints = manager.Breakpoints;
    for (auto* event : {&breakpoints.EvSourceBreakpointAdded, &breakpoints.EvSourceBreakpointChanged,
                        &breakpoints.EvSourceBreakpointDeleted})
        event->Add(on, breakpointsChanged);
    for (auto* event :
         {&breakpoints.EvBreakpointAdded, &breakpoints.EvBreakpointChanged, &breakpoints.EvBreakpointDeleted})
        event->Add(on, breakpointsChanged);
}

void TCallStackWindow::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    Subscribe();
    DebugUpdate();
}

void TCallStackWindow::hideEvent(QHideEvent* event) {
    TDockableForm::hideEvent(event);
    FListener.reset();
}

TEditState TCallStackWindow::GetEditState() {
    TEditState state;
    state.Set(TEditAbility::CanSelectAll, FTree->RootNodeCount() > 0);
    state.Set(TEditAbility::CanCopy, FTree->SelectedCount() > 0);
    return state;
}

bool TCallStackWindow::EditAction(TEditAction action) {
    switch (action) {
        case TEditAction::Copy: SetClipboardText(Trim(ReplaceStr(FTree->SelectedText(), "\t", ""))); return true;
        case TEditAction::SelectAll:
            for (int index = 0; index < FTree->RootNodeCount(); ++index)
                FTree->SetSelected(FTree->Child(nullptr, index), true);
            return true;
        default: return false;
    }
}

void InitCallStackWindow() {
    RegisterDesktopFormClass(CallStackSection, CallStackSection, []() -> TDesktopForm* {
        const auto windows = Service<TDebugWindows>();
        return windows ? &windows->CallStackWindow.Get() : nullptr;
    });
    Listener.emplace();
    MainFormDestroyed().Add(&*Listener, [] {
        if (const auto windows = Service<TDebugWindows>())
            windows->CallStackWindow.Reset();
    });
}

void DoneCallStackWindow() {
    Listener.reset();
    UnregisterDesktopFormClass(CallStackSection);
    if (const auto windows = Service<TDebugWindows>())
        windows->CallStackWindow.Reset();
}

}  // namespace tavrin
