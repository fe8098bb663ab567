#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/cpu/DisView.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/debugging/Debugging.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

/// The question that the IDE asks when the program raises an exception, answered by ticking a box (or none) and
/// choosing a button; what it showed is kept.
struct TExceptionQuestion {
    std::string Message;
    bool OffersIgnore = false;
    std::string Title;  // the main window's, while the question stands
};

TEST_F(Debugging, ARaisedExceptionAsksWithItsClassAndMessageAndBreakStopsAtTheRaisingLine) {
    const std::string program =
        WriteProgram("raise/Raiser.spr", "  Writeln('before');\n  raise Exception.Create('went wrong');", "SysUtils");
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
    const std::string program =
        WriteProgram("fault/Fault.spr", "  Writeln('before');\n  Box.Count := 1;", {},
                     "type\n  TBox = class\n    Count: Integer;\n  end;\n\nvar\n  Box: TBox = nil;\n\n");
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
        WriteProgram("library-fault/LibraryFault.spr", "  Writeln('before');\n  FillChar(Target^, 16, 0);", {},
                     "var\n  Target: PByte = nil;\n\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        drossel::TDebugger& debugger = CurrentDebugger();
        // The fault is in the run-time library's code, which has no line: the CPU view shows the faulting
        // instruction, and the window waits for gdb for none of what tells where the program stands.
        ExpectDialog("MessageDialog", [&](QWidget&) { Click("OKButton"); });
        const uint64_t waits = vorn::MainThreadWaits();
        Await(debugger, [&] { Press("F9"); });
        WaitForDialogs();
        WaitFor([&] { return ShownCpuView() && ShownCpuView()->DisViewFrame().GetDisassemblyViewAddress() != 0; });
        Settle();
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_TRUE(ShownCpuView()->DisViewFrame().IsCurrentAddress(
            ShownCpuView()->DisViewFrame().GetDisassemblyViewAddress()));
        EXPECT_EQ(CurrentLine(), 0);
        ResetAndWaitForTheEnd(debugger);
    });
}

}  // namespace
