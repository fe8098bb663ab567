#include <signal.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "debug-kernel/HardwareProbe.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/BreakpointMgr.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/editor/control/paint/RunColors.h"
#include "tests/journeys/debugging/Debugging.h"
#include "ui/Actions.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

TStrings LogLines(std::string_view part) {
    TStrings lines;
    for (const auto& line : tavrin::DebugMgr->LogStringList())
        if (line.Text.find(part) != std::string::npos)
            lines.push_back(line.Text);
    return lines;
}

// A breakpoint on a line without code is marked as not holding, beside its line and in the breakpoint list, at each
// start of the program: no message stops the start, which any dialog would fail here as one that no step expects.
TEST_F(Debugging, ABreakpointOnALineWithoutCodeIsMarkedInvalidWithoutAMessageAndTheProgramRunsPastIt) {
    const std::string program =
        WriteProgram("nocode/NoCode.spr", "  Writeln('one');\n\n  Writeln('two');\n  Writeln('three');", {});
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int blank = LineOf(program, "Writeln('one')") + 1;
        const int three = LineOf(program, "Writeln('three')");
        // The image of the breakpoint list's row for the line.
        const auto listed = [&](int line) {
            Menu("DebugBreakPointsCommand");
            auto& list = Get<TVirtualTree>("BreakpointList");
            for (int row = 0; row < static_cast<int>(list.RootNodeCount()); ++row)
                if (TVirtualNode& node = *list.Child(nullptr, row); list.OnGetText(node, 1) == std::to_string(line))
                    return list.OnGetImage(node, 0).name().toStdString();
            return std::string("no row");
        };
        tavrin::DebugMgr->ToggleBreakpoint(program, blank);
        tavrin::DebugMgr->ToggleBreakpoint(program, three);
        const auto marked = [&] {
            Settle();
            EXPECT_FALSE(tavrin::DebugMgr->Breakpoints.Find(program, blank)->ValidInCurrentProcess());
            EXPECT_TRUE(Page().EkView.Editor->LineFlags(blank) & tavrin::lfInvalidBreak);
            EXPECT_EQ(listed(blank), "gutter-break-invalid");
            // The one that the program holds is checked, in the list as in the gutter.
            EXPECT_EQ(listed(three), "gutter-break-verified");
        };
        drossel::TDebugger& debugger = CurrentDebugger();
        for (int run = 1; run <= 2; ++run) {
            Await(debugger, "debugger.Run", [&] { debugger.Run(); });
            // It does not stop at the next line with code, where no breakpoint is.
            EXPECT_EQ(CurrentLine(), three) << "run " << run;
            marked();
            // Set again while the program is stopped, it is marked as before.
            tavrin::DebugMgr->ToggleBreakpoint(program, blank);
            tavrin::DebugMgr->ToggleBreakpoint(program, blank);
            // The breakpoint set anew is refused only once the program has answered for it, not by the answer
            // that its predecessor had.
            const auto again = tavrin::DebugMgr->Breakpoints.Find(program, blank);
            const auto refused = [&] {
                return tavrin::RefusedInProcess(*again, tavrin::DebugMgr->GetCurrentProcess());
            };
            ASSERT_FALSE(refused()) << "run " << run;
            WaitFor([&] { return refused() && (Page().EkView.Editor->LineFlags(blank) & tavrin::lfInvalidBreak); });
            marked();
            ResetAndWaitForTheEnd(debugger);
        }
        // Code written on its line and built, it holds at the next start and stops the program there.
        TypeBefore("\n  Writeln('two')", "  Writeln('between');");
        ASSERT_TRUE(Compile()) << BuildMessages();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(CurrentLine(), blank);
        Settle();
        EXPECT_TRUE(tavrin::DebugMgr->Breakpoints.Find(program, blank)->ValidInCurrentProcess());
        EXPECT_FALSE(Page().EkView.Editor->LineFlags(blank) & tavrin::lfInvalidBreak);
        EXPECT_EQ(listed(blank), "gutter-break-verified");
        ResetAndWaitForTheEnd(debugger);
        ExpectMessage("Save changes to project NoCode?", "NoButton");
    });
}

// A disabled breakpoint is not set in the program, so a line without code is not marked until it is enabled.
TEST_F(Debugging, ADisabledBreakpointOnALineWithoutCodeIsMarkedOnlyOnceItIsEnabled) {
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
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "debugger.Run", [&] { debugger.Run(); });
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        Settle();
        // Nor is it marked as refused, beside its line or in the list.
        const auto flags = Page().EkView.Editor->LineFlags(blank);
        EXPECT_TRUE(flags & tavrin::lfDisabledBreak);
        EXPECT_FALSE(flags & tavrin::lfInvalidBreak);

        // Enabled while the program is stopped, it is set and marked as one that cannot stand.
        SwitchAll("EnableAllCommand");
        WaitFor([&] { return Page().EkView.Editor->LineFlags(blank) & tavrin::lfInvalidBreak; });
        Settle();
        EXPECT_FALSE(tavrin::DebugMgr->Breakpoints.Find(program, blank)->ValidInCurrentProcess());
        ResetAndWaitForTheEnd(debugger);
    });
}

TEST_F(Debugging, APassCountAndAConditionStopAtTheRightPassAndABadConditionSaysSo) {
    const std::string program =
        WriteProgram("loop/Loop.spr", "  for I := 1 to 10 do\n    Total := Total + I;\n  Writeln(Total);", {},
                     "var\n  I, Total: Integer;\n");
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
        EXPECT_THAT(LogLines("Process Exit: "),
                    testing::ElementsAre(HasSubstr("Process Exit: " + Project().GetTargetName() + ".")));
    });
}

TEST_F(Debugging, ALogExpressionLogsEachValueWithoutStopping) {
    const std::string program =
        WriteProgram("logged/Logged.spr", "  for I := 1 to 3 do\n    Total := Total + I;\n  Writeln(Total);", {},
                     "var\n  I, Total: Integer;\n");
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
                for (const TGutterGlyph image :
                     {TGutterGlyph::Breakpoint, TGutterGlyph::VerifiedBreakpoint, TGutterGlyph::InvalidBreakpoint})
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
            // The one that the program holds is checked, the moved one is not until gdb has answered for it.
            EXPECT_THAT(listed(), ElementsAre(TGutterGlyph::VerifiedBreakpoint, TGutterGlyph::Breakpoint));
            gdb.Resume();
            WaitFor([&] { return glyph() == TGutterGlyph::VerifiedBreakpoint; });
            EXPECT_THAT(listed(), ElementsAre(TGutterGlyph::VerifiedBreakpoint, TGutterGlyph::VerifiedBreakpoint));
            Click("NoButton");
        });
        TypeBefore("  Writeln('three')", "");
        Await(debugger, [] { Press("Return Return F9"); });
        WaitForDialogs();
        EXPECT_EQ(CurrentLine(), LineOf(program, "Writeln('three')"));
        EndLeavingEditsUnsaved(debugger);
    });
}

TEST_F(Debugging, ADataBreakpointOnAGlobalFires) {
    const std::string program =
        WriteProgram("watch/Watch.spr", "  Counter := 1;\n  Writeln('between');\n  Counter := 2;\n  Writeln(Counter);",
                     {}, "var\n  Counter: Integer;\n");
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
        Type(
            "program Project1;\nvar\nTotal, K: Integer;\nbegin\nTotal := 0;\nfor K := 1 to 3 do\n"
            "Total := Total + K;\nWriteln(Total);\nend.\n");
        drossel::TDebugger& debugger = CurrentDebugger();
        const auto line = [](std::string_view part) {
            const TStrings lines = SplitLines(MainSource());
            return static_cast<int>(
                       std::ranges::find_if(
                           lines, [&](const std::string& text) { return text.find(part) != std::string::npos; }) -
                       lines.begin()) +
                   1;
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
        const int line =
            static_cast<int>(
                std::ranges::find_if(
                    lines, [](const std::string& text) { return text.find("Writeln('one')") != std::string::npos; }) -
                lines.begin()) +
            1;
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

}  // namespace
