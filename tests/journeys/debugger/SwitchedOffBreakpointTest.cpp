#include <QPlainTextEdit>
#include <QTest>

#include "controls/VirtualTree.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/editor/control/paint/RunColors.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/Debugging.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace {

using testing::AnyOf;
using testing::Eq;
using testing::HasSubstr;

/// A user who sets a breakpoint in a loop from the gutter and switches it off, or deletes it, before the debugger has
/// answered for it, and switches it on and off from the Breakpoint List while the program runs.
class SwitchedOffBreakpoint : public Debugging {
protected:
    /// A program that passes a loop forty times, a tenth of a second each, and writes its total after. Given a gate,
    /// it goes on from its first pass only once that file is there.
    std::string WritePasses(std::string_view folder, std::string_view gate = {}) const {
        const std::string wait =
            gate.empty() ? std::string()
                         : Concat({"    while (I = 1) and not FileExists('", gate, "') do\n      Sleep(10);\n"});
        return Write(Concat({folder, "/Passes.spr"}),
                     Concat({"program Passes;\n\nuses SysUtils;\n\nvar\n  I, Total: Integer;\n\nbegin\n  Total := 0;\n"
                             "  for I := 1 to 40 do\n  begin\n    Total := Total + I;\n    Writeln('pass ', I);\n",
                             wait, "    Sleep(100);\n  end;\n  Writeln('total ', Total);\nend.\n"}));
    }
    static tavrin::TEditControl& Editor() {
        return *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
    }
    /// A click in the gutter beside the line, where breakpoints are toggled.
    static void ClickGutter(int line) {
        const QPoint point(Editor().Geometry().Gutter().Glyphs / 2, Editor().Geometry().LineRect(line).center().y());
        QTest::mouseClick(Editor().viewport(), Qt::LeftButton, {}, point);
    }
    static TVirtualTree& List() { return Get<TVirtualTree>("BreakpointList"); }
    /// The Breakpoint List's row of the breakpoint on the line, if it lists one.
    static TVirtualNode* ListedAt(int line) {
        for (TVirtualNode* row = List().First(); row; row = List().Next(row))
            if (List().OnGetText(*row, 1) == std::to_string(line))
                return row;
        return nullptr;
    }
    /// A click in the check box of the Breakpoint List's row of the breakpoint on the line, once the list shows it.
    static void ClickCheckBox(int line) {
        WaitFor([&] { return ListedAt(line) != nullptr; });
        const QRect cell = List().CellRect(ListedAt(line));
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 9, cell.center().y()));
    }
    static bool Enabled(const std::string& program, int line) {
        const auto breakpoint = tavrin::DebugMgr->Breakpoints.Find(program, line);
        return breakpoint && breakpoint->GetEnabled();
    }
    /// What the gutter shows beside the line.
    static TGutterGlyph Glyph(int line) {
        TEditView& page = Page();
        return BreakpointGlyph(page.EkView.Editor->LineFlags(line),
                               page.IsBreakpointableLine(RealToFrozen(page.EkView, line)));
    }
    static bool ListShows(int line, TGutterGlyph glyph) {
        TVirtualNode* row = ListedAt(line);
        return row && List().OnGetImage(*row, 0).pixmap(16).toImage() == GutterIcon(glyph).pixmap(16).toImage();
    }
    static std::string ConsoleText() { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()); }
    /// Starts the IDE on the program, builds it and runs it to the breakpoint on the line that holds the part, with
    /// the Breakpoint List open; goes on stopped there.
    void StopAt(const std::string& program, std::string_view part,
                const std::function<void(drossel::TDebugger&)>& stopped) {
        Run({"-NS", program}, [&] {
            Menu("DebugBreakPointsCommand");
            drossel::TDebugger& debugger = BuildAndStopAt(program, part);
            stopped(debugger);
            ResetAndWaitForTheEnd(debugger);
        });
    }
};

// Set and switched off before the debugger has answered for it, with Run pressed meanwhile, the loop's breakpoint
// lets all its passes go and shows switched off in the list and the gutter; so does one deleted again at once, which
// is gone from both.
TEST_F(SwitchedOffBreakpoint, ABreakpointSwitchedOffOrDeletedAtOnceLetsTheLoopRunOnToTheNextBreakpoint) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "switched off");
        // A project of its own each time, as its breakpoints return with it.
        const std::string program = WritePasses(deleted ? "deleted" : "switched");
        StopAt(program, "Total := 0", [&](drossel::TDebugger& debugger) {
            const int loop = LineOf(program, "Total := Total + I"), after = LineOf(program, "Writeln('total ");
            tavrin::DebugMgr->ToggleBreakpoint(program, after);
            WaitFor([&] { return ListedAt(after) != nullptr && Glyph(after) == TGutterGlyph::VerifiedBreakpoint; });
            {
                THeldGdbs gdb;
                WaitFor([&] { return gdb.Holds(); });
                ClickGutter(loop);
                if (deleted) {
                    ClickGutter(loop);
                } else {
                    ClickCheckBox(loop);
                    WaitFor([&] { return !Enabled(program, loop); });
                }
                Await(debugger, [&] {
                    Press("F9");
                    gdb.Resume();
                });
            }
            EXPECT_EQ(CurrentLine(), after);
            if (deleted) {
                EXPECT_EQ(tavrin::DebugMgr->Breakpoints.Find(program, loop), nullptr);
                EXPECT_EQ(ListedAt(loop), nullptr);
                // The gutter shows the line's code dot, as on any line with code while the program is debugged.
                EXPECT_THAT(Glyph(loop), AnyOf(Eq(TGutterGlyph::CodeLine), Eq(TGutterGlyph::VerifiedCodeLine)));
            } else {
                EXPECT_FALSE(Enabled(program, loop));
                EXPECT_THAT(Glyph(loop),
                            AnyOf(Eq(TGutterGlyph::DisabledBreakpoint), Eq(TGutterGlyph::DisabledVerifiedBreakpoint)));
                EXPECT_TRUE(ListShows(loop, Glyph(loop)));
            }
        });
    }
}

// Switched off from the Breakpoint List while the program runs, the loop's breakpoint lets passes go; switched on
// again there, it stops the next pass. The program runs on from its first pass once the breakpoint shows switched
// off, as a pass it met before the click would rightly stop there.
TEST_F(SwitchedOffBreakpoint, ABreakpointSwitchedOffWhileTheProgramRunsAndOnAgainStopsTheNextPass) {
    const std::string gate = Path("running/switched-off");
    const std::string program = WritePasses("running", gate);
    StopAt(program, "Total := Total + I", [&](drossel::TDebugger& debugger) {
        const int loop = LineOf(program, "Total := Total + I");
        Press("F9");
        WaitFor([] { return tavrin::DebugMgr->GetProcessState() == TOTAProcessState::Running; });
        ClickCheckBox(loop);
        WaitFor([&] {
            const TGutterGlyph glyph = Glyph(loop);
            return !Enabled(program, loop) && ListShows(loop, glyph) &&
                   (glyph == TGutterGlyph::DisabledBreakpoint || glyph == TGutterGlyph::DisabledVerifiedBreakpoint);
        });
        Write("running/switched-off", "");
        WaitFor([] { return ConsoleText().find("pass 3") != std::string::npos; });
        EXPECT_EQ(tavrin::DebugMgr->GetProcessState(), TOTAProcessState::Running);
        Await(debugger, [&] { ClickCheckBox(loop); });
        EXPECT_EQ(CurrentLine(), loop);
        EXPECT_TRUE(Enabled(program, loop));
        // Held again by the program, it shows checked in the list as in the gutter.
        EXPECT_EQ(Glyph(loop), TGutterGlyph::VerifiedBreakpoint);
        EXPECT_TRUE(ListShows(loop, TGutterGlyph::VerifiedBreakpoint));
        EXPECT_THAT(ConsoleText(), testing::Not(HasSubstr("total ")));
    });
}

}  // namespace
