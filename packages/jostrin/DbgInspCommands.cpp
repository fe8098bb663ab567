/*
 * Carries out what the user asks of an inspector window: a menu is built once, its entries ask the
 * window's state when shown, and each command works on the selected row or on the inspected value
 * as a whole. Commands that need the kernel may get their answer at once, later or as a refusal
 * because it is busy; each of these is handled apart, so the window need not block on evaluation.
 * Display switches and a new range end in a fresh read of the rows. Commands that move this window
 * to another value first put the current name in the history, from which it can be chosen again,
 * locals together with their frame number.
 */
#include "jostrin/DbgInsp.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

#include "base/Format.h"
#include "base/Text.h"
#include "controls/InspListBox.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "jostrin/Range.h"
#include "jostrin/VornDebugProCmd.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

// The commands of the inspector window: its local menu, the history of expressions and the changing of values.
namespace jostrin {
namespace {

constexpr size_t MaxHistory = 100;
constexpr char CannotChange[] = "Cannot change value:  Invalid expression entered";

/// What the kernel said about its last failure, or the fallback when it said nothing.
std::string KernelErrorText(std::string_view fallback) {
    // The fallback is returned in each of these cases: no kernel, a kernel without a session, a
    // failed GetLastError, or an error with empty text.
    vorn::TErrInfo info;
    if (vorn::TDebugKernel* kernel = drossel::DebuggerKernel(); kernel && kernel->HasSession())
        if (vorn::IsOk(kernel->GetVornSession()->GetLastError(info)) && !info.Text.empty())
            return info.Text;
    return std::string(fallback);
}

/// A value that the user changes: its expression is evaluated, then given the new value, each without waiting for
/// the kernel; `done` hears whether it took the value.
class TValueChange : public IOTAThreadNotifier {
public:
    TValueChange(drossel::TThread& thread, std::string expression, std::string value, std::function<void(bool)> done)
        : FThread(&thread), FExpression(std::move(expression)), FValue(std::move(value)), FDone(std::move(done)) {}

    // Both phases, evaluating and modifying, can end at once or be deferred. An immediate result
    // goes straight to Evaluated; a deferred one arrives there through EvaluateComplete, so the
    // steps after it are the same.
    void Start() {
        const TOTAEvaluation evaluated = FThread->Evaluate({.Expression = FExpression, .NoWait = true});
        if (evaluated.Result == TOTAEvaluateResult::Deferred)
            Listen();
        else
            Evaluated(evaluated);
    }
    void EvaluateComplete(const std::string&, const TOTAEvaluation& result) override { Evaluated(result); }
    // The last step of a deferred change. Anything but Ok, an evaluation error included, counts as
    // not changed.
    void ModifyComplete(const std::string&, const TOTAEvaluation& result) override {
        Finish(result.Result == TOTAEvaluateResult::Ok);
    }

private:
    void Listen() {
        // One registration serves both phases. If the evaluation was deferred, the notifier is
        // already added when Modify is deferred too, and adding it again is skipped.
        if (!FNotifier.Added())
            FNotifier.Add(FThread, this);
    }
    void Evaluated(const TOTAEvaluation& result) {
        if (result.Result != TOTAEvaluateResult::Ok)
            return Finish(false);
        // Modify gets only the new value, not the expression, so it relies on the evaluation just
        // completed. A failed evaluation must therefore end the change before this point.
        const TOTAEvaluation modified = FThread->Modify(FValue);
        if (modified.Result == TOTAEvaluateResult::Deferred)
            Listen();
        else
            Finish(modified.Result == TOTAEvaluateResult::Ok);
    }
    void Finish(bool changed) {
        // Removing the notifier may drop the last reference to this object, so one is held here
        // until `done` has run.
        const Ref<TValueChange> keep = this;
        FNotifier.Remove();
        // Taking FDone out before the call means that it runs at most once, even if Finish is
        // reached again.
        if (auto done = std::exchange(FDone, nullptr))
            done(changed);
    }

    Ref<drossel::TThread> FThread;
    std::string FExpression, FValue;
    std::function<void(bool)> FDone;
    TNotifierSlot<drossel::TThread> FNotifier;
};

}  // namespace

// Puts the name at the front, so the newest comes first and no name stands twice: adding b to {a,
// b, c} gives {b, a, c}. `name` must not view a string held in `history`, because matching entries
// are erased before it is copied.
void AddToHistory(std::vector<std::string>& history, std::string_view name) {
    if (name.empty())
        return;
    std::erase_if(history, [name](const std::string& each) { return SameText(each, name); });
    history.insert(history.begin(), std::string(name));
    // When 100 names are held and a new one comes in, the list grows to 101 and the last, the one
    // used longest ago, is dropped.
    if (history.size() > MaxHistory)
        history.resize(MaxHistory);
}

// Wraps the expression in a cast written for the given evaluator. With type TFoo and expression p,
// 0 and 8 give TFoo(p) and 7 gives (TFoo)(p). A number not listed gives nullopt, on which TypeCast
// does nothing.
std::optional<std::string> TypeCastExpression(uint32_t evaluatorType, std::string_view type,
                                              std::string_view expression) {
    // The kernel's Pascal evaluator casts as Pascal does, whatever number it goes by.
    switch (evaluatorType) {
        case 0:
        case 8:
        case vorn::PascalEvaluator: return Format("%s(%s)", type, expression);
        case 7: return Format("(%s)(%s)", type, expression);
        default: return std::nullopt;
    }
}

// The lambdas for Enabled, Visible and Checked read the window's state when they are called, not
// now, so the menu need not be rebuilt when the value, the selection or the process changes.
void TDebugInspector::BuildMenu() {
    auto* menu = new TMenu("LocalPopupMenu", {}, this);
    const auto add = [menu](TActionInfo info) { return menu->Add(std::move(info)); };
    add({.Name = "RangeItem",
         .Caption = "&Range...",
         .Execute = [this] { ChooseRange(); },
         .Enabled =
             [this] {
                 return ProcessStopped() && !FLocked && FCategory == TMemberType::DataMembers && FInspector &&
                        Kernel() && (Kernel()->GetStatus() & kernel_bits::StatusHasRange);
             },
         // Only an array has a range of elements to choose.
         .Visible = [this] { return Kernel() && (Kernel()->GetStatus() & kernel_bits::StatusHasRange); }});
    add({.Name = "ChangeItem",
         .Caption = "&Change...",
         .Execute = [this] { ChangeSelected(); },
         .Enabled = [this] { return CanChangeSelected(); }});
    add({.Name = "ShowInheritedItem",
         .Caption = "&Show Inherited",
         .Execute = [this] { ToggleShowInherited(); },
         .Enabled = [this] { return ProcessStopped() && !FLocked && !ValueBad(); },
         .Checked = [this] { return FShowInherited; }});
    add({.Name = "ShowFullyQualifiedNamesItem",
         .Caption = "Show Fully &Qualified Names",
         .Execute = [this] { ToggleFullyQualifiedNames(); },
         .Enabled = [this] { return ProcessStopped() && !FLocked && !ValueBad(); },
         .Checked = [this] { return FShowFullyQualifiedNames && ProcessStopped(); }});
    TMenu* sortBy = menu->AddSubMenu("SortByItem", "Sort &By");
    sortBy->Add({.Name = "SortByDeclarationOrderItem",
                 .Caption = "&Declaration Order",
                 .Execute = [this] { SetSortByName(false); },
                 .Checked = [this] { return !FAlphaSorted; }});
    sortBy->Add({.Name = "SortByNameItem",
                 .Caption = "&Name",
                 .Execute = [this] { SetSortByName(true); },
                 .Checked = [this] { return FAlphaSorted; }});
    // Only members have names to sort by: an array's elements stand in the order of their indexes, and a plain value
    // has neither.
    menu->Opening.Add(this, [this, sortBy] {
        sortBy->menuAction()->setVisible(Kernel() && Kernel()->GetKind() == KindWithMembers &&
                                         !(Kernel()->GetStatus() & kernel_bits::StatusHasRange));
    });
    // The sort entries carry no Enabled test of their own; they are switched together each time
    // the submenu is about to show.
    Connect(sortBy, &QMenu::aboutToShow, this, [this, sortBy] {
        for (QAction* action : sortBy->actions())
            action->setEnabled(ProcessStopped() && !FLocked && !ValueBad());
    });
    menu->AddSeparator("N1");
    add({.Name = "LocalInspectItem",
         .Caption = "&Inspect",
         .Execute = [this] { InspectSelected(); },
         .Enabled = [this] { return CanInspectSelected(); }});
    add({.Name = "DescendItem",
         .Caption = "&Descend",
         .Execute = [this] { DescendSelected(); },
         .Enabled = [this] { return CanInspectSelected(); }});
    // Watch and Evaluate/Modify hand on the row's FullName, so a row without one cannot be used
    // for them. Inspect and Descend go by the row's index and need no name.
    const auto selectedHasExpression = [this] {
        const int row = SelectedRow();
        return CanInspectSelected() && row >= 0 && !FRows[row].FullName.empty();
    };
    add({.Name = "LocalWatchItem",
         .Caption = "&Watch",
         .Execute = [this] { WatchSelected(); },
         .Enabled = selectedHasExpression});
    add({.Name = "LocalEvaluateModifyItem",
         .Caption = "&Evaluate/Modify",
         .Execute = [this] { EvaluateSelected(); },
         .Enabled = selectedHasExpression});
    TMenu* visualizers = menu->AddSubMenu("LocalVisualizersItem", "Visualizers");
    // Whether the submenu appears depends on the type of the selected row, so it is decided again
    // at each opening. It stays hidden when no viewer is registered for that type.
    menu->Opening.Add(this, [this, visualizers] {
        const int row = SelectedRow();
        visualizers->menuAction()->setVisible(
            CanInspectSelected() && row >= 0 && !FRows[row].Type.empty() && tavrin::DebugMgr &&
            !tavrin::DebugMgr->GetExternalViewerVisualizersForType(FRows[row].Type).empty());
    });
    visualizers->Opening.Add(this, [this, visualizers] {
        // The entries belong to the row selected at the last opening; without clearing, those of
        // the new row would be added below them.
        visualizers->clear();
        const int row = SelectedRow();
        if (row < 0)
            return;
        // The viewers are given a point on the list's left edge, halfway down: for a list 300
        // high, y is 150 from its top.
        const QPoint place = ActiveList()->mapToGlobal(QPoint(0, ActiveList()->height() / 2));
        tavrin::PopulateMenuWithExternalViewers(
            *visualizers, {{RowExpression(FRows[row]), FRows[row].Type, FRows[row].Value}, place.x(), place.y()});
    });
    menu->AddSeparator("N2");
    add({.Name = "NewExpressionItem",
         .Caption = "&New Expression...",
         .Execute = [this] { NewExpression(); },
         .Enabled = [this] { return ProcessStopped() && !FLocked; }});
    add({.Name = "TypeCastItem",
         .Caption = "&Type Cast...",
         .Execute = [this] { TypeCast(); },
         .Enabled =
             [this] {
                 return ProcessStopped() && !FLocked && !ValueBad() && FInspector && Kernel() &&
                        Kernel()->GetKind() != KindDataOnly;
             }});
    // The item is looked up by name at opening time. It is added only below, and LocalMenu() is
    // set at the end of this method, so neither could be used here directly.
    menu->Opening.Add(this, [this] {
        // The Pascal evaluator binds as the evaluators that the command was made for do.
        if (QAction* bind = FindMenuItem(LocalMenu(), "BindToLocationItem"))
            bind->setVisible(FEvalType == 7 || FEvalType == 8 || FEvalType == vorn::PascalEvaluator);
    });
    add({.Name = "BindToLocationItem",
         .Caption = "&Bind to Object",
         .Execute = [this] { BindToObject(); },
         .Enabled = [this] { return ProcessStopped() && !FLocked && !ValueBad() && !FBound && Kernel(); }});
    DockActionList->Add({.Name = "HistoryItem", .Caption = "History", .Shortcut = "Ctrl+Down", .Execute = [this] {
                             ShowHistoryMenu();
                         }});
    // This action has no Enabled test, so the check is made when the key is pressed.
    DockActionList->Add(
        {.Name = "AltInspectItem", .Caption = "AltInspectItem", .Shortcut = "Return", .Execute = [this] {
             if (CanInspectSelected())
                 InspectSelected();
         }});
    SetLocalMenu(menu);
    // A second menu, apart from the local one, which ViewVisualizerItem clears and fills on each
    // use.
    FVisualizerPopupMenu = new TMenu("VisualizerPopupMenu", {}, this);
}

// The flag has to be set before UpdateInspector, which reads the rows anew under it. The other
// display switches keep the same order.
void TDebugInspector::ToggleShowInherited() {
    FShowInherited = !FShowInherited;
    SetDisplayFlag(TExpressionInspectorDisplayFlag::ShowInherited, FShowInherited);
    UpdateInspector();
}

void TDebugInspector::ToggleFullyQualifiedNames() {
    FShowFullyQualifiedNames = !FShowFullyQualifiedNames;
    SetDisplayFlag(TExpressionInspectorDisplayFlag::FullyQualifiedNames, FShowFullyQualifiedNames);
    UpdateInspector();
}

void TDebugInspector::SetSortByName(bool byName) {
    // Choosing the order already in force returns here and spares a needless read.
    if (byName == FAlphaSorted)
        return;
    FAlphaSorted = byName;
    SetDisplayFlag(TExpressionInspectorDisplayFlag::SortByName, FAlphaSorted);
    UpdateInspector();
}

bool TDebugInspector::CanInspectSelected() {
    const int row = SelectedRow();
    // SelectedRow is negative when no row is selected, so that test must stand before FRows is
    // indexed.
    return ProcessStopped() && !FLocked && !ValueBad() && row >= 0 &&
           FRows[row].Flags.Has(TExpressionInspectorMemberFlag::Inspectable);
}

// Serves both as the menu's test and as the guard in ChangeSelected, so a call that does not come
// through the menu is held to the same conditions.
bool TDebugInspector::CanChangeSelected() {
    const int row = SelectedRow();
    if (!ProcessStopped() || FLocked || row < 0)
        return false;
    return FRows[row].Flags.Has(TExpressionInspectorMemberFlag::Modifiable);
}

void TDebugInspector::ViewVisualizerItem() {
    const int row = SelectedRow();
    TInspListBox* list = ActiveList();
    TVirtualNode* node = list->FocusedNode();
    if (row < 0 || !node || !tavrin::DebugMgr)
        return;
    FVisualizerPopupMenu->Clear();
    // The menu opens at the lower edge of the focused cell, at the list's Middle() across.
    const QPoint place = list->viewport()->mapToGlobal(QPoint(list->Middle(), list->CellRect(node).bottom()));
    tavrin::PopulateMenuWithExternalViewers(
        *FVisualizerPopupMenu, {{RowExpression(FRows[row]), FRows[row].Type, FRows[row].Value}, place.x(), place.y()});
    const QList<QAction*> viewers = FVisualizerPopupMenu->actions();
    // A single viewer is started without asking. Several are offered in the menu, and with none
    // nothing happens.
    if (viewers.size() == 1)
        viewers.front()->trigger();
    else if (!viewers.empty())
        FVisualizerPopupMenu->Popup(place);
}

// Gives an expression that the evaluator can take for a row. The row's own FullName comes first;
// otherwise one is built from the inspected value. Without an inspector or a kernel the result is
// empty.
std::string TDebugInspector::RowExpression(const TInspectRow& row) const {
    if (!row.FullName.empty())
        return row.FullName;
    if (!FInspector || !Kernel())
        return {};
    vorn::IVornInspect& kernel = *Kernel();
    // A plain value has no members, so its row stands for the whole expression. A local is reached
    // by its name alone, with no owner before it.
    if (kernel.GetKind() == KindPlain || Ours()->IsLocal())
        return kernel.GetKind() == KindPlain ? kernel.GetFullExpression() : row.Name;
    const std::string whole = kernel.GetFullExpression();
    // An element's name brings its own brackets and a member needs a dot: with List as the whole,
    // [3] gives List[3] and Count gives List.Count.
    return row.Name.starts_with("[") ? Format("%s%s", whole, row.Name) : Format("%s.%s", whole, row.Name);
}

void TDebugInspector::ChooseRange() {
    vorn::IVornInspect* kernel = FInspector ? Kernel() : nullptr;
    if (!kernel)
        return;
    const int start = kernel->GetRangeStart();
    // The number of rows shown, but at least 1, so that an empty list still gives the dialog a
    // usable value.
    const int count = std::max(1, static_cast<int>(FRows.size()));
    TRangeDlg dialog;
    dialog.SetPosition(FMousePos);
    dialog.SetStartVal(start);
    dialog.SetEndVal(count);
    // The window may have gone to another value while the dialog was open. The range is set only
    // if the kernel object is still the one the dialog was filled from and reports no error.
    if (!dialog.Execute() || !FInspector || Kernel() != kernel || kernel->GetError())
        return;
    // Unchanged numbers are skipped only when the range is already limited. Otherwise they are
    // sent, since confirming 0 and 10 on an unlimited array does change its state.
    if (dialog.GetStartVal() == start && dialog.GetEndVal() == count &&
        (kernel->GetStatus() & kernel_bits::StatusRangeLimited))
        return;
    const vorn::TResult set = kernel->SetRange(dialog.GetStartVal(), dialog.GetEndVal());
    if (vorn::IsDeferred(set)) {
        // The rows come once the kernel has read the range.
        FInspector->Refresh(false);
        return;
    }
    if (!vorn::IsOk(set)) {
        ShowError(KernelErrorText(ErrorEvaluating));
        return;
    }
    UpdateInspector();
}

void TDebugInspector::BindToObject() {
    TDebuggerExpressionInspector* ours = FInspector ? Ours() : nullptr;
    // A bind asked again once a read was over binds nothing where the program has gone on meanwhile.
    if (!ours || FBound || !ProcessStopped())
        return;
    // Four outcomes are told apart: Busy asks again later, Deferred waits for the rows, Ok binds
    // at once, and anything else is shown as an error. FBound is set here for Ok alone.
    const TOTAEvaluateResult bound = ours->BindToObject();
    if (bound == TOTAEvaluateResult::Busy) {
        if (Rereading()) {
            // The read under way tells of its rows, and the bind is asked again with them.
            FBindAfterRead = true;
            return;
        }
        // Asked again once the evaluation is over; a bind asked again meanwhile is one.
        drossel::TThread* thread = FThread.Get();
        // The window may be closed before the evaluator is free, so the retry holds it weakly and
        // does nothing if it is gone. The bind goes through the action queue instead of being
        // called from the notification itself.
        const auto retry = [self = TWeak<TDebugInspector>(this)] {
            if (TDebugInspector* inspector = self.Get())
                tavrin::DebugMgr->DebuggerActionQueue.Add(inspector, "BindToObject",
                                                          [inspector] { inspector->BindToObject(); });
        };
        CountBusyRetry();
        // The retry is queued right here when there is no thread to wait on, or when
        // WhenEvaluatorFree returns true.
        if (!thread || thread->WhenEvaluatorFree(retry))
            retry();
        return;
    }
    if (bound == TOTAEvaluateResult::Deferred) {
        // The answer comes with the rows read again.
        FBindingHeard = true;
        return;
    }
    if (bound != TOTAEvaluateResult::Ok) {
        ShowError(UnableToBind);
        return;
    }
    // Once set, this disables the menu item and makes later calls return at the top.
    FBound = true;
    ShowRead();
}

void TDebugInspector::ChangeSelected() {
    const int index = SelectedRow();
    drossel::TThread* thread = FThread.Get();
    if (index < 0 || !thread || !CanChangeSelected())
        return;
    // Copied, not referenced: FRows may be filled anew while the dialog is open.
    const TInspectRow row = FRows[index];
    const auto value = tavrin::ChangeDialog(row.Name, FCategory == TMemberType::Properties ? "" : row.Value,
                                            FMousePos.x(), FMousePos.y());
    // Changing a value to the text that it has sends nothing.
    if (!value || *value == row.Value || FCategory == TMemberType::Methods)
        return;
    // The window goes on meanwhile, and shows the new value once the kernel has written it.
    New<TValueChange>(*thread, RowExpression(row), *value, [self = QPointer(this)](bool changed) {
        // The answer can come after the window has closed. The error is shown regardless, while
        // the debugger is reached only through the guarded pointer.
        if (!changed) {
            ShowError(CannotChange);
            return;
        }
        if (drossel::TDebugger* debugger = self ? self->FDebugger.Get() : nullptr)
            debugger->ProcessMemoryChanged(false);
    })->Start();
}

// Opens the selected member, in this window when `descend` is true, otherwise in a new one beside
// it. Only rows flagged Inspectable are taken, and a plain value has no members to go into.
void TDebugInspector::SubInspect(bool descend) {
    const int index = SelectedRow();
    if (index < 0 || FLocked || !FInspector || !FRows[index].Flags.Has(TExpressionInspectorMemberFlag::Inspectable))
        return;
    if (Kernel() && Kernel()->GetKind() == KindPlain)
        return;
    TOTAEvaluateResult result;
    // The member is named by category and row index, so FRows must stand in the same order as the
    // inspector's own members.
    const Ref<IOTAExpressionInspector> sub = FInspector->SubInspectMember(FCategory, index, result);
    // The cast also gives null when `sub` is null, so the test below covers a failed call as well
    // as a member without a kernel walk.
    auto* member = dynamic_cast<TDebuggerExpressionInspector*>(sub.Get());
    if (!member || !member->VornInspect()) {
        ShowError(member && !member->GetErrorMessage().empty() ? member->GetErrorMessage() : ErrorEvaluating);
        return;
    }
    // A field of the same type (the next element of a list) keeps the row where it is.
    const int select = FCategory == TMemberType::DataMembers && member->GetTypeName() == FInstanceType ? index : 0;
    // The current name goes into the history before this window is handed over to the member.
    if (descend) {
        UpdateInstanceList(FInstanceName);
        CreateDebugInspector(sub, this, {}, NoPoint, select, false);
        return;
    }
    // Beside this inspector, on its screen.
    const QScreen* shows = tessel::ScreenNearest(frameGeometry().center());
    // With no screen at all there is no edge to keep off.
    const QRect screen = shows ? shows->availableGeometry() : QRect(-32'000, -32'000, 64'000, 64'000);
    // The new window goes 5 to the right unless that side is too narrow. On a screen 1920 wide, a
    // window at 1000 with width 300 gives 1569, which fits, so left is 1305. At 1400 the sum is
    // 1969, so left becomes 1131. QRect::right() is one less than the true edge, hence the + 1.
    int left = x() + width() + 5;
    if (x() + width() + 269 > screen.right() + 1)
        left = x() - 269;
    int top = mapToGlobal(QPoint(0, 0)).y();
    // The same for the height: on a screen 1080 high, a top of 700 gives 1106, which is too low,
    // so the window moves up to 289.
    if (top + 406 > screen.bottom() + 1)
        top -= 411;
    CreateDebugInspector(sub, nullptr, {}, QPoint(left, top), select, false);
}

void TDebugInspector::NewExpression() {
    UpdateInstanceList(FInstanceName);
    ShowInspector(this, FMousePos);
}

void TDebugInspector::TypeCast() {
    if (!FInspector || !Kernel() || Kernel()->GetError())
        return;
    const auto type = tavrin::TypeCastDialog(FInstanceName, FInstanceType, FMousePos.x(), FMousePos.y());
    if (!type)
        return;
    // The history is touched only once a cast could be formed, so cancelling the dialog or an
    // evaluator without a cast syntax leaves everything as it was.
    const auto cast = TypeCastExpression(FEvalType, *type, FInstanceName);
    if (!cast)
        return;
    UpdateInstanceList(FInstanceName);
    Inspect(*cast, this, {}, false);
}

void TDebugInspector::WatchSelected() {
    const int index = SelectedRow();
    // The menu enables this, like Evaluate/Modify, only for a row with a FullName; here just the
    // selection and the manager are checked.
    if (index >= 0 && tavrin::DebugMgr)
        tavrin::DebugMgr->AddWatchExpression.Send(FRows[index].FullName);
}

void TDebugInspector::EvaluateSelected() {
    const int index = SelectedRow();
    if (index >= 0)
        tavrin::EvaluateModify(FRows[index].FullName);
}

// Keeps two records in step: the list of names, and the frame number for those names that stand
// for locals. The map is keyed in lower case, so spellings that differ only in case share an
// entry.
void TDebugInspector::UpdateInstanceList(std::string_view name) {
    AddToHistory(FHistory, name);
    const TDebuggerExpressionInspector* ours = Ours();
    if (name.empty())
        return;
    if (ours && ours->IsLocal() && SameText(name, FInstanceName))
        FLocalsInHistory[LowerCase(name)] = ours->FrameNumber();
    else
        FLocalsInHistory.erase(LowerCase(name));
}

void TDebugInspector::ShowHistoryMenu() {
    if (FLocked || FHistory.empty())
        return;
    // It pops up and goes on from the choice: nothing waits for the user meanwhile.
    auto* menu = new QMenu(this);
    menu->setObjectName("InstanceHistoryMenu");
    // The menu is created anew for each showing and deletes itself on closing, so none pile up
    // under the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const std::string& name : FHistory) {
        QAction* action = menu->addAction(ToQt(name));
        action->setCheckable(true);
        action->setChecked(SameText(name, FInstanceName));
        // The name is captured by value, because FHistory is reordered by UpdateInstanceList while
        // the action runs.
        Connect(action, &QAction::triggered, this, [this, name] {
            // The frame is copied out before UpdateInstanceList, which may change or erase this
            // very entry and leave the iterator invalid.
            const auto locals = FLocalsInHistory.find(LowerCase(name));
            const std::optional<int> frame =
                locals != FLocalsInHistory.end() ? std::optional(locals->second) : std::nullopt;
            UpdateInstanceList(FInstanceName);
            if (frame)
                ShowLocals(*frame, *this);
            else
                Inspect(name, this, {}, false);
        });
    }
    // popup() returns at once, unlike exec(), and the menu opens along the lower edge of
    // FInstanceList.
    menu->popup(FInstanceList->mapToGlobal(QPoint(0, FInstanceList->height())));
}

}  // namespace jostrin
