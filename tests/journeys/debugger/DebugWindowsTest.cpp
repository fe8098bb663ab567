#include <dlfcn.h>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/TabSet.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "debug-interface/ValueComing.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowCommands.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace {

/// What reads and runs programs under the debugger: the kernel's library, libdw and the instruction decoder.
constexpr const char* DebuggingLibraries[] = {"liborvo-debug-kernel.so", "libdw.so.1", "libZydis.so.4.0"};

/// Whether the library is mapped.
bool Mapped(const char* library) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

/// Tells of each event of one type that a widget receives, for as long as it lives.
class TEventWatcher : public QObject {
public:
    TEventWatcher(QObject& watched, QEvent::Type type, std::function<void()> heard)
        : FType(type), FHeard(std::move(heard)) {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == FType)
            FHeard();
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FHeard;
};

/// A user who keeps watches and breakpoints with the project they belong to.
class DebugWindows : public PascalProjects {
protected:
    static TStrings Tabs() {
        TStrings captions;
        auto& tabs = Get<TTabSet>("WatchTabs");
        for (int index = 0; index < tabs.Count(); ++index)
            captions.push_back(tabs.Caption(index));
        return captions;
    }
    static std::vector<std::string> Breakpoints() {
        TStrings lines;
        for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
            lines.push_back(ExtractFileName(breakpoint->GetFileName()) + ":" +
                            std::to_string(breakpoint->GetLineNumber()));
        return lines;
    }

    /// The line of a file's text that holds the part, from 1.
    static int LineOf(const std::string& fileName, std::string_view part) {
        const TStrings lines = SplitLines(ReadFile(fileName));
        for (size_t index = 0; index < lines.size(); ++index)
            if (lines[index].find(part) != std::string::npos)
                return static_cast<int>(index) + 1;
        throw Exception(Format("%s has no \"%s\"", fileName, part));
    }
    /// Closes everything by File > Close All, answering what it asks, and opens the project again by File > Open
    /// Project. A close waits for a save that is on its way to the disk, such as the project file's that opening the
    /// program made, so each step goes on once the window shows it done.
    void CloseAllAndReopen(std::string_view project) {
        Menu("FileCloseAllItem");
        WaitForDialogs();
        WaitFor([] { return !FindTopEditView() && !MainProjectGroup().GetActiveProjectObject(); });
        ExpectFileDialog({Path(project)});
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
    }
    /// Runs the active project under the debugger until it stops at a breakpoint.
    static void RunToBreakpoint() {
        Menu("RunRunItem");
        WaitFor([] { return DebugMgr->GetProcessState() == TOTAProcessState::Stopped; });
        Settle();
    }
    /// Starts the IDE on the program, runs it under the debugger to a breakpoint on the first line that holds the part,
    /// and goes on stopped there.
    void StopAt(const std::string& program, std::string_view part, const std::function<void()>& stopped) {
        Run({"-NS", program}, [&] {
            DebugMgr->ToggleBreakpoint(program, LineOf(program, part));
            RunToBreakpoint();
            stopped();
        });
    }
    /// Starts the IDE on a program that assigns four globals in turn and stops at its second assignment, with a watch
    /// on each, read there.
    void StopWithFourWatches(const std::string& fileName, const std::function<void(const std::string&)>& stopped) {
        const std::string program =
            Write(fileName,
                  "program Fours;\n\nvar\n  A, B, C, D: Integer;\n\nbegin\n  A := 1;\n  B := 2;\n"
                  "  C := 3;\n  D := 4;\n  A := 5;\n  B := 6;\nend.\n");
        StopAt(program, "B := 2", [&] {
            AddWatches({"A", "B", "C", "D"});
            WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 0", "C = 0", "D = 0"}; });
            stopped(program);
        });
    }
    /// Whether the program stands at a stop whose watches are still being read.
    static bool StoppedReadingWatches() {
        drossel::TProcess* process = CurrentDebugger().ProcessList().Current();
        return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && process && process->EvaluatorBusy();
    }
    /// Whether the program stands still at a stop whose watches are read, and nothing more is asked of it.
    static bool StoppedAndSettled() {
        drossel::TProcess* process = CurrentDebugger().ProcessList().Current();
        return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && process && !process->EvaluatorBusy() &&
               !process->RunRequested();
    }
    /// Run > Step Over, once the debugger takes a step again.
    static void StepOver() {
        WaitFor([] {
            Get<TAction>("RunStepOverItem").Update();
            return Get<TAction>("RunStepOverItem").isEnabled();
        });
        ASSERT_TRUE(Get<TAction>("RunStepOverItem").Execute());
    }
    /// F8 from the stop at "B := 2", and at its stop, while its watches are read, the caret on "A := 5".
    void StepAndPutTheCaretFurther(const std::string& program) {
        Press("F8");
        WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == LineOf(program, "C := 3"); });
        // The caret goes to the later line at once, as the user's click does, while the reads are still under way.
        TEditBuffer& buffer = *Page().GetEditBuffer();
        ShowText(buffer, -1, static_cast<int>(buffer.GetText().find("A := 5")));
        ASSERT_TRUE(CurrentDebugger().ProcessList().Current()->EvaluatorBusy());
    }
    /// At the stop of F8 from the stop at "B := 2", while its watches are read: the caret on "A := 5", then F4 (Run to
    /// Cursor, a key of the editor) and F8 in one go; waits until the program stands still past the line of that part
    /// and nothing is asked.
    void PressRunToCursorAndAStep(const std::string& program, std::string_view past) {
        StepAndPutTheCaretFurther(program);
        if (HasFatalFailure())
            return;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F4);
        QTest::keyClick(focus, Qt::Key_F8);
        WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine > LineOf(program, past); });
    }
    static void EndProcess() {
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
    }
    /// Adds each through the Watches window's menu and the Watch Properties dialog, where `fill` sets what else the
    /// dialog asks of the watch of that place in the list.
    void AddWatches(std::initializer_list<const char*> expressions, const std::function<void(int)>& fill = {}) {
        Menu("DebugWatchesCommand");
        int place = 0;
        for (const char* expr : expressions) {
            ExpectDialog("Watch Properties", [&](QWidget&) {
                Fill("edExpression", expr);
                if (fill)
                    fill(place);
                Click("OKButton");
            });
            // While the watch before is being evaluated the window takes no changes: the menu offers the item again
            // once its value has come.
            WaitFor([] {
                Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
                return Get<TAction>("AddWatchItem").isEnabled();
            });
            if (!Get<TAction>("AddWatchItem").Execute())
                throw Exception("Add Watch is not available");
            WaitForDialogs();
            ++place;
        }
    }
    /// What the Watches window shows, as "expression = value", of the watches or of the members below a row.
    static std::vector<std::string> WatchRows(const TVirtualNode* parent = nullptr) {
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        std::vector<std::string> texts;
        for (int index = 0; index < tree.ChildCount(parent); ++index)
            texts.push_back(tree.OnGetText(*tree.Child(parent, index), 0) + " = " +
                            tree.OnGetText(*tree.Child(parent, index), 1));
        return texts;
    }
    static std::string ConsoleText() { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()); }

    /// A program whose main block calls Outer, which calls Inner: Inner's Writeln stands at line 5, Outer's call of
    /// Inner at line 10 and the main block's call of Outer at line 15.
    static std::string NestedProgram(std::string_view name) {
        return Concat({"program ", name, ";\n\n",
                       "procedure Inner;\nbegin\n  Writeln('inner');\nend;\n\n"
                       "procedure Outer;\nbegin\n  Inner;\n  Writeln('outer');\nend;\n\n"
                       "begin\n  Outer;\nend.\n"});
    }
    /// Writes a program whose Outer calls Inner at line 12 (Inner writes at line 7 and ends at line 8) and then waits
    /// for longer than any journey runs.
    std::string WriteWaitingProgram() {
        return Write("waits/Waits.spr", Concat({"program Waits;\n\nuses SysUtils;\n\n",
                                                "procedure Inner;\nbegin\n  Writeln('inner');\nend;\n\n"
                                                "procedure Outer;\nbegin\n  Inner;\n  Sleep(600000);\nend;\n\n"
                                                "begin\n  Outer;\nend.\n"}));
    }
    /// Writes the file anew behind the IDE's back, and lets the IDE read it again as the user answers its question.
    void ReloadChanged(const std::string& relative, const std::string& text) {
        AnswerReload(Write(relative, text));
        const std::string firstLine = text.substr(0, text.find('\n'));
        ASSERT_EQ(Page().GetEditBuffer()->GetText().substr(0, firstLine.size()), firstLine) << "not read again";
    }
    /// Opens the Call Stack and waits until it shows at least the three frames of the nested program, read at this
    /// stop: after a step it shows the rows of the stop before until those of the new one have come.
    static TVirtualTree& ShowCallStack() {
        Menu("DebugCallStackCommand");
        WaitForCallStackRows(3);
        return Get<TVirtualTree>("CallStackTree");
    }
    static std::string CallStackRow(int index) {
        auto& tree = Get<TVirtualTree>("CallStackTree");
        return tree.OnGetText(*tree.Child(nullptr, index), 0);
    }
    /// Waits until the Call Stack shows at least `count` rows of this stop with their open arrays read: the rows come
    /// first with "[Evaluating...]" in their place, and the elements after.
    static void WaitForCallStackRows(int count) {
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] {
            if (static_cast<int>(tree.RootNodeCount()) < count || Get<TCallStackWindow>("CallStackWindow").Waiting())
                return false;
            for (int index = 0; index < count; ++index)
                if (const std::string row = CallStackRow(index);
                    row.empty() || row.find("[Evaluating...]") != std::string::npos)
                    return false;
            return true;
        });
    }

    /// Opens Evaluate/Modify, which evaluates what stands at the caret first and takes no input until the answer is
    /// in.
    static void OpenEvaluateModify() {
        Menu("RunEvalModItem");
        WaitFor([] { return Get<QWidget>("Expression").isEnabled(); });
    }
    static std::string EvaluateResult() { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()); }
    /// Evaluates the expression in the open Evaluate/Modify, and waits until a new value can be given.
    static void Evaluate(std::string_view expression) {
        Fill("Expression", expression);
        if (!Get<TAction>("EvalAction").Execute())
            throw Exception("Evaluate is not available");
        WaitFor([] { return Get<QWidget>("NewValue").isEnabled(); });
    }
    /// Gives the evaluated expression a new value.
    static void Modify(std::string_view value) {
        Fill("NewValue", value);
        Get<TAction>("ModAction").Update();
        if (!Get<TAction>("ModAction").Execute())
            throw Exception("Modify is not available");
    }
    /// Lets the program run to its end, and waits until the console shows the part. A value changed by Evaluate/Modify
    /// has the Watches window read its watches again, and while the debugger is asked for one of them it takes no
    /// run: the user presses Run once it is offered again.
    static void RunToEndShowing(std::string_view part) {
        WaitFor([] {
            auto& run = Get<TAction>("RunRunItem");
            run.Update();
            return run.isEnabled();
        });
        Menu("RunRunItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        WaitFor([&] { return ConsoleText().find(part) != std::string::npos; });
    }

    /// Deletes the line of the text that holds the part, with its line end.
    static void DeleteLineOf(std::string_view part) {
        TypeBefore(part, "");
        Press("Shift+Down");
        Press("Delete");
    }
    /// Ends the IDE by a signal, as the system does at logout: it saves nothing and keeps recovery copies.
    static void EndBySignal() {
        kill(getpid(), SIGTERM);
        WaitFor([] { return !MainWindow().isVisible(); });
    }
    /// Answers each copy that the recovery dialog of the next start offers with the button.
    void AnswerEachRecoveryCopy(std::string button) {
        ExpectDialog("RecoveryDialog", [button = std::move(button)](QWidget&) {
            auto& list = Get<QListWidget>("RecoveryList");
            while (list.count() > 0) {
                list.setCurrentRow(0);
                Click(button);
            }
        });
    }
    /// Puts a breakpoint on the program's line, has `edit` change the text unsaved and ends the IDE by a signal: once
    /// the copy that the next start offers is discarded, the project brings the breakpoint back on that line.
    void DiscardTheCopyOfAnEditAroundABreakpoint(const std::string& program, int line,
                                                 const std::function<void()>& edit) {
        Run({"-NS", program}, [&] {
            DebugMgr->ToggleBreakpoint(program, line);
            edit();
            EndBySignal();
        });
        AnswerEachRecoveryCopy("DiscardButton");
        Run({"-NS", ChangeFileExt(program, ".sproj")}, [&] {
            Click("RecoveryShowButton");
            EXPECT_THAT(Breakpoints(), ElementsAre(Format("%s:%d", ExtractFileName(program), line)));
        });
    }
};

TEST_F(DebugWindows, TheBreakpointListTakesItsKeysFromTheKeyMappingBeforeAnyMenuOpens) {
    Run({"-NS"}, [&] {
        Menu("DebugBreakPointsCommand");
        Get<QWidget>("BreakpointList").setFocus();
        ExpectDialog("AddBP", [](QWidget&) { Click("CancelButton"); });
        Press("Ctrl+A");
        WaitForDialogs();
    });
}

TEST_F(DebugWindows, StoppedInANestedCallTheCallStackShowsTheFramesAndADoubleClickOpensTheCaller) {
    const std::string program = Write("nested/Nested.spr", NestedProgram("Nested"));
    Run({"-NS", program}, [&] {
        // They load as the program is first built and debugged, not at start.
        for (const char* library : DebuggingLibraries)
            EXPECT_FALSE(Mapped(library)) << library;
        DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('inner')"));
        RunToBreakpoint();
        for (const char* library : DebuggingLibraries)
            EXPECT_TRUE(Mapped(library)) << library;
        auto& tree = ShowCallStack();
        // Each call as the source names it, with its program and the line it stands at; the main program's block last.
        EXPECT_EQ(CallStackRow(0), "Nested.Inner, line 5");
        EXPECT_EQ(CallStackRow(1), "Nested.Outer, line 10");
        EXPECT_EQ(CallStackRow(2), "Nested, line 15");
        EXPECT_EQ(tree.RootNodeCount(), 3);
        Screenshot("call-stack");

        TVirtualNode* caller = tree.Child(nullptr, 1);
        tree.SelectOnly(caller);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        Settle();
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), program);
        EXPECT_EQ(Trim(RestOfLine()), "Inner;");
        EndProcess();
        Settle();
        EXPECT_EQ(tavrin::CurError.CurLine, 0) << "the caller's line is still marked";
        Screenshot("call-stack-ended");
    });
}

// A line that the call stack jumped to is marked for the stop it belongs to: the mark goes once the program runs on,
// whether it stops again or ends.
TEST_F(DebugWindows, TheLineThatTheCallStackJumpedToLosesItsMarkWhenTheProgramRunsOn) {
    const auto marked = [&] {
        std::vector<int> lines;
        for (int line = 1; line <= Page().EkView.Editor->LastLine(); ++line)
            if (Page().EkView.Editor->LineFlags(line) & tavrin::lfErrorLine)
                lines.push_back(line);
        return lines;
    };
    const auto jumpToCaller = [&] {
        auto& tree = ShowCallStack();
        TVirtualNode* caller = tree.Child(nullptr, 1);
        tree.SelectOnly(caller);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        Settle();
        ASSERT_THAT(marked(), ElementsAre(10));
    };
    // On to the next stop, in the frame of the line jumped to.
    const std::string stops = Write("stops/Stops.spr", NestedProgram("Stops"));
    StopAt(stops, "Writeln('inner')", [&] {
        jumpToCaller();
        DebugMgr->ToggleBreakpoint(stops, LineOf(stops, "Writeln('outer')"));
        // The state reads stopped until the debugger hears that the program runs: the new stop is told by its line.
        Menu("RunRunItem");
        WaitFor([] {
            return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU &&
                   tavrin::CurCPU->CurLine == 11;
        });
        Settle();
        EXPECT_THAT(marked(), ElementsAre()) << "the caller's line is still marked at the next stop";
        EXPECT_EQ(tavrin::CurError.CurLine, 0);
        EndProcess();
    });
    // On to the program's end.
    const std::string ends = Write("ends/Ends.spr", NestedProgram("Ends"));
    StopAt(ends, "Writeln('inner')", [&] {
        jumpToCaller();
        RunToEndShowing("outer");
        EXPECT_THAT(marked(), ElementsAre()) << "the caller's line is still marked after the end";
        EXPECT_EQ(tavrin::CurError.CurLine, 0);
    });
}

// A program paused while it waits in Readln stands in the run-time library's read, whose frames gdb's walk cannot
// follow: the Call Stack goes on by the library's frame records to the program's line that called Readln, which a
// double-click shows, with no row made of a word of the stack that is no return address, and whose frame's values
// are read there.
TEST_F(DebugWindows, PausedInReadlnTheCallStackShowsNoFrameThatTheWalkCouldNotRead) {
    const std::string program = Write("reads/Reads.spr",
                                      "program Reads;\n\nprocedure Ask;\nvar\n  S: string;\n  Tries: Integer;\n"
                                      "begin\n  Tries := 3; Writeln('name?');\n  Readln(S);\n"
                                      "  Writeln('got ', S, Tries);\nend;\n\nbegin\n  Ask;\nend.\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunItem");
        WaitFor([] {
            return Get<QLineEdit>("ConsoleInput").isVisible() && ConsoleText().find("name?") != std::string::npos;
        });
        // The question shows once it is written, and the program may not have reached its read yet: a user pauses a
        // program that waits for the answer.
        const auto pid = DebugMgr->GetCurrentProcess()->GetOSProcessId();
        WaitFor([pid] { return ReadFile(Format("/proc/%d/syscall", pid)).starts_with("0 "); });
        // The question can show before the debugger has heard that the program runs: Pause stops it all the same.
        Menu("RunPauseItem");
        WaitFor([] { return DebugMgr->GetProcessState() == TOTAProcessState::Stopped; });
        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        const auto rows = [&] {
            TStrings shown;
            for (int index = 0; index < static_cast<int>(tree.RootNodeCount()); ++index)
                shown.push_back(CallStackRow(index));
            return shown;
        };
        WaitFor([&] {
            return tree.RootNodeCount() > 0 && !Get<TCallStackWindow>("CallStackWindow").Waiting() &&
                   std::ranges::none_of(rows(), [](const std::string& row) { return row.empty(); });
        });
        const TStrings shown = rows();
        EXPECT_TRUE(shown.front().starts_with("System.")) << Join(shown, "\n");
        for (const auto& row : shown)
            EXPECT_FALSE(row.starts_with("$")) << "a frame that the walk could not read: " << Join(shown, "\n");
        // The library's rows, then the program's own, last.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.back(), "Reads, line 14") << Join(shown, "\n");
        EXPECT_EQ(shown[shown.size() - 2], "Reads.Ask, line 9") << Join(shown, "\n");
        EXPECT_TRUE(shown[shown.size() - 3].starts_with("System.") || shown[shown.size() - 3].starts_with("fpc_"))
            << Join(shown, "\n");
        Screenshot("call-stack-paused-in-readln");

        TVirtualNode* caller = tree.Child(nullptr, static_cast<int>(shown.size()) - 2);
        tree.SelectOnly(caller);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        Settle();
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), program);
        EXPECT_EQ(Trim(RestOfLine()), "Readln(S);");

        // The values of the frames that the walk found past the library are read where they are: the routine's
        // locals, which Readln has emptied the string of, and its variable in Evaluate/Modify.
        ASSERT_TRUE(Get<TAction>("ViewLocalsItem").Execute());
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        const auto& locals = *jostrin::InspectorWindows().front();
        const auto localRows = [&] {
            TStrings texts;
            for (const auto& row : locals.Rows())
                texts.push_back(row.Name + " = " + row.Value);
            return texts;
        };
        WaitFor([&] { return !locals.Rows().empty(); });
        EXPECT_EQ(localRows(), (TStrings{"S = ''", "Tries = 3"}));
        OpenEvaluateModify();
        Fill("Expression", "Tries");
        ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
        WaitFor([&] { return EvaluateResult() == "3"; });
        EXPECT_EQ(EvaluateResult(), "3");
        EndProcess();
    });
}

// A step shows the watches' new values in place of the old ones, without greying them meanwhile: the rows are not
// painted greyed and then whole again for each value asked.
TEST_F(DebugWindows, AStepShowsTheWatchesNewValuesWithoutGreyingThem) {
    const std::string program = Write("counts/Counts.spr",
                                      "program Counts;\n\nvar\n  Count, Twice: Integer;\n\nbegin\n  Count := 1;\n"
                                      "  Twice := 2 * Count;\n  Count := 2;\n  Twice := 2 * Count;\nend.\n");
    StopAt(program, "Twice := 2 * Count", [&] {
        AddWatches({"Count", "Twice"});
        WaitFor([] { return WatchRows() == std::vector<std::string>{"Count = 1", "Twice = 0"}; });
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        // A busy machine may keep a step's values waiting longer than the delay, and then the rows grey, as they
        // should; never sooner after the step began, and once at most.
        int greyed = 0;
        std::chrono::steady_clock::time_point stepped;
        std::chrono::steady_clock::duration soonest = std::chrono::hours(1);
        TEventWatcher watcher(tree, QEvent::EnabledChange, [&] {
            if (tree.isEnabled())
                return;
            ++greyed;
            soonest = std::min(soonest, std::chrono::steady_clock::now() - stepped);
        });
        for (const auto& rows :
             {std::vector<std::string>{"Count = 1", "Twice = 2"}, std::vector<std::string>{"Count = 2", "Twice = 2"}}) {
            stepped = std::chrono::steady_clock::now();
            StepOver();
            WaitFor([&] { return WatchRows() == rows; });
        }
        EXPECT_LE(greyed, 2);
        EXPECT_GE(soonest, StunDelay) << "greyed before the delay";
        WaitFor([&] { return tree.isEnabled(); });
        EndProcess();
    });
}

// A watch whose value had no members gets its row's value from the step alone and its walk afterwards: an object
// that was nil gets its expand button and its fields once a step has made it, and a number beside it its new value.
TEST_F(DebugWindows, AWatchOnAnObjectThatWasNilExpandsIntoItsFieldsOnceAStepHasMadeIt) {
    const std::string program =
        Write("made/Made.spr",
              "program Made;\n\n{$mode objfpc}\n\ntype\n  TItem = class\n    Size: Integer;\n  end;\n\n"
              "var\n  Item: TItem;\n  N: Integer;\n\nbegin\n  Item := nil;\n  N := 1;\n  Item := TItem.Create;\n"
              "  Item.Size := 7;\n  N := 2;\n  Item.Free;\nend.\n");
    StopAt(program, "Item := TItem.Create", [&] {
        AddWatches({"Item", "N"});
        WaitFor([] { return WatchRows() == std::vector<std::string>{"Item = nil", "N = 1"}; });
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        EXPECT_FALSE(tree.Child(nullptr, 0)->HasChildren());
        StepOver();
        StepOver();
        WaitFor([&] { return tavrin::CurCPU->CurLine == LineOf(program, "N := 2"); });
        WaitFor([&] { return tree.Child(nullptr, 0)->HasChildren(); });
        TVirtualNode* item = tree.Child(nullptr, 0);
        tree.SetExpanded(item, true);
        WaitFor([&] {
            return tree.ChildCount(item) == 1 && tree.OnGetText(*tree.Child(item, 0), 0) == "Size" &&
                   tree.OnGetText(*tree.Child(item, 0), 1) == "7";
        });
        StepOver();
        WaitFor([] { return WatchRows().size() == 2 && WatchRows()[1] == "N = 2"; });
        EndProcess();
    });
}

// A watch expanded into its fields keeps its rows through each step, painted once with their new values and never
// as values yet to come, and stays expanded; a local that goes out of scope shows the debugger's error for it.
TEST_F(DebugWindows, AnExpandedWatchKeepsItsRowsAndStaysExpandedThroughSteps) {
    const std::string program =
        Write("fields/Fields.spr",
              "program Fields;\n\ntype\n  TPair = record\n    X, Y: Integer;\n  end;\n\nvar\n  P: TPair;\n"
              "  N: Integer;\n\nprocedure Bump;\nvar\n  Local: Integer;\nbegin\n  Local := 5;\n"
              "  P.X := P.X + Local;\n  P.Y := P.Y + Local;\nend;\n\nbegin\n  P.X := 1;\n  P.Y := 2;\n  Bump;\n"
              "  N := 2;\nend.\n");
    StopAt(program, "P.X := P.X + Local", [&] {
        AddWatches({"P", "Local"});
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        WaitFor([&] {
            return WatchRows().size() == 2 && WatchRows()[1] == "Local = 5" && tree.Child(nullptr, 0)->HasChildren();
        });
        TVirtualNode* pair = tree.Child(nullptr, 0);
        tree.SetExpanded(pair, true);
        const auto fields = [&] { return WatchRows(pair); };
        WaitFor([&] { return fields() == std::vector<std::string>{"X = 1", "Y = 2"}; });
        // A busy machine may keep a step's values longer than the delay, and the rows may then show that the values
        // are coming; never sooner after the step began.
        std::chrono::steady_clock::time_point stepped;
        std::vector<std::string> early;
        int paints = 0, collapsed = 0;
        TEventWatcher watcher(*tree.viewport(), QEvent::Paint, [&] {
            ++paints;
            if (!pair->Expanded() || tree.ChildCount(pair) != 2)
                ++collapsed;
            if (std::chrono::steady_clock::now() - stepped >= StunDelay)
                return;
            std::vector<std::string> rows = WatchRows();
            for (const std::string& field : fields())
                rows.push_back(field);
            for (const std::string& row : rows)
                if (row.ends_with(vorn::CallValueComing) || row.ends_with("[process not accessible]"))
                    early.push_back(row);
        });
        for (const auto& [line, values] :
             {std::pair{LineOf(program, "P.Y := P.Y + Local"), std::vector<std::string>{"X = 6", "Y = 2"}},
              std::pair{LineOf(program, "P.Y := P.Y + Local") + 1, std::vector<std::string>{"X = 6", "Y = 7"}}}) {
            stepped = std::chrono::steady_clock::now();
            StepOver();
            // The watches are read one after another: the stop's are all in once Local, read after the pair, is.
            WaitFor([&] {
                return tavrin::CurCPU->CurLine == line && fields() == values &&
                       !WatchRows()[1].ends_with(vorn::CallValueComing);
            });
            EXPECT_EQ(WatchRows()[1], "Local = 5");
        }
        stepped = std::chrono::steady_clock::now();
        StepOver();
        WaitFor([&] {
            const std::string local = WatchRows()[1];
            return local != "Local = 5" && !local.ends_with(vorn::CallValueComing) &&
                   DebugMgr->GetProcessState() == TOTAProcessState::Stopped;
        });
        EXPECT_THAT(WatchRows()[1], testing::HasSubstr("Local"));
        EXPECT_FALSE(tree.Child(nullptr, 1)->HasChildren());
        EXPECT_EQ(fields(), (std::vector<std::string>{"X = 6", "Y = 7"}));
        EXPECT_TRUE(pair->Expanded());
        EXPECT_THAT(early, testing::IsEmpty());
        EXPECT_EQ(collapsed, 0);
        EXPECT_GT(paints, 0);
        EndProcess();
    });
}

// A record within a local record, expanded two levels deep, shows its field's new value after a step and stays
// expanded.
TEST_F(DebugWindows, ARecordExpandedWithinALocalRecordShowsItsNewFieldAfterAStep) {
    const std::string program =
        Write("boxes/Boxes.spr",
              "program Boxes;\n\ntype\n  TPair = record\n    X, Y: Integer;\n  end;\n  TBox = record\n"
              "    Pair: TPair;\n  end;\n\nprocedure Fill;\nvar\n  Box: TBox;\nbegin\n  Box.Pair.X := 1;\n"
              "  Box.Pair.Y := 2;\n  Box.Pair.X := 3;\n  Writeln(Box.Pair.X);\nend;\n\nbegin\n  Fill;\nend.\n");
    StopAt(program, "Box.Pair.X := 3", [&] {
        AddWatches({"Box"});
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        WaitFor([&] { return tree.Child(nullptr, 0)->HasChildren(); });
        TVirtualNode* box = tree.Child(nullptr, 0);
        tree.SetExpanded(box, true);
        WaitFor([&] { return tree.ChildCount(box) == 1 && tree.Child(box, 0)->HasChildren(); });
        tree.SetExpanded(tree.Child(box, 0), true);
        const auto x = [&] {
            TVirtualNode* pair = tree.Child(box, 0);
            return pair && pair->Expanded() && tree.ChildCount(pair) == 2
                       ? tree.OnGetText(*tree.Child(pair, 0), 0) + " = " + tree.OnGetText(*tree.Child(pair, 0), 1)
                       : std::string();
        };
        WaitFor([&] { return x() == "X = 1"; });
        StepOver();
        WaitFor([&] { return x() == "X = 3"; });
        EXPECT_TRUE(box->Expanded());
        EndProcess();
    });
}

// Two watches of one variable, one of them in hexadecimal, each keep their own value of the stop before through a
// step, and never show the other's until their new values come.
TEST_F(DebugWindows, TwoWatchesOfOneVariableInTwoFormatsKeepTheirOwnValuesThroughAStep) {
    const std::string program = Write("formats/Formats.spr",
                                      "program Formats;\n\nvar\n  Counter: Integer;\n\nbegin\n  Counter := 65;\n"
                                      "  Counter := 66;\n  Counter := 67;\nend.\n");
    StopAt(program, "Counter := 66", [&] {
        AddWatches({"Counter", "Counter"}, [](int place) { Get<QRadioButton>(place ? "rbHex" : "rbDefault").click(); });
        WaitFor([] { return WatchRows() == std::vector<std::string>{"Counter = 65", "Counter = $41"}; });
        // What the rows show once the step has begun, while they are held, and at every paint of the step.
        std::vector<std::vector<std::string>> seen;
        const TObject listener;
        DebugMgr->GetProcessEvent(TOTAProcessState::Running).Add(&listener, [&] {
            Post(&listener, [&] { seen.push_back(WatchRows()); });
        });
        TEventWatcher watcher(*Get<TWatchWindow>("WatchWindow").Tree().viewport(), QEvent::Paint,
                              [&] { seen.push_back(WatchRows()); });
        Press("F8");
        WaitFor([&] {
            return !seen.empty() && DebugMgr->GetProcessState() == TOTAProcessState::Stopped &&
                   WatchRows() == std::vector<std::string>{"Counter = 66", "Counter = $42"};
        });
        for (const auto& rows : seen) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_THAT(rows[0], testing::Not(testing::HasSubstr("$"))) << rows[1];
            EXPECT_THAT(rows[1], testing::Not(testing::AnyOf("Counter = 65", "Counter = 66"))) << rows[0];
        }
        EndProcess();
    });
}

// F8 pressed three times in quick succession at a stop with four watches takes three steps: a step asked while the
// watches are read goes once they are in, and Step Over is never greyed at a stop meanwhile.
TEST_F(DebugWindows, ThreeQuickStepsWhileTheWatchesAreReadAreAllTaken) {
    StopWithFourWatches("quick/Quick.spr", [&](const std::string& program) {
        auto& step = Get<TAction>("RunStepOverItem");
        // Greyed at the stop that the presses so far lead to: the next press is yet to come there.
        const int from = LineOf(program, "B := 2");
        int pressed = 0;
        int greyedAtAStop = 0;
        const auto connection = QObject::connect(&step, &QAction::changed, [&] {
            greyedAtAStop += !step.isEnabled() && DebugMgr->GetProcessState() == TOTAProcessState::Stopped &&
                             tavrin::CurCPU->CurLine == from + pressed;
        });
        for (int press = 1; press <= 3; ++press) {
            // Each press as soon as the step before it has stopped: the watches are still being read then.
            WaitFor([&] {
                return DebugMgr->GetProcessState() == TOTAProcessState::Stopped &&
                       tavrin::CurCPU->CurLine == from + press - 1;
            });
            pressed = press;
            Press("F8");
        }
        WaitFor([&] {
            return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU->CurLine == from + 3;
        });
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 2", "C = 3", "D = 4"}; });
        QObject::disconnect(connection);
        EXPECT_EQ(greyedAtAStop, 0);
        EndProcess();
    });
}

// F8 pressed twice at one stop while its four watches are read takes two steps, each after the stop of the one
// before it, and no third.
TEST_F(DebugWindows, TwoStepsPressedAtOneStopWhileTheWatchesAreReadAreBothTaken) {
    StopWithFourWatches("twice/Twice.spr", [&](const std::string& program) {
        const int from = LineOf(program, "B := 2");
        // Both keys come at the stop that the first step leads to, while its watches are read.
        Press("F8");
        WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == from + 1; });
        // Both in one go, as a quick user's keys come before the reads are in.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F8);
        QTest::keyClick(focus, Qt::Key_F8);
        WaitFor([&] {
            return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU->CurLine == from + 3;
        });
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 2", "C = 3", "D = 4"}; });
        EXPECT_EQ(tavrin::CurCPU->CurLine, from + 3);
        EndProcess();
    });
}

// F8 pressed twice at one stop while its watches are read, where the first step meets a breakpoint in the call that
// it passes over: the program stays at the breakpoint, which the user has not seen yet when the second key came, and
// the next press steps on from there.
TEST_F(DebugWindows, TwoStepsPressedWhereTheFirstMeetsABreakpointStopAtTheBreakpoint) {
    const std::string program =
        Write("meets/Meets.spr",
              "program Meets;\n\nvar\n  A, B, C, D: Integer;\n\nprocedure Bump;\nbegin\n  D := 4;\n  D := 5;\n"
              "end;\n\nbegin\n  A := 1;\n  B := 2;\n  Bump;\n  C := 3;\n  A := 5;\nend.\n");
    StopAt(program, "B := 2", [&] {
        const int hit = LineOf(program, "D := 4");
        DebugMgr->ToggleBreakpoint(program, hit);
        AddWatches({"A", "B", "C", "D"});
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 0", "C = 0", "D = 0"}; });
        Press("F8");
        WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == LineOf(program, "  Bump;"); });
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F8);
        QTest::keyClick(focus, Qt::Key_F8);
        const auto readAt = [&](int line, const std::vector<std::string>& rows, TWhere where) {
            WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine == line && WatchRows() == rows; },
                    where);
            Settle();
            EXPECT_EQ(tavrin::CurCPU->CurLine, line) << Join(WatchRows(), ", ");
        };
        readAt(hit, {"A = 1", "B = 2", "C = 0", "D = 0"}, TWhere::current());
        // The step from the breakpoint is the one pressed now: had the second key's step gone from the breakpoint,
        // this one would end past the next line.
        StepOver();
        readAt(hit + 1, {"A = 1", "B = 2", "C = 0", "D = 4"}, TWhere::current());
        EXPECT_EQ(DebugMgr->GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_EQ(tavrin::CurCPU->CurLine, hit + 1);
        EndProcess();
    });
}

// F8 pressed twice at one stop while its watches are read, where the first step ends on the next line, which has a
// breakpoint: the program stopped where the step was to end, so the second key steps on from there, over the call. So
// does F7, into the call, where the breakpoint's condition, weighed once the program has stopped, does not hold there.
TEST_F(DebugWindows, TwoStepsPressedWhereTheFirstEndsOnALineWithABreakpointAreBothTaken) {
    const struct {
        const char* name;
        const char* condition;
        Qt::Key key;
        const char* end;
        std::vector<std::string> rows;
    } cases[] = {
        {"Ends", "", Qt::Key_F8, "C := 3", {"A = 1", "B = 2", "C = 0", "D = 5"}},
        {"EndsInto", "A = 99", Qt::Key_F7, "D := 4", {"A = 1", "B = 2", "C = 0", "D = 0"}},
    };
    for (const auto& [name, condition, key, endsAt, rows] : cases) {
        SCOPED_TRACE(name);
        const std::string program =
            Write(Format("ends/%s.spr", name),
                  Format("program %s;\n\nvar\n  A, B, C, D: Integer;\n\nprocedure Bump;\nbegin\n  D := 4;\n  D := 5;\n"
                         "end;\n\nbegin\n  A := 1;\n  B := 2;\n  Bump;\n  C := 3;\n  A := 5;\nend.\n",
                         name));
        StopAt(program, "A := 1", [&] {
            const int line = LineOf(program, "  Bump;");
            DebugMgr->ToggleBreakpoint(program, line);
            const Ref<IOTASourceBreakpoint> breakpoint = DebugMgr->FindBreakpoint(program, line);
            ASSERT_TRUE(breakpoint);
            breakpoint->SetProperties({.Expression = condition});
            AddWatches({"A", "B", "C", "D"});
            WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 0", "B = 0", "C = 0", "D = 0"}; });
            Press("F8");
            WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == LineOf(program, "B := 2"); });
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key);
            QTest::keyClick(focus, key);
            const int end = LineOf(program, endsAt);
            WaitFor([&] {
                return StoppedAndSettled() && tavrin::CurCPU->CurLine != LineOf(program, "B := 2") &&
                       WatchRows() == rows;
            });
            Settle();
            EXPECT_EQ(tavrin::CurCPU->CurLine, end);
            EndProcess();
        });
    }
}

// F8 pressed twice at one stop while its watches are read, where the first step leaves its routine by its end and goes
// on in the caller's line, which calls another routine as deep that has a breakpoint: the step met it on the way, so
// the program stays at the breakpoint, which the user has not seen yet when the second key came. Where the
// breakpoint's condition does not hold, the step passes over that routine as over any other call.
TEST_F(DebugWindows, TwoStepsPressedWhereTheFirstMeetsABreakpointInARoutineItsCallerCallsNextStopAtTheBreakpoint) {
    const struct {
        const char* name;
        const char* condition;
        const char* end;
        std::vector<std::string> rows;
    } cases[] = {
        {"Next", "", "D := 6", {"A = 1", "C = 0", "D = 4"}},
        {"NextIf", "D = 99", "end.", {"A = 1", "C = 3", "D = 6"}},
    };
    for (const auto& [name, condition, endsAt, rows] : cases) {
        SCOPED_TRACE(name);
        const std::string program =
            Write(Format("next/%s.spr", name),
                  Format("program %s;\n\nvar\n  A, C, D: Integer;\n\nprocedure Bump;\nbegin\n  D := 4;\nend;\n\n"
                         "procedure Other;\nbegin\n  D := 6;\nend;\n\nbegin\n  A := 1;\n  Bump; Other;\n  C := 3;\n"
                         "end.\n",
                         name));
        StopAt(program, "D := 4", [&] {
            const int line = LineOf(program, "D := 6");
            DebugMgr->ToggleBreakpoint(program, line);
            const Ref<IOTASourceBreakpoint> breakpoint = DebugMgr->FindBreakpoint(program, line);
            ASSERT_TRUE(breakpoint);
            breakpoint->SetProperties({.Expression = condition});
            AddWatches({"A", "C", "D"});
            WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "C = 0", "D = 0"}; });
            Press("F8");
            WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == LineOf(program, "end;"); });
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_F8);
            QTest::keyClick(focus, Qt::Key_F8);
            WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine >= line && WatchRows() == rows; });
            Settle();
            EXPECT_EQ(tavrin::CurCPU->CurLine, LineOf(program, endsAt));
            EXPECT_EQ(WatchRows(), rows);
            EndProcess();
        });
    }
}

// F8, then Run to Cursor from the editor's key and F8 again, pressed at one stop while its watches are read: the run
// stops at the caret's line, which is where it was asked to end, and the last press steps on from there as pressed.
TEST_F(DebugWindows, RunToCursorAndAStepPressedWhileTheWatchesAreReadGoInTheOrderPressed) {
    StopWithFourWatches("cursor/Fours.spr", [&](const std::string& program) {
        PressRunToCursorAndAStep(program, "A := 5");
        Settle();
        EXPECT_EQ(tavrin::CurCPU->CurLine, LineOf(program, "B := 6"));
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 5", "B = 2", "C = 3", "D = 4"}; });
        EndProcess();
    });
}

// F4 with the caret on a later line, then Ctrl+F2 (Program Reset, a key of the menu) in one go: the reset goes after
// the run to the cursor that the editor posted, and the program ends reset and stays so.
TEST_F(DebugWindows, RunToCursorThenResetPressedInOneGoEndsTheProgramAndItStaysEnded) {
    StopWithFourWatches("cursor-reset/Fours.spr", [&](const std::string&) {
        TEditBuffer& buffer = *Page().GetEditBuffer();
        ShowText(buffer, -1, static_cast<int>(buffer.GetText().find("A := 5")));
        // Without a window manager nobody hands the window back the focus when the watch's dialog closes.
        QWidget& window = FrontWindow();
        window.activateWindow();
        WaitFor([&] { return window.isActiveWindow(); });
        QWidget* editor = tavrin::LastEditControl();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_F4);
        QTest::keyClick(editor, Qt::Key_F2, Qt::ControlModifier);
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        Settle();
        Settle();
        EXPECT_EQ(DebugMgr->GetProcessCount(), 0);
    });
}

// The same keys where the run to the cursor meets a user's breakpoint on the way: the program stays at the
// breakpoint, which the user had not seen when the last key came, and the step asked after the run is not taken.
TEST_F(DebugWindows, RunToCursorThatMeetsABreakpointStaysThereAndTheStepAskedAfterItIsNotTaken) {
    StopWithFourWatches("cursor-meets/Fours.spr", [&](const std::string& program) {
        const int hit = LineOf(program, "D := 4");
        DebugMgr->ToggleBreakpoint(program, hit);
        PressRunToCursorAndAStep(program, "C := 3");
        Settle();
        EXPECT_EQ(tavrin::CurCPU->CurLine, hit);
        // The step from the breakpoint is the one pressed now: had the last key's step gone from the breakpoint, this
        // one would end past the next line.
        StepOver();
        WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine > hit; });
        Settle();
        EXPECT_EQ(tavrin::CurCPU->CurLine, hit + 1);
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 2", "C = 3", "D = 4"}; });
        EndProcess();
    });
}

// Run to Cursor asked in one edit window while the stop's watches are read, and F8 in a second one after it, a key
// of the editor: the run goes first and stops at the caret's line, and the step goes on from there, whether it comes
// while the run still waits for the reads, once gdb has been handed the run, or after its stop. Had the step gone
// first, the program would stop on the line after the stop's, with the run to the cursor not taken or taken after
// it; had it been refused, the program would stay at the caret's line.
TEST_F(DebugWindows, RunToCursorInOneEditWindowAndAStepInAnotherDoNotSwapTheirTurns) {
    StopWithFourWatches("two-windows/Fours.spr", [&](const std::string& program) {
        TEditWindow& first = GetTopEditWindow();
        Menu("ViewNewEditWindowItem");
        TEditWindow& second = GetTopEditWindow();
        ASSERT_NE(&first, &second);
        StepAndPutTheCaretFurther(program);
        if (HasFatalFailure())
            return;
        int stops = 0;
        bool paused = true;
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            const bool now = process && drossel::IsPausedState(process->GetProcessState());
            stops += now && !std::exchange(paused, now);
            paused = now;
        });
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        // The run is asked while the reads are under way, as a key of the menu pressed at once lets it go; the step
        // comes from the event loop, as the second window's key posts it.
        first.PostWindowCommand(TWindowCommand::RunToHere);
        tavrin::TEditWindowCommands::RunWaiting();
        second.PostWindowCommand(TWindowCommand::Step);
        WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine > LineOf(program, "A := 5"); });
        Settle();
        const int line = tavrin::CurCPU->CurLine;
        EXPECT_EQ(stops, 2);
        EXPECT_EQ(line, LineOf(program, "B := 6"));
        EndProcess();
    });
}

// Two steps posted by one edit window at a stop while its watches are read, as its keys post them: both are taken,
// each from the stop of the one before it.
TEST_F(DebugWindows, TwoStepsPostedByOneEditWindowBeforeEitherRanAreBothTaken) {
    StopWithFourWatches("one-window/Fours.spr", [&](const std::string& program) {
        const int from = LineOf(program, "C := 3");
        Press("F8");
        WaitFor([&] { return StoppedReadingWatches() && tavrin::CurCPU->CurLine == from; });
        TEditWindow& window = GetTopEditWindow();
        window.PostWindowCommand(TWindowCommand::Step);
        window.PostWindowCommand(TWindowCommand::Step);
        // As a key of the menu pressed at once lets them go first, while the reads are still under way.
        tavrin::TEditWindowCommands::RunWaiting();
        WaitFor([&] {
            return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU->CurLine == from + 2;
        });
        WaitFor([] { return WatchRows() == std::vector<std::string>{"A = 1", "B = 2", "C = 3", "D = 4"}; });
        EXPECT_EQ(tavrin::CurCPU->CurLine, from + 2);
        EndProcess();
    });
}

// A watch added to a list whose rows are not selected is selected and focused, for the next command of the window's
// menu to act on; one added where a row is selected leaves the selection where the user put it.
TEST_F(DebugWindows, ANewWatchIsSelectedOnlyWhereNoRowWas) {
    StopWithFourWatches("selected/Fours.spr", [&](const std::string&) {
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        const auto selected = [&] {
            std::vector<int> rows;
            for (int index = 0; index < tree.ChildCount(nullptr); ++index)
                if (tree.IsSelected(tree.Child(nullptr, index)))
                    rows.push_back(index);
            return rows;
        };
        // The first went into an empty list.
        EXPECT_EQ(selected(), std::vector<int>{0});
        EXPECT_EQ(tree.FocusedNode(), tree.Child(nullptr, 0));
        tree.SelectOnly(nullptr);
        AddWatches({"A + B"});
        WaitFor([&] { return WatchRows().size() == 5u; });
        EXPECT_EQ(selected(), std::vector<int>{4});
        EXPECT_EQ(tree.FocusedNode(), tree.Child(nullptr, 4));
        EndProcess();
    });
}

// Add Watch posted by the editor, and F8, a key of the menu, pressed before it ran: the watch's dialog opens from the
// event loop and not inside the step's command, and the step is taken once the dialog has closed, from where the
// program stood. Add Watch at Cursor where the cursor names nothing asks in the same dialog, and goes alike.
TEST_F(DebugWindows, ADialogCommandPostedByTheEditorOpensInItsTurnBeforeTheStepPressedAfterIt) {
    StopWithFourWatches("dialog-first/Fours.spr", [&](const std::string& program) {
        int from = LineOf(program, "B := 2");
        int added = 0;
        for (const TWindowCommand command : {TWindowCommand::AddWatch, TWindowCommand::AddWatchAtCursor}) {
            SCOPED_TRACE(command == TWindowCommand::AddWatch ? "Add Watch" : "Add Watch at Cursor");
            bool asked = false;
            ExpectDialog("Watch Properties", [&](QWidget&) {
                asked = true;
                EXPECT_EQ(tavrin::CurCPU->CurLine, from);
                EXPECT_FALSE(CurrentDebugger().ProcessList().Current()->RunRequested());
                Fill("edExpression", "A + B");
                Click("OKButton");
            });
            if (command == TWindowCommand::AddWatchAtCursor) {
                // The empty line after the program's heading.
                TEditBuffer& buffer = *Page().GetEditBuffer();
                ShowText(buffer, -1, static_cast<int>(buffer.GetText().find("\n\n")) + 1);
            }
            // Without a window manager nobody hands the window back the focus when the watch's dialog closes.
            QWidget& front = FrontWindow();
            front.activateWindow();
            WaitFor([&] { return front.isActiveWindow(); });
            QWidget* editor = tavrin::LastEditControl();
            editor->setFocus();
            GetTopEditWindow().PostWindowCommand(command);
            QTest::keyClick(editor, Qt::Key_F8);
            EXPECT_FALSE(asked) << "the dialog opened inside the step's command";
            WaitForDialogs();
            EXPECT_TRUE(asked);
            ++from;
            WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine == from; });
            Settle();
            EXPECT_EQ(tavrin::CurCPU->CurLine, from);
            ++added;
            WaitFor([&] { return std::ranges::count(WatchRows(), std::string("A + B = 3")) == added; });
        }
        EndProcess();
    });
}

// A command that the editor posted fails, as one that a plug-in handles may, and F8, a key of the menu, was pressed
// before it ran: the failure is told and the step is still taken, once.
TEST_F(DebugWindows, AStepPressedAfterAPostedCommandThatFailsIsStillTaken) {
    StopWithFourWatches("failing/Fours.spr", [&](const std::string& program) {
        const int from = LineOf(program, "B := 2");
        const auto failing = tavrin::EditWindowEvents.Command.Add([](TEditWindow&, TWindowCommand command, int, bool&) {
            if (command == TWindowCommand::NextError)
                throw Exception("The next message could not be shown");
        });
        ExpectMessage("The next message could not be shown");
        QWidget& front = FrontWindow();
        front.activateWindow();
        WaitFor([&] { return front.isActiveWindow(); });
        QWidget* editor = tavrin::LastEditControl();
        editor->setFocus();
        GetTopEditWindow().PostWindowCommand(TWindowCommand::NextError);
        QTest::keyClick(editor, Qt::Key_F8);
        WaitForDialogs();
        WaitFor([&] { return StoppedAndSettled() && tavrin::CurCPU->CurLine == from + 1; });
        Settle();
        EXPECT_EQ(tavrin::CurCPU->CurLine, from + 1);
        tavrin::EditWindowEvents.Command.Remove(failing);
        EndProcess();
    });
}

// A command that posts another as it runs, as one that a plug-in handles may: the window serves its events between
// them, and each runs once.
TEST_F(DebugWindows, ACommandThatPostsAnotherAsItRunsLetsTheWindowServeItsEventsBetween) {
    StopWithFourWatches("posting/Fours.spr", [&](const std::string&) {
        constexpr int Posts = 100;
        int ran = 0;
        const auto posting =
            tavrin::EditWindowEvents.Command.Add([&](TEditWindow& window, TWindowCommand command, int, bool& handled) {
                if (command != TWindowCommand::NextError)
                    return;
                handled = true;
                if (++ran < Posts)
                    window.PostWindowCommand(TWindowCommand::NextError);
            });
        GetTopEditWindow().PostWindowCommand(TWindowCommand::NextError);
        int seen = -1;
        tessel::Post(nullptr, [&] { seen = ran; });
        WaitFor([&] { return ran == Posts; });
        EXPECT_GE(seen, 0);
        EXPECT_LT(seen, Posts) << "the window served no event until the commands had all run";
        Settle();
        EXPECT_EQ(ran, Posts);
        tavrin::EditWindowEvents.Command.Remove(posting);
        EndProcess();
    });
}

// A step shows the call stack's new rows in place of the old ones, without greying it meanwhile; a program that runs
// on for longer greys it until it stops again.
TEST_F(DebugWindows, TheCallStackKeepsItsRowsThroughAStepAndGreysThemWhileTheProgramRunsOn) {
    const std::string program = WriteWaitingProgram();
    StopAt(program, "Writeln('inner')", [&] {
        auto& tree = ShowCallStack();
        EXPECT_EQ(CallStackRow(0), "Waits.Inner, line 7");
        Press("F8");
        WaitFor([&] { return CallStackRow(0) == "Waits.Inner, line 8"; });
        EXPECT_TRUE(tree.isEnabled());
        EXPECT_EQ(CallStackRow(1), "Waits.Outer, line 12");

        Menu("RunRunItem");
        WaitFor([&] { return !tree.isEnabled(); });
        EXPECT_EQ(CallStackRow(0), "Process is not accessible");
        EXPECT_EQ(tree.RootNodeCount(), 1);
        EndProcess();
    });
}

// A caller's row that the user picked in the Call Stack is not left highlighted at the next stop, where the rows are
// those of the new stack and the arrow marks its top frame.
TEST_F(DebugWindows, ACallersRowPickedInTheCallStackIsNoLongerHighlightedAfterAStep) {
    const std::string program = WriteWaitingProgram();
    StopAt(program, "Writeln('inner')", [&] {
        auto& tree = ShowCallStack();
        TVirtualNode* caller = tree.Child(nullptr, 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        WaitFor([&] { return tree.FocusedNode() == caller && tree.IsSelected(caller); });
        Press("F8");
        WaitFor([&] { return CallStackRow(0) == "Waits.Inner, line 8"; });
        EXPECT_TRUE(tree.SelectedNodes().empty());
        EXPECT_TRUE(!tree.FocusedNode() || tree.FocusedNode()->Index() == 0);
        EndProcess();
    });
}

// With a caller chosen in the Call Stack, Evaluate/Modify and its Inspect both read in the caller's frame: its local,
// which the routine that stopped has not, is evaluated and inspected there.
TEST_F(DebugWindows, EvaluateAndInspectReadALocalOfTheCallerChosenInTheCallStack) {
    const std::string program =
        Write("callers/Callers.spr",
              "program Callers;\n\ntype\n  TSpot = record\n    X, Y: Integer;\n  end;\n\n"
              "procedure Inner;\nvar\n  Depth: Integer;\nbegin\n  Depth := 2;\n  Writeln('inner', Depth);\nend;\n\n"
              "procedure Outer;\nvar\n  Spot: TSpot;\nbegin\n  Spot.X := 3;\n  Spot.Y := 4;\n  Inner;\n"
              "  Writeln('outer', Spot.X);\nend;\n\nbegin\n  Outer;\nend.\n");
    StopAt(program, "Writeln('inner'", [&] {
        auto& tree = ShowCallStack();
        TVirtualNode* caller = tree.Child(nullptr, 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        WaitFor([&] { return tree.FocusedNode() == caller && tree.IsSelected(caller); });
        OpenEvaluateModify();
        Evaluate("Spot.Y");
        WaitFor([] { return EvaluateResult() == "4"; });
        EXPECT_EQ(EvaluateResult(), "4");

        Fill("Expression", "Spot");
        Get<TAction>("InspectAction").Update();
        ASSERT_TRUE(Get<TAction>("InspectAction").Execute());
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        const auto& spot = *jostrin::InspectorWindows().front();
        WaitFor([&] { return spot.Rows().size() == 2; });
        TStrings rows;
        for (const auto& row : spot.Rows())
            rows.push_back(row.Name + " = " + row.Value);
        EXPECT_THAT(rows, ElementsAre("X = 3", "Y = 4"));
        EndProcess();
    });
}

// A step moves the execution point from its line to the next; a program that runs on for longer than a step loses it
// while it runs, and its end leaves none.
TEST_F(DebugWindows, AStepMovesTheExecutionPointAndAProgramThatRunsOnLosesIt) {
    const std::string program = WriteWaitingProgram();
    StopAt(program, "Writeln('inner')", [&] {
        const auto executionPoints = [&] {
            std::vector<int> lines;
            for (int line = 1; line <= Page().EkView.Editor->LastLine(); ++line)
                if (Page().EkView.Editor->LineFlags(line) & tavrin::lfAnyExecutionPoint)
                    lines.push_back(line);
            return lines;
        };
        EXPECT_THAT(executionPoints(), ElementsAre(7));
        Press("F8");
        WaitFor(
            [&] { return DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU->CurLine == 8; });
        EXPECT_THAT(executionPoints(), ElementsAre(8));

        Menu("RunRunItem");
        WaitFor([&] { return executionPoints().empty(); });
        EXPECT_EQ(DebugMgr->GetProcessState(), TOTAProcessState::Running);
        EndProcess();
        EXPECT_THAT(executionPoints(), ElementsAre());
    });
}

// Lines typed while the program is stopped move its calls in the text: the call stack numbers each frame's line as the
// text stands now, and a double click goes to the call itself, not to the line that held it when it was built.
TEST_F(DebugWindows, LinesTypedWhileStoppedMoveTheCallStacksLinesAndItsDoubleClickFollowsThem) {
    const std::string program = Write("moved/Moved.spr", NestedProgram("Moved"));
    StopAt(program, "Writeln('inner')", [&] {
        TypeBefore("procedure Inner", "\n\n");
        TypeBefore("  Inner;", "\n");
        auto& tree = ShowCallStack();
        EXPECT_EQ(CallStackRow(0), "Moved.Inner, line 7");
        EXPECT_EQ(CallStackRow(1), "Moved.Outer, line 13");
        EXPECT_EQ(CallStackRow(2), "Moved, line 18");

        TVirtualNode* caller = tree.Child(nullptr, 1);
        tree.SelectOnly(caller);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        Settle();
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 13);
        EXPECT_EQ(Trim(RestOfLine()), "Inner;");
        EXPECT_EQ(tavrin::CurError.CurLine, 13);
        EndProcess();
        ExpectMessage("Save changes", "NoButton");
    });
}

// The rows of the callers show whether they have code and a breakpoint, as the gutter does, also where they are
// painted while a watch is being read.
TEST_F(DebugWindows, WhileAWatchIsReadTheCallStackStillMarksTheCallersLines) {
    const std::string program = Write("watched/Watched.spr",
                                      "program Watched;\n\nvar\n  Count: Integer;\n\n"
                                      "procedure Inner;\nbegin\n  Count := Count + 1;\nend;\n\n"
                                      "procedure Outer;\nbegin\n  Inner;\nend;\n\n"
                                      "begin\n  Outer;\nend.\n");
    StopAt(program, "Count := Count + 1", [&] {
        DebugMgr->ToggleBreakpoint(program, LineOf(program, "  Inner;"));
        // The watch is read as the call stack first shows its rows.
        AddWatches({"Count"});
        auto& tree = ShowCallStack();
        const auto shows = [&](int row, TGutterGlyph glyph) {
            return tree.OnGetImage(*tree.Child(nullptr, row), 0).pixmap(16).toImage() ==
                   GutterIcon(glyph).pixmap(16).toImage();
        };
        WaitFor([] { return WatchRows() == std::vector<std::string>{"Count = 0"}; });
        WaitFor([&] {
            tree.repaint();
            return shows(1, TGutterGlyph::VerifiedBreakpoint) && shows(2, TGutterGlyph::CodeLine);
        });
        EndProcess();
    });
}

// A caller without debug information, a routine of the run-time library, is marked as such: its row has an image of
// its own, where a caller with a line has the line's dot.
TEST_F(DebugWindows, TheCallStackMarksACallerWithoutDebugInformation) {
    const std::string program = Write("freed/Freed.spr",
                                      "program Freed;\n\n{$mode objfpc}\n\ntype\n  TThing = class\n"
                                      "    destructor Destroy; override;\n  end;\n\n"
                                      "destructor TThing.Destroy;\nbegin\n  Writeln('gone');\n  inherited;\nend;\n\n"
                                      "begin\n  TThing.Create.Free;\nend.\n");
    StopAt(program, "Writeln('gone')", [&] {
        auto& tree = ShowCallStack();
        ASSERT_EQ(CallStackRow(1), "System.TObject.FREE");
        const auto image = [&](int row) { return tree.OnGetImage(*tree.Child(nullptr, row), 0).name().toStdString(); };
        // Both are asked of the debugger as the rows are painted.
        WaitFor([&] {
            tree.repaint();
            return !image(2).empty();
        });
        EXPECT_EQ(image(1), "gutter-code-nodebug");
        EXPECT_EQ(image(2), "gutter-code");
        EXPECT_FALSE(GutterIcon(TGutterGlyph::NoDebugCode).pixmap(16).isNull());
        EndProcess();
    });
}

// A file changed elsewhere while the program is stopped in it, and read anew, keeps the lines that it shares with the
// text that the program was built from: a step shows the execution point on the line that the program has reached,
// and the call stack numbers each frame where its line stands in the text now.
TEST_F(DebugWindows, AFileReadAnewWhileStoppedShowsTheProgramOnTheLinesItRunsBy) {
    const std::string text = NestedProgram("Reread");
    const std::string program = Write("reread/Reread.spr", text);
    StopAt(program, "Writeln('inner')", [&] {
        ReloadChanged("reread/Reread.spr", "{ Changed elsewhere. }\n\n" + text);

        const int before = tavrin::CurCPU->CurLine;
        ExpectMessage("Source has been modified. Rebuild?", "NoButton");
        Menu("RunStepOverItem");
        WaitFor([&] {
            return tavrin::CurCPU && tavrin::CurCPU->CurLine != before &&
                   DebugMgr->GetProcessState() == TOTAProcessState::Stopped;
        });
        Settle();
        EXPECT_EQ(tavrin::CurCPU->CurLine, 8);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 8);
        EXPECT_EQ(Trim(RestOfLine()), "end;");

        ShowCallStack();
        EXPECT_EQ(CallStackRow(0), "Reread.Inner, line 8");
        EXPECT_EQ(CallStackRow(1), "Reread.Outer, line 12");
        EXPECT_EQ(CallStackRow(2), "Reread, line 17");
        EndProcess();
    });
}

// A file changed elsewhere above the stop, and read anew, moves the execution point and the breakpoints with their
// lines at once: the gutter marks them where they stand now, and Toggle Breakpoint is ticked there.
TEST_F(DebugWindows, AFileReadAnewWhileStoppedMovesItsMarksWithTheirLines) {
    const std::string program = Write("follow/Follow.spr", NestedProgram("Follow"));
    StopAt(program, "Writeln('inner')", [&] {
        DebugMgr->ToggleBreakpoint(program, LineOf(program, "Writeln('outer')"));
        ASSERT_EQ(tavrin::CurCPU->CurLine, 5);
        ReloadChanged("follow/Follow.spr", "{ Changed elsewhere. }\n\n" + NestedProgram("Follow"));

        EXPECT_EQ(tavrin::CurCPU->CurLine, 7);
        EXPECT_THAT(Breakpoints(), ElementsAre("Follow.spr:7", "Follow.spr:13"));
        const auto flagged = [&](uint16_t flag) {
            std::vector<int> lines;
            for (int line = 1; line <= Page().EkView.Editor->LastLine(); ++line)
                if (Page().EkView.Editor->LineFlags(line) & flag)
                    lines.push_back(line);
            return lines;
        };
        EXPECT_THAT(flagged(tavrin::lfExecutionPoint), ElementsAre(7));
        EXPECT_THAT(flagged(tavrin::lfEnabledBreak), ElementsAre(7, 13));

        TAction& toggle = *EditorActionLists().DebugActionList->Find("ecToggleBreakpoint");
        for (const auto& [part, ticked] : {std::pair{"procedure Inner", false},
                                           {"Writeln('inner')", true},
                                           {"Writeln('outer')", true},
                                           {"end;\n\nbegin", false}}) {
            TypeBefore(part, "");
            toggle.Update();
            EXPECT_EQ(toggle.isChecked(), ticked) << part;
        }
        EndProcess();
    });
}

// A breakpoint moves with its line as lines are typed above it while the program is stopped: the call stack still
// marks the caller that stands on it, and its menu ticks Toggle Breakpoint there.
TEST_F(DebugWindows, LinesTypedWhileStoppedLeaveTheCallStackMarkingTheBreakpointOfACaller) {
    const std::string program = Write("marked/Marked.spr", NestedProgram("Marked"));
    StopAt(program, "Writeln('inner')", [&] {
        DebugMgr->ToggleBreakpoint(program, LineOf(program, "  Inner;"));
        TypeBefore("procedure Inner", "\n\n");
        EXPECT_THAT(Breakpoints(), ElementsAre("Marked.spr:7", "Marked.spr:12"));
        auto& tree = ShowCallStack();
        auto& window = Get<TCallStackWindow>("CallStackWindow");
        const auto shows = [&](int row, TGutterGlyph glyph) {
            return tree.OnGetImage(*tree.Child(nullptr, row), 0).pixmap(16).toImage() ==
                   GutterIcon(glyph).pixmap(16).toImage();
        };
        EXPECT_TRUE(shows(1, TGutterGlyph::VerifiedBreakpoint)) << "the caller's breakpoint is not marked";
        EXPECT_TRUE(shows(2, TGutterGlyph::CodeLine));

        TVirtualNode* caller = tree.Child(nullptr, 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        Settle();
        ASSERT_EQ(tree.FocusedNode(), caller);
        window.LocalMenu()->Update();
        EXPECT_TRUE(Get<TAction>("ToggleBreakpointItem").isChecked());
        EndProcess();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(DebugWindows, EvaluateModifySetsAVariableAndTheProgramPrintsTheNewValue) {
    const std::string program = Write("total/Total.spr",
                                      "program Total;\n\nvar\n  Total: Integer;\n\n"
                                      "begin\n  Total := 1;\n  Writeln('Total=', Total);\nend.\n");
    StopAt(program, "Writeln('Total=", [&] {
        OpenEvaluateModify();
        Evaluate("Total");
        WaitFor([] { return EvaluateResult() == "1"; });
        Modify("42");
        WaitFor([] { return EvaluateResult() == "42"; });
        Screenshot("evaluate-modify");
        // A new value typed and left: back in the expression, Enter evaluates it again and gives the value nothing.
        auto& newValue = Get<QComboBox>("NewValue");
        newValue.setFocus(Qt::MouseFocusReason);
        Type("5");
        Get<QWidget>("Expression").setFocus(Qt::MouseFocusReason);
        Press("Return");
        WaitFor([&] { return newValue.currentText() == "42"; });
        EXPECT_EQ(EvaluateResult(), "42");
        // Tabbed into from the expression, the new value that the dialog filled in is selected: typing replaces it.
        Evaluate("Total");
        WaitFor([&] { return newValue.currentText() == "42"; });
        Get<QWidget>("Expression").setFocus(Qt::MouseFocusReason);
        for (int tabs = 0; tabs < 3 && !newValue.hasFocus(); ++tabs)
            Press("Tab");
        ASSERT_TRUE(newValue.hasFocus());
        Type("9");
        EXPECT_EQ(newValue.currentText(), "9");
        Get<TAction>("ModAction").Update();
        ASSERT_TRUE(Get<TAction>("ModAction").Execute());
        WaitFor([] { return EvaluateResult() == "9"; });
        RunToEndShowing("Total=");
        EXPECT_THAT(ConsoleText(), HasSubstr("Total=9"));
    });
}

// An element past a dynamic array's end is memory that the array does not hold: Evaluate/Modify and the Watches say
// so, rather than show what lies there, and nothing is written there.
TEST_F(DebugWindows, AnIndexPastADynamicArraysEndIsToldAndNeitherShownNorWritten) {
    const std::string program = Write("items/Items.spr",
                                      "program Items;\n\nvar\n  Items: array of Integer;\n  I: Integer;\n\n"
                                      "begin\n  SetLength(Items, 3);\n  for I := 0 to 2 do\n    Items[I] := I + 1;\n"
                                      "  Writeln('Items=', Items[0], Items[1], Items[2]);\nend.\n");
    StopAt(program, "Writeln('Items=", [&] {
        AddWatches({"Items[I + 1]"});
        const std::string outOfRange = "Index 3 is out of range: the array holds 3 elements, from 0 to 2";
        WaitFor([&] { return WatchRows() == std::vector<std::string>{"Items[I + 1] = " + outOfRange}; });
        OpenEvaluateModify();
        Evaluate("Items[2]");
        WaitFor([] { return EvaluateResult() == "3"; });
        Fill("Expression", "Items[3]");
        ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
        WaitFor([&] { return EvaluateResult() == outOfRange; });
        Get<TAction>("ModAction").Update();
        EXPECT_FALSE(Get<TAction>("ModAction").isEnabled());
        RunToEndShowing("Items=");
        EXPECT_THAT(ConsoleText(), HasSubstr("Items=123"));
    });
}

// In a recursion the callers stand at one line of one routine: a caller picked in the Call Stack is the one whose
// values Evaluate/Modify reads and writes, not the innermost of those that stand at that line.
TEST_F(DebugWindows, ACallerPickedInARecursionIsTheOneThatEvaluateModifyReads) {
    const std::string program = Write("fact/Fact.spr",
                                      "program Fact;\n\nfunction Fact(N: Integer): Integer;\nbegin\n"
                                      "  if N <= 1 then\n    Result := 1\n  else\n    Result := N * Fact(N - 1);\n"
                                      "end;\n\nbegin\n  Writeln('Fact=', Fact(3));\nend.\n");
    StopAt(program, "Result := 1", [&] {
        Menu("DebugCallStackCommand");
        WaitForCallStackRows(4);
        ASSERT_EQ(CallStackRow(1), "Fact.Fact(2), line 8");
        ASSERT_EQ(CallStackRow(2), "Fact.Fact(3), line 8");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        TVirtualNode* outer = tree.Child(nullptr, 2);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(outer).center());
        Settle();
        ASSERT_EQ(tree.FocusedNode(), outer);
        OpenEvaluateModify();
        Evaluate("N");
        WaitFor([] { return !EvaluateResult().empty(); });
        EXPECT_EQ(EvaluateResult(), "3");
        Modify("4");
        WaitFor([] { return EvaluateResult() != "3"; });
        EXPECT_EQ(EvaluateResult(), "4");
        // The caller between keeps its own.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(tree.Child(nullptr, 1)).center());
        Settle();
        Evaluate("N");
        WaitFor([] { return EvaluateResult() != "4"; });
        EXPECT_EQ(EvaluateResult(), "2");
        RunToEndShowing("Fact=");
        EXPECT_THAT(ConsoleText(), HasSubstr("Fact=8"));
    });
}

// Evaluate/Modify fills the new value in with the old one, so that a user who types after it writes "0100": Pascal
// reads leading zeros as a decimal number, and so does the program that gets the value.
TEST_F(DebugWindows, ANumberWithLeadingZerosIsTheDecimalNumberThatPascalReads) {
    const std::string program = Write("zeros/Zeros.spr",
                                      "program Zeros;\n\nvar\n  Total: Integer;\n\n"
                                      "begin\n  Total := 0;\n  Writeln('Total=', Total);\nend.\n");
    StopAt(program, "Writeln('Total=", [&] {
        OpenEvaluateModify();
        Evaluate("Total");
        WaitFor([] { return EvaluateResult() == "0"; });
        Modify("0100");
        WaitFor([] { return EvaluateResult() != "0"; });
        EXPECT_EQ(EvaluateResult(), "100");
        Evaluate("Total + 010");
        WaitFor([] { return EvaluateResult() != "100"; });
        EXPECT_EQ(EvaluateResult(), "110");
        RunToEndShowing("Total=");
        EXPECT_THAT(ConsoleText(), HasSubstr("Total=100"));
    });
}

TEST_F(DebugWindows, AnArgumentChangedWithEvaluateModifyShowsInTheCallStackWithoutWaitingForTheDebugger) {
    const std::string program = Write("args/Args.spr",
                                      "program Args;\n\nprocedure Inner(N: Integer);\nbegin\n  Writeln(N);\nend;\n\n"
                                      "procedure Outer;\nbegin\n  Inner(7);\n  Writeln('outer');\nend;\n\n"
                                      "begin\n  Outer;\nend.\n");
    StopAt(program, "Writeln(N)", [&] {
        ShowCallStack();
        EXPECT_EQ(CallStackRow(0), "Args.Inner(7), line 5");
        OpenEvaluateModify();
        Evaluate("N");
        WaitFor([] { return EvaluateResult() == "7"; });
        // The write and the stack read again after it are asked of gdb without waiting; the row shows the new value
        // once they have come.
        const uint64_t waits = vorn::MainThreadWaits();
        Modify("42");
        WaitFor([] { return EvaluateResult() == "42"; });
        WaitFor([] {
            return CallStackRow(0) == "Args.Inner(42), line 5" && !Get<TCallStackWindow>("CallStackWindow").Waiting();
        });
        EXPECT_EQ(CallStackRow(1), "Args.Outer, line 10");
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        RunToEndShowing("42");
    });
}

TEST_F(DebugWindows, TheCallStackOfADeepStackWithAnOpenArrayShowsAtOnceAndItsElementsWithoutWaitingForTheDebugger) {
    const std::string program = Write("deep/Deep.spr",
                                      "program Deep;\n\nprocedure Sum(const Items: array of Integer; Depth: Integer);\n"
                                      "begin\n  if Depth > 0 then\n    Sum(Items, Depth - 1)\n  else\n"
                                      "    Writeln(Length(Items));\nend;\n\n"
                                      "begin\n  Sum([3, 5, 8], 20);\nend.\n");
    StopAt(program, "Writeln(Length(Items))", [&] {
        // The rows show what the stop brought, the open arrays as still coming; their elements follow as gdb answers,
        // and the main thread never waits for gdb meanwhile.
        const uint64_t waits = vorn::MainThreadWaits();
        auto& tree = ShowCallStack();
        WaitFor([&] { return tree.RootNodeCount() >= 22 && !CallStackRow(21).empty(); });
        WaitFor([&] { return CallStackRow(0) == "Deep.Sum((3, 5, 8), 0), line 8"; });
        EXPECT_EQ(CallStackRow(0), "Deep.Sum((3, 5, 8), 0), line 8");
        WaitFor([&] { return CallStackRow(20) == "Deep.Sum((3, 5, 8), 20), line 6"; });
        EXPECT_EQ(CallStackRow(20), "Deep.Sum((3, 5, 8), 20), line 6");
        EXPECT_EQ(CallStackRow(21), "Deep, line 12");
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        RunToEndShowing("3");
    });
}

TEST_F(DebugWindows, EvaluateModifyNeverOverwritesTheConstantThatAStringSharesAndTypingOffersNoHistory) {
    const std::string program =
        Write("ledger/Ledger.spr",
              "program Ledger;\n{$mode objfpc}{$H+}\n\n"
              "type\n  TEntry = record Name: string; Amount: Double; end;\n"
              "  TLedger = class\n  private\n    FEntries: array of TEntry;\n  public\n"
              "    procedure Add(const AName: string; AAmount: Double);\n  end;\n\n"
              "procedure TLedger.Add(const AName: string; AAmount: Double);\nbegin\n"
              "  SetLength(FEntries, Length(FEntries) + 1);\n  FEntries[High(FEntries)].Name := AName;\n"
              "  FEntries[High(FEntries)].Amount := AAmount;\n  Writeln('Name=', FEntries[0].Name, ' AName=', AName);\n"
              "end;\n\nvar\n  L: TLedger;\n\nbegin\n  L := TLedger.Create;\n  L.Add('rent', 312.45);\nend.\n");
    StopAt(program, "FEntries[High(FEntries)].Amount", [&] {
        OpenEvaluateModify();
        const auto result = EvaluateResult;
        Evaluate("FEntries[0].Name");
        WaitFor([&] { return result() == "'rent'"; });
        // What is typed stays what was typed: the history that starts with it shows only in the drop-down.
        Get<QWidget>("Expression").setFocus();
        Fill("Expression", "");
        Type("FEntries");
        Settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        Type("\n");
        WaitFor([&] { return result() == "((Name: 'rent'; Amount: 0))"; });
        Evaluate("Self");
        WaitFor([&] { return result() == "(FEntries: ((Name: 'rent'; Amount: 0)))"; });

        Evaluate("FEntries[0].Name");
        WaitFor([&] { return result() == "'rent'"; });
        Modify("'XY'");
        // The shared constant is left alone: the variable gets a new string of its own, which the program makes.
        WaitFor([&] { return result() == "'XY'" || result().find("Nothing was changed") != std::string::npos; });
        EXPECT_EQ(result(), "'XY'");
        const bool changed = result() == "'XY'";
        Screenshot("evaluate-modify-shared-string");
        RunToEndShowing("AName=");
        EXPECT_THAT(ConsoleText(), HasSubstr(changed ? "Name=XY AName=rent" : "Name=rent AName=rent"));
    });
}

TEST_F(DebugWindows, StoppedInAFunctionThatBuildsADynamicArrayTheWatchesShowItsElementsAndLength) {
    const std::string program = Write("squares/Squares.spr",
                                      "program Squares;\n\ntype\n  TNumbers = array of Integer;\n\n"
                                      "function SquaresUpTo(Count: Integer): TNumbers;\nvar\n  K: Integer;\nbegin\n"
                                      "  SetLength(Result, Count);\n  for K := 0 to Count - 1 do\n"
                                      "    Result[K] := K * K;\n  Writeln(Length(Result));\nend;\n\n"
                                      "begin\n  SquaresUpTo(4);\nend.\n");
    StopAt(program, "Writeln(Length(Result))", [&] {
        AddWatches({"Result", "Result[Count - 1]", "Length(Result)"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] { return rows().size() == 3 && rows()[2] == "Length(Result) = 4"; });
        EXPECT_THAT(rows(), ElementsAre("Result = (0, 1, 4, 9)", "Result[Count - 1] = 9", "Length(Result) = 4"));
        Screenshot("dynamic-array-watches");
        EndProcess();
    });
}

// An open array parameter shows its elements, as a dynamic array does, where it showed the address of the first: in a
// watch, in Evaluate/Modify, beside its length, in the call stack and among the frame's locals, an empty one as empty
// and an array of strings with its empty one; the highest index that the compiler passes beside each shows nowhere.
// The frame's locals, asked for as soon as the frame is chosen, while the watches are read again in it, come once
// they are in, where the window said that the expression could not be evaluated.
TEST_F(DebugWindows, StoppedInARoutineThatTakesOpenArraysTheWatchesAndEvaluateShowTheirElements) {
    const std::string program = Write("sums/Sums.spr",
                                      "program Sums;\n\n{$mode objfpc}{$H+}\n\n"
                                      "function Sum(const A: array of Integer; const Names: array of string;\n"
                                      "  const None: array of Integer): Integer;\nvar\n  K: Integer;\nbegin\n"
                                      "  Result := 0;\n  for K := 0 to High(A) do\n    Result := Result + A[K];\n"
                                      "  Writeln(Result, Length(Names), Length(None));\nend;\n\n"
                                      "begin\n  Sum([3, 1, 4, 1, 5], ['pi', '', 'e'], []);\nend.\n");
    StopAt(program, "Writeln(Result", [&] {
        AddWatches({"A", "Length(A)", "Names", "None"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] { return rows().size() == 4 && rows()[3].starts_with("None = ("); });
        EXPECT_THAT(rows(),
                    ElementsAre("A = (3, 1, 4, 1, 5)", "Length(A) = 5", "Names = ('pi', '', 'e')", "None = ()"));

        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitForCallStackRows(2);
        EXPECT_TRUE(CallStackRow(0).ends_with("Sum((3, 1, 4, 1, 5), ('pi', '', 'e'), ()), line 13")) << CallStackRow(0);
        tree.setFocus();
        tree.SelectOnly(tree.Child(nullptr, 0));
        tree.SetFocusedNode(tree.Child(nullptr, 0));
        Get<TAction>("ViewLocalsItem").Update();
        ASSERT_TRUE(Get<TAction>("ViewLocalsItem").Execute());
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        const auto& locals = *jostrin::InspectorWindows().front();
        WaitFor([&] { return !locals.Rows().empty(); });
        TStrings localRows;
        for (const auto& row : locals.Rows())
            localRows.push_back(row.Name + " = " + row.Value);
        EXPECT_THAT(localRows, testing::Contains("A = (3, 1, 4, 1, 5)"));
        EXPECT_THAT(localRows, testing::Not(testing::Contains(testing::StartsWith("high"))));

        OpenEvaluateModify();
        Evaluate("A");
        WaitFor([] { return EvaluateResult() == "(3, 1, 4, 1, 5)"; });
        EXPECT_EQ(EvaluateResult(), "(3, 1, 4, 1, 5)");
        EndProcess();
    });
}

// Open arrays of records, of a class and of const show their elements, in the watches and in the call stack. An array
// of const shows the value of each element, a string and a number that it holds by their address too, where the
// debugger ended as soon as the program stopped if one held a string, and an element otherwise showed as a Variant,
// its integer 1 as Unassigned and its character as the whole record; a watch of one element shows the string or the
// number where it showed their address. An element of a var open array takes a new value that the program then
// prints, and an open array argument of a caller's frame shows its elements as well.
TEST_F(DebugWindows, OpenArraysOfRecordsOfAClassAndOfConstShowTheirElementsAndAVarOnesElementTakesANewValue) {
    const std::string program =
        Write("opens/Opens.spr",
              "program Opens;\n\n{$mode objfpc}{$H+}\n\n"
              "type\n  TPair = record\n    X, Y: Integer;\n  end;\n\n"
              "procedure Inner(var V: array of Integer; const P: array of TPair;\n"
              "  const O: array of TObject; const C: array of const);\nbegin\n"
              "  Writeln(V[1], Length(P), Length(O), Length(C));\n  Writeln('now ', V[1]);\n"
              "end;\n\nprocedure Outer(const W: array of Integer);\nvar\n"
              "  S: string;\n  V: array[0..2] of Integer;\n  P: array[0..1] of TPair;\nbegin\n"
              "  S := 'text';\n  V[0] := 7; V[1] := 8; V[2] := 9;\n"
              "  P[0].X := 1; P[0].Y := 2; P[1].X := 3; P[1].Y := 4;\n"
              "  Inner(V, P, [nil], [1, 'a', True, S, '', Int64(1) shl 40, 2.5, False]);\nend;\n\n"
              "begin\n  Outer([5, 6]);\nend.\n");
    StopAt(program, "Writeln(V[1], Length", [&] {
        AddWatches({"V", "P", "O", "C", "C[3]", "C[5]"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] {
            return rows().size() == 6 &&
                   std::ranges::none_of(rows(), [](auto& row) { return row.ends_with("[Evaluating...]"); });
        });
        EXPECT_THAT(rows(), ElementsAre("V = (7, 8, 9)", "P = ((X: 1; Y: 2), (X: 3; Y: 4))", "O = (nil)",
                                        "C = (1, 'a', True, 'text', '', 1099511627776, 2.5, False)", "C[3] = 'text'",
                                        "C[5] = 1099511627776"));
        Menu("DebugCallStackCommand");
        WaitForCallStackRows(3);
        EXPECT_TRUE(
            CallStackRow(0).ends_with("Inner((7, 8, 9), ((X: 1; Y: 2), (X: 3; Y: 4)), (nil), (1, 'a', True, 'text', "
                                      "'', 1099511627776, 2.5, False)), line 13"))
            << CallStackRow(0);
        EXPECT_TRUE(CallStackRow(1).ends_with("Outer((5, 6)), line 26")) << CallStackRow(1);

        OpenEvaluateModify();
        Evaluate("V[1]");
        WaitFor([] { return EvaluateResult() == "8"; });
        Modify("42");
        WaitFor([] { return EvaluateResult() == "42"; });
        Evaluate("V");
        WaitFor([] { return EvaluateResult() == "(7, 42, 9)"; });
        RunToEndShowing("now 42");
    });
}

// View Locals chosen while the watches are read again in the chosen frame, and the program reset before they are in,
// opens nothing, where the locals were asked of the program that had gone and an error said that the expression could
// not be evaluated.
TEST_F(DebugWindows, ViewLocalsAskedWhileTheWatchesAreReadAndThenResetOpensNothing) {
    const std::string program = Write("sums/Sums.spr",
                                      "program Sums;\n\n{$mode objfpc}{$H+}\n\n"
                                      "function Sum(const A: array of Integer): Integer;\nvar\n  K: Integer;\nbegin\n"
                                      "  Result := 0;\n  for K := 0 to High(A) do\n    Result := Result + A[K];\n"
                                      "  Writeln(Result);\nend;\n\n"
                                      "begin\n  Sum([3, 1, 4, 1, 5]);\nend.\n");
    StopAt(program, "Writeln(Result", [&] {
        AddWatches({"A", "K", "Result"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] {
            return rows().size() == 3 && rows()[0] == "A = (3, 1, 4, 1, 5)" &&
                   std::ranges::none_of(rows(), [](auto& row) { return row.ends_with("[Evaluating...]"); });
        });
        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] {
            return tree.RootNodeCount() >= 2 && !CallStackRow(0).empty() &&
                   !Get<TCallStackWindow>("CallStackWindow").Waiting();
        });
        tree.setFocus();
        tree.SelectOnly(tree.Child(nullptr, 1));
        tree.SetFocusedNode(tree.Child(nullptr, 1));
        // The watches are read again in the chosen frame from the next turn of the loop on: View Locals comes once
        // that read has begun, as a user's next input could, and not while it has yet to begin or has already ended.
        std::optional<bool> executed;
        bool opened = false;
        Post(nullptr, [&] {
            Get<TAction>("ViewLocalsItem").Update();
            executed = Get<TAction>("ViewLocalsItem").Execute();
            opened = !jostrin::InspectorWindows().empty();
        });
        WaitFor([&] { return executed.has_value(); });
        ASSERT_TRUE(*executed);
        ASSERT_FALSE(opened);
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        // The idle work that the request waits for comes and goes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        WaitFor([&] { return std::chrono::steady_clock::now() >= until; });
        EXPECT_TRUE(jostrin::InspectorWindows().empty());
    });
}

// View Locals chosen while a watch's call holds the evaluator waits for the call to end, and the locals come then;
// the request was tried again at every turn of the event loop, which went round as fast as it could for as long as
// the call took.
TEST_F(DebugWindows, ViewLocalsAskedWhileAWatchsCallGoesOnWaitsForItsEndWithoutTryingAgainAndAgain) {
    const std::string program =
        Write("held/Held.spr",
              "program Held;\n\n{$mode objfpc}{$H+}\n\nuses\n  SysUtils;\n\n"
              "function Pause(Seconds: Integer): Integer;\nbegin\n  Sleep(Seconds * 1000);\n  Result := 7;\nend;\n\n"
              "procedure Show(N: Integer);\nvar\n  K: Integer;\nbegin\n  K := N;\n"
              "  Writeln(K);\nend;\n\nbegin\n  Show(5);\nend.\n");
    StopAt(program, "Writeln(K)", [&] {
        AddWatches({"Pause(20)"});
        WaitFor(
            [&] { return WatchRows().size() == 1 && WatchRows()[0].find("unless side effects") != std::string::npos; });
        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] {
            return tree.RootNodeCount() >= 2 && !CallStackRow(0).empty() &&
                   !Get<TCallStackWindow>("CallStackWindow").Waiting();
        });
        // The watch calls the function, which the debugger stops after its call time.
        ExpectDialog("Watch Properties", [&](QWidget&) {
            Get<QCheckBox>("cbAllowSideEffects").setChecked(true);
            Click("OKButton");
        });
        auto& watches = Get<TWatchWindow>("WatchWindow");
        watches.Tree().SelectOnly(watches.Tree().Child(nullptr, 0));
        // The Call Stack's frames read, the watches may be read again, and until then they cannot be edited.
        auto& edit = Get<TAction>("EditWatchItem");
        WaitFor([&] {
            watches.LocalMenu()->Update();
            return edit.isEnabled();
        });
        ASSERT_TRUE(edit.Execute());
        WaitForDialogs();
        WaitFor([&] { return !watches.Tree().isEnabled(); });

        const int retriesBefore = jostrin::BusyRetries();
        tree.setFocus();
        tree.SelectOnly(tree.Child(nullptr, 0));
        tree.SetFocusedNode(tree.Child(nullptr, 0));
        Get<TAction>("ViewLocalsItem").Update();
        ASSERT_TRUE(Get<TAction>("ViewLocalsItem").Execute());
        ASSERT_TRUE(jostrin::InspectorWindows().empty());
        const auto asked = std::chrono::steady_clock::now();
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        const auto held = std::chrono::steady_clock::now() - asked;
        const auto& locals = *jostrin::InspectorWindows().front();
        WaitFor([&] { return !locals.Rows().empty(); });
        TStrings localRows;
        for (const auto& row : locals.Rows())
            localRows.push_back(row.Name + " = " + row.Value);
        EXPECT_THAT(localRows, testing::Contains("K = 5"));
        EXPECT_GT(held, std::chrono::seconds(1));
        // Refused while the call goes on, the locals wait for its end, and perhaps for the watches read after it: a
        // try at every turn of the loop would count one for each turn of the seconds that the call takes.
        EXPECT_LE(jostrin::BusyRetries() - retriesBefore, 5)
            << "tries in " << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms";
        EndProcess();
    });
}

// A pointer shows its address as the debugger's addresses are shown, all its digits at full width: a global's, low in
// memory, and one on the heap, and the watch's address matches what the program prints.
TEST_F(DebugWindows, APointersWatchShowsItsWholeAddress) {
    const std::string program =
        Write("pointed/Pointed.spr",
              "program Pointed;\n\nvar\n  Counter: Integer;\n  P, Q: ^Integer;\n\n"
              "begin\n  P := @Counter;\n  New(Q);\n  Writeln(HexStr(P), ' ', HexStr(Q));\nend.\n");
    StopAt(program, "Writeln(HexStr(P)", [&] {
        AddWatches({"P", "Q", "@Counter"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] {
            return rows().size() == 3 &&
                   std::ranges::none_of(rows(), [](auto& row) { return row.ends_with("[Evaluating...]"); });
        });
        const testing::Matcher<std::string> address = testing::MatchesRegex("\\$([0-9A-F]{8}|[0-9A-F]{16})");
        const TStrings shown = rows();
        EXPECT_THAT(shown[0].substr(4), address) << shown[0];
        EXPECT_THAT(shown[1].substr(4), address) << shown[1];
        EXPECT_EQ(shown[2].substr(11), shown[0].substr(4));
        // While the watches read again, as their window comes to the front, Run waits for them.
        WaitFor([] {
            try {
                Menu("RunRunItem");
                return true;
            } catch (const Exception&) {
                return false;
            }
        });
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        // The program's own line, once it is whole: the console goes on with the word of the program's end, which
        // may have come by then.
        const auto programLine = [] {
            const std::string text = ConsoleText();
            const size_t end = text.find('\n');
            return end == std::string::npos ? std::string() : text.substr(0, end);
        };
        WaitFor([&] { return !programLine().empty(); });
        // The program writes its pointers with 16 digits; the watch has the same number, without its leading zeros
        // where 8 digits hold it.
        const TStrings printed = Split(Trim(programLine()), " ");
        ASSERT_EQ(printed.size(), 2u) << ConsoleText();
        EXPECT_EQ(TryStrToInt64("$" + printed[0]), TryStrToInt64(shown[0].substr(4)));
        EXPECT_EQ(TryStrToInt64("$" + printed[1]), TryStrToInt64(shown[1].substr(4)));
    });
}

// The debug information has no properties: a watch on one that a method reads names the method that the class's
// declaration in the source gives, as the IDE's reader of Pascal sources reads it, and calls it only where allowed.
TEST_F(DebugWindows, AWatchOnAPropertyNamesTheMethodThatTheClassDeclaresItReadsBy) {
    const std::string program = Write("parts/Parts.spr",
                                      "program Parts;\n{$mode objfpc}{$H+}\n\ntype\n  TPart = class\n  private\n"
                                      "    FName: string;\n    function GetText: string;\n  public\n"
                                      "    { property Text read Nothing; }\n"
                                      "    property Text: string read GetText;\n  end;\n\n"
                                      "function TPart.GetText: string;\nbegin\n  Result := 'part ' + FName;\nend;\n\n"
                                      "var\n  Part: TPart;\n\nbegin\n  Part := TPart.Create;\n"
                                      "  Part.FName := 'wheel';\n  Writeln(Part.Text);\nend.\n");
    StopAt(program, "Writeln(Part.Text)", [&] {
        AddWatches({"Part.Text", "Part.FName"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] { return rows().size() == 2 && rows()[1] == "Part.FName = 'wheel'"; });
        EXPECT_THAT(rows()[0], testing::AllOf(HasSubstr("Part.Text is read by calling TPart.GetText"),
                                              HasSubstr("side effects and function calls are allowed")));
        EndProcess();
    });
}

// Stopped in a method, watches of its local and of a field of its object read at the method; the caller chosen in
// the Call Stack has neither, and the watches say so by their names. Before, once the field had been read, every
// name unknown at the caller was told as a variable named "this" that the caller lacked.
TEST_F(DebugWindows, WatchesOfAMethodsNamesAtItsCallerSayThatTheCallerHasNoSuchNames) {
    const std::string program = Write("boxes/Boxes.spr",
                                      "program Boxes;\n{$mode objfpc}\n\ntype\n  TBox = class\n    FSize: Integer;\n"
                                      "    function Area: Integer;\n  end;\n\n"
                                      "function TBox.Area: Integer;\nvar\n  Side: Integer;\nbegin\n  Side := FSize;\n"
                                      "  Result := Side * Side;\nend;\n\n"
                                      "procedure Report(Box: TBox);\nbegin\n  Writeln(Box.Area);\nend;\n\n"
                                      "var\n  Box: TBox;\n\nbegin\n  Box := TBox.Create;\n  Box.FSize := 10;\n"
                                      "  Report(Box);\nend.\n");
    StopAt(program, "Result := Side * Side", [&] {
        AddWatches({"Side", "FSize"});
        WaitFor([] { return WatchRows() == std::vector<std::string>{"Side = 10", "FSize = 10"}; });
        auto& tree = ShowCallStack();
        TVirtualNode* caller = tree.Child(nullptr, 1);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        WaitFor([&] { return tree.FocusedNode() == caller && tree.IsSelected(caller); });
        const std::vector<std::string> unknown{"Side = No symbol \"Side\" in current context.",
                                               "FSize = No symbol \"FSize\" in current context."};
        WaitFor([&] { return WatchRows() == unknown; });
        EXPECT_EQ(WatchRows(), unknown);
        EndProcess();
    });
}

// A watch on a call of the program's own function calls it only where the user allowed function calls, and then
// shows what it returns.
TEST_F(DebugWindows, AWatchOnAFunctionCallShowsItsResultOnlyWhereCallsAreAllowed) {
    const std::string program = Write("twice/Twice.spr",
                                      "program Twice;\n\nfunction Double(N: Integer): Integer;\nbegin\n"
                                      "  Result := 2 * N;\nend;\n\nvar\n  Count: Integer;\n\n"
                                      "begin\n  Count := 21;\n  Writeln(Double(Count));\nend.\n");
    StopAt(program, "Writeln(Double(Count))", [&] {
        AddWatches({"Double(Count)"});
        const auto read = [](const std::string& row) {
            return row != "Double(Count) = " && row.find("[Evaluating") == std::string::npos;
        };
        WaitFor([&] { return WatchRows().size() == 1 && read(WatchRows()[0]); });
        const std::string refused = WatchRows()[0];
        EXPECT_THAT(refused, HasSubstr("unless side effects and function calls are allowed"));
        ExpectDialog("Watch Properties", [&](QWidget&) {
            Get<QCheckBox>("cbAllowSideEffects").setChecked(true);
            Click("OKButton");
        });
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        tree.SelectOnly(tree.Child(nullptr, 0));
        Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
        ASSERT_TRUE(Get<TAction>("EditWatchItem").Execute());
        WaitForDialogs();
        WaitFor([&] { return WatchRows().size() == 1 && read(WatchRows()[0]) && WatchRows()[0] != refused; });
        EXPECT_EQ(WatchRows()[0], "Double(Count) = 42") << refused;
        EndProcess();
    });
}

// Each format of Watch Properties, with a repeat count and digits, shapes the watch's value as the user chose it.
TEST_F(DebugWindows, EachWatchFormatWithARepeatCountAndDigitsShowsTheValueSoShaped) {
    const std::string program =
        Write("shaped/Shaped.spr",
              "program Shaped;\n\nvar\n  Counter: Integer;\n  Numbers: array[0..2] of Integer;\n"
              "  Ratio: Double;\n\nbegin\n  Counter := 65;\n  Numbers[0] := 7;\n"
              "  Numbers[1] := 8;\n  Numbers[2] := 9;\n  Ratio := 1 / 3;\n"
              "  Writeln(Counter);\nend.\n");
    StopAt(program, "Writeln(Counter)", [&] {
        const struct {
            const char *expr, *format, *repeat, *digits;
        } watches[] = {
            {"Counter", "rbDefault", "0", "0"},
            {"Counter", "rbHex", "0", "0"},
            {"Counter", "rbCharacter", "0", "0"},
            {"Counter", "rbMemoryDump", "0", "0"},
            {"Numbers[0]", "rbDecimal", "2", "0"},
            {"Numbers[1]", "rbHex", "2", "0"},
            {"Numbers[0]", "rbMemoryDump", "2", "0"},
            {"Ratio", "rbFloatingPoint", "0", "4"},
            {"Numbers", "rbRecordStructureUnion", "0", "0"},
        };
        Menu("DebugWatchesCommand");
        for (const auto& watch : watches) {
            ExpectDialog("Watch Properties", [&](QWidget&) {
                Fill("edExpression", watch.expr);
                Fill("edRepeatCount", watch.repeat);
                Fill("edDigits", watch.digits);
                Get<QRadioButton>(watch.format).click();
                Click("OKButton");
            });
            WaitFor([] {
                Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
                return Get<TAction>("AddWatchItem").isEnabled();
            });
            ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
            WaitForDialogs();
        }
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] {
            return rows().size() == std::size(watches) &&
                   std::ranges::none_of(rows(), [](auto& row) { return row.ends_with("[Evaluating...]"); });
        });
        EXPECT_THAT(rows(),
                    ElementsAre("Counter = 65", "Counter = $41", "Counter = 'A'", "Counter = 41 00 00 00",
                                "Numbers[0] = (7, 8)", "Numbers[1] = ($8, $9)", "Numbers[0] = 07 00 00 00 08 00 00 00",
                                "Ratio = 0.3333", "Numbers = (7, 8, 9)"));
        EndProcess();
    });
}

TEST_F(DebugWindows, AWatchThatBreaksWhenItChangesAndADataBreakpointStopTheProgramWhereTheyAreWritten) {
    const std::string program = Write("tally/Tally.spr",
                                      "program Tally;\n\nvar\n  Total, Count, K: Integer;\n\n"
                                      "begin\n  Total := 0;\n  Count := 0;\n  for K := 1 to 3 do\n  begin\n"
                                      "    Total := Total + K;\n    Writeln('Total=', Total);\n"
                                      "    Count := Count + 1;\n  end;\n  Writeln('Count=', Count);\nend.\n");
    Run({"-NS", program}, [&] {
        const int start = LineOf(program, "Total := 0;");
        DebugMgr->ToggleBreakpoint(program, start);
        RunToBreakpoint();
        AddWatches({"Total"});
        auto& window = Get<TWatchWindow>("WatchWindow");
        window.Tree().SelectOnly(window.Tree().Child(nullptr, 0));
        window.Tree().SetFocusedNode(window.Tree().Child(nullptr, 0));
        TAction& breakItem = Get<TAction>("BreakItem");
        WaitFor([&] {
            window.LocalMenu()->Update();
            return breakItem.isVisible() && breakItem.isEnabled();
        });
        EXPECT_FALSE(breakItem.isChecked());
        // The watch's address, size and where the stack lies are read aside: the window waits for no answer.
        const uint64_t waits = vorn::MainThreadWaits();
        ASSERT_TRUE(breakItem.Execute());
        WaitFor([&] {
            window.LocalMenu()->Update();
            return breakItem.isChecked();
        });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        DebugMgr->ToggleBreakpoint(program, start);

        // The first write that changes it stops the program, before it prints. A run from a stop is told by what
        // the program does since, as the state reads stopped until the debugger hears that the program runs, which
        // may be after it has printed: Run, offered again once the program stands at the next stop, tells that stop.
        const auto rows = [] {
            std::vector<std::string> texts;
            for (const auto& debugger : DebugMgr->GetDebuggers())
                for (const auto& breakpoint : debugger->GetAdditionalBreakpoints())
                    if (const auto generic = Supports<IOTAGenericBreakpoint>(breakpoint))
                        texts.push_back(generic->GetFileNameString() + " " + generic->GetLineString());
            return texts;
        };
        // A wait in vain says what the debugger showed then: which of the stops did not come is told by its line.
        const auto stoppedOnceThat = [&](const std::function<bool()>& done, TWhere where = TWhere::current()) {
            try {
                WaitFor(
                    [&] {
                        return done() && DebugMgr->GetProcessState() == TOTAProcessState::Stopped &&
                               DebugMgr->RunCommands.GetEnabledDebugCommands().Has(TDebugCommand::Run);
                    },
                    where);
            } catch (...) {
                ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                    << "the process state is " << static_cast<int>(DebugMgr->GetProcessState())
                    << ", the data breakpoints are " << testing::PrintToString(rows()) << ", the watches show "
                    << testing::PrintToString(WatchRows()) << " and the program wrote " << ConsoleText();
                throw;
            }
            Settle();
        };
        // Run is greyed for the moment the debugger reads a watch's value aside, as the user sees it.
        // The command is given in the same turn as it is found enabled: the next turn may read a watch again.
        const auto runOn = [] {
            TAction& run = Get<TAction>("RunRunItem");
            WaitFor([&] {
                run.Update();
                if (!run.isEnabled())
                    return false;
                Call("RunRunItem.trigger", [&] { run.trigger(); });
                return true;
            });
            Settle();
        };
        runOn();
        stoppedOnceThat([] { return WatchRows() == std::vector<std::string>{"Total = 1"}; });
        EXPECT_THAT(ConsoleText(), Not(HasSubstr("Total=")));

        // A data breakpoint on another variable, from the Run menu: the next write of either stops.
        ExpectDialog("Add Data Breakpoint", [](QWidget&) {
            Fill("AddressEdit", "Count");
            Screenshot("add-data-breakpoint");
            Click("OKButton");
        });
        Menu("RunAddDataBreakpointItem");
        WaitForDialogs();
        WaitFor([&] { return rows().size() == 2; });
        EXPECT_THAT(rows(), ElementsAre("Total 4", "Count 4"));
        runOn();
        stoppedOnceThat([] { return ConsoleText().find("Total=1") != std::string::npos; });
        EXPECT_THAT(ConsoleText(), Not(HasSubstr("Total=3")));
        Screenshot("data-breakpoints");

        // Switched off again from the watch, only the other one stops.
        window.Tree().SelectOnly(window.Tree().Child(nullptr, 0));
        window.Tree().SetFocusedNode(window.Tree().Child(nullptr, 0));
        WaitFor([&] {
            window.LocalMenu()->Update();
            return breakItem.isEnabled() && breakItem.isChecked();
        });
        ASSERT_TRUE(breakItem.Execute());
        EXPECT_THAT(rows(), ElementsAre("Count 4"));
        runOn();
        stoppedOnceThat([] { return ConsoleText().find("Total=3") != std::string::npos; });
        EXPECT_THAT(ConsoleText(), Not(HasSubstr("Total=6")));
        EndProcess();
    });
}

TEST_F(DebugWindows, BreakpointsAndWatchGroupsReturnWithTheirProject) {
    const std::string counter = WriteProgram("counter/Counter.spr", "Writeln(1);");
    const std::string other = WriteProgram("other/Other.spr", "");
    Run({"-NS", counter}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Menu("DebugWatchesCommand");
        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Total");
            Fill("edTabName", "Loop");
            Screenshot("watch-properties");
            Click("OKButton");
        });
        Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
        ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
        Settle();
        EXPECT_THAT(Tabs(), ElementsAre("Watches", "Loop"));
        DebugMgr->ToggleBreakpoint(Path("counter/Counter.spr"), 4);
        Menu("DebugBreakPointsCommand");
        WaitFor([] { return Get<TVirtualTree>("BreakpointList").RootNodeCount() == 1; });
        Screenshot("breakpoint-list");
    });
    Run({"-NS", other}, [&] {
        EXPECT_THAT(Breakpoints(), ElementsAre());
        EXPECT_EQ(WatchGroups().WatchCount(), 0);
        // Nor do the windows show any.
        Menu("DebugBreakPointsCommand");
        EXPECT_EQ(Get<TVirtualTree>("BreakpointList").RootNodeCount(), 0);
        Menu("DebugWatchesCommand");
        EXPECT_THAT(Tabs(), ElementsAre("Watches"));
        EXPECT_EQ(Get<TWatchWindow>("WatchWindow").Tree().RootNodeCount(), 0);
    });
    Run({"-NS", counter}, [&] {
        EXPECT_THAT(Breakpoints(), ElementsAre("Counter.spr:4"));
        ASSERT_EQ(WatchGroups().Count(), 2);
        EXPECT_EQ(WatchGroups()[1].Name, "Loop");
        ASSERT_EQ(WatchGroups()[1].Watches.size(), 1u);
        EXPECT_EQ(WatchGroups()[1].Watches[0]->Expr, "Total");
    });
}

// In the Watches window Delete removes the selected watch, Insert adds one and Enter edits the selected one, as the
// menu's own keys do.
TEST_F(DebugWindows, TheWatchesWindowTakesDeleteInsertAndEnterForItsWatches) {
    const std::string program = WriteProgram("keyed/Keyed.spr", "Writeln(1);");
    Run({"-NS", program}, [&] {
        AddWatches({"Total", "Count"});
        auto& tree = Get<TWatchWindow>("WatchWindow").Tree();
        tree.setFocus();
        tree.SelectOnly(tree.Child(nullptr, 0));
        tree.SetFocusedNode(tree.Child(nullptr, 0));
        Press("Del");
        WaitFor([] { return WatchRows().size() == 1; });
        EXPECT_THAT(WatchRows(), ElementsAre(testing::StartsWith("Count = ")));

        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Total + 1");
            Click("OKButton");
        });
        Press("Ins");
        WaitForDialogs();
        WaitFor([] { return WatchRows().size() == 2; });

        tree.SelectOnly(tree.Child(nullptr, 0));
        tree.SetFocusedNode(tree.Child(nullptr, 0));
        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Count * 2");
            Click("OKButton");
        });
        Press("Return");
        WaitForDialogs();
        WaitFor([] { return WatchRows().size() == 2 && WatchRows()[0].starts_with("Count * 2 = "); });
        EXPECT_THAT(WatchRows(), ElementsAre(testing::StartsWith("Count * 2 = "), testing::StartsWith("Total + 1 = ")));
    });
}

// The Watches window, opened once the project has brought its watches back, lists those of its first tab.
TEST_F(DebugWindows, TheWatchesWindowOpenedAfterTheProjectListsTheWatchesThatCameWithIt) {
    const std::string counter = WriteProgram("listed/Listed.spr", "Writeln(1);");
    Run({"-NS", counter}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Menu("DebugWatchesCommand");
        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Total");
            Click("OKButton");
        });
        Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
        ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
        Settle();
        ASSERT_THAT(WatchRows(), ElementsAre(testing::StartsWith("Total = ")));
    });
    Run({"-NS", counter}, [&] {
        ASSERT_EQ(WatchGroups().WatchCount(), 1);
        Menu("DebugWatchesCommand");
        EXPECT_THAT(Tabs(), ElementsAre("Watches"));
        EXPECT_THAT(WatchRows(), ElementsAre(testing::StartsWith("Total = ")));
    });
}

TEST_F(DebugWindows, BreakpointsReturnWithTheirProjectThoughTheDesktopIsNotSaved) {
    const std::string counter = WriteProgram("kept/Kept.spr", "Writeln(1);\n  Writeln(2);");
    Run({"-NS", counter}, [&] {
        ASSERT_FALSE(EnvironmentOptions().AutoSaveDesktop.Value());  // as a new user has it
        DebugMgr->ToggleBreakpoint(counter, LineOf(counter, "Writeln(2)"));
        // The project leaves the window at once and takes its breakpoints with it once its files are on the disk,
        // which on a busy machine is a moment later.
        Menu("FileCloseAllItem");
        WaitFor([] { return Breakpoints().empty(); });
        ExpectFileDialog({Path("kept/Kept.sproj")});
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        EXPECT_THAT(Breakpoints(), ElementsAre("Kept.spr:5"));
        DebugMgr->ToggleBreakpoint(counter, LineOf(counter, "Writeln(1)"));
    });
    Run({"-NS", Path("kept/Kept.sproj")}, [&] { EXPECT_THAT(Breakpoints(), ElementsAre("Kept.spr:5", "Kept.spr:4")); });
}

// Lines typed above a breakpoint move it with its line; the text closed unsaved, the edits are gone and the breakpoint
// stands where the saved file has it again, as the project brings it back.
TEST_F(DebugWindows, ABreakpointThatUnsavedLinesMovedStandsOnItsSavedLineOnceTheyAreDiscarded) {
    const std::string program = WriteProgram("moved/Moved.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    Run({"-NS", program}, [&] {
        DebugMgr->ToggleBreakpoint(program, saved);
        TypeBefore("  Writeln(1)", "\n\n");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Moved.spr:%d", saved + 2)));
        ExpectMessage("Save changes", "NoButton");
        CloseAllAndReopen("moved/Moved.sproj");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Moved.spr:%d", saved)));
    });
}

// Ended by a signal, the IDE keeps the typed lines in a recovery copy: the project's desktop has the breakpoint on the
// line of the saved file, which is where the next start finds it when the copy is discarded.
TEST_F(DebugWindows, AfterASignalEndedTheSessionADiscardedCopyLeavesTheBreakpointOnItsSavedLine) {
    const std::string program = WriteProgram("ended/Ended.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    DiscardTheCopyOfAnEditAroundABreakpoint(program, saved, [&] {
        TypeBefore("  Writeln(1)", "\n\n");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Ended.spr:%d", saved + 2)));
    });
}

// The copy of the typed lines, opened at the next start, brings the breakpoint back on the line they moved it to.
TEST_F(DebugWindows, AfterASignalEndedTheSessionAnOpenedCopyBringsTheBreakpointWhereTheEditsMovedIt) {
    const std::string program = WriteProgram("opened/Opened.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    Run({"-NS", program}, [&] {
        DebugMgr->ToggleBreakpoint(program, saved);
        TypeBefore("  Writeln(1)", "\n\n");
        EndBySignal();
    });
    AnswerEachRecoveryCopy("OpenButton");
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Opened.spr:%d", saved + 2)));
        ExpectMessage("Save changes", "NoButton");
    });
}

// A line deleted in the text takes its breakpoint with it. The file still has the line: closed unsaved, the text
// leaves the breakpoint there, as the project brings it back; saved, the deletion stands.
TEST_F(DebugWindows, ABreakpointThatAnUnsavedEditDeletedWithItsLineIsBackWhenTheEditIsDiscarded) {
    const std::string program = WriteProgram("deleted/Deleted.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    Run({"-NS", program}, [&] {
        DebugMgr->ToggleBreakpoint(program, saved);
        DeleteLineOf("  Writeln(2)");
        EXPECT_THAT(Breakpoints(), ElementsAre());
        ExpectMessage("Save changes", "NoButton");
        CloseAllAndReopen("deleted/Deleted.sproj");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Deleted.spr:%d", saved)));

        ExpectFileDialog({program});
        Menu("FileOpenItem");
        WaitFor([] { return FindTopEditView() != nullptr; });
        DeleteLineOf("  Writeln(2)");
        Menu("FileSaveItem");
        WaitForDialogs();
        CloseAllAndReopen("deleted/Deleted.sproj");
        EXPECT_THAT(Breakpoints(), ElementsAre());
    });
}

// Undoing the edit that deleted a breakpoint's line brings the breakpoint back on it, in the gutter and the list;
// redoing the edit takes it away again, and saved after the undo the file keeps it.
TEST_F(DebugWindows, UndoingTheDeletionOfABreakpointsLineBringsTheBreakpointBack) {
    const std::string program = WriteProgram("undone/Undone.spr", "Writeln(1);\n  Writeln(2);");
    const int line = LineOf(program, "Writeln(2)");
    const auto marked = [&] { return Page().GetEditBuffer()->GetEkView().Editor->LineFlags(line) & lfEnabledBreak; };
    Run({"-NS", program}, [&] {
        TypeBefore("  Writeln(2)", "");
        Press("F5");
        ASSERT_THAT(Breakpoints(), ElementsAre(Format("Undone.spr:%d", line)));
        Press("Shift+Down");
        Press("Delete");
        EXPECT_THAT(Breakpoints(), ElementsAre());

        Press("Ctrl+Z");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Undone.spr:%d", line)));
        EXPECT_TRUE(marked());
        Press("Shift+Ctrl+Z");
        EXPECT_THAT(Breakpoints(), ElementsAre());
        Press("Ctrl+Z");
        EXPECT_TRUE(marked());
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Undone.spr:%d", line)));
        Press("Up");
        Press("Home");
        Type("\n");
        Menu("FileSaveItem");
        WaitForDialogs();
        // Closed once the save is on the disk, the project leaves the breakpoint in its desktop.
        Menu("FileCloseAllItem");
        WaitFor([] { return Breakpoints().empty(); });
        EXPECT_THAT(Read("undone/Undone.dsk"), testing::HasSubstr(Format("Undone.spr',%d,", line + 1)));
        ExpectFileDialog({Path("undone/Undone.sproj")});
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Undone.spr:%d", line + 1)));
    });
}

// Two breakpoints on the deleted line, one that logs and one that stops, both come back when the edit is undone, and
// the file keeps both when the edit is discarded: one set since on the line stands only for one alike.
TEST_F(DebugWindows, BothBreakpointsOfADeletedLineComeBack) {
    const std::string program = WriteProgram("twice/Twice.spr", "Writeln(1);\n  Writeln(2);");
    const int line = LineOf(program, "Writeln(2)");
    const auto logs = [] {
        int count = 0;
        for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
            count += !breakpoint->GetProperties().DoBreak;
        return count;
    };
    Run({"-NS", program}, [&] {
        TypeBefore("  Writeln(2)", "");
        Press("F5");
        DebugMgr->Breakpoints.Add(program, line, {.DoBreak = false, .LogMessage = "second"});
        const std::vector both(2, Format("Twice.spr:%d", line));
        Press("Shift+Down");
        Press("Delete");
        EXPECT_THAT(Breakpoints(), ElementsAre());
        Press("Ctrl+Z");
        EXPECT_EQ(Breakpoints(), both);
        EXPECT_EQ(logs(), 1);

        Press("Shift+Ctrl+Z");
        EXPECT_THAT(Breakpoints(), ElementsAre());
        ExpectMessage("Save changes", "NoButton");
        CloseAllAndReopen("twice/Twice.sproj");
        EXPECT_EQ(Breakpoints(), both);
        EXPECT_EQ(logs(), 1);
    });
}

// Ended by a signal with the breakpoint's line deleted, the IDE keeps the edit in a recovery copy, and the project's
// desktop the breakpoint on the line of the saved file: discarding the copy, the next start finds it there.
TEST_F(DebugWindows, AfterASignalEndedTheSessionADiscardedCopyBringsBackTheBreakpointThatItsEditDeleted) {
    const std::string program = WriteProgram("gone/Gone.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    DiscardTheCopyOfAnEditAroundABreakpoint(program, saved, [] {
        DeleteLineOf("  Writeln(2)");
        EXPECT_THAT(Breakpoints(), ElementsAre());
    });
}

// The copy of the edit opened at the next start has the breakpoint's line deleted again, and the breakpoint with it:
// the file still has both, and the text closed unsaved brings the breakpoint back there, as the desktop keeps it.
TEST_F(DebugWindows, AfterASignalEndedTheSessionAnOpenedCopyKeepsTheBreakpointThatItsEditDeletedForTheFile) {
    const std::string program = WriteProgram("kept/Kept.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    Run({"-NS", program}, [&] {
        DebugMgr->ToggleBreakpoint(program, saved);
        DeleteLineOf("  Writeln(2)");
        EndBySignal();
    });
    AnswerEachRecoveryCopy("OpenButton");
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        ASSERT_TRUE(FindEditBuffer(program));
        EXPECT_THAT(FindEditBuffer(program)->GetText(), testing::Not(HasSubstr("Writeln(2)")));
        EXPECT_THAT(Breakpoints(), ElementsAre());
        ExpectMessage("Save changes", "NoButton");
        CloseAllAndReopen("kept/Kept.sproj");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Kept.spr:%d", saved)));
    });
    EXPECT_THAT(Read("kept/Kept.dsk"), HasSubstr(Format("Kept.spr',%d,", saved)));
}

// A save that the disk refuses leaves the old file in its place: the breakpoint that typed lines moved is still on its
// old line there, and closing the text unsaved puts it back on that line.
TEST_F(DebugWindows, AfterAFailedSaveABreakpointThatUnsavedLinesMovedGoesBackToTheLineOfTheFileOnTheDisk) {
    const std::string program = WriteProgram("refused/Refused.spr", "Writeln(1);\n  Writeln(2);");
    const int saved = LineOf(program, "Writeln(2)");
    Run({"-NS", program}, [&] {
        DebugMgr->ToggleBreakpoint(program, saved);
        TypeBefore("  Writeln(1)", "\n\n");
        {
            const auto failing = FailSavesOf(program, TSaveStep::Sync, EIO);
            ExpectMessage(std::strerror(EIO));
            Menu("FileSaveItem");
            WaitForDialogs();
            Settle();
        }
        EXPECT_EQ(LineOf(program, "Writeln(2)"), saved) << "the refused save reached the disk";
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Refused.spr:%d", saved + 2)));
        // Back in the IDE, the user is asked about no file: the old ones that the refused save put back are the
        // IDE's own doing, and no other program changed them.
        CheckFileDates();
        Settle();
        ExpectMessage("Save changes", "NoButton");
        CloseAllAndReopen("refused/Refused.sproj");
        EXPECT_THAT(Breakpoints(), ElementsAre(Format("Refused.spr:%d", saved)));
    });
}

// A project file that the disk refuses as the save replaces it, after the program's new source stands: the user who
// does not go on without it has the old source put back too, which no one is asked to reload.
TEST_F(DebugWindows, AfterARefusedProjectFileTheSourcePutBackIsNoChangeOnTheDisk) {
    const std::string program = WriteProgram("putback/PutBack.spr", "Writeln(1);");
    Run({"-NS", program}, [&] {
        const std::string before = Read("putback/PutBack.spr");
        TypeBefore("  Writeln(1)", "\n");
        {
            const auto failing = FailSavesOf(Path("putback/PutBack.sproj"), TSaveStep::Rename, EIO);
            ExpectMessage("Failed to save project", "NoButton");
            Menu("FileSaveItem");
            WaitForDialogs();
            Settle();
        }
        EXPECT_EQ(Read("putback/PutBack.spr"), before) << "the refused save's source stands";
        CheckFileDates();
        Settle();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(DebugWindows, AtAnExceptionWatchesReadTheRaisingFrameAndAChosenFrameIsReadAgain) {
    const std::string program =
        Write("ledger/Ledger.spr",
              "program Ledger;\n\nuses\n  SysUtils;\n\n"
              "type\n  TLedger = class\n    function Find(const AName: string): Integer;\n  end;\n\n"
              "var\n  I: Integer;\n\n"
              "function TLedger.Find(const AName: string): Integer;\nvar\n  I: Integer;\nbegin\n"
              "  I := 7;\n  raise Exception.Create('No ' + AName);\nend;\n\n"
              "begin\n  I := 3;\n  TLedger.Create.Find('rent');\nend.\n");
    Run({"-NS", program}, [&] {
        ExpectDialog("Debugger Exception Notification", [](QWidget&) { Click("BreakButton"); });
        Menu("RunRunItem");
        WaitFor([] { return DebugMgr->GetProcessState() == TOTAProcessState::Exception; });
        WaitForDialogs();
        Settle();
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), program);
        AddWatches({"AName", "I"});
        const auto rows = [] { return WatchRows(); };
        WaitFor([&] { return rows() == std::vector<std::string>{"AName = 'rent'", "I = 7"}; });

        // The main program's frame, as a click in the Call Stack chooses it.
        auto& stack = ShowCallStack();
        int main = -1;
        for (int row = 0; row < stack.RootNodeCount(); ++row)
            if (CallStackRow(row).starts_with("Ledger.TLedger.Find("))
                main = row + 1;
        ASSERT_GT(main, 0);
        TVirtualNode* caller = stack.Child(nullptr, main);
        QTest::mouseClick(stack.viewport(), Qt::LeftButton, {}, stack.CellRect(caller).center());
        Menu("DebugWatchesCommand");
        WaitFor([&] { return rows().size() == 2 && rows()[1] == "I = 3"; });
        EXPECT_THAT(rows()[0], HasSubstr("AName = "));
        EXPECT_NE(rows()[0], "AName = 'rent'");
        EndProcess();
    });
}

// An exception of a class that the user chose to ignore, raised in a call that F8 passes over and handled by the
// stepping routine's own except block: the step ends on the block's first line, where the program goes on.
TEST_F(DebugWindows, StepOverACallWhoseIgnoredExceptionTheLineItselfHandlesEndsOnTheExceptBlocksFirstLine) {
    const std::string program =
        Write("guards/Guards.spr",
              "program Guards;\n\nuses\n  SysUtils;\n\nvar\n  Caught: Integer = 0;\n\n"
              "procedure Fail;\nbegin\n  raise EConvertError.Create('no number');\nend;\n\n"
              "begin\n  try\n    Fail;\n  except\n    Inc(Caught);\n  end;\n"
              "  try\n    Fail;\n    Caught := 10;\n  except\n    Caught := Caught + 2;\n  end;\n"
              "  Writeln(Caught);\nend.\n");
    Run({"-NS", program}, [&] {
        const int second = LineOf(program, "Caught := 10;") - 1;
        DebugMgr->ToggleBreakpoint(program, second);
        // The first raise asks, and the user ticks that its class be ignored from now on.
        ExpectDialog("Debugger Exception Notification", [](QWidget&) {
            Get<QCheckBox>("cbIgnoreException").setChecked(true);
            Click("ContinueButton");
        });
        RunToBreakpoint();
        WaitForDialogs();
        EXPECT_EQ(tavrin::CurCPU->CurLine, second);
        Press("F8");
        // Where the step got lost, the program ran on to its end.
        WaitFor([&] {
            return DebugMgr->GetProcessCount() == 0 ||
                   (DebugMgr->GetProcessState() == TOTAProcessState::Stopped && tavrin::CurCPU->CurLine != second);
        });
        ASSERT_EQ(DebugMgr->GetProcessCount(), 1);
        EXPECT_EQ(DebugMgr->GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_EQ(tavrin::CurCPU->CurLine, LineOf(program, "Caught := Caught + 2;"));
        EndProcess();
    });
}

}  // namespace
