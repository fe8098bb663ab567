#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>
#include <functional>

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
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tests/journeys/debugging/Debugging.h"

namespace {

TEST_F(Debugging, ParametersTheWorkingDirectoryAndVariablesReachTheProgram) {
    const std::string program =
        WriteProgram("env/Env.spr",
                     "  AssignFile(F, 'seen.txt');\n  Rewrite(F);\n  Writeln(F, ParamStr(1), '|', ParamStr(2), '|', "
                     "GetEnvironmentVariable('MixedCase'));\n  CloseFile(F);",
                     "SysUtils", "var\n  F: TextFile;\n");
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
                     "cthreads, SysUtils",
                     "var\n  I: Integer;\n\nfunction Sleeper(Data: Pointer): PtrInt;\nvar\n  J: "
                     "Integer;\nbegin\n  for J := 1 to 600 do\n    Sleep(100);\n  Result := 0;\nend;\n\n");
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

// Run > Attach to Process lists the program that runs outside the IDE and attaches to the row that the user picks:
// with Pause after attach ticked it pauses there, without it it runs on under the debugger, and the dialog offers the
// box as the user left it. Detached, the program runs on.
TEST_F(Debugging, AttachToProcessFromTheRunMenuPausesTheProgramThatTheUserPicks) {
    const std::string program = WriteProgram("napper/Napper.spr", "  for I := 1 to 600 do\n    Sleep(100);", "SysUtils",
                                             "var\n  I: Integer;\n");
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

// A program attached to that is not the project's runs on with Run, as a step moves it on: the project's own program
// is neither built nor started beside it.
TEST_F(Debugging, RunMovesOnAnAttachedProgramThatIsNotTheProjects) {
    const std::string program =
        WriteProgram("dozer/Dozer.spr", "  for I := 1 to 600 do\n    Sleep(100);", "SysUtils", "var\n  I: Integer;\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        // Another program: the project's, under a name of its own.
        ForceDirectories(Path("other"));
        const std::string other = Path("other/Stranger");
        std::filesystem::copy_file(Project().GetTargetName(), other);
        TChildProcess running({.Arguments = {other}});
        const TFinally end([&] { running.Kill(); });
        WaitFor([&] {
            std::error_code failed;
            return std::filesystem::read_symlink(Format("/proc/%d/exe", running.Id()), failed).string() == other;
        });
        drossel::TDebugger& debugger = CurrentDebugger();
        Await(debugger, "RunControl.AttachToProcess",
              [&] { debugger.RunControl().AttachToProcess({running.Id(), other}, {}, true, false); });
        WaitFor([&] { return drossel::IsPausedState(debugger.GetProcessState()); });

        Menu("RunRunItem");
        WaitFor([&] {
            return debugger.ProcessList().Items().size() != 1 ||
                   debugger.GetProcessState() == TOTAProcessState::Running;
        });
        EXPECT_EQ(debugger.ProcessList().Items().size(), 1u) << "the project's program was started beside it";
        ASSERT_NE(tavrin::DebugMgr->GetCurrentProcess(), nullptr);
        EXPECT_EQ(tavrin::DebugMgr->GetCurrentProcess()->GetOSProcessId(), running.Id());
        WaitFor([&] { return StateOf(running.Id()).value_or('t') != 't'; });
        Menu("RunDetachItem");
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        EXPECT_FALSE(running.Wait(TMilliseconds(0)).has_value());
    });
}

TEST_F(Debugging, AProgramReadsWhatIsTypedInItsConsoleWithAndWithoutTheDebugger) {
    const std::string program =
        WriteProgram("echo/Echo.spr", "  Readln(S);\n  Writeln('got ', S);", {}, "var\n  S: string;\n");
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

/// A program run without the debugger that writes a part of its output, then reads a line from the Console before
/// the next part.
class ConsoleParts : public Debugging {
protected:
    /// The user answers "on" to go on to the next part, which is shown once shown() holds.
    static void NextPart(QLineEdit& input, const std::function<bool()>& shown, TWhere where = TWhere::current()) {
        QTest::keyClicks(&input, "on");
        QTest::keyClick(&input, Qt::Key_Return);
        WaitFor(shown, where);
        Settle();
    }

    /// The user answers the program's last question with an empty line, and the program ends.
    static void AnswerTheLast(QLineEdit& input, TWhere where = TWhere::current()) {
        QTest::keyClick(&input, Qt::Key_Return);
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty() && Children().empty(); }, where);
    }
};

TEST_F(ConsoleParts, TheConsoleFollowsNewOutputOnlyWhileItsViewIsAtTheEnd) {
    const std::string program = WriteProgram("pages/Pages.spr",
                                             "  for Part := 1 to 3 do\n  begin\n"
                                             "    for I := 1 to 300 do\n      Writeln('part ', Part, ' line ', I);\n"
                                             "    Readln(S);\n  end;",
                                             {}, "var\n  Part, I: Integer;\n  S: string;\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        auto& input = Get<QLineEdit>("ConsoleInput");
        auto& output = Get<QPlainTextEdit>("ConsoleOutput");
        QScrollBar& bar = *output.verticalScrollBar();
        const auto showsPart = [&](int part) {
            return output.toPlainText().contains(QString("part %1 line 300").arg(part));
        };
        const auto nextPart = [&](int part) { NextPart(input, [&] { return showsPart(part); }); };
        WaitFor([&] { return showsPart(1) && bar.maximum() > 0; });
        Settle();
        EXPECT_EQ(bar.value(), bar.maximum());

        // Scrolled up to read, the view stays where the user left it.
        bar.triggerAction(QAbstractSlider::SliderToMinimum);
        nextPart(2);
        EXPECT_EQ(bar.value(), 0);
        EXPECT_GT(bar.maximum(), 0);

        // Back at the end, it follows again, also once the window has grown smaller.
        bar.triggerAction(QAbstractSlider::SliderToMaximum);
        output.resize(output.width(), output.height() / 2);
        Settle();
        EXPECT_EQ(bar.value(), bar.maximum());
        nextPart(3);
        EXPECT_EQ(bar.value(), bar.maximum());
        AnswerTheLast(input);

        // The next run follows its output, wherever the user left the view of the run before: at its top too.
        bar.triggerAction(QAbstractSlider::SliderToMinimum);
        Settle();
        Menu("RunRunNoDebugItem");
        WaitFor([&] { return !showsPart(3) && showsPart(1) && bar.maximum() > 0; });
        Settle();
        EXPECT_EQ(bar.value(), bar.maximum());
        for (int part = 1; part < 3; ++part)
            QTest::keyClick(&input, Qt::Key_Return);
        AnswerTheLast(input);
    });
}

TEST_F(ConsoleParts, TheConsoleKeepsFollowingOrStaysPutAsOldLinesDropOffTheTop) {
    // More lines than the Console keeps: the first part alone drops thousands off the top.
    const std::string program = WriteProgram("flood/Flood.spr",
                                             "  for Part := 1 to 3 do\n  begin\n"
                                             "    if Part = 2 then\n      Count := 5000\n    else\n"
                                             "      Count := 25000;\n"
                                             "    for I := 1 to Count do\n      Writeln('part ', Part, ' line ', I);\n"
                                             "    Readln(S);\n  end;",
                                             {}, "var\n  Part, I, Count: Integer;\n  S: string;\n");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        auto& input = Get<QLineEdit>("ConsoleInput");
        auto& output = Get<QPlainTextEdit>("ConsoleOutput");
        QScrollBar& bar = *output.verticalScrollBar();
        const auto ended = [&](const QString& last) { return output.toPlainText().endsWith(last + "\n"); };
        const auto lineAt = [&](int y) { return output.cursorForPosition(QPoint(2, y)).block().text(); };
        const auto topLine = [&] { return lineAt(2); };
        const auto bottomLine = [&] {
            // The text ends with a line break: the empty line after it may be the last one shown.
            const QTextBlock block = output.cursorForPosition(QPoint(2, output.viewport()->height() - 2)).block();
            return block.text().isEmpty() ? block.previous().text() : block.text();
        };
        const auto nextPart = [&](const QString& last) { NextPart(input, [&] { return ended(last); }); };

        // At the end, the view shows the newest line however many dropped off the top meanwhile.
        WaitFor([&] { return ended("part 1 line 25000"); });
        Settle();
        EXPECT_LT(output.document()->blockCount(), 25000);
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_EQ(bottomLine(), "part 1 line 25000");

        // Scrolled up to read, the view stays on the line the user left it at while that line is kept.
        bar.setValue(bar.maximum() / 2);
        Settle();
        const QString reading = topLine();
        ASSERT_TRUE(reading.startsWith("part 1 line ")) << reading.toStdString();
        nextPart("part 2 line 5000");
        EXPECT_EQ(topLine(), reading);
        EXPECT_LT(bar.value(), bar.maximum());

        // Once that line is gone too, the view shows the oldest line kept, and still does not follow.
        nextPart("part 3 line 25000");
        EXPECT_EQ(bar.value(), 0);
        EXPECT_EQ(topLine(), output.document()->firstBlock().text());
        EXPECT_NE(bottomLine(), "part 3 line 25000");

        // Back at the end, it follows again.
        bar.triggerAction(QAbstractSlider::SliderToMaximum);
        Settle();
        EXPECT_EQ(bottomLine(), "part 3 line 25000");
        AnswerTheLast(input);
    });
}

}  // namespace
