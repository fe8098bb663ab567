#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sstream>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "debug-kernel/HardwareProbe.h"
#include "drossel/cpu/DisView.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/VornDebugProCmd.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/editor/control/paint/RunColors.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/insight/HeldCompiler.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

/// The names of the programs that this process started and that still run.
TStrings Children() {
    TStrings names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || !FileExists(entry.path().string() + "/stat"))
            continue;
        std::string stat;
        try {
            stat = ReadFile(entry.path().string() + "/stat");
        } catch (const Exception&) {
            continue;  // It ended while we looked.
        }
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != 'Z')
            names.push_back(stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
    }
    return names;
}

/// The ids of this process's children of that name.
std::vector<pid_t> ChildIds(std::string_view name) {
    std::vector<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        try {
            stat = ReadFile(entry.path().string() + "/stat");
        } catch (const Exception&) {
            continue;
        }
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && stat.find("(" + std::string(name) + ")") != std::string::npos)
            ids.push_back(std::stoi(id));
    }
    return ids;
}

int CurrentLine() {
    return CurrentDebugger().GetCurrentSourceLocation().Line;
}

/// The line of a program's text that holds the part, from 1.
int LineOf(const std::string& fileName, std::string_view part) {
    const TStrings lines = SplitLines(ReadFile(fileName));
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return static_cast<int>(i) + 1;
    throw Exception(Format("%s has no \"%s\"", fileName, part));
}

/// The process's state as the system tells it: 'T' once it is stopped; none once it has ended.
std::optional<char> StateOf(pid_t id) {
    std::string stat;
    try {
        stat = ReadFile(Format("/proc/%d/stat", id));
    } catch (const Exception&) {
        return std::nullopt;
    }
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? std::nullopt : std::optional(stat[close + 2]);
}

/// Every gdb of the IDE's, stopped as the system stops a process until Resume: what the IDE posts to gdb meanwhile
/// is answered only after it.
class THeldGdbs {
public:
    THeldGdbs() : FIds(ChildIds("gdb")) {
        for (const pid_t id : FIds)
            kill(id, SIGSTOP);
    }
    ~THeldGdbs() { Resume(); }
    THeldGdbs(const THeldGdbs&) = delete;
    THeldGdbs& operator=(const THeldGdbs&) = delete;
    bool Holds() const {
        // One that has ended answers nothing either.
        return !FIds.empty() && std::ranges::all_of(FIds, [](pid_t id) { return StateOf(id).value_or('T') == 'T'; });
    }
    void Resume() {
        for (const pid_t id : std::exchange(FIds, {}))
            kill(id, SIGCONT);
    }

private:
    std::vector<pid_t> FIds;
};

TStrings LogLines(std::string_view part) {
    TStrings lines;
    for (const auto& line : tavrin::DebugMgr->LogStringList())
        if (line.Text.find(part) != std::string::npos)
            lines.push_back(line.Text);
    return lines;
}

/// A program that declares a thread of its own, TWorker, with what follows the declaration.
std::string WithAWorker(std::string_view name, std::string_view units, std::string_view rest) {
    return Concat({"program ", name, ";\n\nuses\n  ", units,
                   ";\n\ntype\n  TWorker = class(TThread)\n  protected\n    procedure Execute; override;\n  end;\n",
                   rest});
}

struct Debugging : PascalProjects {
    /// Gives a command and waits until the program pauses again, or ends. The command is a step of the user's, such
    /// as a key, that names itself to the stall meter.
    static void Await(drossel::TDebugger& debugger, const std::function<void()>& command,
                      TWhere where = TWhere::current()) {
        bool paused = false;
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        command();
        WaitFor([&] { return paused || debugger.ProcessList().Items().empty(); }, where);
    }
    /// The same for a call into the debugger that is no step of its own: the step is the call, named `what`.
    static void Await(drossel::TDebugger& debugger, std::string_view what, const std::function<void()>& command,
                      TWhere where = TWhere::current()) {
        Await(debugger, [&] { Call(what, command, where); }, where);
    }
    /// Program Reset, as the debugger's own call, and the program gone.
    static void ResetAndWaitForTheEnd(drossel::TDebugger& debugger, TWhere where = TWhere::current()) {
        Call("debugger.Reset", [&] { debugger.Reset(); }, where);
        WaitFor([&] { return debugger.ProcessList().Items().empty(); }, where);
    }
    /// Builds the program and runs it under the debugger to a breakpoint on the first line that holds the part; answers
    /// the debugger, stopped there.
    static drossel::TDebugger& BuildAndStopAt(const std::string& program, std::string_view part) {
        if (!Compile())
            throw Exception("The build failed: " + BuildMessages());
        const int line = LineOf(program, part);
        tavrin::DebugMgr->ToggleBreakpoint(program, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
        if (CurrentLine() != line)
            throw Exception(Format("Stopped at line %d, not at %d", CurrentLine(), line));
        return debugger;
    }
    /// Ends the program, and leaves the edits of its source unsaved when the IDE closes.
    void EndLeavingEditsUnsaved(drossel::TDebugger& debugger) {
        ResetAndWaitForTheEnd(debugger);
        ExpectMessage("Save changes", "NoButton");
    }
    /// The line of the text as the editor has it now that holds the part, from 1.
    static int ShownLine(std::string_view part) {
        const TStrings lines = SplitLines(Page().GetEditBuffer()->GetText());
        const auto holds = [&](const std::string& line) { return line.find(part) != std::string::npos; };
        return static_cast<int>(std::ranges::find_if(lines, holds) - lines.begin()) + 1;
    }
};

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

TEST_F(Debugging, ABreakpointOnALineWithoutCodeIsInvalidAndTheProgramRunsPastIt) {
    const std::string program = WriteProgram(
        "nocode/NoCode.spr", "  Writeln('one');\n\n  Writeln('two');\n  Writeln('three');", {});
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int blank = LineOf(program, "Writeln('one')") + 1;
        tavrin::DebugMgr->ToggleBreakpoint(program, blank);
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('three')"));
        std::string shown;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            shown = Text(&Get("Message"));
            Click("OKButton");
        });
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        WaitForDialogs();
        EXPECT_THAT(shown, HasSubstr("No code at line " + std::to_string(blank)));
        // It does not stop at the next line with code, where no breakpoint is.
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        EXPECT_FALSE(tavrin::DebugMgr->Breakpoints.Find(program, blank)->ValidInCurrentProcess());
        // Set again while the program is stopped, it says what it said when the program started.
        tavrin::DebugMgr->ToggleBreakpoint(program, blank);
        std::string shownWhileStopped;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            shownWhileStopped = Text(&Get("Message"));
            Click("OKButton");
        });
        tavrin::DebugMgr->ToggleBreakpoint(program, blank);
        WaitForDialogs();
        EXPECT_EQ(shownWhileStopped, shown);
        ResetAndWaitForTheEnd(debugger);
    });
}

// A disabled breakpoint is not set in the program, so a line without code gives no warning until it is enabled.
TEST_F(Debugging, ADisabledBreakpointOnALineWithoutCodeWarnsOnlyOnceItIsEnabled) {
    const std::string program =
        WriteProgram("quiet/Quiet.spr", "  Writeln('one');\n\n  Writeln('two');\n  Writeln('three');", {});
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int blank = LineOf(program, "Writeln('one')") + 1;
        tavrin::DebugMgr->ToggleBreakpoint(program, blank);
        Menu("DebugBreakPointsCommand");
        auto& list = Get<TVirtualTree>("BreakpointList");
        WaitFor([&] { return list.RootNodeCount() == 1; });
        // The breakpoint list's own menu, as its right click shows it.
        const auto SwitchAll = [](const char* item) {
            TAction& command = Get<TAction>(item);
            command.Update();
            if (!command.Execute())
                throw Exception(Format("%s is not available", item));
        };
        SwitchAll("DisableAllCommand");
        ASSERT_FALSE(tavrin::DebugMgr->Breakpoints.Find(program, blank)->GetEnabled());
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('three')"));
        // Any message about the disabled one fails the run as a dialog that no step expects.
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        Settle();
        // Nor is it marked as refused, beside its line or in the list.
        const auto flags = Page().EkView.Editor->LineFlags(blank);
        EXPECT_TRUE(flags & tavrin::lfDisabledBreak);
        EXPECT_FALSE(flags & tavrin::lfInvalidBreak);

        // Enabled while the program is stopped, it is set and says why it cannot stand.
        std::string shown;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            shown = Text(&Get("Message"));
            Click("OKButton");
        });
        SwitchAll("EnableAllCommand");
        WaitForDialogs();
        EXPECT_THAT(shown, HasSubstr("No code at line " + std::to_string(blank)));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, StepIntoARoutineAndOutOfItAgain) {
    const std::string program = WriteProgram("into/Into.spr", "  Inner;\n  Writeln('after');", {});
    WriteFile(program, std::string(ReadFile(program))
                           .replace(ReadFile(program).find("begin"), 5,
                                    "procedure Inner;\nbegin\n  Writeln('inside');\nend;\n\nbegin"));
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

TEST_F(Debugging, APassCountAndAConditionStopAtTheRightPassAndABadConditionSaysSo) {
    const std::string program = WriteProgram(
        "loop/Loop.spr", "  for I := 1 to 10 do\n    Total := Total + I;\n  Writeln(Total);", {});
    WriteFile(program, std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5,
                                                              "var\n  I, Total: Integer;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int line = LineOf(program, "Total := Total + I");
        tavrin::DebugMgr->Breakpoints.Add(program, line, {.Expression = "I > 4", .PassCount = 2});
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Writeln(Total)"),
                                          {.DoBreak = false, .EvalExpression = "Total", .LogResult = true});
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        // Passes are counted only where the condition holds: I = 5 is the first, I = 6 the second.
        EXPECT_EQ(debugger.Evaluate({.Expression = "I"}).Text, "6");
        // The condition is read at each hit without holding the IDE.
        const uint64_t waits = vorn::MainThreadWaits();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_EQ(debugger.Evaluate({.Expression = "I"}).Text, "8");
        // A plug-in that asks the debugger's breakpoint for its condition hears it on return.
        drossel::TBreakpoint* const found = debugger.Owning().Breakpoints().Find(program, line);
        ASSERT_NE(found, nullptr);
        drossel::TBaseBreakpoint& hit = *found;
        EXPECT_TRUE(hit.EvaluateExpression());
        tavrin::DebugMgr->Breakpoints.Find(program, line)->SetProperties({.Expression = "I > 9", .PassCount = 2});
        EXPECT_FALSE(hit.EvaluateExpression());
        tavrin::DebugMgr->Breakpoints.Find(program, line)->SetProperties({.Expression = "I > 4", .PassCount = 2});

        tavrin::DebugMgr->Breakpoints.Find(program, line)->SetProperties({.Expression = "I >"});
        ExpectMessage("Invalid breakpoint condition: I >.");
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        WaitForDialogs();
        tavrin::DebugMgr->Breakpoints.Find(program, line)->SetEnabled(false);
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_THAT(LogLines("Breakpoint Expression Total: "), testing::ElementsAre(HasSubstr(": 55")));
        EXPECT_THAT(LogLines("Process Exit: "), testing::ElementsAre(HasSubstr("Process Exit: " +
                                                                               Project().GetTargetName() + ".")));
    });
}

TEST_F(Debugging, StepsOverBreakpointsThatDoNotBreakEndOnTheNextLineAsWithoutThem) {
    const std::string program = WriteProgram(
        "paced/Paced.spr",
        "  Total := 0;\n  for I := 1 to 3 do\n    Total := Total + I;\n  Total := Twice(Total);\n"
        "  Writeln(Total);",
        {});
    WriteFile(program, std::string(ReadFile(program))
                           .replace(ReadFile(program).find("begin"), 5,
                                    "var\n  I, Total: Integer;\n\nfunction Twice(N: Integer): Integer;\nbegin\n"
                                    "  Result := N * 2;\nend;\n\nbegin"));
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

TEST_F(Debugging, ALogExpressionLogsEachValueWithoutStopping) {
    const std::string program =
        WriteProgram("logged/Logged.spr", "  for I := 1 to 3 do\n    Total := Total + I;\n  Writeln(Total);", {});
    WriteFile(
        program,
        std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5, "var\n  I, Total: Integer;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Total := Total + I"),
                                          {.DoBreak = false, .EvalExpression = "I * 10", .LogResult = true});
        drossel::TDebugger& debugger = CurrentDebugger();
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_THAT(LogLines("Breakpoint Expression I * 10: "),
                    testing::ElementsAre(HasSubstr(": 10"), HasSubstr(": 20"), HasSubstr(": 30")));
    });
}

TEST_F(Debugging, ABreakpointThatDoesNotBreakOnTheMainProgramsFirstLineLogsAndRunsOn) {
    const std::string program = WriteProgram("first-log/FirstLog.spr", "  Writeln('first');\n  Writeln('second');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->Breakpoints.Add(
            program, LineOf(program, "Writeln('first')"),
            {.StackFramesToLog = 1, .DoBreak = false, .LogMessage = "at the start", .EvalExpression = "6 * 7"});
        drossel::TDebugger& debugger = CurrentDebugger();
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_THAT(LogLines("at the start"), testing::SizeIs(1));
        EXPECT_THAT(LogLines("Breakpoint Expression 6 * 7: "), testing::ElementsAre(HasSubstr(": 42")));
        // A breakpoint that breaks there still stops the program.
        tavrin::DebugMgr->Breakpoints.Find(program, LineOf(program, "Writeln('first')"))->SetProperties({});
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('first')"));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, ABreakpointThatLogsTheCallsOfARoutineWithAnOpenArrayLogsItsElementsWithoutWaitingForTheDebugger) {
    const std::string program =
        Write("logged-stack/LoggedStack.spr",
              "program LoggedStack;\n\nprocedure Show(const Items: array of Integer; Depth: Integer);\nbegin\n"
              "  if Depth > 0 then\n    Show(Items, Depth - 1)\n  else\n    Writeln(Length(Items));\nend;\n\n"
              "begin\n  Show([3, 5, 8], 2);\n  Writeln('done');\nend.\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->Breakpoints.Add(program, LineOf(program, "Writeln(Length(Items))"),
                                          {.StackFramesToLog = 2, .DoBreak = false});
        drossel::TDebugger& debugger = CurrentDebugger();
        // The hit's frames and their open arrays are read without the window waiting for gdb; the program runs on
        // once they have been logged.
        const uint64_t waits = vorn::MainThreadWaits();
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_THAT(LogLines("Breakpoint Call Stack"), testing::ElementsAre(HasSubstr("Log 2 stack frames")));
        EXPECT_THAT(LogLines("LoggedStack.Show("),
                    testing::ElementsAre(HasSubstr("LoggedStack.Show((3, 5, 8), 0), line 8"),
                                         HasSubstr("LoggedStack.Show((3, 5, 8), 1), line 6")));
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

/// The question that the IDE asks when the program raises an exception, answered by ticking a box (or none) and
/// choosing a button; what it showed is kept.
struct TExceptionQuestion {
    std::string Message;
    bool OffersIgnore = false;
    std::string Title;  // the main window's, while the question stands
};

TEST_F(Debugging, ARaisedExceptionAsksWithItsClassAndMessageAndBreakStopsAtTheRaisingLine) {
    const std::string program = WriteProgram(
        "raise/Raiser.spr",
        "  Writeln('before');\n  raise Exception.Create('went wrong');",
        "SysUtils");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        TExceptionQuestion asked;
        ExpectDialog("Debugger Exception Notification", [&](QWidget&) {
            Screenshot("exception-notification");
            asked = {Get<QLabel>("lbExceptionMessage").text().toStdString(),
                     Get<QCheckBox>("cbIgnoreException").isVisible(), FromQt(MainWindow().windowTitle())};
            Click("BreakButton");
        });
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        EXPECT_THAT(asked.Message, HasSubstr("raised exception class Exception with message 'went wrong'"));
        EXPECT_TRUE(asked.OffersIgnore);
        // The program stands still while the question is read, and the IDE says so.
        EXPECT_THAT(asked.Title, testing::EndsWith("[Stopped]"));
        Settle();
        EXPECT_EQ(debugger.GetProcessState(), TOTAProcessState::Exception);
        EXPECT_EQ(CurrentLine(), LineOf(program, "raise Exception"));
        ResetAndWaitForTheEnd(debugger);
    });
}

// An exception raised in a thread that the program started asks as one in the main program does, and Break stops
// in that thread at its raising line; the program, run on, ends as it would without the debugger.
TEST_F(Debugging, AnExceptionRaisedInAThreadAsksAndBreakStopsAtItsLineInThatThread) {
    const std::string program = Write("failing/Failing.spr", WithAWorker("Failing", "cthreads, Classes, SysUtils", R"(
procedure TWorker.Execute;
begin
  raise EInOutError.Create('worker failed');
end;

begin
  with TWorker.Create(False) do
  begin
    WaitFor;
    Writeln('fatal: ', FatalException <> nil);
    Free;
  end;
end.
)"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        std::string message;
        ExpectDialog("Debugger Exception Notification", [&](QWidget&) {
            message = FromQt(Get<QLabel>("lbExceptionMessage").text());
            Click("BreakButton");
        });
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        EXPECT_THAT(message, HasSubstr("raised exception class EInOutError with message 'worker failed'"));
        Settle();
        EXPECT_EQ(CurrentLine(), LineOf(program, "raise EInOutError"));
        drossel::TProcess* process = debugger.ProcessList().Current();
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->Threads().size(), 2u);
        ASSERT_TRUE(process->CurrentThread());
        EXPECT_NE(process->CurrentThread()->GetOSThreadID(), process->GetOSProcessId()) << "not the worker";
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        const auto output = [] { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()); };
        WaitFor([&] { return output().find("fatal: TRUE") != std::string::npos; });
    });
}

TEST_F(Debugging, EachRaiseAfterTheUserRanOnFromAnExceptionAsksAgain) {
    const std::string program = WriteProgram("again/Again.spr",
                                             "  try\n"
                                             "    raise EConvertError.Create('first');\n"
                                             "  except\n"
                                             "    on E: Exception do Writeln('caught ', E.Message);\n"
                                             "  end;\n"
                                             "  try\n"
                                             "    raise EConvertError.Create('second');\n"
                                             "  except\n"
                                             "    on E: Exception do Writeln('caught ', E.Message);\n"
                                             "  end;\n"
                                             "  raise EInvalidOp.Create('third');",
                                             "SysUtils");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        std::vector<std::string> asked;
        const auto answer = [&](const char* button) {
            ExpectDialog("Debugger Exception Notification", [&asked, button](QWidget&) {
                asked.push_back(Get<QLabel>("lbExceptionMessage").text().toStdString());
                Click(button);
            });
        };
        // Continue in the notice runs on from the first, F9 from the second once it broke there.
        answer("ContinueButton");
        answer("BreakButton");
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return asked.size() == 2 && debugger.GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "raise EConvertError.Create('second')"));
        answer("BreakButton");
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return asked.size() == 3 && debugger.GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_THAT(asked[0], HasSubstr("with message 'first'"));
        EXPECT_THAT(asked[1], HasSubstr("with message 'second'"));
        EXPECT_THAT(asked[2], HasSubstr("class EInvalidOp with message 'third'"));
        EXPECT_EQ(CurrentLine(), LineOf(program, "raise EInvalidOp"));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, BreakingAtAnExceptionCanOpenTheCpuViewAndInspectTheExceptionObject) {
    const std::string program = Write("shape/Shape.spr", R"(program Shape;

uses
  SysUtils;

type
  EShape = class(Exception)
    Code: Integer;
  end;

var
  E: EShape;

begin
  E := EShape.Create('bad shape');
  E.Code := 7;
  raise E;
end.
)");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        ExpectDialog("Debugger Exception Notification", [](QWidget&) {
            Click("cbShowCPUView");
            Click("cbInspectXObject");
            Click("BreakButton");
        });
        // Neither the stop, its notice, the CPU view nor the Inspect window holds the IDE for gdb.
        const uint64_t waits = vorn::MainThreadWaits();
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        const jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        WaitFor([&] { return !window.Rows().empty(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        TStrings rows;
        for (const auto& row : window.Rows())
            rows.push_back(row.Name + " = " + row.Value);
        // The field as the compiler names it, or as the libraries' sources spell the name once they are read.
        EXPECT_THAT(rows, Contains(testing::AnyOf("CODE = 7", "Code = 7"))) << window.HeaderText();
        EXPECT_NE(drossel::FindDisassemblyEditView(), nullptr);
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, ASegmentationFaultStopsAtItsLine) {
    const std::string program = WriteProgram("fault/Fault.spr", "  Writeln('before');\n  Box.Count := 1;");
    WriteFile(program,
              std::string(ReadFile(program))
                  .replace(ReadFile(program).find("begin"), 5,
                           "type\n  TBox = class\n    Count: Integer;\n  end;\n\nvar\n  Box: TBox = nil;\n\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        // The notification says what happened: a write into a field of a nil object, at the faulting instruction.
        // While it is read, the IDE says that the program stands still, and where.
        std::string title;
        int lineShown = 0;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            EXPECT_THAT(
                Text(&Get("Message")),
                testing::ContainsRegex("^Project Fault faulted with message: 'Access violation at address "
                                       "\\$[0-9A-F]{8,16}: write of address \\$00000008'\\. Process Stopped\\."));
            title = FromQt(MainWindow().windowTitle());
            lineShown = Page().EkView.Cursor.LineNum;
            Click("OKButton");
        });
        Await(debugger, [&] { Press("F9"); });
        WaitForDialogs();
        EXPECT_THAT(title, testing::EndsWith("[Stopped]"));
        EXPECT_EQ(lineShown, LineOf(program, "Box.Count := 1"));
        EXPECT_TRUE(drossel::IsPausedState(debugger.GetProcessState()));
        EXPECT_EQ(CurrentLine(), LineOf(program, "Box.Count := 1"));
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, AFaultInsideALibraryRoutineShowsItsInstructionWithoutWaitingForTheDebugger) {
    const std::string program =
        WriteProgram("library-fault/LibraryFault.spr", "  Writeln('before');\n  FillChar(Target^, 16, 0);");
    WriteFile(program, std::string(ReadFile(program))
                           .replace(ReadFile(program).find("begin"), 5, "var\n  Target: PByte = nil;\n\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        // The fault is in the run-time library's code, which has no line: the CPU view shows the faulting
        // instruction, and the window waits for gdb for none of what tells where the program stands.
        ExpectDialog("MessageDialog", [&](QWidget&) { Click("OKButton"); });
        const uint64_t waits = vorn::MainThreadWaits();
        Await(debugger, [&] { Press("F9"); });
        WaitForDialogs();
        const auto cpuView = []() -> drossel::TDisassemblyView* {
            for (QWidget* widget : QApplication::allWidgets())
                if (widget->objectName() == "CPU" && widget->isVisible())
                    return dynamic_cast<drossel::TDisassemblyView*>(widget);
            return nullptr;
        };
        WaitFor([&] { return cpuView() && cpuView()->DisViewFrame().GetDisassemblyViewAddress() != 0; });
        Settle();
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_TRUE(cpuView()->DisViewFrame().IsCurrentAddress(cpuView()->DisViewFrame().GetDisassemblyViewAddress()));
        EXPECT_EQ(CurrentLine(), 0);
        ResetAndWaitForTheEnd(debugger);
    });
}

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
        Await(debugger, "RunCommands.StepOver", [&] { tavrin::DebugMgr->RunCommands.StepOver(); });  // no second question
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
    const std::string program = WriteProgram("keyed/Keyed.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('four');");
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

// A breakpoint that lines typed while the program is stopped move, with F9 typed at once, keeps its look while gdb has
// not answered for its new place: the question whether to rebuild finds it marked as a breakpoint, beside its line and
// in the Breakpoint List, not as one that gdb refused; once gdb answers it is marked as set, and Run stops at it.
TEST_F(Debugging, ABreakpointMovedWhileGdbHasNotAnsweredLooksSetNotRefused) {
    const std::string program = WriteProgram(
        "waiting/Waiting.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');\n  Writeln('four');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("DebugBreakPointsCommand");
        for (const char* part : {"Writeln('one')", "Writeln('three')"}) {
            TypeBefore(part, "");
            Press("F5");
        }
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, [] { Press("F9"); });
        ASSERT_EQ(CurrentLine(), LineOf(program, "Writeln('one')"));

        const auto glyph = [] {
            TEditView& page = Page();
            const int line = ShownLine("Writeln('three')");
            return BreakpointGlyph(page.EkView.Editor->LineFlags(line),
                                   page.IsBreakpointableLine(RealToFrozen(page.EkView, line)));
        };
        const auto listed = [] {
            auto& list = Get<TVirtualTree>("BreakpointList");
            std::vector<TGutterGlyph> images;
            for (TVirtualNode* row = list.First(); row; row = list.Next(row))
                for (const TGutterGlyph image : {TGutterGlyph::Breakpoint, TGutterGlyph::InvalidBreakpoint})
                    if (list.OnGetImage(*row, 0).pixmap(16).toImage() == GutterIcon(image).pixmap(16).toImage())
                        images.push_back(image);
            return images;
        };
        WaitFor([&] { return glyph() == TGutterGlyph::VerifiedBreakpoint; });
        THeldGdbs gdb;
        WaitFor([&] { return gdb.Holds(); });
        ExpectDialog("MessageDialog", [&](QWidget&) {
            EXPECT_THAT(Text(&Get("Message")), HasSubstr("Source has been modified. Rebuild?"));
            EXPECT_EQ(glyph(), TGutterGlyph::Breakpoint);
            EXPECT_THAT(listed(), ElementsAre(TGutterGlyph::Breakpoint, TGutterGlyph::Breakpoint));
            gdb.Resume();
            WaitFor([&] { return glyph() == TGutterGlyph::VerifiedBreakpoint; });
            EXPECT_THAT(listed(), ElementsAre(TGutterGlyph::Breakpoint, TGutterGlyph::Breakpoint));
            Click("NoButton");
        });
        TypeBefore("  Writeln('three')", "");
        Await(debugger, [] { Press("Return Return F9"); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        EndLeavingEditsUnsaved(debugger);
    });
}

// The lines as compiled are those of the program that runs: a build asked for while it is stopped ends it first, and
// one that the user declines leaves the lines of the running program where they were.
TEST_F(Debugging, ABuildDeclinedWhileStoppedLeavesTheRunningProgramsLines) {
    const std::string program = WriteProgram(
        "kept/Kept.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');\n  Writeln('four');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('one')"));
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunCommands.Run", [&] { tavrin::DebugMgr->RunCommands.Run(); });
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

TEST_F(Debugging, ParametersTheWorkingDirectoryAndVariablesReachTheProgram) {
    const std::string program = WriteProgram(
        "env/Env.spr",
        "  AssignFile(F, 'seen.txt');\n  Rewrite(F);\n  Writeln(F, ParamStr(1), '|', ParamStr(2), '|', "
        "GetEnvironmentVariable('MixedCase'));\n  CloseFile(F);",
        "SysUtils");
    WriteFile(program, std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5,
                                                              "var\n  F: TextFile;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        ForceDirectories(Path("work"));
        drossel::TDebugger& debugger = CurrentDebugger();
        debugger.RunControl().Run(nullptr, TOTARunMode::Run,
                                  {.ExeName = Project().GetTargetName(),
                                   .Params = "\"two words\" $HOME",
                                   .Dir = Path("work"),
                                   .Env = TStrings{"MixedCase=kept", "PATH=/usr/bin:/bin"}});
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
    });
    EXPECT_EQ(Read("work/seen.txt"), "two words|$HOME|kept\n");
}

TEST_F(Debugging, AnAttachedProgramPausesAndRunsOnOnceLetGo) {
    // Two threads: the main program and one that it starts, both sleeping a minute away.
    const std::string program =
        WriteProgram("sleeper/Sleeper.spr", "  BeginThread(@Sleeper);\n  for I := 1 to 600 do\n    Sleep(100);",
                     "cthreads, SysUtils");
    WriteFile(program, std::string(ReadFile(program))
                           .replace(ReadFile(program).find("begin"), 5,
                                    "var\n  I: Integer;\n\nfunction Sleeper(Data: Pointer): PtrInt;\nvar\n  J: "
                                    "Integer;\nbegin\n  for J := 1 to 600 do\n    Sleep(100);\n  Result := 0;\nend;\n\n"
                                    "begin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        TChildProcess running({.Arguments = {Project().GetTargetName()}});
        // Whatever happens, the program goes with the journey.
        const TFinally end([&] { running.Kill(); });
        const std::string tasks = Format("/proc/%d/task", running.Id());
        WaitFor([&] {
            return std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator()) ==
                   2;
        });
        drossel::TDebugger& debugger = CurrentDebugger();
        const uint64_t waits = vorn::MainThreadWaits();
        Await(debugger, "RunControl.AttachToProcess", [&] {
            debugger.RunControl().AttachToProcess({running.Id(), Project().GetTargetName()}, {}, true, false);
        });
        EXPECT_TRUE(drossel::IsPausedState(debugger.GetProcessState()));
        EXPECT_EQ(tavrin::DebugMgr->GetCurrentProcess()->GetThreads().size(), 2u);
        // It paused outside the program's source: the marks of that open source read its lines with code aside.
        WaitFor([&] {
            const auto lines = tavrin::EditorDebugger->GetSourceLines(program);
            return lines && !lines->empty();
        });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        Menu("RunDetachItem");
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        // Let go: nothing traces it any more, and it is neither stopped nor ended.
        const auto status = [&](std::string_view field) {
            std::ifstream file(Format("/proc/%d/status", running.Id()));
            for (std::string line; std::getline(file, line);)
                if (line.starts_with(field))
                    return std::string(TrimView(line.substr(field.size())));
            return std::string();
        };
        WaitFor([&] { return status("TracerPid:") == "0"; });
        EXPECT_FALSE(running.Wait(TMilliseconds(0)).has_value());
        const std::string state = status("State:");
        EXPECT_FALSE(state.starts_with("T") || state.starts_with("t")) << state;
    });
}

TEST_F(Debugging, ADataBreakpointOnAGlobalFires) {
    const std::string program = WriteProgram(
        "watch/Watch.spr", "  Counter := 1;\n  Writeln('between');\n  Counter := 2;\n  Writeln(Counter);");
    WriteFile(program, std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5,
                                                              "var\n  Counter: Integer;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int first = LineOf(program, "Counter := 1;");
        tavrin::DebugMgr->ToggleBreakpoint(program, first);
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(CurrentLine(), first);
        tavrin::DebugMgr->ToggleBreakpoint(program, first);

        // What a plug-in does: find the global's address and watch its four bytes for writes.
        const TOTAEvaluation address = debugger.Evaluate({.Expression = "@Counter"});
        ASSERT_EQ(address.Result, TOTAEvaluateResult::Ok) << address.Text;
        const auto at = TryStrToInt64(address.Text.substr(0, address.Text.find(' ')));
        ASSERT_TRUE(at) << address.Text;
        const Ref<IOTABreakpoint> watch = debugger.BreakpointWork().NewAddressBreakpoint(
            static_cast<TOTAAddress>(*at), 4, TOTAAccessType::Write, nullptr);
        ASSERT_TRUE(watch);

        // gdb stops just after the write that changed the value.
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(debugger.GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_EQ(debugger.Evaluate({.Expression = "Counter"}).Text, "1");
        EXPECT_THAT(LogLines("Data Breakpoint at "), Contains(HasSubstr("Length: 4.")));
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(debugger.Evaluate({.Expression = "Counter"}).Text, "2");

        watch->SetEnabled(false);
        Call("debugger.Run", [&] { debugger.Run(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
    });
}

// The user steps into a new program, watches a variable from the Run menu and runs on: each write that changes it
// stops the program once, and each run goes on from there.
TEST_F(Debugging, ADataBreakpointAddedAtTheFirstStepStopsAtEachWriteThatChangesItAndRunsOnFromEach) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        ShowEditor(*Page().GetEditBuffer(), true);
        Press("Ctrl+A");
        Type("program Project1;\nvar\nTotal, K: Integer;\nbegin\nTotal := 0;\nfor K := 1 to 3 do\n"
             "Total := Total + K;\nWriteln(Total);\nend.\n");
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto line = [](std::string_view part) {
            const TStrings lines = SplitLines(MainSource());
            return static_cast<int>(std::ranges::find_if(lines, [&](const std::string& text) {
                       return text.find(part) != std::string::npos;
                   }) - lines.begin()) + 1;
        };
        const auto paused = [&] {
            return !debugger.ProcessList().Items().empty() && drossel::IsPausedState(debugger.GetProcessState());
        };
        // Whether the processor's registers watch memory here is known, as after any earlier data breakpoint.
        WaitFor([] { return vorn::HardwareWatchpointsFire().has_value(); });
        // The windows of the debug layout read the program at each stop.
        for (const char* window : {"ViewWatchesItem", "ViewCallStackItem", "ViewBreakpointsItem"})
            Menu(window);
        Menu("View|Debug Windows|Event Log");
        Press("F8");
        WaitFor(paused);
        ASSERT_EQ(CurrentLine(), line("Total := 0;")) << MainSource();

        ExpectDialog("Add Data Breakpoint", [](QWidget&) {
            Fill("AddressEdit", "Total");
            Click("OKButton");
        });
        Menu("RunAddDataBreakpointItem");
        WaitForDialogs();
        WaitFor([&] { return debugger.Owning().BkptAddressList().FindDataWatch("Total") >= 0; });

        // Total := 0 writes what was there; the loop's three writes change it, each stopping the program once, where
        // the Event Log tells of it. Nothing more is asked of the program between the runs than the user asks.
        int stops = 0;
        for (int run = 0; run < 5 && !debugger.ProcessList().Items().empty(); ++run) {
            Await(debugger, [&] { Press("F9"); });
            Settle();
            if (!debugger.ProcessList().Items().empty())
                ++stops;
        }
        EXPECT_EQ(stops, 3) << Join(LogLines("Data Breakpoint at "), "\n");
        EXPECT_THAT(LogLines("Data Breakpoint at "), testing::SizeIs(3));
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

TEST_F(Debugging, ANewProjectStopsAtItsBreakpointBeforeItsFirstSave) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        TypeBefore("{ TODO", "Writeln('one');");
        const std::string source = Project().GetMainSource()->FileName();
        ASSERT_FALSE(FileExists(source));
        const TStrings lines = SplitLines(MainSource());
        const int line = static_cast<int>(std::ranges::find_if(lines, [](const std::string& text) {
                             return text.find("Writeln('one')") != std::string::npos;
                         }) - lines.begin()) + 1;
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(source, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        // The file is open though not on disk: the IDE shows it without asking where it lies.
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        ASSERT_EQ(debugger.GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_EQ(debugger.GetCurrentSourceLocation().FileName, source);
        EXPECT_EQ(CurrentLine(), line);
        EXPECT_TRUE(tavrin::DebugMgr->Breakpoints.Find(source, line)->ValidInCurrentProcess());
        ResetAndWaitForTheEnd(debugger);
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

// Run > Attach to Process lists the program that runs outside the IDE and attaches to the row that the user picks:
// with Pause after attach ticked it pauses there, without it it runs on under the debugger, and the dialog offers the
// box as the user left it. Detached, the program runs on.
TEST_F(Debugging, AttachToProcessFromTheRunMenuPausesTheProgramThatTheUserPicks) {
    const std::string program =
        WriteProgram("napper/Napper.spr", "  for I := 1 to 600 do\n    Sleep(100);", "SysUtils");
    WriteFile(program,
              std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5, "var\n  I: Integer;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        TChildProcess running({.Arguments = {Project().GetTargetName()}});
        const TFinally end([&] { running.Kill(); });
        // Listed once it runs the program, not while it is still the journey's fork.
        WaitFor([&] {
            std::error_code failed;
            return std::filesystem::read_symlink(Format("/proc/%d/exe", running.Id()), failed).string() ==
                   Project().GetTargetName();
        });
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto attach = [&](bool shownTicked, bool pause) {
            ExpectDialog("Attach to Process", [&](QWidget&) {
                auto& list = Get<TVirtualTree>("ProcessList");
                const auto rowOf = [&](int pid) -> TVirtualNode* {
                    for (int index = 0; index < list.RootNodeCount(); ++index)
                        if (list.OnGetText(*list.Child(nullptr, index), 1) == std::to_string(pid))
                            return list.Child(nullptr, index);
                    return nullptr;
                };
                // The IDE itself is listed, and cannot be attached to.
                TVirtualNode* own = rowOf(getpid());
                ASSERT_NE(own, nullptr);
                list.SelectOnly(own);
                EXPECT_FALSE(Get<QPushButton>("OKButton").isEnabled());
                TVirtualNode* row = nullptr;
                WaitFor([&] { return (row = rowOf(running.Id())) != nullptr; });
                EXPECT_EQ(list.OnGetText(*row, 0), ExtractFileName(Project().GetTargetName()));
                EXPECT_EQ(list.OnGetText(*row, 2),
                          IncludeTrailingPathDelimiter(ExtractFileDir(Project().GetTargetName())));
                list.SelectOnly(row);
                auto& box = Get<QCheckBox>("PauseAfterAttach");
                EXPECT_EQ(box.isChecked(), shownTicked);
                box.setChecked(pause);
                Click("OKButton");
            });
            Menu("RunAttachToProcessItem");
            WaitForDialogs();
            ASSERT_NE(tavrin::DebugMgr->GetCurrentProcess(), nullptr);
            EXPECT_EQ(tavrin::DebugMgr->GetCurrentProcess()->GetOSProcessId(), running.Id());
        };
        const auto detach = [&] {
            Menu("RunDetachItem");
            WaitFor([&] { return debugger.ProcessList().Items().empty(); });
            WaitFor([&] { return StateOf(running.Id()).value_or('T') != 't'; });
            EXPECT_FALSE(running.Wait(TMilliseconds(0)).has_value());
        };

        attach(true, false);
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Running; });
        detach();

        attach(false, true);
        WaitFor([&] { return drossel::IsPausedState(debugger.GetProcessState()); });
        EXPECT_EQ(StateOf(running.Id()), 't');
        detach();
    });
}

TEST_F(Debugging, AProgramReadsWhatIsTypedInItsConsoleWithAndWithoutTheDebugger) {
    const std::string program = WriteProgram("echo/Echo.spr", "  Readln(S);\n  Writeln('got ', S);");
    WriteFile(program, std::string(ReadFile(program)).replace(ReadFile(program).find("begin"), 5,
                                                              "var\n  S: string;\nbegin"));
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        for (const char* item : {"RunRunItem", "RunRunNoDebugItem"}) {
            SCOPED_TRACE(item);
            Menu(item);
            auto& input = Get<QLineEdit>("ConsoleInput");
            auto& output = Get<QPlainTextEdit>("ConsoleOutput");
            WaitFor([&] { return input.isVisible(); });
            EXPECT_EQ(output.toPlainText(), "");  // cleared at each run
            QTest::keyClicks(&input, "two words");
            QTest::keyClick(&input, Qt::Key_Return);
            WaitFor([&] { return output.toPlainText().contains("got two words"); });
            EXPECT_EQ(input.text(), "");
            WaitFor([&] { return debugger.ProcessList().Items().empty() && Children().empty(); });
        }
        Screenshot("program-console");
    });
}

TEST_F(Debugging, InspectingAtASourceLineWalksTheValueThereAndTheDebugLayoutShowsTheEventLog) {
    const std::string program = WriteProgram("inspect/Inspect.spr", "  P.X := 3;\n  P.Y := 4;\n  Writeln(P.X + P.Y);");
    WriteFile(program, std::string(ReadFile(program)).replace(
                           ReadFile(program).find("begin"), 5,
                           "type\n  TPoint = record\n    X, Y: Integer;\n  end;\n\nvar\n  P: TPoint;\nbegin"));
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
