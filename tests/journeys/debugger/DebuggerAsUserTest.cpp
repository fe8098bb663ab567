#include <QApplication>
#include <QPlainTextEdit>

#include "base/Text.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

/// A user who runs a program under the debugger and goes on from where it stopped.
class DebuggerAsUser : public PascalProjects, protected CompletionWindows {
protected:
    DebuggerAsUser() { LimitRunsTo(RunLimitSeconds); }
    /// Starts the IDE on a program that counts in a loop, and runs it to a breakpoint on the loop's body.
    void StopInLoop(const std::function<void()>& stopped) {
        const std::string program = Write("counts/Counts.spr",
                                          "program Counts;\n\nvar\n  I, Total: Integer;\n\n"
                                          "begin\n  Total := 0;\n  for I := 1 to 3 do\n"
                                          "    Total := Total + I;\n  Writeln(Total);\nend.\n");
        Run({"-NS", program}, [&] {
            DebugMgr->ToggleBreakpoint(program, 9);
            Menu("RunRunItem");
            WaitFor([] { return DebugMgr->GetProcessState() == TOTAProcessState::Stopped; });
            Settle();
            stopped();
        });
    }
    static std::string Title() { return FromQt(MainWindow().windowTitle()); }
    static void EndProcess() {
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
    }
};

// Run asked while the source has changed since the build asks whether to rebuild; cancelled, the program stays
// stopped where it was, and the main window's title still says so.
TEST_F(DebuggerAsUser, ACancelledRebuildQuestionLeavesTheTitleSayingThatTheProgramIsStopped) {
    StopInLoop([&] {
        EXPECT_TRUE(Title().ends_with(" [Stopped]")) << Title();
        TypeBefore("Writeln(Total);", " ");
        ExpectMessage("Source has been modified. Rebuild?", "CancelButton");
        Menu("RunRunItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(DebugMgr->GetProcessState(), TOTAProcessState::Stopped);
        EXPECT_TRUE(Title().ends_with(" [Stopped]")) << Title();

        // Answered No, the program runs on as it was built, to its next stop.
        DebugMgr->ToggleBreakpoint(Page().GetEditBuffer()->FileName(), 9);
        DebugMgr->ToggleBreakpoint(Page().GetEditBuffer()->FileName(), 10);
        ExpectMessage("Source has been modified. Rebuild?", "NoButton");
        Menu("RunRunItem");
        WaitForDialogs();
        WaitFor([] {
            return tavrin::CurCPU && tavrin::CurCPU->CurLine == 10 &&
                   DebugMgr->GetProcessState() == TOTAProcessState::Stopped;
        });
        Settle();
        EXPECT_TRUE(Title().ends_with(" [Stopped]")) << Title();
        EndProcess();
        EXPECT_FALSE(Title().ends_with("]")) << Title();
        ExpectMessage("Save changes", "NoButton");
    });
}

// No to the rebuild question holds for the run that asked it: once that program has ended, the next Run builds the
// source as it stands and runs the new program, where it ran the old one again, on lines the editor no longer has.
TEST_F(DebuggerAsUser, TheNextRunAfterARebuildAnsweredNoBuildsTheEditedSource) {
    StopInLoop([&] {
        TypeBefore("Writeln(Total);", "Write('sum ');");
        DebugMgr->ToggleBreakpoint(Page().GetEditBuffer()->FileName(), 9);
        ExpectMessage("Source has been modified. Rebuild?", "NoButton");
        Menu("RunRunItem");
        WaitForDialogs();
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        const auto console = [] { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()); };
        EXPECT_THAT(console(), Not(HasSubstr("sum")));

        Menu("RunRunItem");
        WaitFor([&] { return DebugMgr->GetProcessCount() == 0 && console().find("sum 6") != std::string::npos; });
        ExpectMessage("Save changes", "NoButton");
    });
}

// Help Insight, which shows when the mouse rests just beside a name of the stopped program, compiles nothing that the
// program is built from: Run goes on from where it stopped and does not claim that the source has been modified.
TEST_F(DebuggerAsUser, HelpInsightWhileStoppedLeavesRunWithoutTheRebuildQuestion) {
    StopInLoop([&] {
        auto& editor = *FindComponent<tavrin::TCustomEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The space after the name, where no value is asked for.
        const QPoint beside{editor.Geometry().XFromCol(10) + 1, editor.Geometry().LineRect(9).center().y()};
        tessel::ActivateHint(editor.viewport(), beside);
        WaitFor([] {
            const auto project = tavrin::MainProjectGroup().GetActiveProject();
            return project && project->GetProjectState().Has(tavrin::TProjectState::KibbitzedSinceCompile);
        });
        WaitFor([] { return !ShownHint().empty(); });
        tessel::CancelHint();

        Menu("RunRunItem");
        WaitFor([] {
            return tavrin::CurCPU && tavrin::CurCPU->CurLine == 9 &&
                   DebugMgr->GetProcessState() == TOTAProcessState::Stopped;
        });
        EXPECT_TRUE(Title().ends_with(" [Stopped]")) << Title();
        EndProcess();
    });
}

// The mouse resting on a name of the stopped program shows the name's value there, as the debugger reads it: the loop's
// counter in its first turn.
TEST_F(DebuggerAsUser, TheMouseOnANameWhileStoppedShowsItsValue) {
    StopInLoop([&] {
        auto& editor = *FindComponent<tavrin::TCustomEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const auto shownValue = [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == "ExpandableEvalView" && window->isVisible())
                    if (auto* tree = window->findChild<kiriv::TVirtualTree*>("TooltipTree"))
                        if (kiriv::TVirtualNode* node = tree->First())
                            return tree->OnGetText(*node, 0) + " = " + tree->OnGetText(*node, 1);
            return std::string();
        };
        tessel::ActivateHint(editor.viewport(),
                             {editor.Geometry().XFromCol(22) + 2, editor.Geometry().LineRect(9).center().y()});
        WaitFor([&] { return !shownValue().empty() && !shownValue().ends_with(" = "); });
        EXPECT_EQ(shownValue(), "I = 1");
        EndProcess();
    });
}

}  // namespace
