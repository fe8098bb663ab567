#include <QApplication>

#include <csignal>

#include "host/SessionEnd.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/Debugging.h"

namespace {

struct RecoveredEdits : Debugging {
    /// F9, which builds the program first and starts it under the debugger once the build has ended, until the
    /// program pauses.
    static void RunWithF9UntilItPauses(drossel::TDebugger& debugger) {
        bool paused = false;
        const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        const TFinally done([&] { debugger.EvProcessStateChanged.Remove(handler); });
        Press("F9");
        WaitFor([&] { return paused; });
    }
};
using testing::Not;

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
            RunWithF9UntilItPauses(debugger);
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

/// A unit with a form and its program, in a folder of their own; Button1 deleted on the Design tab and a comment
/// typed into the unit, then the IDE killed and the recovery opened at the next start, which shows nothing yet.
class RecoveredFormEdits : public RecoveredEdits {
protected:
    RecoveredFormEdits() { WriteFormUnit(); }

    void KillWithTheFormAndTheUnitChanged(const std::string& folder) {
        SetCompiling("Show Compiler Progress", false);
        Unit = Write(folder + "/Greeting.pas", Read("app/Greeting.pas"));
        Write(folder + "/Greeting.sfm", Read("app/Greeting.sfm"));
        Program = WriteProgram(folder + "/Hello.spr", "Greet;", "Forms, Greeting in 'Greeting.pas' {Greeter}");
        RunUntilEnded(
            {"-NS", Program, Unit},
            [&] {
                ClickViewTab("Design");
                Ref<IDesigner> designer;
                WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent("Button1"); });
                designer->SelectComponent(designer->FindComponent("Button1"));
                designer->EditAction(TEditAction::Delete);
                WaitFor([&] { return !designer->FindComponent("Button1"); });
                ClickViewTab("Code");
                TypeBefore("  Writeln('hello')", "  { recovered }\n");
                WaitFor(host::RecoveryCopiesSettled);
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
        ExpectDialog("RecoveryDialog", [](QWidget&) { Click("OpenButton"); });
    }

    /// The recovery's bar answered: the unit is back in front with the comment and without the button.
    void ShowTheRecoveredUnit() const {
        Click("RecoveryShowButton");
        WaitFor([&] {
            return FindTopEditView() && FindTopEditView()->GetFileName() == Unit &&
                   ContainsStr(Page().GetEditBuffer()->GetText(), "{ recovered }");
        });
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("Button1")));
    }

    /// The form, shown on the Design tab, read from its recovered copy: Button1 is not on it.
    static Ref<IDesigner> ShowTheRecoveredForm() {
        ClickViewTab("Design");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) && designer->FindComponent("Greeter"); });
        EXPECT_FALSE(designer->FindComponent("Button1"));
        return designer;
    }

    /// In the editor, the line of the stop deleted and that taken back: the recovered text stays, and Undo is still
    /// offered for it.
    static void DeleteALineAndTakeItBack() {
        ClickViewTab("Code");
        WaitFor(
            [] { return QApplication::focusWidget() == FindComponent<TEditControl>(&GetTopEditWindow(), "Editor"); });
        Press("Ctrl+Home");
        for (int line = 1; line < ShownLine("Writeln('hello')"); ++line)
            Press("Down");
        Press("Home Shift+Down Delete");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), Not(HasSubstr("Writeln('hello')")));
        Press("Ctrl+Z");
        const std::string text = Page().GetEditBuffer()->GetText();
        EXPECT_THAT(text, HasSubstr("{ recovered }"));
        EXPECT_THAT(text, HasSubstr("Writeln('hello')"));
        EXPECT_THAT(text, Not(HasSubstr("Button1")));
        Settle();
        EXPECT_TRUE(FindItem("EditUndoItem")->isEnabled()) << text;
        EXPECT_TRUE(Page().GetEditBuffer()->GetIsModified());
    }

    std::string Unit, Program;
};

/// The same of a unit with a form: the form and its designer read again as F9 builds the program and it stops in
/// the unit, the Design tab shown and left again there, and Undo of a later edit leave the recovered text and the
/// recovered form as they came back.
TEST_F(RecoveredFormEdits, OutliveItsFormShownAtTheStopAndTheUndoOfLaterEdits) {
    for (const bool redoFirst : {true, false}) {
        SCOPED_TRACE(redoFirst ? "Ctrl+Y with nothing to redo, then a line deleted" : "a line deleted");
        KillWithTheFormAndTheUnitChanged(redoFirst ? "stop1" : "stop2");
        Run({"-NS", Program}, [&] {
            ShowTheRecoveredUnit();
            DebugMgr->ToggleBreakpoint(Unit, ShownLine("Writeln('hello')"));
            drossel::TDebugger& debugger = CurrentDebugger();
            RunWithF9UntilItPauses(debugger);
            ASSERT_EQ(Page().GetFileName(), Unit);
            EXPECT_EQ(CurrentLine(), ShownLine("Writeln('hello')"));
            ShowTheRecoveredForm();
            ClickViewTab("Code");
            if (redoFirst)
                Press("Ctrl+Y");
            DeleteALineAndTakeItBack();
            EndLeavingEditsUnsaved(debugger);
        });
    }
}

}  // namespace
