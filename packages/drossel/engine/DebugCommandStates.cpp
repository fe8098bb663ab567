#include "drossel/engine/DebugCommandStates.h"

#include <initializer_list>

#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/RunControl.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace drossel {

TDebugCommandSituation DebugCommandSituationNow(bool hasProcess, TProcessState state, bool anyProcess,
                                                bool runRequested, bool afterTakenRun) {
    const auto project = ActiveDebugProject();
    const bool integrated = DebuggerManagerServices && DebuggerManagerServices->GetIntegratedDebuggingOption();
    const auto projectHas = [&](tavrin::TProjectState projectState) {
        return project && project->GetProjectState().Has(projectState);
    };
    return {.ProjectCanDebug = project && project->GetCanDebugProject(),
            .ProjectCompiled = integrated && projectHas(tavrin::TProjectState::Compiled),
            .Integrated = integrated,
            .BackgroundCompiling = projectHas(tavrin::TProjectState::BackGroundCompiling),
            .HasProcess = hasProcess,
            .EventPending = DebuggerKernel() && DebuggerKernel()->EventPending(),
            .RunRequested = runRequested,
            .AfterTakenRun = afterTakenRun,
            .State = state,
            .AnyProcess = anyProcess,
            .ResetAlways = DebuggerManagerServices && DebuggerManagerServices->GetMarrowGoodies()};
}

TDebugCommands EnabledDebugCommands(const TDebugCommandSituation& situation) {
    const bool a = situation.ProjectCanDebug;
    const bool p = situation.HasProcess;
    const bool b = situation.BackgroundCompiling;
    const bool i = situation.Integrated;
    const bool c = situation.ProjectCompiled;
    const TProcessState s = situation.State;
    const bool paused = IsPausedState(s);
    // At a stop the answers awaited are the reads of what the stop shows (the watches, the call stack): a step asked
    // meanwhile goes once they are in, so the commands stay offered and a key pressed then is not lost.
    const bool d = situation.EventPending && !(p && (paused || situation.AfterTakenRun));
    // A run asked for is refused until the kernel tells that the program runs: the run control takes one at a time.
    // Behind one that waited for those reads the next waits for its stop in turn.
    const bool r = ((s == TProcessState::Running || situation.RunRequested) && !situation.AfterTakenRun) ||
                   s == TProcessState::Stopping || s == TProcessState::Terminated;
    const bool runningOrPaused = s == TProcessState::Running || paused;

    TDebugCommands commands;
    const auto enable = [&](bool on, std::initializer_list<TDebugCommand> list) {
        if (on)
            for (const auto command : list)
                commands.Set(command);
    };
    enable((a || p) && !r && !b && !d, {TDebugCommand::Run, TDebugCommand::RunNoDebug});
    enable(((a && i) || p) && !r && !b && !d, {TDebugCommand::StepOver, TDebugCommand::StepInto,
                                               TDebugCommand::StepToNextSource, TDebugCommand::RunToCursor});
    enable(p && !r && !d, {TDebugCommand::StepOut});
    enable(((a && i) || p) && paused, {TDebugCommand::ShowExecutionPoint});
    enable((c || p) && (s == TProcessState::Running || s == TProcessState::Stopping), {TDebugCommand::Pause});
    enable(((c || p) && runningOrPaused) || (situation.ResetAlways && situation.AnyProcess), {TDebugCommand::Reset});
    enable((c || p) && runningOrPaused, {TDebugCommand::Detach});
    return commands;
}

}  // namespace drossel
