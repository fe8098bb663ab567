#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "base/forms/FormStreams.h"
#include "controls/VirtualTree.h"
#include "controls/cpu/DisassemblerView.h"
#include "drossel/cpu/DisView.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/engine/AsideEvaluation.h"
#include "drossel/engine/Thread.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tests/journeys/forms/WindowedPrograms.h"
#include "ui/Actions.h"

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

/// A program whose form comes from its form file: one button counts the clicks into a file beside the program,
/// another raises an exception.
constexpr char FormText[] = R"(object Form1: TForm1
  Caption = 'Form1'
  ClientWidth = 300
  ClientHeight = 160
  object Button1: TButton
    Left = 16
    Top = 16
    Width = 120
    Height = 32
    Caption = 'Count'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 16
    Top = 64
    Width = 120
    Height = 32
    Caption = 'Fail'
    OnClick = Button2Click
  end
end
)";
constexpr int CountX = 76, CountY = 32, FailX = 76, FailY = 80;

constexpr char UnitTextHead[] = R"(unit Unit1;

interface

uses
  Classes, SysUtils, Controls, Forms, StdCtrls;

type
  TForm1 = class(TForm)
    Button1: TButton;
    Button2: TButton;
    procedure Button1Click(Sender: TObject);
    procedure Button2Click(Sender: TObject);
  end;

var
  Form1: TForm1;
  Clicks: Integer;

procedure Note(const Line: string);

implementation

{$R *.sfm}

)";
constexpr char UnitTextRest[] = R"(
procedure TForm1.Button1Click(Sender: TObject);
begin
  Inc(Clicks);
  Note('click ' + IntToStr(Clicks));
end;

procedure TForm1.Button2Click(Sender: TObject);
begin
  raise EConvertError.Create('Not a temperature');
end;

end.
)";
const std::string UnitText = UnitTextHead + std::string(PascalNote) + UnitTextRest;

constexpr char ProgramText[] = R"(program Counter;

uses
  Forms, Unit1;

begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Application.Run;
  Note('ended');
end.
)";

struct FormPrograms : WindowedPrograms {
    FormPrograms() {
        Write("Counter/Unit1.pas", UnitText);
        Write("Counter/Unit1.sfm", ObjectTextToResource(FormText));
        Program = Write("Counter/Counter.spr", ProgramText);
    }

    /// Adds a watch by the Watch List's local menu, as typed into Watch Properties.
    void AddWatch(const std::string& expression) {
        Menu("DebugWatchesCommand");
        ExpectDialog("Watch Properties", [&](QWidget&) {
            Fill("edExpression", expression);
            Click("OKButton");
        });
        // Watches are added once the others have been read.
        auto& watches = Get<tavrin::TWatchWindow>("WatchWindow");
        const auto idle = [&] {
            watches.LocalMenu()->Update();
            return Get<TAction>("AddWatchItem").isEnabled();
        };
        WaitFor(idle);
        ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
        WaitForDialogs();
        WaitFor(idle);
    }

    /// Runs the program with a breakpoint in the Count button's handler and clicks the button, until it stops there.
    void StopInTheCountHandler() {
        const std::string window = RunWithBreakpointAt(Path("Counter/Unit1.pas"), "Inc(Clicks)", "Form1");
        ClickToStop(window, CountX, CountY);
    }

    std::string Program;
};

TEST_F(FormPrograms, ABreakpointInAHandlerStopsOnTheClickAndTheWindowAnswersAfterwards) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        const std::string unit = Path("Counter/Unit1.pas");
        const std::string window = RunWithBreakpointAt(unit, "Inc(Clicks)", "Form1");
        ASSERT_NE(tavrin::DebugMgr->Breakpoints.Find(unit, LineOf(unit, "Inc(Clicks)")), nullptr);
        ClickToStop(window, CountX, CountY);
        EXPECT_EQ(CurrentLine(), LineOf(unit, "Inc(Clicks)"));
        Press("F8");
        WaitFor([&] { return Stopped() && CurrentLine() == LineOf(unit, "Note('click"); });
        Press("F9");
        WaitFor(Running);
        WaitFor([&] { return Events() == "click 1\n"; });

        // The window still answers, and the breakpoint still holds.
        ClickToStop(window, CountX, CountY);
        EXPECT_EQ(CurrentLine(), LineOf(unit, "Inc(Clicks)"));
        Press("F9");
        WaitFor(Running);
        WaitFor([&] { return Events() == "click 1\nclick 2\n"; });

        ResetProgram("Form1");
        EXPECT_EQ(Events(), "click 1\nclick 2\n");
    });
}

TEST_F(FormPrograms, SteppingOutOfAHandlerRunsOnThroughTheClassLibraryUntilTheNextClick) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        const std::string unit = Path("Counter/Unit1.pas");
        const int last = LineOf(unit, "Note('click") + 1;
        const std::string window = RunWithBreakpointAt(unit, "Inc(Clicks)", "Form1");
        // From the handler's end, over or into: the callers have no source here, so the program runs on and its
        // window answers the next click, without a stop in the class library's code.
        for (const char* key : {"F8", "F7"}) {
            SCOPED_TRACE(key);
            ClickToStop(window, CountX, CountY);
            ASSERT_EQ(CurrentLine(), LineOf(unit, "Inc(Clicks)"));
            Press("F8");
            WaitFor([&] { return Stopped() && CurrentLine() == LineOf(unit, "Note('click"); });
            Press("F8");
            WaitFor([&] { return Stopped() && CurrentLine() == last; });
            Press(key);
            WaitFor(Running);
            EXPECT_EQ(drossel::FindDisassemblyEditView(), nullptr);
        }
        WaitFor([&] { return Events() == "click 1\nclick 2\n"; });
        ClickToStop(window, CountX, CountY);
        EXPECT_EQ(CurrentLine(), LineOf(unit, "Inc(Clicks)"));
        EXPECT_EQ(drossel::FindDisassemblyEditView(), nullptr);

        ResetProgram("Form1");
    });
}

TEST_F(FormPrograms, InstructionStepsInTheCpuViewShowTheInstructionsAtEachStop) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopInTheCountHandler();
        Menu("ViewCPUItem");
        auto& cpu = Get<drossel::TDisassemblyView>("CPU");
        // The watches are read at every stop, before the panes are.
        AddWatch("Button1");
        AddWatch("Clicks");
        drossel::TDisViewFrame& frame = cpu.DisViewFrame();
        const auto current = [] {
            return vorn::GetFlatAddr(CurrentDebugger().ProcessList().CurrentThread()->GetCurAddr());
        };
        // Decoded instructions, the execution point's among them, and no line of a program that runs.
        const auto showsTheExecutionPoint = [&] {
            bool waiting = false, point = false;
            for (const kiriv::TDisassemblyLine& line : frame.DisassemblerView1().Lines()) {
                if (line.Kind != kiriv::TDisassemblyLine::TKind::Instruction)
                    continue;
                waiting = waiting || line.Text.ends_with("----");
                point = point || (line.Address == current() && !line.Text.ends_with("----"));
            }
            return !waiting && point && frame.IsCurrentAddress(current());
        };
        WaitFor(showsTheExecutionPoint);
        frame.DisassemblerView1().setFocus();
        for (int step = 0; step < 3; ++step) {
            const uint64_t before = current();
            Press("F8");
            WaitFor([&] { return Stopped() && current() != before; });
            WaitFor(showsTheExecutionPoint);
        }
        // A window reads the stopped program aside while the pane draws: once that is over the pane draws again.
        drossel::EvaluateAside(*CurrentDebugger().ProcessList().CurrentThread(), "Button1.Left + Clicks * 2",
                               [](vorn::TResult, auto&) {});
        frame.DisassemblerView1().ClearCache();
        frame.DisassemblerView1().Lines();
        WaitFor(showsTheExecutionPoint);
        Screenshot("cpu-view-stepped");

        ResetProgram("Form1");
    });
}

TEST_F(FormPrograms, InAHandlerWatchesReadTheFormsOwnMembersWithoutSelf) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopInTheCountHandler();
        // A field, a property that a field stands behind, and one that only a call reads, which is not made here.
        const struct {
            std::string expr;
            testing::Matcher<std::string> shown;
        } watches[] = {
            {"Clicks", "0"},
            {"Tag", "0"},
            {"Button1.Tag", "0"},
            {"Caption", testing::AllOf(HasSubstr("Caption is read by calling T"),
                                       HasSubstr("side effects and function calls are allowed"))},
            {"Self.Caption", HasSubstr("Self.Caption is read by calling T")},
            {"Captions", Not(HasSubstr("read by calling"))},
        };
        for (const auto& watch : watches)
            AddWatch(watch.expr);
        auto& window = Get<tavrin::TWatchWindow>("WatchWindow");
        auto& tree = window.Tree();
        const auto shown = [&](int row) { return tree.OnGetText(*tree.Child(nullptr, row), 1); };
        // Each has its value once the window no longer says that it evaluates it: the program is read again once the
        // libraries' declared names have been read, and that may come after the watches were added. A property whose
        // class's compiled declarations are still being read says so, and the user evaluates it again, as it asks,
        // once the window takes changes.
        const auto evaluateAgain = [&] {
            window.LocalMenu()->Update();
            for (const char* item : {"DisableAllWatches", "EnableAllWatches"})
                if (!Get<TAction>(item).isEnabled() || !Get<TAction>(item).Execute())
                    return;
        };
        WaitFor([&] {
            if (tree.RootNodeCount() != std::size(watches))
                return false;
            for (int row = 0; row < static_cast<int>(std::size(watches)); ++row) {
                const std::string value = shown(row);
                if (value.empty() || value == "[Evaluating...]" || value == "[process not accessible]")
                    return false;
                if (ContainsStr(value, "are still being read; evaluate it again")) {
                    evaluateAgain();
                    return false;
                }
            }
            return true;
        });
        for (int row = 0; row < static_cast<int>(std::size(watches)); ++row)
            EXPECT_THAT(shown(row), watches[row].shown) << watches[row].expr;

        ResetProgram("Form1");
    });
}

TEST_F(FormPrograms, StoppedInAHandlerTheCallStackNamesTheCallsAsDeclaredWithPascalValues) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopInTheCountHandler();

        // The calls that led to the handler: the user's own, then the class library's, as their sources declare
        // them, with values as Pascal writes them.
        const TStrings headers = TopCalls();
        const std::string all = Join(headers, "\n");
        EXPECT_THAT(headers.front(), MatchesRegex(R"(Unit1\.TForm1\.Button1Click\(\$[0-9A-F]+\), line [0-9]+)")) << all;
        EXPECT_THAT(all, HasSubstr("Controls.TControl.Click")) << all;
        EXPECT_THAT(all, HasSubstr("StdCtrls.TCustomButton.Click")) << all;
        EXPECT_THAT(all, Not(HasSubstr("CONTROLS."))) << all;
        EXPECT_THAT(all, Not(HasSubstr("0x"))) << all;

        ResetProgram("Form1");
    });
}

// A double click on a caller's frame without source, in the class library, shows that frame's code in the CPU view:
// the address where the call returns to, selected.
TEST_F(FormPrograms, ACallersFrameWithoutSourceOpensTheCpuViewAtItsOwnAddress) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopInTheCountHandler();
        const TStrings headers = TopCalls(8);
        const auto found = std::ranges::find_if(
            headers, [](const std::string& header) { return header.starts_with("Controls.TControl.Click"); });
        ASSERT_NE(found, headers.end()) << Join(headers, "\n");
        const int row = static_cast<int>(found - headers.begin());
        vorn::TProcAddr addr;
        vorn::TCodePos pos;
        ASSERT_TRUE(vorn::IsOk(CurrentDebugger().ProcessList().CurrentThread()->VornThread().GetCallPos(
            static_cast<uint32_t>(row + 1), addr, pos)));
        const uint64_t expected = vorn::GetFlatAddr(addr);

        // The CPU view is open already, at the execution point.
        Menu("ViewCPUItem");
        auto& cpu = Get<drossel::TDisassemblyView>("CPU");
        const auto shown = [&] { return cpu.DisViewFrame().GetDisassemblyViewAddress(); };
        const uint64_t current = vorn::GetFlatAddr(CurrentDebugger().ProcessList().CurrentThread()->GetCurAddr());
        WaitFor([&] { return shown() == current; });
        Settle();

        const auto doubleClick = [&](int at) {
            Menu("DebugCallStackCommand");
            auto& tree = Get<TVirtualTree>("CallStackTree");
            // A frame chosen has the stack read again: a double-click on its rows before they are back goes nowhere.
            WaitFor([&] {
                return tree.RootNodeCount() > at && tree.isEnabled() &&
                       !Get<TCallStackWindow>("CallStackWindow").Waiting();
            });
            TVirtualNode* caller = tree.Child(nullptr, at);
            tree.SelectOnly(caller);
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(caller).center());
        };
        doubleClick(row);
        WaitFor([&] { return shown() != current; });
        // The instruction there is shown, decoded from the routine's start.
        const auto decodedAt = [&](uint64_t address) {
            for (const kiriv::TDisassemblyLine& line : cpu.DisViewFrame().DisassemblerView1().Lines())
                if (line.Kind == kiriv::TDisassemblyLine::TKind::Instruction && line.Address == address &&
                    !line.Text.ends_with("----"))
                    return true;
            return false;
        };
        WaitFor([&] { return decodedAt(expected); });
        Settle();
        EXPECT_EQ(shown(), expected);
        // The windows hear of the thread again once the names its calls are declared with have come, on a busy
        // machine after the frame was chosen: the view stays on the frame's code.
        tavrin::DebugMgr->EvCurrentThreadChanged.Send(Ref<IOTAThread>(CurrentDebugger().ProcessList().CurrentThread()));
        Settle();
        EXPECT_EQ(shown(), expected) << "moved back by the same thread heard again";
        for (int other = row + 1; other < 8; ++other) {
            ASSERT_TRUE(vorn::IsOk(CurrentDebugger().ProcessList().CurrentThread()->VornThread().GetCallPos(
                static_cast<uint32_t>(other + 1), addr, pos)));
            doubleClick(other);
            Settle();
            WaitFor([&] { return decodedAt(vorn::GetFlatAddr(addr)); });
            EXPECT_EQ(shown(), vorn::GetFlatAddr(addr)) << headers[other];
        }

        ResetProgram("Form1");
    });
}

/// A new application, designed and debugged before it was ever saved: nothing of it is on disk but what the build
/// makes.
class NewApplications : public WindowedPrograms {
protected:
    /// Where the program's window shows the middle of a control of its form, by the form's own numbers.
    /// A button placed on the form shown, its OnClick made by a double click and given the statements typed.
    static Ref<IDesignComponent> ButtonClickingTo(std::string_view statements) {
        const Ref<IDesignComponent> button = Place("TButton", {40, 80});
        if (!button)
            throw Exception("No button was placed on the form");
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, Where(button));
        Settle();
        TEditBuffer& unit = *Page().GetEditBuffer();
        WaitFor([&] { return ContainsStr(unit.GetText(), "procedure TForm1.Button1Click(Sender: TObject);"); });
        Type(statements);
        return button;
    }
    static QPoint MiddleOf(const Ref<IDesignComponent>& control) {
        const auto at = [&](std::string_view property) { return std::stoi(control->GetPropValue(property)); };
        return {at("Left") + at("Width") / 2, at("Top") + at("Height") / 2};
    }
};

TEST_F(NewApplications, NeverSavedABreakpointInAHandlerStopsAndTheCallStackNamesItAsDeclared) {
    Run({"-NS"}, [&] {
        OnTheDesktop();
        Menu("File|New|Application");
        ShowDesign();
        Place("TEdit", {40, 24});
        const QPoint middle = MiddleOf(ButtonClickingTo("Caption := Edit1.Text;"));
        TEditBuffer& unit = *Page().GetEditBuffer();
        ASSERT_FALSE(FileExists(unit.FileName())) << unit.FileName();
        const TStrings lines = SplitLines(unit.GetText());
        const auto handler = std::ranges::find_if(lines, [](const std::string& line) {
            return ContainsStr(line, "Caption := Edit1.Text;");
        });
        ASSERT_NE(handler, lines.end());
        Press("F5");
        Press("F9");
        const std::string window = AwaitWindow("Form1");
        ClickToStop(window, middle.x(), middle.y());
        EXPECT_EQ(CurrentLine(), handler - lines.begin() + 1);

        // The unit is named as it declares itself, from the text the IDE has of it.
        Menu("DebugCallStackCommand");
        auto& calls = Get<TVirtualTree>("CallStackTree");
        const auto top = [&] { return calls.RootNodeCount() > 0 ? calls.OnGetText(*calls.Child(nullptr, 0), 0) : ""; };
        WaitFor([&] { return ContainsText(top(), "Button1Click"); });
        EXPECT_THAT(top(),
                    MatchesRegex(R"(Unit1\.TForm1\.Button1Click\(\$[0-9A-F]+\), line [0-9]+)"));

        ResetProgram("Form1");
        ExpectMessage("Save changes", "NoButton");
    });
}

// After Program Reset of a program stopped in a handler, the form's designer shows again, and the Object Inspector
// has its Events page for the control that the user selects there, as before the run.
TEST_F(NewApplications, AfterProgramResetTheObjectInspectorShowsTheEventsOfTheSelectedControl) {
    Run({"-NS"}, [&] {
        OnTheDesktop();
        Menu("File|New|Application");
        ShowDesign();
        const Ref<IDesignComponent> button = ButtonClickingTo("Caption := 'clicked';");
        const QPoint middle = MiddleOf(button);
        Press("F5");
        Press("F9");
        ClickToStop(AwaitWindow("Form1"), middle.x(), middle.y());
        Press("Ctrl+F2");
        WaitFor(Ended);
        AwaitNoWindow("Form1");

        Press("F12");
        ShowDesign();
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, Where(button));
        Press("F11");
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        auto& tabs = Inspector().TabControl();
        EXPECT_TRUE(tabs.isVisible());
        ASSERT_EQ(tabs.count(), 2);
        EXPECT_EQ(FromQt(tabs.tabText(0)), "Properties");
        ASSERT_EQ(FromQt(tabs.tabText(1)), "Events");
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
        WaitFor([] { return Inspector().PropList().SetSelectedPropertyPath("OnClick"); });
        ExpectMessage("Save changes", "NoButton");
    });
}

// The Object Inspector in use as the program starts is hidden while it runs: when it ends, the inspector comes back on
// the control selected on the form, not on what took the keyboard as the inspector went, such as the Project Manager
// and its unit's file.
TEST_F(NewApplications, TheObjectInspectorInUseAsTheProgramStartsShowsTheSelectedControlWhenItEnds) {
    Run({"-NS"}, [&] {
        OnTheDesktop();
        Menu("File|New|Application");
        ShowDesign();
        const Ref<IDesignComponent> button = Place("TButton", {40, 80});
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, Where(button));
        Press("F11");
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        ASSERT_TRUE(Inspector().isAncestorOf(QApplication::focusWidget()));
        // The build's progress and then the program's window have the keyboard, and the IDE's window has it back as
        // the user goes there to reset.
        QWidget* ide = QApplication::activeWindow();
        Press("F9");
        QApplication::setActiveWindow(nullptr);
        AwaitWindow("Form1");
        QApplication::setActiveWindow(ide);
        Press("Ctrl+F2");
        WaitFor(Ended);
        AwaitNoWindow("Form1");
        Settle();
        EXPECT_EQ(Inspector().GetActiveComponentName(), "Button1");
        EXPECT_TRUE(Inspector().isAncestorOf(QApplication::focusWidget()));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A message box that a handler shows is titled with the application's title: the program's name at first, and again
/// when the program empties the title. However short its text, the box is wide enough for the title to show in its
/// frame, beside the frame's icon and buttons.
TEST_F(NewApplications, AHandlersMessageBoxIsTitledWithTheProgramsName) {
    // The frame's icon and its three buttons take about this much of the title bar.
    constexpr int FrameControlsWidth = 96;
    Run({"-NS"}, [&] {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int titled = QFontMetrics(titleFont).horizontalAdvance("Project1") + FrameControlsWidth;
        OnTheDesktop();
        const QPoint middle = MiddleOf(NewFormsButtonDoubleClicked({40, 40}));
        Type("ShowMessage('Bye'); Application.Title := ''; ShowMessage('Bye again');");
        Press("F9");
        const std::string window = AwaitWindow("Form1");
        Desktop.Click(window, middle.x(), middle.y());
        for (int box = 0; box < 2; ++box) {
            const std::string message = AwaitWindow("Project1");
            EXPECT_GE(Desktop.Size(message).first, titled) << "box " << box;
            Desktop.Press(message, "Return");
            WaitFor([&] { return Desktop.FindWindow("Project1") != message; });
        }
        ResetProgram("Form1");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(FormPrograms, SteppingOverTheEventLoopLeavesTheIdeFreeUntilTheWindowCloses) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        TypeBefore("Application.Run", "");
        Press("F5");
        Press("F9");
        WaitFor(Stopped);
        ASSERT_EQ(CurrentLine(), LineOf(Program, "Application.Run"));
        Press("F8");
        const std::string window = AwaitWindow("Form1");
        // The IDE goes on serving its user while the program waits in its event loop. The window shows on the desktop
        // before the IDE may have read gdb's word that the program runs.
        WaitFor(Running);
        EXPECT_TRUE(FindItem("RunPauseItem")->isEnabled());
        Desktop.Click(window, CountX, CountY);
        WaitFor([&] { return Events() == "click 1\n"; });
        Desktop.Close(window);
        WaitFor(Stopped);
        EXPECT_EQ(CurrentLine(), LineOf(Program, "Note('ended')"));
        Press("F9");
        WaitFor(Ended);
        EXPECT_EQ(Events(), "click 1\nended\n");
    });
}

TEST_F(FormPrograms, AnExceptionInAHandlerAsksTheDebuggerThenTheProgramShowsItAndGoesOn) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Press("F9");
        const std::string window = AwaitWindow("Form1");
        std::string asked;
        ExpectDialog("Debugger Exception Notification", [&](QWidget&) {
            asked = Get<QLabel>("lbExceptionMessage").text().toStdString();
            Click("ContinueButton");
        });
        Desktop.Click(window, FailX, FailY);
        WaitForDialogs();
        EXPECT_THAT(asked, HasSubstr("raised exception class EConvertError with message 'Not a temperature'"));
        // The program's own handler shows the message, titled with the program's name, and the program goes on.
        const std::string message = AwaitWindow("Counter");
        WaitFor(Running);
        Desktop.Press(message, "Return");
        AwaitNoWindow("Counter");
        Desktop.Click(window, CountX, CountY);
        WaitFor([&] { return Events() == "click 1\n"; });
        ResetProgram("Form1");
    });
}

TEST_F(FormPrograms, WithoutTheDebuggerAnExceptionShowsItsMessageAndTheNextClickWorks) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        const std::string window = AwaitWindow("Form1");
        Desktop.Click(window, FailX, FailY);
        const std::string message = AwaitWindow("Counter");
        Desktop.Press(message, "Return");
        AwaitNoWindow("Counter");
        Desktop.Click(window, CountX, CountY);
        WaitFor([&] { return Events() == "click 1\n"; });
        Desktop.Close(window);
        WaitFor([&] { return Events() == "click 1\nended\n"; });
    });
}

/// In the Count button's handler the user inspects Self: the form's fields, its methods and its properties on their
/// pages; then descends into the button, and comes back to the form by the history.
TEST_F(FormPrograms, InAHandlerSelfIsInspectedOnItsThreePagesAndAControlDescendedIntoAndBack) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopInTheCountHandler();
        tavrin::DebugMgr->DoInspect("Self");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        const auto names = [&] { return RowNames(window); };
        const auto rowOf = [&](std::string_view name) {
            const TStrings shown = names();
            return static_cast<int>(std::ranges::find(shown, name) - shown.begin());
        };
        WaitFor([&] { return std::ranges::count(names(), "Button1") == 1; });
        EXPECT_THAT(FromQt(Get<QLineEdit>("InstanceLabel").text()), HasSubstr("TForm1"));
        Screenshot("form-inspector-data");

        ASSERT_TRUE(window.findChild<QTabBar*>("TabControl"));
        const auto turnTo = [&](std::string_view caption) { TurnToPage(window, caption); };
        ASSERT_TRUE(window.GetTabVisible(jostrin::TMemberType::Methods));
        turnTo("Methods");
        WaitFor([&] { return std::ranges::count(names(), "Button1Click") == 1; });
        EXPECT_THAT(window.Rows()[rowOf("Button1Click")].Type, HasSubstr("procedure Button1Click(Sender: TObject);"));
        Screenshot("form-inspector-methods");
        // The class library's units carry no debug information: their properties come from the sources beside them,
        // the form's published Caption once, and what only an ancestor declares, such as the control's Action.
        ASSERT_TRUE(window.GetTabVisible(jostrin::TMemberType::Properties));
        turnTo("Properties");
        const auto listed = [&](std::string_view name) { return std::ranges::count(names(), name); };
        WaitFor([&] { return listed("Caption") == 1 && listed("Action") == 1; });
        EXPECT_EQ(listed("Caption"), 1);
        EXPECT_EQ(listed("Action"), 1);
        Screenshot("form-inspector-properties");

        turnTo("Data");
        WaitFor([&] { return std::ranges::count(names(), "Button1") == 1; });
        window.SelectRow(rowOf("Button1"));
        ASSERT_TRUE(window.CanInspectSelected());
        window.DescendSelected();
        WaitFor([&] { return FromQt(Get<QLineEdit>("InstanceLabel").text()).find("TButton") != std::string::npos; });
        WaitFor([&] { return std::ranges::count(names(), "FCaption") == 1; });
        EXPECT_THAT(window.History(), testing::ElementsAre("Self"));
        Screenshot("form-inspector-button");

        window.Activate();
        Get<QWidget>("DataPropList").setFocus();
        Press("Ctrl+Down");
        WaitFor([] {
            const QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->objectName() == "InstanceHistoryMenu";
        });
        auto* history = static_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(FromQt(history->actions().front()->text()), "Self");
        QTest::keyClick(history, Qt::Key_Down);
        QTest::keyClick(history, Qt::Key_Return);
        WaitFor([&] { return FromQt(Get<QLineEdit>("InstanceLabel").text()).starts_with("Self:"); });
        WaitFor([&] { return std::ranges::count(names(), "Button1") == 1; });
        Screenshot("form-inspector-back");
        ResetProgram("Form1");
    });
}

}  // namespace
