/*
 * Fills the Run menu, whose handlers act mainly through DebugMgr. Items that stand for a
 * TDebugCommand go through AddDebugCommand, which takes their visibility and enabled state from
 * the sets that RunCommands reports. The others, such as parameters, loading, attaching,
 * inspecting and watches, are added directly and bring their own Enabled test. DebugMgr is
 * dereferenced without a test inside the handlers, so it must exist before the menu first asks for
 * an item's state.
 */
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EditorDebugActions.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace host {
namespace {

using namespace tavrin;

/// A command of the active debugger: shown while a debugger offers it, enabled while the active one can do it now.
void AddDebugCommand(TMainForm& form, TMenu& menu, TDebugCommand command, TActionInfo info) {
    // Category, Visible and Enabled are set here for each debug command, so the callers below give
    // only name, caption, icon and Execute.
    info.Category = "Run";
    info.Visible = [command] { return DebugMgr->RunCommands.GetSupportedDebugCommands().Has(command); };
    // True for all commands but these four, which therefore stay available during a build. A
    // command added to the enum later counts as blocked by builds unless it is listed here.
    const bool builds = command != TDebugCommand::Pause && command != TDebugCommand::Reset &&
                        command != TDebugCommand::Detach && command != TDebugCommand::ShowExecutionPoint;
    // The debugger's answer and the build state are asked anew each time; only `builds` is fixed.
    // During a build, StepOver gives !(true && true), so it is disabled, while Pause gives !(false
    // && true) and depends on the debugger alone.
    info.Enabled = [command, builds] {
        return DebugMgr->RunCommands.GetEnabledDebugCommands().Has(command) && !(builds && BuildInProgress());
    };
    form.AddCommand(menu, std::move(info));
}

/// The run parameters (host application, parameters, working directory, environment, launcher) are the active
/// project's options: the item opens them at the debugger's page.
void EditRunParameters() {
    // Without a project this does nothing; it does not turn to the default options as the Project
    // menu's Options item does.
    if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject())
        project->EditProjectOptions("Debugger", {});
}

// The same test that the Project menu applies to an open project: it must have options and must
// not be compiling in the background. No project means disabled.
bool CanEditRunParameters() {
    const auto project = MainProjectGroup().GetActiveProject();
    return project && project->GetOptions() && !project->GetProjectState().Has(TProjectState::BackGroundCompiling);
}

/// A process stands at a stop, where the inspectors can read its values.
bool CanInspectStopped() {
    using enum TOTAProcessState;
    // Read once, so that the four comparisons below judge the same state even if the process moves
    // on meanwhile.
    const TOTAProcessState state = DebugMgr->GetProcessState();
    // The state is tested first, so the debugger is asked about inspecting only at a stop. At a
    // Fault with inspecting supported but CanInspect() false, the result is still false.
    return (state == Stopped || state == Exception || state == Fault || state == ResFault) &&
           DebugMgr->InspectingSupported() && DebugMgr->CanInspect();
}

}  // namespace

// Items appear in the order of the calls. The enumerators brought in by `using enum` name the
// command that governs an item, while the member called in Execute does the work; the two have to
// be kept in step by hand.
void AddRunMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("RunMenu", "&Run");
    using enum TDebugCommand;
    AddDebugCommand(
        form, menu, Run,
        {.Name = "RunRun", .Caption = "&Run", .Icon = "media-playback-start", .Execute = [] { DebugMgr->RunCommands.Run(); }});
    // Starting without debugging is still a debug command here: it shows only if the debugger
    // offers it, and a build disables it.
    AddDebugCommand(form, menu, RunNoDebug,
                    {.Name = "RunRunNoDebug", .Caption = "Run With&out Debugging", .Execute = [] {
                         DebugMgr->RunCommands.RunNoDebug();
                     }});
    // Not tied to a TDebugCommand, so it sets its Category itself and asks the project, not the
    // debugger, whether it is enabled.
    form.AddCommand(menu, {.Name = "RunParameters",
                           .Caption = "P&arameters...",
                           .Category = "Run",
                           .Execute = EditRunParameters,
                           .Enabled = CanEditRunParameters});
    menu.AddSeparator("RunProcessSeparator");
    // Loading and attaching have their own queries in RunCommands and skip the BuildInProgress
    // test that AddDebugCommand adds.
    form.AddCommand(menu, {.Name = "RunLoadProcess",
                           .Caption = "&Load Process...",
                           .Category = "Run",
                           .Execute = [] { DebugMgr->RunCommands.LoadProcess(); },
                           .Enabled = [] { return DebugMgr->RunCommands.IsLoadProcessEnabled(); }});
    form.AddCommand(menu, {.Name = "RunAttachToProcess",
                           .Caption = "Attac&h to Process...",
                           .Category = "Run",
                           .Execute = [] { DebugMgr->RunCommands.AttachToProcess(); },
                           .Enabled = [] { return DebugMgr->RunCommands.IsAttachToProcessEnabled(); }});
    // Detach, like Reset further down, is called on DebugMgr itself and not on its RunCommands.
    AddDebugCommand(form, menu, Detach,
                    {.Name = "RunDetach", .Caption = "&Detach From Program", .Execute = [] { DebugMgr->Detach(); }});
    menu.AddSeparator("RunStepSeparator");
    AddDebugCommand(form, menu, StepOver,
                    {.Name = "RunStepOver", .Caption = "&Step Over", .Icon = "debug-step-over", .Execute = [] {
                         DebugMgr->RunCommands.StepOver();
                     }});
    // The item's name and caption say trace, but the command and the call are StepInto.
    AddDebugCommand(form, menu, StepInto,
                    {.Name = "RunTraceInto", .Caption = "&Trace Into", .Icon = "debug-step-into", .Execute = [] {
                         DebugMgr->RunCommands.StepInto();
                     }});
    AddDebugCommand(form, menu, StepToNextSource,
                    {.Name = "RunTraceToSource", .Caption = "Trace to &Next Source Line", .Execute = [] {
                         DebugMgr->RunCommands.StepToNextSource();
                     }});
    AddDebugCommand(form, menu, RunToCursor,
                    {.Name = "RunGotoCursor", .Caption = "Run to &Cursor", .Icon = "debug-run-cursor", .Execute = [] {
                         DebugMgr->RunCommands.RunToCursor();
                     }});
    // Run Until Return is the debugger's StepOut, in both the enabling command and the call.
    AddDebugCommand(form, menu, StepOut,
                    {.Name = "RunUntilReturn", .Caption = "Run &Until Return", .Icon = "debug-step-out", .Execute = [] {
                         DebugMgr->RunCommands.StepOut();
                     }});
    // Moves no program: it is governed by ShowExecutionPoint and calls ShowCurrentLocation, so it
    // stays usable during a build.
    AddDebugCommand(form, menu, ShowExecutionPoint,
                    {.Name = "RunShowExecutionPoint", .Caption = "Show E&xecution Point", .Execute = [] {
                         DebugMgr->RunCommands.ShowCurrentLocation();
                     }});
    AddDebugCommand(form, menu, Pause,
                    {.Name = "RunPause", .Caption = "Program &Pause", .Icon = "media-playback-pause", .Execute = [] {
                         DebugMgr->RunCommands.Pause();
                     }});
    AddDebugCommand(form, menu, Reset,
                    {.Name = "RunReset", .Caption = "Program R&eset", .Icon = "media-playback-stop", .Execute = [] {
                         DebugMgr->Reset();
                     }});
    // Asks for the expression, as the editor's Inspect asks for one where the caret names none.
    form.AddCommand(menu, {.Name = "RunInspect",
                           .Caption = "&Inspect...",
                           .Category = "Run",
                           .Hint = "Inspect",
                           .Execute = [] { DebugMgr->DoInspect(""); },
                           .Enabled = CanInspectStopped});
    menu.AddSeparator("RunInspectSeparator");
    form.AddCommand(menu, {.Name = "RunEvalMod",
                           .Caption = "E&valuate/Modify...",
                           .Category = "Run",
                           .Icon = "system-run",
                           .Hint = "Evaluate/Modify",
                           .Execute = EvaluateAtTopEditor,
                           .Enabled = CanEvaluate});
    form.AddCommand(menu, {.Name = "RunAddWatch",
                           .Caption = "Add &Watch...",
                           .Category = "Run",
                           .Icon = "view-visible",
                           .Hint = "Add Watch",
                           .Execute = [] { DebugMgr->AddWatchExpression.Send(""); },
                           .Enabled = CanAddWatchesAndBreakpoints});
    // The submenu is dereferenced at once, as AddSubMenu returns a pointer and the calls below
    // take a reference.
    TMenu& add = *menu.AddSubMenu("RunAddBreakItem", "Add &Breakpoint");
    form.AddCommand(add, {.Name = "RunAddSourceBreakpoint",
                          .Caption = "&Source Breakpoint...",
                          .Category = "Run",
                          .Icon = "gutter-break",
                          .Hint = "Add Source Breakpoint",
                          .Execute = AddSourceBreakpoint,
                          .Enabled = CanAddWatchesAndBreakpoints});
    // Runs at each opening of the submenu, so the further breakpoint items are asked for then and
    // not once at startup. Capturing `add` by reference binds the TMenu itself, not this
    // function's local name, so the handler stays valid for as long as the submenu lives.
    add.Opening.Add([&add] { DebugMgr->Breakpoints.AddinBPAdderItems(add); });
}

}  // namespace host
