/*
 * Adds the debugger's commands to the editor's local menu once the main form is created. Each
 * command is made twice, for the usual menu and for the one rearranged while debugging, and both
 * share the same callbacks. Those look up the editor control and the caret anew whenever they are
 * called, so no action is tied to one editor. The two public questions, whether one may evaluate
 * and whether one may add watches or breakpoints, rest on the same state of the debugger manager
 * and the active project.
 */
#include "tavrin/debugger/EditorDebugActions.h"

#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/DebugViews.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/editor-core/keymap/CmdConst.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

// Empty without an editor control, without a view in it, or when the view's file has no name.
// Callers then do nothing or answer false.
std::optional<TOTASourceLocation> CaretLocation() {
    TCustomEditControl* control = EditorActionControl();
    TEditView* view = control ? control->CurEditView() : nullptr;
    if (!view || view->GetFileName().empty())
        return std::nullopt;
    return TOTASourceLocation{view->GetFileName(), control->PageState().CaretY()};
}

// Supported decides whether the command is shown at all; CanSetNextStatementHere decides whether a
// shown one can be chosen.
bool SetNextStatementSupported() {
    return DebugMgr->RunCommands.GetSupportedDebugCommands().Has(TDebugCommand::SetNextStatement);
}

bool CanSetNextStatementHere() {
    const auto location = CaretLocation();
    // The command must be enabled in general, and this very line must also be one where execution
    // can go on.
    return location && DebugMgr->RunCommands.GetEnabledDebugCommands().Has(TDebugCommand::SetNextStatement) &&
           DebugMgr->CanSetNextStatement(location->FileName, location->Line);
}

void SetNextStatementHere() {
    // The editor's execution position moves only after the debugger has accepted the line; a
    // refusal leaves it where it was.
    if (const auto location = CaretLocation();
        location && DebugMgr->SetNextStatement(location->FileName, location->Line))
        MoveEditorCPU(location->FileName, location->Line);
}

void ToggleBreakpointHere() {
    if (TCustomEditControl* control = EditorActionControl())
        control->ToggleBreakpoint(false);
}

/// The editor's own command, which asks the IDE's.
std::function<void()> EditorCommand(const char* name) {
    // Keeps the pointer and not a copy of the name, so the name must live as long as the action;
    // pass a constant. The control is looked up when the command runs.
    return [name] {
        if (TCustomEditControl* control = EditorActionControl())
            control->DoCommandExecute(name);
    };
}

bool CanDebugActiveProject() {
    const auto project = MainProjectGroup().GetActiveProject();
    return DebugMgr->GetCurrentDebugger() && DebugMgr->GetIntegratedDebuggingOption() && project &&
           project->GetCanDebugProject();
}

// A running session is enough, even if the active project could not be debugged; without one, the
// project must be able to start one.
bool CanWatchAtCursor() {
    return (DebugMgr->GetCurrentDebugger() && DebugMgr->GetCurrentProcess()) || CanDebugActiveProject();
}

bool BreakpointHere() {
    const auto location = CaretLocation();
    return location && DebugMgr->FindBreakpoint(location->FileName, location->Line);
}

/// A command of the local menu; its twin serves the menu that is rearranged while debugging.
struct TTwinCommands {
    const char* Name;
    const char* Twin;
    const char* Caption;
    const char* TwinCaption;
    const char* Category;
    const char* Icon;
    std::function<void()> Execute;
    // Optional, and given by position: the breakpoint entry passes {} for Enabled and Visible just
    // to reach Checked.
    std::function<bool()> Enabled = {}, Visible = {}, Checked = {};
};

void AddTwins(const TTwinCommands& commands) {
    TEditorActionLists& lists = EditorActionLists();
    // One pass for each list. Name, caption and category differ; the icon and the callbacks are
    // shared, so the twins are enabled, shown and checked alike.
    for (auto [list, name, caption, category] :
         {std::tuple{lists.DebugActionList, commands.Name, commands.Caption, commands.Category},
          {lists.DebugDebugActionList, commands.Twin, commands.TwinCaption, ""}})
        list->Add({.Name = name,
                   .Caption = caption,
                   .Category = category,
                   .Icon = commands.Icon,
                   .Execute = commands.Execute,
                   .Enabled = commands.Enabled,
                   .Visible = commands.Visible,
                   .Checked = commands.Checked});
}

/// The actions of the list from the named one on.
std::vector<TAction*> ActionsFrom(const TActionList& list, std::string_view name) {
    // Works on a copy and leaves the list itself alone. From X, ecGotoCursor, Y it returns
    // ecGotoCursor, Y. If the named action is not there, everything is erased, and MoveToEnd then
    // has nothing to move.
    std::vector<TAction*> actions = list.Actions();
    actions.erase(actions.begin(), std::ranges::find(actions, list.Find(name)));
    return actions;
}

/// The local menu follows the order of its lists, so these go behind what was added since.
void MoveToEnd(TActionList& list, const std::vector<TAction*>& actions) {
    for (TAction* action : actions) {
        // Taken out of its list first, so that Add puts it at the end. Going from front to back
        // keeps the moved actions in their order.
        action->setParent(nullptr);
        list.Add(action);
    }
}

/// A second, hidden item for the call stack, which the key mapping can give a key of its own.
void AddAltCallStackItem() {
    TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "AltViewCallStackItem",
                                                         .Caption = "AltViewCallStackItem",
                                                         .Category = "Debug",
                                                         .Icon = "view-list-tree",
                                                         .Hint = "View Call Stack",
                                                         .Execute =
                                                             [] {
                                                                 if (const auto windows = Service<TDebugWindows>())
                                                                     FocusWindow(windows->CallStackWindow.Get());
                                                             },
                                                         .Visible = [] { return false; }});
    // Hides it from the start, before Visible is first asked.
    command->setVisible(false);
    const auto windows = Service<IDebugWindowsMenu>();
    if (!windows)
        return;
    TMenu& menu = windows->GetDebugWindowsMenu();
    const QList<QAction*> items = menu.actions();
    const qsizetype breakpoints = items.indexOf(FindMenuItem(&menu, "ViewBreakpointsItem"));
    // Goes right behind the breakpoints item. Qt appends when the action to insert before is null,
    // which covers both edge cases: the item is not found, or it is the last one. With five items
    // and the breakpoints item at 4, value(5) is outside the list and gives null.
    menu.insertAction(breakpoints < 0 ? nullptr : items.value(breakpoints + 1), command);
}

// The owner under which the handler and the posted call are registered. It must exist before
// either is added, and destroying it is all that DoneEditorDebugActions does.
std::optional<TObject> Listener;

void AddActions() {
    TEditorActionLists& lists = EditorActionLists();
    // Ours stand just before Run to Cursor.
    const auto gotoCursor = ActionsFrom(*lists.DebugActionList, "ecGotoCursor");
    const auto debugGotoCursor = ActionsFrom(*lists.DebugDebugActionList, "DebugGotoCursor");
    // The two tails above had to be taken before anything is added, or they would hold the new
    // actions too. X, Run to Cursor, Y first becomes X, Run to Cursor, Y, ours; moving the tail to
    // the end then gives X, ours, Run to Cursor, Y.
    AddTwins({"ecToggleBreakpoint",
              "DebugToggleBreakpoint",
              "Toggle Brea&kpoint",
              "Toggle Brea&kpoint",
              "Debug.ToggleBreakpoint",
              "gutter-break",
              ToggleBreakpointHere,
              {},
              {},
              BreakpointHere});
    AddTwins({"ecEvaluateModify", "DebugEvaluateModify", "&Evaluate/Modify...", "Evaluate/&Modify...",
              "Debug.EvaluateModify", "system-run", EditorCommand(sEvaluateModify), CanEvaluate});
    AddTwins({"ecAddWatchAtCursor", "DebugAddWatchAtCursor", "Add &Watch at Cursor", "Add &Watch at Cursor",
              "Debug.AddWatchAtCursor", "view-visible", EditorCommand(sAddWatchAtCursor), CanWatchAtCursor});
    // Hidden when the debugger does not support the command, and merely disabled when it does but
    // the caret's line will not do.
    AddTwins({"ecSetNextStatement", "DebugSetNextStatement", "Set Next Statement", "Set Next Statement",
              "Debug.SetNextStatement", "gutter-execution", SetNextStatementHere, CanSetNextStatementHere,
              SetNextStatementSupported});
    MoveToEnd(*lists.DebugActionList, gotoCursor);
    MoveToEnd(*lists.DebugDebugActionList, debugGotoCursor);
    // Once the debugger's windows have their items, whoever made the menu first.
    Post(&*Listener, AddAltCallStackItem);
}

}  // namespace

bool CanEvaluate() {
    using enum TOTAProcessState;
    const TOTAProcessState state = DebugMgr->GetProcessState();
    // Only Running and Stopping refuse, so a debugger without a process passes this test:
    // constants can be evaluated without a program.
    return DebugMgr->GetCurrentDebugger() && state != Running && state != Stopping && !BuildInProgress();
}

bool CanAddWatchesAndBreakpoints() {
    // Any process counts here, not just the current one as in CanWatchAtCursor.
    return DebugMgr->GetProcessCount() > 0 || CanDebugActiveProject();
}

void InitEditorDebugActions() {
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddActions);
}

void DoneEditorDebugActions() {
    Listener.reset();
}

}  // namespace tavrin
