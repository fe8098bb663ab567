/*
 * Checks EnabledDebugCommands through one table: a row pairs a situation, built from plain flags,
 * with the exact set of commands that it should offer. No debugger or kernel is started. The rows
 * build on two base situations, one for a project without a process and one for a compiled
 * project, which small lambdas copy and alter. Sets are compared whole, so a command offered too
 * many fails a row just as a missing one does.
 */
#include <gtest/gtest.h>

#include "drossel/engine/DebugCommandStates.h"

namespace drossel::test {
namespace {

using C = TDebugCommand;

TDebugCommands Commands(std::initializer_list<TDebugCommand> list) {
    TDebugCommands commands;
    for (const auto command : list)
        commands.Set(command);
    return commands;
}

TEST(DebugCommandStates, FollowTheProjectTheProcessAndWhatTheKernelHasWaiting) {
    // Neither base names AnyProcess, so the rows keep its default; the two rows about Reset
    // offered always differ only in that flag.
    const TDebugCommandSituation project{.ProjectCanDebug = true, .Integrated = true};
    const TDebugCommandSituation compiled{.ProjectCanDebug = true, .ProjectCompiled = true, .Integrated = true};
    // The situation is taken by value, so a change touches a copy and the bases stay the same for
    // later rows. The change is a generic callable, which lets calls nest: a row can alter what
    // process() has already built.
    const auto with = [](TDebugCommandSituation situation, auto change) {
        change(situation);
        return situation;
    };
    const auto process = [&](TProcessState state) {
        return with(compiled, [&](auto& s) {
            s.HasProcess = true;
            s.State = state;
        });
    };
    const struct {
        const char* why;
        TDebugCommandSituation situation;
        TDebugCommands expected;
    } cases[] = {
        {"nothing to run", {}, {}},
        {"a project", project,
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor})},
        {"without integrated debugging only runs", with(project, [](auto& s) { s.Integrated = false; }),
         Commands({C::Run, C::RunNoDebug})},
        {"a compile in the background", with(project, [](auto& s) { s.BackgroundCompiling = true; }), {}},
        {"events the kernel has not told", with(project, [](auto& s) { s.EventPending = true; }), {}},
        {"Reset offered always, for the debugger as a whole", with(project, [](auto& s) { s.ResetAlways = true; }),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor, C::Reset})},
        {"Reset offered always, but not for one process",
         with(project,
              [](auto& s) {
                  s.ResetAlways = true;
                  // This alone takes Reset away again: the row above offers seven commands, this
                  // one the six of a plain project.
                  s.AnyProcess = false;
              }),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor})},
        {"running", process(TProcessState::Running), Commands({C::Pause, C::Reset, C::Detach})},
        {"stopping", process(TProcessState::Stopping), Commands({C::Pause})},
        {"stopped", process(TProcessState::Stopped),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor, C::StepOut,
                   C::ShowExecutionPoint, C::Reset, C::Detach})},
        // The reads of a stop are awaited: a step asked meanwhile goes once they are in.
        {"stopped, with answers awaited", with(process(TProcessState::Stopped), [](auto& s) { s.EventPending = true; }),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor, C::StepOut,
                   C::ShowExecutionPoint, C::Reset, C::Detach})},
        {"running, with answers awaited", with(process(TProcessState::Running), [](auto& s) { s.EventPending = true; }),
         Commands({C::Pause, C::Reset, C::Detach})},
        {"ended", process(TProcessState::Terminated), {}},
        // The state reads stopped until the kernel tells that the program runs, and the run control refuses another
        // run meanwhile: it is not offered.
        {"stopped, with a run asked for", with(process(TProcessState::Stopped), [](auto& s) { s.RunRequested = true; }),
         Commands({C::ShowExecutionPoint, C::Reset, C::Detach})},
        // Behind a run that waited for a stop's reads the next goes from its stop: it is offered while that one runs.
        {"stopped, with a run asked for that waited",
         with(process(TProcessState::Stopped),
              [](auto& s) {
                  s.RunRequested = true;
                  // With RunRequested alone, the row above keeps three commands; this flag brings
                  // the six runs and steps and StepOut back, ten in all, the same set as for a
                  // plain stop.
                  s.AfterTakenRun = true;
              }),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor, C::StepOut,
                   C::ShowExecutionPoint, C::Reset, C::Detach})},
        {"running a run that waited, with answers awaited",
         with(process(TProcessState::Running),
              [](auto& s) {
                  s.EventPending = true;
                  // The flag adds the same seven commands to Pause, Reset and Detach, although
                  // EventPending is set too. ShowExecutionPoint stays out, as in the other running
                  // rows.
                  s.AfterTakenRun = true;
              }),
         Commands({C::Run, C::RunNoDebug, C::StepOver, C::StepInto, C::StepToNextSource, C::RunToCursor, C::StepOut,
                   C::Pause, C::Reset, C::Detach})},
        {"stopping a run that waited", with(process(TProcessState::Stopping), [](auto& s) { s.AfterTakenRun = true; }),
         Commands({C::Pause})},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each row that fails,
    // named by its text.
    for (const auto& [why, situation, expected] : cases)
        EXPECT_EQ(EnabledDebugCommands(situation), expected) << why;
}

}  // namespace
}  // namespace drossel::test
