#include <signal.h>

#include <QApplication>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/debugging/Debugging.h"
#include "tests/journeys/insight/HeldCompiler.h"
#include "ui/Actions.h"

namespace {

TEST_F(Debugging, ResetRightAfterRunEndsTheStartQuietlyAndTheNextRunWorks) {
    const std::string program = WriteProgram("hasty/Hasty.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int second = LineOf(program, "Writeln('two')");
        tavrin::DebugMgr->ToggleBreakpoint(program, second);
        drossel::TDebugger& debugger = CurrentDebugger();
        // Reset is pressed as soon as it is offered, while the program is still being readied to run, and a little
        // later: no error shows, and neither the program nor gdb is left.
        auto& reset = Get<TAction>("RunResetItem");
        for (int later = 0; later < 3; ++later) {
            SCOPED_TRACE(later);
            Press("F9");
            WaitFor([&] {
                reset.Update();
                return reset.isEnabled();
            });
            for (int round = 0; round < later; ++round)
                QApplication::processEvents();
            Press("Ctrl+F2");
            WaitFor([&] { return debugger.ProcessList().Items().empty(); });
            WaitFor([&] { return Children().empty(); });
            Settle();
        }
        Press("F9");
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        EXPECT_EQ(CurrentLine(), second);
        Call("debugger.Reset", [&] { debugger.Reset(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty() && Children().empty(); });
    });
}

TEST_F(Debugging, ProgramResetEndsAStoppedAndARunningProgramWithoutHoldingTheWindow) {
    const std::string program =
        WriteProgram("endless/Endless.spr", "  Writeln('one');\n  while True do\n    Sleep(100);", "SysUtils");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int first = LineOf(program, "Writeln('one')");
        tavrin::DebugMgr->ToggleBreakpoint(program, first);
        drossel::TDebugger& debugger = CurrentDebugger();
        const uint64_t waits = vorn::MainThreadWaits();
        Press("F9");
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        Press("Ctrl+F2");
        WaitFor([&] { return debugger.ProcessList().Items().empty() && Children().empty(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        // The same while the program runs.
        tavrin::DebugMgr->ToggleBreakpoint(program, first);
        Press("F9");
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Running; });
        Press("Ctrl+F2");
        WaitFor([&] { return debugger.ProcessList().Items().empty() && Children().empty(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
    });
}

TEST_F(Debugging, CloseAllAndOpenProjectWhileStoppedEndTheProgramWithoutHoldingTheWindow) {
    Run({"-NS", WriteProgram("other/Other.spr", "  Writeln('other');")});
    const auto agreeToEndIt = [&] { ExpectMessage("Debug session in progress. Terminate?", "YesButton"); };
    const struct {
        const char* Folder;
        std::function<void()> Change;
        const char* Opens;
    } changes[] = {
        {"closed",
         [&] {
             agreeToEndIt();
             Menu("FileCloseAllItem");
         },
         nullptr},
        {"left",
         [&] {
             ExpectFileDialog({Path("other/Other.sproj")});
             agreeToEndIt();
             Menu("FileOpenProjectItem");
         },
         "other/Other.sproj"},
    };
    for (const auto& [folder, change, opens] : changes) {
        SCOPED_TRACE(folder);
        const std::string name = Format("%s/Stopped.spr", folder);
        const std::string program = WriteProgram(name, "  Writeln('one');\n  Writeln('two');");
        Run({"-NS", program}, [&] {
            ASSERT_TRUE(Compile()) << BuildMessages();
            tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
            drossel::TDebugger& debugger = CurrentDebugger();
            Press("F9");
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            const uint64_t waits = vorn::MainThreadWaits();
            change();
            WaitForDialogs();
            // The projects change once the program has ended, and nobody waited for that.
            WaitFor([&] { return !FindDocModule(ChangeFileExt(program, ".sproj")); });
            EXPECT_TRUE(debugger.ProcessList().Items().empty());
            if (opens)
                WaitFor([&] { return FindDocModule(Path(opens)) != nullptr; });
            WaitFor([] { return Children().empty(); });
            EXPECT_EQ(vorn::MainThreadWaits(), waits);
        });
    }
}

// Compile while stopped at a breakpoint asks to end the session: kept, nothing is built; ended, the build starts once
// the program has gone, and nobody waited for gdb meanwhile. Save Project As and a new application likewise.
TEST_F(Debugging, CompileSaveProjectAsAndNewWhileStoppedEndTheProgramFirstWithoutHoldingTheWindow) {
    const std::string program = WriteProgram("rebuilt/Rebuilt.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        drossel::TDebugger& debugger = CurrentDebugger();
        // The program runs to the breakpoint, and the next command asks whether to end it: the answer is given.
        const auto stopAndAnswer = [&](std::string answer) {
            Press("F9");
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            ExpectMessage("Debug session in progress. Terminate?", std::move(answer));
        };
        stopAndAnswer("NoButton");
        int builds = 0;
        const auto heard = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
            [&](TCompileResult, const TBuildControl&) { ++builds; });
        TFinally unsubscribe([&] { Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(heard); });
        const uint64_t waits = vorn::MainThreadWaits();

        Menu("ProjectCompileItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(builds, 0);
        EXPECT_FALSE(tavrin::BuildInProgress());
        EXPECT_EQ(debugger.GetProcessState(), TOTAProcessState::Stopped);

        ExpectMessage("Debug session in progress. Terminate?", "YesButton");
        EXPECT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(builds, 1);
        EXPECT_TRUE(debugger.ProcessList().Items().empty());
        EXPECT_EQ(vorn::MainThreadWaits(), waits);

        // Saving the project under another name while it is stopped ends it first, and asks for the name then.
        // The name is asked for as soon as the program has gone, which may be before the question's answer returns.
        stopAndAnswer("YesButton");
        ExpectFileDialog({Path("rebuilt/Renamed.sproj")});
        Menu("FileSaveProjectAsItem");
        WaitForDialogs();
        WaitFor([&] { return Project().GetFileName() == Path("rebuilt/Renamed.sproj"); });
        EXPECT_TRUE(debugger.ProcessList().Items().empty());
        EXPECT_EQ(vorn::MainThreadWaits(), waits);

        // A new application likewise, made once the program has gone.
        stopAndAnswer("YesButton");
        Menu("File|New|Console Application");
        WaitForDialogs();
        WaitFor([] { return ExtractFileName(Project().GetFileName()).starts_with("Project1."); });
        EXPECT_TRUE(debugger.ProcessList().Items().empty());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        ExpectDialog("Confirm", [](QWidget&) { Click("NoButton"); });  // the new project is not kept
    });
}

TEST_F(Debugging, ADebuggerThatDiesIsToldAndTheNextRunWorks) {
    const std::string program = WriteProgram("again/Again.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.StepOver", [&] { debugger.StepOver(); });
        ExpectMessage("The debugger ended unexpectedly while debugging");
        for (const auto& child : ChildIds("gdb"))
            kill(child, SIGKILL);
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        WaitForDialogs();
        Await(debugger, "debugger.StepOver", [&] { debugger.StepOver(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('one')"));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, WithoutGdbRunSaysSoAndTheNextRunWorks) {
    const std::string program = WriteProgram("nogdb/NoGdb.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('two')"));
        SetEnvironmentVariable("LINTERA_GDB", Path("missing/gdb"));
        ExpectMessage("gdb is not installed");
        Menu("RunRunItem");
        WaitForDialogs();
        EXPECT_EQ(tavrin::DebugMgr->GetProcessCount(), 0);
        DeleteEnvironmentVariable("LINTERA_GDB");
        drossel::TDebugger& debugger = CurrentDebugger();
        Menu("RunRunItem");
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('two')"));
        Call("debugger.Reset", [&] { debugger.Reset(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty() && Children().empty(); });
    });
}

TEST_F(Debugging, EditingWhileStoppedAsksOnceToRebuildAndNeverIsSavedAtOnce) {
    const std::string program =
        WriteProgram("edited/Edited.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = BuildAndStopAt(program, "Writeln('one')");
        const int first = CurrentLine();
        TypeBefore("Writeln('three')", "{ changed } ");
        ExpectMessage("Source has been modified. Rebuild?", "NoToAllButton");
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), first + 1);
        WithSettings([](TRegistryIniFile& settings) {  // on disk already, not only at the end
            EXPECT_FALSE(settings.ReadBool("Debugging", "PromptToRebuildDuringDebugging", true));
        });
        TypeBefore("Writeln('three')", "{ again } ");
        Await(debugger, "RunCommands.StepOver",
              [&] { tavrin::DebugMgr->RunCommands.StepOver(); });  // no second question
        EXPECT_EQ(CurrentLine(), first + 2);
        EndLeavingEditsUnsaved(debugger);
    });
}

// Run after an edit while a build holds the compiler asks whether to rebuild once the build lets go: until then it asks
// nothing, the program stays where it stopped, and the window goes on serving its events.
TEST_F(Debugging, RunWhileABuildHoldsTheCompilerAsksWhetherToRebuildOnceItLetsGo) {
    const std::string program =
        WriteProgram("held/Held.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = BuildAndStopAt(program, "Writeln('one')");
        const int first = CurrentLine();
        TypeBefore("Writeln('three')", "{ changed } ");
        tavrin::DebugMgr->ToggleBreakpoint(program, ShownLine("Writeln('three')"));
        THeldCompiler build;
        Call("RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        bool served = false;
        Post(nullptr, [&] { served = true; });
        WaitFor([&] { return served; });
        Settle();  // a question shown now would be one not announced
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(CurrentLine(), first);
        EXPECT_EQ(debugger.GetProcessState(), TOTAProcessState::Stopped);

        ExpectMessage("Source has been modified. Rebuild?", "NoButton");
        Await(debugger, "the build lets go", [&] { build.LetGo(); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        EndLeavingEditsUnsaved(debugger);
    });
}

// The question whether to rebuild takes its answers from the keyboard: the letter of a button presses it, and Escape
// cancels the step.
TEST_F(Debugging, TheQuestionWhetherToRebuildIsAnsweredByItsButtonsLettersAndEscape) {
    const std::string program =
        WriteProgram("keyed/Keyed.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('four');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = BuildAndStopAt(program, "Writeln('one')");
        const int first = CurrentLine();
        // Escape steps nowhere, and the next step asks again.
        TypeBefore("Writeln('four')", "{ changed } ");
        ExpectDialog("MessageDialog", [](QWidget&) { Press("Escape"); });
        Call("RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        WaitForDialogs();
        Settle();
        EXPECT_EQ(CurrentLine(), first);
        // N answers No: the step goes on with the program as it was built.
        TypeBefore("Writeln('four')", "{ again } ");
        ExpectDialog("MessageDialog", [](QWidget&) { Press("N"); });
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), first + 1);
        EndLeavingEditsUnsaved(debugger);
    });
}

// The lines as compiled are those of the program that runs: a build asked for while it is stopped ends it first, and
// one that the user declines leaves the lines of the running program where they were.
TEST_F(Debugging, ABuildDeclinedWhileStoppedLeavesTheRunningProgramsLines) {
    const std::string program =
        WriteProgram("kept/Kept.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');\n  Writeln('four');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = BuildAndStopAt(program, "Writeln('one')");
        TypeBefore("  Writeln('two')", "\n\n");
        ExpectMessage("Debug session in progress. Terminate?", "NoButton");
        Menu("ProjectCompileItem");
        WaitForDialogs();
        Settle();
        EXPECT_FALSE(tavrin::BuildInProgress());
        ASSERT_EQ(debugger.GetProcessState(), TOTAProcessState::Stopped);
        tavrin::DebugMgr->ToggleBreakpoint(program, ShownLine("Writeln('three')"));
        ExpectMessage("Source has been modified. Rebuild?", "NoButton");
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        EndLeavingEditsUnsaved(debugger);
    });
}

TEST_F(Debugging, ClosingTheIDEWhileStoppedLeavesNoProgramAndNoGdbBehind) {
    const std::string program = WriteProgram("left/Left.spr", "  Writeln('one');\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.StepOver", [&] { debugger.StepOver(); });
        std::vector<pid_t> ids = ChildIds("gdb");
        ASSERT_EQ(ids.size(), 1u);
        ids.push_back(tavrin::DebugMgr->GetCurrentProcess()->GetOSProcessId());
        TStrings lines;
        for (pid_t id : ids)
            lines.push_back(std::to_string(id));
        Write("left/ids", Join(lines, "\n"));
        ExpectMessage("Debug session in progress. Terminate?", "YesButton");
    });
    for (const std::string& id : SplitLines(Read("left/ids"))) {
        SCOPED_TRACE(id);
        // Ended with the IDE; at most still to be reaped by whoever took it over.
        const std::string stat = "/proc/" + id + "/stat";
        EXPECT_TRUE(!FileExists(stat) || ReadFile(stat).find(") Z ") != std::string::npos);
    }
}

}  // namespace
