#include "tavrin/debugger/EditorDebugActions.h"

#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor-core/keymap/CmdConst.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/ShowSource.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"

namespace tavrin {
namespace {

std::optional<TOTASourceLocation> CaretLocation() {
    TCustomEditControl* control = EditorActionControl();
    TEditView* view = control ? control->CurEditView() : nullptr;
    if (!view || view->GetFileName().empty())
        return std::nullopt;
    return TOTASourceLocation{view->GetFileName(), control->CaretY()};
}

bool SetNextStatementSupported() {
    return DebugMgr->GetSupportedDebugCommands().Has(TDebugCommand::SetNextStatement);
}

bool CanSetNextStatementHere() {
    const auto location = CaretLocation();
    return location && DebugMgr->GetEnabledDebugCommands().Has(TDebugCommand::SetNextStatement) &&
           DebugMgr->CanSetNextStatement(location->FileName, location->Line);
}

void SetNextStatementHere() {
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

bool CanWatchAtCursor() {
    return (DebugMgr->GetCurrentDebugger() && DebugMgr->GetCurrentProcess()) || CanDebugActiveProject();
}

bool BreakpointHere() {
    const auto location = CaretLocation();
    return location && DebugMgr->FindBreakpoint(location->FileName, location->Line);
}

/// The command of the local menu, and its twin for the menu that is rearranged while debugging.
void AddTwins(const char* name, const char* twin, const char* caption, const char* category,
              std::function<void()> execute, std::function<bool()> enabled, std::function<bool()> visible,
              std::function<bool()> checked) {
    TEditorActionLists& lists = EditorActionLists();
    for (auto [list, actionName, withCategory] :
         {std::tuple{lists.DebugActionList, name, category}, {lists.DebugDebugActionList, twin, ""}})
        list->Add({.Name = actionName,
                   .Caption = caption,
                   .Category = withCategory,
                   .Execute = execute,
                   .Enabled = enabled,
                   .Visible = visible,
                   .Checked = checked});
}

std::optional<TObject> Listener;

void AddActions() {
    AddTwins("ecToggleBreakpoint", "DebugToggleBreakpoint", "Toggle Brea&kpoint", "Debug.ToggleBreakpoint",
             ToggleBreakpointHere, {}, {}, BreakpointHere);
    TEditorActionLists& lists = EditorActionLists();
    lists.DebugActionList->Add({.Name = "ecEvaluateModify",
                                .Caption = "&Evaluate/Modify...",
                                .Category = "Debug.EvaluateModify",
                                .Execute = EditorCommand(sEvaluateModify),
                                .Enabled = CanEvaluate});
    lists.DebugDebugActionList->Add({.Name = "DebugEvaluateModify",
                                     .Caption = "Evaluate/&Modify...",
                                     .Execute = EditorCommand(sEvaluateModify),
                                     .Enabled = CanEvaluate});
    AddTwins("ecAddWatchAtCursor", "DebugAddWatchAtCursor", "Add &Watch at Cursor", "Debug.AddWatchAtCursor",
             EditorCommand(sAddWatchAtCursor), CanWatchAtCursor, {}, {});
    AddTwins("ecSetNextStatement", "DebugSetNextStatement", "Set Next Statement", "Debug.SetNextStatement",
             SetNextStatementHere, CanSetNextStatementHere, SetNextStatementSupported, {});
}

}  // namespace

bool CanEvaluate() {
    using enum TOTAProcessState;
    const TOTAProcessState state = DebugMgr->GetProcessState();
    return DebugMgr->GetCurrentDebugger() && state != Running && state != Stopping && !BuildInProgress();
}

bool CanAddWatchesAndBreakpoints() {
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
