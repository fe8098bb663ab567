#include "base/Text.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

/// A user who runs a program under the debugger and goes on from where it stopped.
class DebuggerAsUser : public PascalProjects {
protected:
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

}  // namespace
