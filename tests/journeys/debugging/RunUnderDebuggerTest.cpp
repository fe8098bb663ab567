#include <QApplication>
#include <QPlainTextEdit>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/VornDebugProCmd.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "tests/journeys/debugging/Debugging.h"
#include "ui/Actions.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

TEST_F(Debugging, ABreakpointStopsTheProgramAndStepsMoveOn) {
    // Threads need the C library, whose loading the event log shows.
    const std::string program =
        WriteProgram("steps/Steps.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');", "cthreads");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const TStrings lines = SplitLines(ReadFile(program));
        const int first = static_cast<int>(std::ranges::find(lines, "  Writeln('two');") - lines.begin()) + 1;
        tavrin::DebugMgr->ToggleBreakpoint(program, first);
        drossel::TDebugger& debugger = CurrentDebugger();
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        EXPECT_EQ(CurrentLine(), first);
        std::vector<std::string> log;
        for (const auto& line : tavrin::DebugMgr->LogStringList())
            log.push_back(line.Text);
        EXPECT_THAT(log, Contains(HasSubstr("Process Start:")));
        EXPECT_THAT(log, Contains(testing::AllOf(HasSubstr("Module Load: "), HasSubstr("Steps"),
                                                 HasSubstr("Has Debug Info. Base Address: $00400000."))));
        EXPECT_THAT(log, Contains(HasSubstr("Source Breakpoint at ")));

        Call("debugger.StepOver", [&] { debugger.StepOver(); });
        WaitFor([&]() -> bool {
            return debugger.GetProcessState() == TOTAProcessState::Stopped && CurrentLine() == first + 1;
        });

        ResetAndWaitForTheEnd(debugger);
        WaitFor([&] { return Children().empty(); });
    });
}

// A stop shows its line once, in a page of its own file: a unit that was not open opens as any file does, not as one
// opened during debugging, and the editor takes the focus from the window that had it, at the stop's line.
TEST_F(Debugging, AStopInAUnitThatIsNotOpenOpensItAtTheStopAndTheEditorTakesTheFocus) {
    const std::string unit = Write("shown/Helper.pas",
                                   "unit Helper;\n\ninterface\n\nprocedure Hello;\n\n"
                                   "implementation\n\nprocedure Hello;\nbegin\n"
                                   "  Writeln('hello');\nend;\n\nend.\n");
    const std::string program = WriteProgram("shown/Shown.spr", "  Hello;\n  Writeln('after');", "Helper");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        ASSERT_EQ(tavrin::FindEditBuffer(unit), nullptr);
        const int line = LineOf(unit, "Writeln('hello')");
        tavrin::DebugMgr->ToggleBreakpoint(unit, line);
        // The focus is elsewhere as the program runs: in the Breakpoint List.
        Menu("DebugBreakPointsCommand");
        auto& breakpoints = Get<QWidget>("BreakpointList");
        breakpoints.setFocus();
        WaitFor([&] {
            return breakpoints.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &breakpoints;
        });
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        ASSERT_EQ(CurrentLine(), line);
        ASSERT_NE(tavrin::FindEditBuffer(unit), nullptr);
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, line);
        EXPECT_FALSE(Page().OpenedDuringDebug());
        auto* editor = FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, StepIntoARoutineAndOutOfItAgain) {
    const std::string program = WriteProgram("into/Into.spr", "  Inner;\n  Writeln('after');", {},
                                             "procedure Inner;\nbegin\n  Writeln('inside');\nend;\n\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int call = LineOf(program, "  Inner;");
        tavrin::DebugMgr->ToggleBreakpoint(program, call);
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        ASSERT_EQ(CurrentLine(), call);
        Await(debugger, "RunCommands.StepInto", [&] { tavrin::DebugMgr->RunCommands.StepInto(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('inside')"));
        Await(debugger, "RunCommands.StepOut", [&] { tavrin::DebugMgr->RunCommands.StepOut(); });
        // Back in the main program: at the call, which has not quite ended, or just after it.
        EXPECT_THAT(CurrentLine(), testing::AnyOf(call, call + 1));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, StepsOverBreakpointsThatDoNotBreakEndOnTheNextLineAsWithoutThem) {
    const std::string program =
        WriteProgram("paced/Paced.spr",
                     "  Total := 0;\n  for I := 1 to 3 do\n    Total := Total + I;\n  Total := Twice(Total);\n"
                     "  Writeln(Total);",
                     {},
                     "var\n  I, Total: Integer;\n\nfunction Twice(N: Integer): Integer;\nbegin\n"
                     "  Result := N * 2;\nend;\n\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int loop = LineOf(program, "for I := 1 to 3"), body = LineOf(program, "Total := Total + I"),
                  call = LineOf(program, "Total := Twice(Total)");
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Total := 0"));
        // Neither breaks while the user steps: the condition never holds, the pass count is never reached.
        tavrin::DebugMgr->Breakpoints.Add(program, body, {.Expression = "I > 5"});
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Result := N * 2"), {.PassCount = 2});
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        ASSERT_EQ(CurrentLine(), loop);
        // Onto the line whose breakpoint does not break: the step ends there all the same.
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        ASSERT_EQ(CurrentLine(), body);
        EXPECT_EQ(debugger.Evaluate({.Expression = "I"}).Text, "1");
        for (int step = 0; step < 8 && CurrentLine() != call; ++step) {
            Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
            ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran on to its end";
            ASSERT_THAT(CurrentLine(), testing::AnyOf(loop, body, call));
        }
        ASSERT_EQ(CurrentLine(), call);
        // Over a call whose routine holds one: the step comes back from it to the next line.
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran on to its end";
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln(Total)"));
        EXPECT_EQ(debugger.Evaluate({.Expression = "Total"}).Text, "12");
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, RunUntilReturnPastABreakpointThatDoesNotBreakComesBackToTheCaller) {
    const std::string program = Write("outward/Outward.spr", R"(program Outward;

var
  Total: Integer;

function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;

function Quad(N: Integer): Integer;
begin
  Result := Twice(N);
  Result := Twice(Result);
end;

begin
  Total := Quad(3);
  Writeln(Total);
end.
)");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Result := Twice(N);"));
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Result := N * 2;"), {.PassCount = 5});
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Result := Twice(N);"));
        // Out of Quad, through the two calls of Twice that pass the breakpoint by.
        Await(debugger, "RunCommands.StepOut", [&] { tavrin::DebugMgr->RunCommands.StepOut(); });
        ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran on to its end";
        EXPECT_THAT(CurrentLine(),
                    testing::AnyOf(LineOf(program, "Total := Quad(3)"), LineOf(program, "Writeln(Total)")));
        ResetAndWaitForTheEnd(debugger);
    });
}

// A thread spins past a breakpoint whose condition never holds while the user steps and runs to the cursor in the
// main thread: each hit stops the whole program for a moment, and what the user asked for goes on from there.
TEST_F(Debugging, AStepAndRunToCursorPastAnotherThreadsBreakpointThatDoesNotBreakEndWhereTheyWould) {
    const std::string program = Write("crossed/Crossed.spr", WithAWorker("Crossed", "cthreads, Classes, SysUtils", R"(
var
  Spins: Integer;
  Done: Boolean;
  Worker: TWorker;

procedure TWorker.Execute;
begin
  while not Done do
  begin
    Inc(Spins);
    Sleep(2);
  end;
end;

procedure Slow;
begin
  Sleep(300);
end;

begin
  Worker := TWorker.Create(False);
  Slow;
  Writeln('stepped');
  Slow;
  Writeln('reached');
  Done := True;
  Worker.WaitFor;
  Worker.Free;
end.
)"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "  Slow;"));
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "  Slow;"));
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Inc(Spins)"), {.Expression = "Spins < 0"});
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran on to its end";
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('stepped')"));
        EXPECT_NE(debugger.Evaluate({.Expression = "Spins"}).Text, "0") << "the worker passed its breakpoint by";
        // Past the worker's and one on the way whose pass count is not reached.
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Sleep(300)"), {.PassCount = 5});
        TypeBefore("Writeln('reached')", "");
        Await(debugger, [&] { Press("F4"); });
        ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran on to its end";
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('reached')"));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, AThreadIsShownByTheNameThatTheProgramGaveItAndOneWithoutByItsNumber) {
    const std::string program = Write("named/Named.spr", WithAWorker("Named", "cthreads, Classes", R"(
procedure TWorker.Execute;
begin
  NameThreadForDebugging('Worker');
  Writeln('named');
end;

begin
  with TWorker.Create(False) do
  begin
    WaitFor;
    Free;
  end;
  Writeln('done');
end.
)"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('named')"));
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('done')"));
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Writeln('named')"));
        drossel::TThread* worker = debugger.ProcessList().Current()->CurrentThread();
        ASSERT_TRUE(worker);
        EXPECT_EQ(worker->GetThreadName(), "Worker");
        EXPECT_EQ(worker->GetDisplayString(), Format("Worker (%d)", worker->GetOSThreadID()));
        EXPECT_EQ(tavrin::GetDebugViewCaption("Call Stack"), "Call Stack - Thread Worker");
        // The main thread has only the program's name, which is no name of its own.
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Writeln('done')"));
        drossel::TThread* main = debugger.ProcessList().Current()->CurrentThread();
        ASSERT_TRUE(main);
        EXPECT_EQ(main->GetThreadName(), "");
        EXPECT_EQ(main->GetDisplayString(), std::to_string(main->GetOSThreadID()));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, StepIntoFromRestStopsAtTheMainProgramsFirstLine) {
    const std::string program = WriteProgram("first/First.spr", "  Writeln('first');\n  Writeln('second');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.StepInto", [&] { debugger.StepInto(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('first')"));
        Await(debugger, "debugger.StepOver", [&] { debugger.StepOver(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('second')"));
        ResetAndWaitForTheEnd(debugger);
    });
}

// Run to Cursor, Trace Into and Step Over as the first command build the program, start it and stop where they say,
// though the program is still being started when they choose their line.
TEST_F(Debugging, RunToCursorTraceIntoAndStepOverAsTheFirstCommandStopWhereTheySay) {
    const std::string program =
        WriteProgram("cursor/Cursor.spr", "  Writeln('first');\n  Writeln('second');\n  Writeln('third');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto paused = [&] {
            return !debugger.ProcessList().Items().empty() && drossel::IsPausedState(debugger.GetProcessState());
        };
        const struct {
            const char* key;
            std::string_view line;
        } commands[] = {{"F4", "Writeln('third')"}, {"F7", "Writeln('first')"}, {"F8", "Writeln('first')"}};
        for (const auto& [key, line] : commands) {
            TypeBefore("Writeln('third')", "");
            // The start and its first stop, also where it steps to the first line, wait for no answer of gdb.
            const uint64_t waits = vorn::MainThreadWaits();
            Press(key);
            WaitFor(paused);
            EXPECT_EQ(vorn::MainThreadWaits(), waits) << key;
            EXPECT_EQ(CurrentLine(), LineOf(program, line)) << key;
            ResetAndWaitForTheEnd(debugger);
        }
    });
}

// The user moves the execution point to a later line with the editor's command: the line between is skipped, and
// the window waits for no answer of gdb meanwhile.
TEST_F(Debugging, SetNextStatementSkipsTheLinesBetweenWithoutHoldingTheWindow) {
    const std::string program = WriteProgram("next/Next.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Writeln('one')"));

        TypeBefore("Writeln('three')", "");
        TAction& next = *tavrin::EditorActionLists().DebugActionList->Find("ecSetNextStatement");
        const uint64_t waits = vorn::MainThreadWaits();
        next.Update();
        ASSERT_TRUE(next.isEnabled());
        ASSERT_TRUE(next.Execute());
        WaitFor([&] { return CurrentLine() == LineOf(program, "Writeln('three')"); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);

        auto& output = Get<QPlainTextEdit>("ConsoleOutput");
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        WaitFor([&] { return FromQt(output.toPlainText()).find("exited with code") != std::string::npos; });
        EXPECT_TRUE(FromQt(output.toPlainText()).starts_with("three\n")) << FromQt(output.toPlainText());
    });
}

// A command that gdb refuses once it has taken it still shows why, and the next step is taken.
TEST_F(Debugging, ARunThatGdbRefusesShowsWhyAndTheNextStepGoesOn) {
    const std::string program = WriteProgram("refused/Refused.spr", "  Writeln('first');\n  Writeln('second');");
    Run({"-NS", program}, [&] {
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto paused = [&] {
            return !debugger.ProcessList().Items().empty() && drossel::IsPausedState(debugger.GetProcessState());
        };
        Press("F8");
        WaitFor(paused);
        const int stopped = CurrentLine();
        std::string shown;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            shown = Text(&Get("Message"));
            Click("OKButton");
        });
        // The main program has nowhere to return to.
        Call("debugger.StepOut", [&] { debugger.StepOut(); });
        WaitForDialogs();
        EXPECT_THAT(shown, HasSubstr("outermost"));
        Settle();
        EXPECT_TRUE(paused());
        EXPECT_EQ(CurrentLine(), stopped);
        Call("RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });
        WaitFor([&] { return paused() && CurrentLine() != stopped; });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('second')"));
        ResetAndWaitForTheEnd(debugger);
    });
}

// The gutter marks the lines that hold code beside those lines, as the build saw them before a run and as the debugger
// sees them at a stop, however many lines are typed between them since.
TEST_F(Debugging, TheMarksOfLinesWithCodeStayBesideTheirLinesAsLinesAreTypedAboveThem) {
    const std::string program = WriteProgram("marked/Marked.spr", "  Writeln('one');\n\n  Writeln('two');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // From "Writeln('one')" to "Writeln('two')": whether each line is marked.
        const auto marks = [&] {
            std::vector<bool> marked;
            for (int line = ShownLine("Writeln('one')"); line <= ShownLine("Writeln('two')"); ++line)
                marked.push_back(Page().IsBreakpointableLine(RealToFrozen(Page().EkView, line)));
            return marked;
        };
        TypeBefore("  Writeln('one')", "");
        WaitFor([&] { return marks() == std::vector{true, false, true}; });
        TypeBefore("  Writeln('one')", "\n\n");
        EXPECT_THAT(marks(), ElementsAre(true, false, true));
        TypeBefore("  Writeln('two')", "\n");
        EXPECT_THAT(marks(), ElementsAre(true, false, false, true));

        // F9 builds the edited text again and stops; the debugger's lines, numbered as the program was built, then take
        // their places in the text as it is edited further.
        tavrin::DebugMgr->ToggleBreakpoint(program, ShownLine("Writeln('one')"));
        drossel::TDebugger& debugger = CurrentDebugger();
        Press("F9");
        WaitFor([&] {
            return !debugger.ProcessList().Items().empty() && drossel::IsPausedState(debugger.GetProcessState());
        });
        EXPECT_EQ(CurrentLine(), ShownLine("Writeln('one')"));
        TypeBefore("  Writeln('two')", "\n\n");
        EXPECT_THAT(marks(), ElementsAre(true, false, false, false, false, true));
        EndLeavingEditsUnsaved(debugger);
    });
}

// Lines typed while the program is stopped move its breakpoints in the text, but the program runs as it was built: a
// breakpoint, moved or new, and Run to Cursor stop at the statement beside which they stand, never at the one that
// the same line number held when it was built.
TEST_F(Debugging, BreakpointsAndRunToCursorBelowLinesTypedWhileStoppedStopAtTheirStatements) {
    const std::string program = WriteProgram(
        "moved/Moved.spr",
        "  Writeln('one');\n  Writeln('two');\n  Writeln('three');\n  Writeln('four');\n  Writeln('five');\n"
        "  Writeln('six');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('two')"));
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Writeln('one')"));

        const auto title = [] { return FromQt(MainWindow().windowTitle()); };
        WaitFor([&] { return title().ends_with("[Stopped]"); });
        TypeBefore("  Writeln('two')", "\n\n");
        ASSERT_TRUE(tavrin::DebugMgr->Breakpoints.Find(program, ShownLine("Writeln('two')")));
        // The title tells of the edit, and goes on telling that the program is stopped.
        WaitFor([&] { return title().find("*") != std::string::npos; });
        WaitForParse();
        Settle();
        EXPECT_THAT(title(), testing::EndsWith("[Stopped]"));
        tavrin::DebugMgr->ToggleBreakpoint(program, ShownLine("Writeln('three')"));
        ExpectMessage("Source has been modified. Rebuild?", "NoToAllButton");
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('two')"));
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        TypeBefore("Writeln('five')", "");
        Await(debugger, "RunCommands.RunToCursor", [&] { tavrin::DebugMgr->RunCommands.RunToCursor(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('five')"));
        EndLeavingEditsUnsaved(debugger);
    });
}

TEST_F(Debugging, InspectingAtASourceLineWalksTheValueThereAndTheDebugLayoutShowsTheEventLog) {
    const std::string program =
        WriteProgram("inspect/Inspect.spr", "  P.X := 3;\n  P.Y := 4;\n  Writeln(P.X + P.Y);", {},
                     "type\n  TPoint = record\n    X, Y: Integer;\n  end;\n\nvar\n  P: TPoint;\n");
    // What the inspector package does with an inspection: walk the value in the scope of the line.
    std::string error = "not inspected";
    Ref<vorn::IVornInspect> inspect;
    // Set once the main window is there, in place of the inspector package's own. The kernel reads the walk aside
    // and answers later.
    const auto walk = [&](drossel::TDebugger& debugger, std::string_view file, std::string_view expression,
                          int line) {
        const vorn::TCodePos pos = debugger.Frames().GetCodePos(file, line);
        error = pos.FileIndex == 0 ? "no place" : "";
        const vorn::TResult asked =
            debugger.ProcessList().CurrentThread()->VornThread().Inspect(expression, pos, inspect);
        if ((!vorn::IsOk(asked) && !vorn::IsDeferred(asked)) || !inspect)
            error = "no inspector";
    };
    const auto members = [&] {
        TStrings shown;
        for (uint32_t i = 0; inspect && i < inspect->GetMemberCount(vorn::TMemberList::Data); ++i) {
            vorn::TInspectMember member;
            if (vorn::IsOk(inspect->GetMember(vorn::TMemberList::Data, i, member)))
                shown.push_back(member.Name + "=" + member.Value);
        }
        return shown;
    };
    struct TWalk : drossel::IDebuggerInspectors {
        explicit TWalk(decltype(walk)& walk) : Walk(walk) {}
        void InspectAtSource(drossel::TDebugger& debugger, std::string_view file, std::string_view expression,
                             int line) override {
            Walk(debugger, file, expression, line);
        }
        decltype(walk)& Walk;
    };
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // The service offered first answers: the package's own offers itself again after the walk.
        jostrin::ClearInspectHooks();
        tavrin::TOTAExtensionSlot walking;
        walking.Add(New<TWalk>(walk));
        const TFinally unhook([&] { walking.Remove(); });
        jostrin::AssignInspectHooks();
        const int line = LineOf(program, "Writeln(P.X");
        tavrin::DebugMgr->ToggleBreakpoint(program, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), line);
        // The debug layout docks the event log beside the console.
        EXPECT_EQ(Get("EventLogList").window(), &MainWindow());

        ASSERT_TRUE(tavrin::DebugMgr->InspectingSupported());
        Call("DebugMgr.DoInspect", [&] { tavrin::DebugMgr->DoInspect("P", program, line); });
        ASSERT_EQ(error, "");
        WaitFor([&] { return !vorn::IsDeferred(inspect->GetLastResult()); });
        EXPECT_EQ(inspect->GetErrorText(), "");
        EXPECT_THAT(members(), testing::ElementsAre("X=3", "Y=4"));
        inspect = nullptr;
        ResetAndWaitForTheEnd(debugger);
    });
}

}  // namespace
