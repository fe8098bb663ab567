/*
 * Drives the IDE through its option dialogs and then runs small Pascal programs under the native
 * debugger, to see that a setting changes what the debugger does. A test writes a program, sets
 * options through the dialogs, compiles, runs, and judges by pauses, the event log, the call stack
 * and the console text. Answers to a dialog are registered before the action that opens it, and
 * WaitForDialogs follows. Tests about settings that outlast a session call Run twice, changing the
 * option in the first session and relying on it in the second.
 */
#include <sys/stat.h>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include "controls/VirtualTree.h"

#include "base/Scope.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr char NativeArea[] = "Debugger Options.Olvanta Debuggers";
constexpr char ExceptionsArea[] = "Debugger Options.Olvanta Debuggers.Language Exceptions";

struct DebuggerOptions : PascalProjects {
    /// The rows of the language exceptions, with a mark for those that are passed over.
    static TStrings Exceptions() {
        // Called from steps given to InOptions, while the exceptions page is showing and the list
        // can be found.
        auto& list = Get<QListWidget>("ExceptListBox");
        TStrings rows;
        // A ticked EConvertError becomes "EConvertError [x]" and an unticked one just
        // "EConvertError", so one string match checks both the name and the tick.
        for (int row = 0; row < list.count(); ++row)
            rows.push_back(list.item(row)->text().toStdString() +
                           (list.item(row)->checkState() == Qt::Checked ? " [x]" : ""));
        return rows;
    }

    // Opens the options dialog at the given area and hands it to the steps. The steps must close
    // the dialog themselves, with OK to keep the changes or Cancel to drop them, because nothing
    // here does it after them.
    void InOptions(const std::string& area, std::function<void(TBaseOptionsForm&)> steps) {
        ExpectDialog("Options", [=](QWidget& dialog) {
            auto& options = dynamic_cast<TBaseOptionsForm&>(dialog);
            options.SetCurrentArea(area);
            Settle();
            // Reading the area back shows a path that the dialog did not accept here, and not only
            // as a puzzling failure in the steps.
            EXPECT_EQ(options.GetCurrentArea(), area);
            steps(options);
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    }

    /// Runs the program under the native debugger until it ends; answers whether it stopped on the way.
    static bool RunToTheEndStopped() {
        drossel::TDebugger& debugger = CurrentDebugger();
        bool stopped = false;
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            // Once set, the flag stays set: a program that pauses at an exception and is then
            // continued still counts as stopped. The process may be null, so it is tested before
            // its state is read.
            stopped = stopped || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        // The handler refers to the local flag, so it must be gone before this function returns,
        // also when a wait leaves by an exception.
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        Call("debugger.Run", [&] { debugger.Run(); });
        // The list is empty before the process starts as well as after it ends. Without this first
        // wait, the second could be met at once, before anything had run.
        WaitFor([&] { return !debugger.ProcessList().Items().empty(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        return stopped;
    }
};

TEST_F(DebuggerOptions, AnExceptionTypeToIgnoreAndTheNativeSwitchesHoldAfterARestart) {
    const std::string program = WriteProgram(
        "raise/Raiser.spr", "  Writeln('before');\n  raise EConvertError.Create('passed over');", "SysUtils");
    // No program is opened in this session, so what is set here cannot come from a project of the
    // test.
    Run({"-NS"}, [&] {
        InOptions(NativeArea, [&](TBaseOptionsForm& options) {
            Screenshot("options-native-debugger");
            EXPECT_FALSE(Get<QCheckBox>("cbInspectorsOnTop").isChecked());
            Click("cbInspectorsOnTop");
            Click("rbDisassemblyStandalone");
            options.SetCurrentArea(ExceptionsArea);
            Settle();
            EXPECT_THAT(Exceptions(), Contains("Tessel EAbort Exceptions [x]"));
            ExpectDialog("Add Language Exception", [](QWidget&) {
                Fill("edExpression", "EConvertError");
                Click("OKButton");
            });
            Click("AddButton");
            WaitForDialogs();
            // The same name a second time: the entry dialog takes it, but the list refuses the
            // duplicate with a message.
            ExpectDialog("Add Language Exception", [](QWidget&) {
                Fill("edExpression", "EConvertError");
                Click("OKButton");
            });
            ExpectMessage("Exception Type 'EConvertError' is already in the exception list");
            Click("AddButton");
            WaitForDialogs();
            Screenshot("options-language-exceptions");
            // One OK confirms the changes made on both pages, the native debugger's and the
            // exceptions'.
            Click("OKButton");
        });
    });

    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // The raise is not inside a try block, so the exception still ends the program; what must
        // not happen is a pause in the debugger on the way.
        EXPECT_FALSE(RunToTheEndStopped()) << "The program stopped at the exception that the user passes over";

        InOptions(ExceptionsArea, [](TBaseOptionsForm&) {
            EXPECT_THAT(Exceptions(), Contains("EConvertError [x]"));
            // Rows count from 0, so with five entries this selects row 4, the last. Cancel below
            // leaves the list as it was.
            Get<QListWidget>("ExceptListBox").setCurrentRow(static_cast<int>(Exceptions().size()) - 1);
            EXPECT_TRUE(Get<QWidget>("RemoveButton").isEnabled());
            Click("CancelButton");
        });
        InOptions(NativeArea, [](TBaseOptionsForm&) {
            EXPECT_TRUE(Get<QCheckBox>("cbInspectorsOnTop").isChecked());
            EXPECT_TRUE(Get<QAbstractButton>("rbDisassemblyStandalone").isChecked());
            Click("CancelButton");
        });
    });
}

TEST_F(DebuggerOptions, AClassPassedOverCoversTheClassesThatDeriveFromIt) {
    // The text for the uses clause runs on past the unit name: it closes the clause itself and
    // opens a type section, whose class declaration is then ended by the semicolon meant for the
    // clause.
    const std::string program = WriteProgram(
        "quiet/Quiet.spr", "  try\n    raise EQuiet.Create('quiet');\n  except\n  end;\n  Writeln('after');",
        "SysUtils;\n\ntype\n  EQuiet = class(EAbort)");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // EQuiet is never entered in the options, so only its descent from EAbort, which is ticked
        // from the start, can let it pass.
        EXPECT_FALSE(RunToTheEndStopped()) << "The program stopped at a descendant of a class that is passed over";
    });
}

TEST_F(DebuggerOptions, TheEventLogPageDecidesWhatTheNextRunLogs) {
    // Threads need the C library, whose loading the event log would show.
    const std::string program = WriteProgram("logged/Logged.spr", "  Writeln('logged');", "cthreads");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        InOptions("Debugger Options.Event Log", [](TBaseOptionsForm&) {
            EXPECT_TRUE(Get<QCheckBox>("cbModuleMessages").isChecked());
            EXPECT_TRUE(Get<QCheckBox>("cbProcessInfo").isChecked());
            // Both boxes were just seen to be ticked, so a click on each clears it.
            Click("cbModuleMessages");
            Click("cbProcessInfo");
            Click("OKButton");
        });
        EXPECT_FALSE(RunToTheEndStopped());
        TStrings log;
        for (const auto& line : DebugMgr->LogStringList())
            log.push_back(line.Text);
        // Start messages are logged even with both boxes cleared. This also shows that the log has
        // lines at all, as the two checks below would hold for an empty one.
        EXPECT_THAT(log, Contains(testing::StartsWith("Process Start:")));
        EXPECT_THAT(log, testing::Each(testing::Not(testing::HasSubstr("Module Load:"))));
        EXPECT_THAT(log, testing::Each(testing::Not(testing::HasSubstr("Process Logged.exe ("))));
    });
}

TEST_F(DebuggerOptions, IgnoringATypeWhenAskedRunsThroughAndHoldsAfterARestart) {
    const std::string program = WriteProgram("ignore/Ignorer.spr",
                                             "  for I := 1 to 2 do\n"
                                             "    try\n"
                                             "      raise EConvertError.Create('bad number');\n"
                                             "    except\n"
                                             "      on E: Exception do Writeln('caught ', E.Message);\n"
                                             "    end;\n"
                                             "  Writeln('done');",
                                             "SysUtils", "var\n  I: Integer;\n");
    const auto output = [] { return Get<QPlainTextEdit>("ConsoleOutput").toPlainText().toStdString(); };
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        std::string asked;
        // One answer is registered although the loop raises twice: the tick must take effect
        // within the same run, before the second raise.
        ExpectDialog("Debugger Exception Notification", [&](QWidget&) {
            asked = Get<QLabel>("lbExceptionMessage").text().toStdString();
            Click("cbIgnoreException");
            Click("ContinueButton");
        });
        EXPECT_TRUE(RunToTheEndStopped());
        WaitForDialogs();
        EXPECT_THAT(asked, HasSubstr("raised exception class EConvertError with message 'bad number'"));
        // The second raise is not asked about, and the program runs to its end.
        WaitFor([&] { return output().find("done") != std::string::npos; });
        // Two lines, for I = 1 and I = 2, show that the program's own handler still received both
        // exceptions.
        EXPECT_THAT(output(), HasSubstr("caught bad number\ncaught bad number\n"));
    });
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // This session registers no answer to the exception dialog; the ignored type has to come
        // from the settings kept by the first.
        EXPECT_FALSE(RunToTheEndStopped()) << "The program stopped at the exception that the user ignores";
        WaitFor([&] { return output().find("done") != std::string::npos; });
    });
}

TEST_F(DebuggerOptions, WithSpawnedProcessesDebuggedAChildThatTheProgramStartsStopsAtItsBreakpointInTheIde) {
    // The program starts itself again with the argument 'child'. Only that second process calls
    // ChildWork, so a breakpoint there can be hit only in the child.
    const std::string program =
        Write("spawner/Spawner.spr",
              "program Spawner;\n\nuses\n  SysUtils;\n\n"
              "procedure ChildWork;\nbegin\n  Writeln('child here');\nend;\n\n"
              "begin\n  if ParamStr(1) = 'child' then\n  begin\n    ChildWork;\n    Halt(3);\n"
              "  end;\n  Writeln('child ended with ', ExecuteProcess(ParamStr(0), ['child']));\n"
              "end.\n");
    const auto output = [] { return Get<QPlainTextEdit>("ConsoleOutput").toPlainText().toStdString(); };
    Run({"-NS", program}, [&] {
        InOptions(NativeArea, [](TBaseOptionsForm&) {
            EXPECT_FALSE(Get<QCheckBox>("cbDebugSpawnedProcesses").isChecked());
            Click("cbDebugSpawnedProcesses");
            Click("OKButton");
        });
        ASSERT_TRUE(Compile()) << BuildMessages();
        const std::string text = ReadFile(program);
        const int line =
            static_cast<int>(std::count(text.begin(), text.begin() + text.find("Writeln('child here')"), '\n')) + 1;
        DebugMgr->ToggleBreakpoint(program, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        Menu("RunRunItem");
        // The child stops at the breakpoint, under the IDE, as its current process; its parent waits for it.
        WaitFor([&] {
            drossel::TProcess* current = debugger.ProcessList().Current();
            return debugger.ProcessList().Items().size() == 2 && current &&
                   current->GetExeName() == "Spawned Process" &&
                   current->GetProcessState() == TOTAProcessState::Stopped;
        });
        Settle();
        EXPECT_EQ(debugger.ProcessList().Current()->GetStateString(), "Spawned");
        EXPECT_EQ(DebugMgr->GetProcessCount(), 2);
        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        // The rows can be there before their text is, so the wait also asks for the top frame's
        // text.
        WaitFor([&] { return tree.RootNodeCount() >= 2 && !tree.OnGetText(*tree.Child(nullptr, 0), 0).empty(); });
        EXPECT_EQ(tree.OnGetText(*tree.Child(nullptr, 0), 0), Format("Spawner.ChildWork, line %d", line));
        // The breakpoint stops before its line is executed, so nothing has been printed yet.
        EXPECT_THAT(output(), Not(HasSubstr("child here")));
        Screenshot("spawned-process-stopped");

        // Run on: the child ends with its code, and its parent after it.
        Menu("RunRunItem");
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        // The child leaves through Halt(3), and ExecuteProcess gives that code to the parent,
        // which prints it.
        WaitFor([&] { return output().find("child ended with 3") != std::string::npos; });
        EXPECT_THAT(output(), HasSubstr("child here"));
    });
}

TEST_F(DebuggerOptions, AProgramStartedThroughALauncherStopsAtItsBreakpointUnderTheDebugger) {
    const std::string program =
        Write("Launched/Launched.spr",
              "program Launched;\n\nprocedure Work;\nbegin\n  Writeln('working on ', ParamStr(1));\n"
              "end;\n\nbegin\n  Work;\nend.\n");
    // The launcher says so, runs the program with what it is given, and tells how it ended.
    const std::string launcher =
        Write("tools/launch it", "#!/bin/sh\necho \"launching $1\"\n\"$@\"\necho \"launcher saw $?\"\n");
    // The script is started by its path, which needs the execute permission.
    chmod(launcher.c_str(), 0755);
    const auto output = [] { return Get<QPlainTextEdit>("ConsoleOutput").toPlainText().toStdString(); };
    Run({"-NS", program}, [&] {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Debugger");
            Settle();
            Fill("ParamInput", "the task");
            Click("LauncherCheckBox");
            // The quotes keep the launcher's path in one piece, since its file name contains a
            // space.
            Fill("LauncherInput", "\"" + launcher + "\" %debuggee%");
            Screenshot("launcher");
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        ASSERT_TRUE(Compile()) << BuildMessages();
        const std::string text = ReadFile(program);
        const int line =
            static_cast<int>(std::count(text.begin(), text.begin() + text.find("Writeln('working"), '\n')) + 1;
        DebugMgr->ToggleBreakpoint(program, line);
        drossel::TDebugger& debugger = CurrentDebugger();
        Press("F9");
        // The launcher has started the program, which stops at the breakpoint in its own code.
        WaitFor([&] {
            // The process may not be there yet, hence the null test. The launcher's own line in
            // the console proves that the program was started through it and not directly.
            drossel::TProcess* current = debugger.ProcessList().Current();
            return current && current->GetProcessState() == TOTAProcessState::Stopped &&
                   output().find("launching") != std::string::npos;
        });
        Settle();
        EXPECT_THAT(output(), HasSubstr("launching " + Project().GetTargetName() + "\n"));
        EXPECT_THAT(output(), Not(HasSubstr("working on")));
        Menu("DebugCallStackCommand");
        auto& tree = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] { return tree.RootNodeCount() >= 2 && !tree.OnGetText(*tree.Child(nullptr, 0), 0).empty(); });
        EXPECT_EQ(tree.OnGetText(*tree.Child(nullptr, 0), 0), Format("Launched.Work, line %d", line));
        Screenshot("launched-program-stopped");

        Press("F9");
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        WaitFor([&] { return output().find("launcher saw 0") != std::string::npos; });
        // The parameters "the task" are split at the space, so ParamStr(1) is "the" alone.
        EXPECT_THAT(output(), HasSubstr("working on the"));
        Menu("FileSaveAllItem");
    });
}

}  // namespace
