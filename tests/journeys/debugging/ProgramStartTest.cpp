#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <csignal>

#include "base/Environment.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "drossel/engine/ProgramConsole.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;
using testing::ElementsAre;

/// A program that writes down what it was started with: its arguments, some variables and its working folder.
struct ProgramStart : PascalProjects {
    std::string WriteReporter() const {
        return Write("App/App.spr", Format(R"(program App;

uses
  SysUtils;

var
  F: Text;
  I: Integer;

begin
  Assign(F, '%s');
  Rewrite(F);
  Writeln(F, 'argc=', ParamCount);
  for I := 1 to ParamCount do
    Writeln(F, 'argv=', ParamStr(I));
  Writeln(F, 'HOME=', GetEnvironmentVariable('HOME'));
  Writeln(F, 'PATH=', GetEnvironmentVariable('PATH'));
  Writeln(F, 'OWN=', GetEnvironmentVariable('OWN'));
  Writeln(F, 'cwd=', GetCurrentDir);
  Writeln(F, 'end');
  Close(F);
end.
)",
                                           Path("report.txt")));
    }
    /// What the program wrote once it has finished writing.
    TStrings Report() const {
        WaitFor([&] { return FileExists(Path("report.txt")) && Read("report.txt").ends_with("end\n"); });
        TStrings lines = SplitLines(Read("report.txt"));
        DeleteFile(Path("report.txt"));
        lines.pop_back();
        return lines;
    }
    /// Types the parameters and a variable of the project's own into Project > Options > Debugger.
    /// The first time also adds a variable to the program's environment.
    void SetRunParameters(std::string_view parameters, bool addVariable = true) {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Debugger");
            Settle();
            Fill("ParamInput", parameters);
            Fill("CWDInput", Path("work"));
            dialog.SetCurrentArea("Debugger.Environment Block");
            Settle();
            if (addVariable) {
                ExpectDialog("New User Variable", [](QWidget&) {
                    Fill("VarName", "OWN");
                    Fill("VarValue", "mine");
                    Click("OKButton");
                });
                Click("bNew");
            }
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
    }
};

TEST_F(ProgramStart, AProgramGetsItsArgumentsAsTypedAndTheIDEsEnvironmentWithAndWithoutTheDebugger) {
    const std::string program = WriteReporter();
    ForceDirectories(Path("work"));
    Run({"-NS", program}, [&] {
        SetRunParameters("one 'two words' three \"$HOME\" *");
        ASSERT_TRUE(Compile()) << BuildMessages();
        const TStrings expected{"argc=5",
                                "argv=one",
                                "argv=two words",
                                "argv=three",
                                "argv=$HOME",
                                "argv=*",
                                "HOME=" + GetEnvironmentVariable("HOME"),
                                "PATH=" + GetEnvironmentVariable("PATH"),
                                "OWN=mine",
                                "cwd=" + Path("work")};
        Menu("RunRunNoDebugItem");
        EXPECT_EQ(Report(), expected) << "without the debugger";
        Menu("RunRunItem");
        EXPECT_EQ(Report(), expected) << "under the debugger";
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        Menu("FileSaveAllItem");
    });
}

TEST_F(ProgramStart, AnExportedShellFunctionInTheIDEsEnvironmentIsLeftOutOfTheProgramsAndTheEventLogNamesIt) {
    const std::string program = WriteReporter();
    ForceDirectories(Path("work"));
    const auto before = FindEnvironmentVariable("BASH_FUNC_lintera%%");
    SetEnvironmentVariable("BASH_FUNC_lintera%%", "() {  echo hi\n}");
    TFinally restore([&] {
        before ? SetEnvironmentVariable("BASH_FUNC_lintera%%", *before)
               : DeleteEnvironmentVariable("BASH_FUNC_lintera%%");
    });
    Run({"-NS", program}, [&] {
        SetRunParameters("");
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunItem");
        EXPECT_THAT(Report(), Contains("OWN=mine"));
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        WaitForDialogs();  // none: an unannounced error fails the journey
        Menu("View|Debug Windows|Event Log");
        auto& log = Get<TVirtualTree>("EventLogList");
        const auto names = [&] {
            for (int i = 0; i < log.RootNodeCount(); ++i)
                if (log.OnGetText(*log.Child(nullptr, i), 0)
                        .find("BASH_FUNC_lintera%% was left out of the program's environment") != std::string::npos)
                    return true;
            return false;
        };
        WaitFor(names);
        Menu("FileSaveAllItem");
    });
}

/// Remote profiles as a package offers them: one, "Lab", whose machine cannot be reached.
struct TUnreachableProfiles : IOTARemoteProfileServices, IOTARemoteProfile {
    std::string GetName() override { return "Lab"; }
    std::string GetPlatform() override { return "Linux64"; }
    std::string GetHostName() override { return "lab.example"; }

    std::vector<Ref<IOTARemoteProfile>> GetProfiles(std::string_view) override { return {this}; }
    Ref<IOTARemoteProfile> FindProfile(std::string_view name) override { return name == GetName() ? this : nullptr; }
    Ref<IOTARemoteProfile> GetDefaultProfile(std::string_view) override { return {}; }
    Ref<IOTARemoteProfile> SelectProfile(std::string_view) override { return {}; }
    void EditProfile(std::string_view) override {}
    bool UpdateProfile(IOTARemoteProfile&) override { return true; }
    TOTAProfileCheck CheckForCompile(const Ref<IOTAProject>&, std::string_view) override { return {}; }
    TOTAProfileCheck CheckForRun(const Ref<IOTAProject>&, std::string_view) override { return {}; }
    bool PrepareDeployment(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return true; }
    bool DeployProject(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return true; }
    bool LaunchDebugServer(IOTARemoteProfile&, std::string& error) override { return Refuse("debug server", error); }
    bool LaunchProcess(IOTARemoteProfile&, std::string_view, std::string_view, std::string& error) override {
        return Refuse("program", error);
    }

    bool Refuse(const char* what, std::string& error) {
        Asked.push_back(what);
        error = "Connection refused";
        return false;
    }
    TStrings Asked;
};

TEST_F(ProgramStart, AProfileThatCannotReachItsMachineOffersToRunTheProgramHere) {
    const std::string program = WriteReporter();
    ForceDirectories(Path("work"));
    Run({"-NS", program}, [&] {
        SetRunParameters("here");
        ASSERT_TRUE(Compile()) << BuildMessages();
        const auto profiles = New<TUnreachableProfiles>();
        tavrin::TOTAExtensionSlot extension;
        extension.Add(profiles);
        const TFinally gone([&] { extension.Remove(); });
        const auto platforms = Supports<IOTAProjectPlatforms>(&Project());
        ASSERT_TRUE(platforms);
        platforms->SetProfile("Linux64", "Lab");

        // No runs nothing.
        std::string shown;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            shown = Text(&Get("Message"));
            Click("NoButton");
        });
        Menu("RunRunItem");
        WaitForDialogs();
        EXPECT_EQ(shown, "Unable to launch process on 'lab.example' using the parameters from the 'Lab' profile.;\n\n"
                         "The following error was returned: 'Connection refused'\n\n"
                         "Would you like to launch the process on the local machine without the use of a profile?");
        EXPECT_EQ(DebugMgr->GetProcessCount(), 0);

        // Yes runs it here, under the debugger and without it.
        for (const char* item : {"RunRunItem", "RunRunNoDebugItem"}) {
            ExpectDialog("MessageDialog", [](QWidget&) { Click("YesButton"); });
            Menu(item);
            WaitForDialogs();
            EXPECT_THAT(Report(), Contains("argv=here")) << item;
            WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        }
        EXPECT_THAT(profiles->Asked, ElementsAre("debug server", "debug server", "program"));
        platforms->SetProfile("Linux64", "");
        Menu("FileSaveAllItem");
    });
}

TEST_F(ProgramStart, MinimizeOnRunTickedInTheOptionsMinimizesTheWindowOnlyWhenTheProgramRunsWithoutTheDebugger) {
    const std::string program = WriteReporter();
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        Report();
        EXPECT_FALSE(MainWindow().isMinimized()) << "not ticked";

        ExpectDialog("Options", [](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options");
            Settle();
            Click("cbMinimizeOnRun");
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
        Menu("RunRunItem");
        Report();
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        EXPECT_FALSE(MainWindow().isMinimized()) << "under the debugger";

        Menu("RunRunNoDebugItem");
        WaitFor([] { return MainWindow().isMinimized(); });
        Report();
        MainWindow().showNormal();
    });
}

TEST_F(ProgramStart, F9AfterAnEditRunsWithoutAClickAndTheConsoleSaysHowEachRunEnded) {
    SetCompiling("Show Compiler Progress", true);
    const std::string program = WriteProgram(
        "Ends/Ends.spr",
        "  Writeln('started');\n  if ParamStr(1) = 'halt' then\n    Halt(217);\n  if ParamCount > 0 then\n"
        "    FpKill(FpGetPid, SIGKILL);",
        "BaseUnix");
    Run({"-NS", program}, [&] {
        auto& console = *Service<drossel::TProgramConsole>();
        const auto consoleEnds = [&](std::string_view line) {
            WaitFor([&] { return console.Text().ends_with(line); });
            return console.Text();
        };
        // The build's dialog goes by itself: no click stands between the key and the program.
        Tolerate("ProgressForm");
        TypeBefore("Writeln('started')", "Writeln('edited');\n  ");
        Press("F9");
        const std::string name = ExtractFileName(Project().GetTargetName());
        EXPECT_EQ(consoleEnds("exited with code 0\n"), "edited\nstarted\n" + name + " exited with code 0\n");
        EXPECT_EQ(DebugMgr->GetProcessCount(), 0);

        // gdb tells an exit code in octal: 217 is not 331.
        SetRunParameters("halt");
        Press("F9");
        EXPECT_EQ(consoleEnds(" 217\n"), "edited\nstarted\n" + name + " exited with code 217\n");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });

        SetRunParameters("fault", false);
        Tolerate("ProgressForm");
        Menu("RunRunNoDebugItem");
        EXPECT_EQ(consoleEnds("signal 9\n"), "edited\nstarted\n" + name + " killed by signal 9\n");
        Menu("FileSaveAllItem");
    });
}

// A program that prints far more than a terminal keeps leaves the console holding its newest output, as a terminal's
// scrollback does, where the console kept all of it and the IDE grew by as much as the program printed, for good;
// the window shows the last lines and how the program ended.
TEST_F(ProgramStart, AProgramThatPrintsWithoutPauseLeavesTheConsoleHoldingItsNewestOutputAlone) {
    const std::string program = Write("Floods/Floods.spr",
                                      "program Floods;\n\nvar\n  I: Integer;\n\nbegin\n  for I := 1 to 120000 do\n"
                                      "    Writeln('line ', I, ' of a program that prints without a pause');\n"
                                      "  Writeln('last');\nend.\n");
    Run({"-NS", program}, [&] {
        auto& console = *Service<drossel::TProgramConsole>();
        const std::string name = ExtractFileName(Project().GetTargetName());
        // As an IDE started in the background from a shell has it, which ignores Ctrl+C: the program does not.
        struct sigaction ignored{}, before{};
        ignored.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignored, &before);
        const TFinally restore([&] { sigaction(SIGINT, &before, nullptr); });
        Menu("RunRunNoDebugItem");
        WaitFor([&] { return console.Text(console.Size() - 40).ends_with(" exited with code 0\n"); });
        EXPECT_GT(console.Size(), 6'000'000u);
        EXPECT_LE(console.Text().size(), size_t{5} << 20);
        EXPECT_TRUE(console.Text().ends_with("line 120000 of a program that prints without a pause\nlast\n" + name +
                                             " exited with code 0\n"));
        // The window's last lines, read without copying its whole text.
        const auto shown = [] {
            QTextBlock last = Get<QPlainTextEdit>("ConsoleOutput").document()->lastBlock();
            if (last.text().isEmpty())
                last = last.previous();
            return FromQt(last.previous().previous().text() + "\n" + last.previous().text() + "\n" + last.text());
        };
        WaitFor([&] { return shown().ends_with(" exited with code 0"); });
        EXPECT_EQ(shown(),
                  "line 120000 of a program that prints without a pause\nlast\n" + name + " exited with code 0");
    });
}

// While the IDE is busy a program prints more than the console keeps: the window, which showed the start of a line,
// goes on from the first line kept on a line of its own, where it went on at the end of the line it had begun.
TEST_F(ProgramStart, TheConsoleWindowThatFellBehindTheConsoleGoesOnAtALineOfItsOwn) {
    const std::string done = Path("Behind/done");
    const std::string program = WriteProgram("Behind/Behind.spr",
                                             Format("Write('begin ');\n  Readln(Line);\n  Line := '';\n"
                                                    "  for I := 1 to 1000 do\n    Line := Line + 'x';\n"
                                                    "  for I := 1 to 6000 do\n    Writeln(I, ' ', Line);\n"
                                                    "  Assign(F, '%s');\n  Rewrite(F);\n  Close(F);",
                                                    done),
                                             {}, "var\n  F: Text;\n  I: Integer;\n  Line: AnsiString;\n\n");
    KeepStallsOutOfTheReport();
    Run({"-NS", program}, [&] {
        auto& console = *Service<drossel::TProgramConsole>();
        Menu("RunRunNoDebugItem");
        WaitFor([&] { return console.Text() == "begin "; });
        auto& output = Get<QPlainTextEdit>("ConsoleOutput");
        WaitFor([&] { return output.document()->lastBlock().text() == "begin "; });
        Call("a busy main thread", [&] {
            console.SendLine("go");
            // The harness's wait, beside the IDE: the program's reader gathers what it prints meanwhile.
            while (!FileExists(done))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        // The window's last line alone: a copy of its whole text at each look would cost more than the appending.
        WaitFor([&] {
            QTextBlock last = output.document()->lastBlock();
            if (last.text().isEmpty())
                last = last.previous();
            return last.text().endsWith(" exited with code 0");
        });
        EXPECT_GT(console.First(), 0u);
        const QStringList lines = output.toPlainText().split('\n');
        ASSERT_GT(lines.size(), 3);
        EXPECT_EQ(FromQt(lines[0].left(80)), "begin ");
        const QRegularExpression whole("^[0-9]+ x{1000}$");
        for (qsizetype i = 1; i < lines.size() - 2; ++i)
            ASSERT_TRUE(whole.match(lines[i]).hasMatch()) << i << ": " << FromQt(lines[i].left(80));
    });
}

// A program run without the debugger that waits for ever ends with Ctrl+C typed in the console, as in a terminal,
// where nothing but a kill from outside the IDE could end it; with text chosen in the console Ctrl+C copies it.
TEST_F(ProgramStart, CtrlCInTheConsoleInterruptsAProgramRunWithoutTheDebugger) {
    const std::string program = WriteProgram("Waits/Waits.spr", "Writeln('waiting');\n  Sleep(600000);", "SysUtils");
    Run({"-NS", program}, [&] {
        auto& console = *Service<drossel::TProgramConsole>();
        const std::string name = ExtractFileName(Project().GetTargetName());
        // As an IDE started in the background from a shell has it, which ignores Ctrl+C: the program does not.
        struct sigaction ignored{}, before{};
        ignored.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignored, &before);
        const TFinally restore([&] { sigaction(SIGINT, &before, nullptr); });
        Menu("RunRunNoDebugItem");
        WaitFor([&] { return console.Text().starts_with("waiting\n"); });
        auto& input = Get<QLineEdit>("ConsoleInput");
        Fill("ConsoleInput", "kept");
        input.selectAll();
        QTest::keyClick(&input, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(FromQt(QGuiApplication::clipboard()->text()), "kept");
        input.clear();
        QTest::keyClick(&input, Qt::Key_C, Qt::ControlModifier);
        WaitFor([&] { return console.Text().ends_with(" killed by signal 2\n"); });
        EXPECT_TRUE(console.Text().ends_with("\n" + name + " killed by signal 2\n")) << console.Text();
    });
}

}  // namespace
