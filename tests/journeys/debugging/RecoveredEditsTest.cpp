#include <csignal>

#include "host/SessionEnd.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/Debugging.h"

namespace {

using RecoveredEdits = Debugging;

/// Edits that come back after a kill are an edit of the unit like any other: running the program to a breakpoint,
/// with or without saving it first, in one window or two, and taking back a later edit with Undo leave them in place,
/// with Undo still there to take them back in turn.
TEST_F(RecoveredEdits, OutliveARunToABreakpointAndTheUndoOfLaterEdits) {
    const struct {
        const char* name;
        bool redoFirst, saveBeforeRun, twoViews, openedBefore;
    } cases[] = {
        {"Ctrl+Y with nothing to redo, then a line deleted", true, false, false, false},
        {"a line deleted", false, false, false, false},
        {"saved before the run", true, true, false, false},
        {"shown in two windows", true, false, true, false},
        {"recovered into the unit opened already", true, false, false, true},
        {"recovered into the unit opened already and saved", false, true, false, true},
    };
    int folder = 0;
    for (const auto& [name, redoFirst, saveBeforeRun, twoViews, openedBefore] : cases) {
        SCOPED_TRACE(name);
        SetCompiling("Show Compiler Progress", false);
        WithSettings([&](TRegistryIniFile& settings) {
            settings.WriteString("Auto Save", "Editor Files", saveBeforeRun ? "True" : "False");
        });
        const std::string program =
            WriteProgram(Format("rec%d/Rec.spr", ++folder), "Writeln('one');\n  Show('two');\n  Writeln('four');", {},
                         "procedure Show(const Text: string);\nbegin\n  Writeln('three');\n  Writeln(Text);\nend;\n\n");
        RunUntilEnded(
            {"-NS", program},
            [&] {
                TypeBefore("  Writeln('one')", "  { recovered }\n");
                WaitFor(host::RecoveryCopiesSettled);
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        ExpectDialog("RecoveryDialog", [](QWidget&) { Click("OpenButton"); });
        Run(openedBefore ? TStrings{"-NS", program} : TStrings{"-NS"}, [&] {
            Click("RecoveryShowButton");
            WaitFor(
                [] { return FindTopEditView() && ContainsStr(Page().GetEditBuffer()->GetText(), "{ recovered }"); });
            if (twoViews)
                OpenNewEditWindow(FindTopEditView());
            DebugMgr->ToggleBreakpoint(Page().GetFileName(), ShownLine("Writeln('three')"));
            drossel::TDebugger& debugger = CurrentDebugger();
            // F9 builds the program first, and the debugger starts it once the build has ended.
            bool paused = false;
            const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
                paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
            });
            const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
            Press("F9");
            WaitFor([&] { return paused; });
            EXPECT_EQ(CurrentLine(), ShownLine("Writeln('three')"));
            if (redoFirst)
                Press("Ctrl+Y");
            Press("Home Shift+Down Delete");
            Press("Ctrl+Z");
            const std::string text = Page().GetEditBuffer()->GetText();
            EXPECT_THAT(text, HasSubstr("{ recovered }"));
            EXPECT_THAT(text, HasSubstr("Writeln('three')"));
            Settle();
            EXPECT_TRUE(FindItem("EditUndoItem")->isEnabled()) << text;
            // Saved with the recovered edits, the unit is as saved again once the later ones are taken back.
            EXPECT_EQ(Page().GetEditBuffer()->GetIsModified(), !saveBeforeRun);
            if (saveBeforeRun)
                ResetAndWaitForTheEnd(debugger);
            else
                EndLeavingEditsUnsaved(debugger);
        });
    }
}

}  // namespace
