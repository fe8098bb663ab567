#include <QApplication>
#include <QTabBar>

#include "base/Paths.h"
#include "base/Scope.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/personality/compiler/CompiledUnits.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

/// A user who debugs a program with a form before designing any form in the session: where the program stops in
/// the form's unit shows at once, and the unit's form follows.
class FormUnitStop : public PascalProjects {
protected:
    FormUnitStop() {
        Unit = WriteFormUnit();
        Program = WriteProgram("app/Hello.spr", "Greet;", "Greeting in 'Greeting.pas'");
    }

    /// The line of the form's unit that the program's start reaches, with a breakpoint on it.
    int BreakAtHello() {
        const TStrings lines = SplitLines(Read("app/Greeting.pas"));
        const int line = static_cast<int>(std::ranges::find(lines, "  Writeln('hello');") - lines.begin()) + 1;
        tavrin::DebugMgr->ToggleBreakpoint(Unit, line);
        return line;
    }

    /// Run, as the menu has it, until the program stops or ends.
    static void RunUntilItStops() {
        drossel::TDebugger& debugger = CurrentDebugger();
        bool paused = false;
        const auto stops = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            paused = paused || (process && drossel::IsPausedState(process->GetProcessState()));
        });
        const TFinally unwatch([&] { debugger.EvProcessStateChanged.Remove(stops); });
        Call("RunCommands.Run", [] { tavrin::DebugMgr->RunCommands.Run(); });
        WaitFor([&] { return paused || debugger.ProcessList().Items().empty(); });
    }

    std::string Unit, Program;
};

// The stop at a breakpoint in a unit with a form shows its line as the program stops, before the form designer's
// library is mapped; the Design tab comes after, and the editor stays at the stop with the focus.
TEST_F(FormUnitStop, AStopInAUnitWithAFormShowsItsLineAtOnceAndTheDesignTabAfter) {
    // The first start with the program writes the cache of the design packages that its project loads, which the
    // next one answers from, loading none of the designer.
    Run({"-NS", Program}, [&] { Settle(); });
    Run({"-NS", Program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        ASSERT_FALSE(FindEditBuffer(Unit));
        const int line = BreakAtHello();
        // What shows the unit's form loads the library: a stop that waited for the form showed after it.
        bool shownFirst = false;
        const auto loads = tavrin::WhenFormDesignerLoads([&](designer::IFormDesignerLibrary&) {
            TEditView* page = FindTopEditView();
            shownFirst = page && page->GetFileName() == Unit && page->EkView.Cursor.LineNum == line;
        });
        const TFinally forget([&] { tavrin::ForgetFormDesignerUse(loads); });

        RunUntilItStops();
        drossel::TDebugger& debugger = CurrentDebugger();
        ASSERT_EQ(debugger.GetCurrentSourceLocation().Line, line);
        Settle();
        EXPECT_TRUE(shownFirst);
        EXPECT_TRUE(tavrin::LoadedFormDesigner());
        EXPECT_EQ(Page().GetFileName(), Unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, line);
        const auto& tabs = Get<QTabBar>("ViewBar");
        ASSERT_GE(tabs.count(), 2);
        EXPECT_EQ(FromQt(tabs.tabText(tabs.currentIndex())), "Code");
        EXPECT_EQ(FromQt(tabs.tabText(1)), "Design");
        EXPECT_EQ(QApplication::focusWidget(), FindComponent<TEditControl>(&GetTopEditWindow(), "Editor"));

        Call("debugger.Reset", [&] { debugger.Reset(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
    });
}

// Reading compiled units ahead keeps out of the way of the program's start under the debugger, as it does of a build's:
// from the launch to the program's first stop, where it goes on.
TEST_F(FormUnitStop, ReadingAheadWaitsWhileTheDebuggerStartsTheProgramUntilItStops) {
    Run({"-NS", Program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const int line = BreakAtHello();
        EXPECT_FALSE(pellam::ProgramStartHoldsReadingAhead());

        std::optional<bool> heldAsCreated;
        const auto creates = tavrin::DebugMgr->EvProcessCreated.Add(
            nullptr, [&](auto&&...) { heldAsCreated = pellam::ProgramStartHoldsReadingAhead(); });
        const TFinally forget([&] { tavrin::DebugMgr->EvProcessCreated.Remove(creates); });
        RunUntilItStops();
        drossel::TDebugger& debugger = CurrentDebugger();
        ASSERT_EQ(debugger.GetCurrentSourceLocation().Line, line);
        EXPECT_EQ(heldAsCreated, true);
        EXPECT_FALSE(pellam::ProgramStartHoldsReadingAhead());

        Call("debugger.Reset", [&] { debugger.Reset(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
    });
}

// A breakpoint in a form's OnCreate, placed before the program runs, holds from the start: the form is made by the
// units' code that runs once the start's breakpoints are in.
TEST_F(FormUnitStop, ABreakpointInTheFormsOnCreateStopsTheStartThere) {
    const std::string unit = Write("made/Made.pas",
                                   "unit Made;\n\ninterface\n\nuses\n  Classes, Forms;\n\ntype\n"
                                   "  TMade = class(TForm)\n    procedure MadeCreate(Sender: TObject);\n  end;\n\n"
                                   "var\n  Made1: TMade;\n\nimplementation\n\n{$R *.sfm}\n\n"
                                   "procedure TMade.MadeCreate(Sender: TObject);\nbegin\n  Caption := 'Made';\nend;\n\n"
                                   "end.\n");
    Write("made/Made.sfm", "object Made1: TMade\n  OnCreate = MadeCreate\nend\n");
    const std::string program = WriteProgram(
        "made/Shows.spr", "Application.Initialize;\n  Application.CreateForm(TMade, Made1);", "Forms, Made");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const TStrings lines = SplitLines(Read("made/Made.pas"));
        const int line = static_cast<int>(std::ranges::find(lines, "  Caption := 'Made';") - lines.begin()) + 1;
        tavrin::DebugMgr->ToggleBreakpoint(unit, line);
        RunUntilItStops();
        drossel::TDebugger& debugger = CurrentDebugger();
        ASSERT_FALSE(debugger.ProcessList().Items().empty()) << "The program ran to its end";
        EXPECT_EQ(ExtractFileName(debugger.GetCurrentSourceLocation().FileName), "Made.pas");
        EXPECT_EQ(debugger.GetCurrentSourceLocation().Line, line);

        Call("debugger.Reset", [&] { debugger.Reset(); });
        WaitFor([&] { return debugger.ProcessList().Items().empty(); });
    });
}

}  // namespace
