#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <xcb/xcb.h>

#include "controls/InspListBox.h"
#include "controls/VirtualTree.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/debugging/CurrentDebugger.h"
#include "tests/journeys/inspector/Hovering.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"
#include "tests/support/ClipboardOwners.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Hints.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char ShapesProgram[] = R"(program Shapes;

type
  TPoint = record
    X, Y: Integer;
  end;
  TShape = class
    Name: string;
    Origin: TPoint;
  end;

var
  Shape: TShape;
  P: TPoint;
  I: Integer;

begin
  Shape := TShape.Create;
  Shape.Name := 'box';
  Shape.Origin.X := 1;
  P.X := 1;
  P.Y := 2;
  for I := 1 to 2 do
    P.X := P.X + 10;
  Writeln(Shape.Origin.X);
end.
)";
constexpr int LoopBodyLine = 24, PrintLine = 25;

constexpr char SquaresProgram[] = R"(program Squares;

var
  Squares: array[1..50] of Integer;
  I: Integer;

begin
  for I := 1 to 50 do
    Squares[I] := I * I;
  Writeln(Squares[50]);
end.
)";
constexpr int SquaresPrintLine = 10;

constexpr char ItemsProgram[] = R"(program Items;

type
  TItem = class
    Value: Integer;
  end;
  TSpot = record
    Mark: Integer;
  end;

var
  Items: array[1..2] of TItem;
  Current: TItem;
  Spots: array[1..2] of TSpot;
  Spot: ^TSpot;
  I: Integer;

begin
  Items[1] := TItem.Create;
  Items[1].Value := 1;
  Items[2] := TItem.Create;
  Items[2].Value := 2;
  for I := 1 to 2 do
  begin
    Current := Items[I];
    Spot := @Spots[I];
    Items[1].Value := Items[1].Value + 10;
    Spots[1].Mark := Items[1].Value;
    Writeln(Current.Value);
  end;
end.
)";
constexpr int ItemsPrintLine = 29;

constexpr char LocalsProgram[] = R"(program Locals;

type
  TPoint = record
    X, Y: Integer;
  end;

procedure Fill;
var
  P: TPoint;
  A: array[1..3] of Integer;
  I: Integer;
begin
  P.X := 1;
  P.Y := 2;
  for I := 1 to 3 do
    A[I] := I * I;
  Writeln(P.X + A[3]);
end;

begin
  Fill;
end.
)";
constexpr int LocalsSecondLine = 15, LocalsPrintLine = 18;

/// A user who looks into the values of a stopped program.
struct Inspecting : Hovering {
    static int CurrentLine() { return CurrentDebugger().GetCurrentSourceLocation().Line; }
    static void StopAt(const std::string& program, int line) {
        tavrin::DebugMgr->ToggleBreakpoint(program, line);
        CurrentDebugger().Run();
        WaitFor([line] { return CurrentDebugger().GetProcessState() == TOTAProcessState::Stopped && CurrentLine() == line; });
    }
    /// Builds the program, and runs it under the debugger to a breakpoint at the line.
    static void BuildAndStopAt(const std::string& program, int line) {
        if (!Compile())
            throw Exception("The build failed: " + BuildMessages());
        StopAt(program, line);
    }
    /// As the menu shows the item when it opens.
    static bool Enabled(std::string_view item) {
        auto* action = dynamic_cast<TAction*>(FindItem(item));
        if (!action)
            return false;
        action->Update();
        return action->isVisible() && action->isEnabled();
    }
    /// Opens an inspector window on the expression, as Run > Inspect does once it is given one, and answers it.
    static jostrin::TDebugInspector& Inspect(std::string_view expression) {
        const size_t before = jostrin::InspectorWindows().size();
        tavrin::DebugMgr->DoInspect(expression);
        WaitFor([&] { return jostrin::InspectorWindows().size() > before; });
        return *jostrin::InspectorWindows().front();
    }
    /// Opens the locals of the innermost frame from the Call Stack's local menu, on a program stopped two calls deep,
    /// and answers their inspector window.
    static jostrin::TDebugInspector& ViewLocalsOfInnermostFrame() {
        Menu("DebugCallStackCommand");
        auto& calls = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] { return calls.RootNodeCount() == 2 && !calls.OnGetText(*calls.Child(nullptr, 0), 0).empty(); });
        calls.setFocus();
        calls.SelectOnly(calls.Child(nullptr, 0));
        calls.SetFocusedNode(calls.Child(nullptr, 0));
        auto& viewLocals = Get<TAction>("ViewLocalsItem");
        viewLocals.Update();
        if (!viewLocals.isVisible() || !viewLocals.Execute())
            throw Exception("The call stack offers no locals");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        return *jostrin::InspectorWindows().front();
    }
    /// Ends the program, and waits until it is gone.
    static void EndProgram() {
        tavrin::DebugMgr->Reset();
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
    }
    /// Runs on to the next stop.
    static void Continue() {
        bool ran = false;
        const auto handler = CurrentDebugger().EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            ran = ran || (process && process->GetProcessState() == TOTAProcessState::Running);
        });
        CurrentDebugger().Run();
        WaitFor([&] { return ran && CurrentDebugger().GetProcessState() == TOTAProcessState::Stopped; });
        CurrentDebugger().EvProcessStateChanged.Remove(handler);
    }
    static int RowOf(const jostrin::TDebugInspector& window, std::string_view name) {
        const auto& rows = window.Rows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].Name == name)
                return static_cast<int>(index);
        throw Exception(Format("The inspector has no row %s", name));
    }
    static TStrings RowTexts(const jostrin::TDebugInspector& window) {
        TStrings texts;
        for (const auto& row : window.Rows())
            texts.push_back(row.Name + " = " + row.Value);
        return texts;
    }
    static bool Shows(const jostrin::TDebugInspector& window, std::string_view row) {
        return std::ranges::count(RowTexts(window), row) == 1;
    }
    static TStrings Children(TVirtualTree& tree, TVirtualNode* node) {
        TStrings texts;
        for (int index = 0; index < tree.ChildCount(node); ++index) {
            TVirtualNode* child = tree.Child(node, index);
            texts.push_back(tree.OnGetText(*child, 0) + " = " + tree.OnGetText(*child, 1));
        }
        return texts;
    }
};

TEST_F(Inspecting, AnObjectIsInspectedAFieldDescendedIntoAndChangedAndTheWindowClosesWithTheProgram) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        // Run > Inspect asks for the expression once the program stands at a stop.
        EXPECT_FALSE(Enabled("RunInspectItem"));
        BuildAndStopAt(program, PrintLine);
        ASSERT_TRUE(Enabled("RunInspectItem"));
        ExpectDialog("Inspect", [](QWidget&) {
            Fill("edExpression", "Shape");
            Click("OKButton");
        });
        Menu("RunInspectItem");
        WaitForDialogs();
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        // The rows come once gdb has answered; the window does not wait for it.
        WaitFor([&] { return !window.Rows().empty(); });
        EXPECT_THAT(window.HeaderText(), HasSubstr("Shape: "));
        EXPECT_THAT(RowTexts(window), Contains("Name = 'box'"));
        Screenshot("inspector");

        window.SelectRow(RowOf(window, "Origin"));
        ASSERT_TRUE(window.CanInspectSelected());
        window.DescendSelected();
        WaitFor([&] { return RowTexts(window).size() == 2; });
        EXPECT_THAT(window.HeaderText(), HasSubstr("Origin"));
        EXPECT_THAT(RowTexts(window), ElementsAre("X = 1", "Y = 0"));
        EXPECT_THAT(window.History(), ElementsAre("Shape"));

        window.SelectRow(RowOf(window, "X"));
        ExpectDialog("Change 'X'", [](QWidget&) {
            Fill("edExpression", "5");
            Click("OKButton");
        });
        // The change is evaluated and written aside: the window waits for no answer of gdb.
        const uint64_t waits = vorn::MainThreadWaits();
        window.ChangeSelected();
        WaitForDialogs();
        WaitFor([&] { return RowTexts(window).front() == "X = 5"; });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        // The window may still be reading aside; until then the evaluator answers that it is busy.
        TOTAEvaluation evaluation;
        WaitFor([&] {
            evaluation = tavrin::DebugMgr->GetCurrentThread()->Evaluate({.Expression = "Shape.Origin.X"});
            return evaluation.Result != TOTAEvaluateResult::Busy;
        });
        EXPECT_EQ(evaluation.Text, "5");

        tavrin::DebugMgr->ToggleBreakpoint(program, PrintLine);
        CurrentDebugger().Run();
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
        WaitFor([] { return jostrin::InspectorWindows().empty(); });
        EXPECT_FALSE(Enabled("RunInspectItem"));
        // The program goes on with the changed value.
        WaitFor([] { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()).starts_with("5"); });
    });
}

constexpr char PartsProgram[] = R"(program Parts;
{$mode objfpc}{$H+}

type
  TBase = class
  private
    FName: string;
  public
    property Name: string read FName write FName;
  end;
  TPart = class(TBase)
  private
    FCount: Integer;
    function GetDouble: Integer;
  public
    procedure Show;
    property Count: Integer read FCount;
    property Double: Integer read GetDouble;
  end;

function TPart.GetDouble: Integer;
begin
  Result := FCount * 2;
end;

procedure TPart.Show;
begin
  Writeln(Name, FCount);
end;

var
  Part: TPart;

begin
  Part := TPart.Create;
  Part.Name := 'wheel';
  Part.FCount := 3;
  Part.Show;
end.
)";
constexpr int ShowLine = 28;

/// The user inspects Self in a method and turns to its methods, then to its properties: those of the class and of its
/// ancestors, TObject's among them, as their declarations give them; a property that a method reads shows no
/// value until it is asked for, and nothing is called meanwhile.
TEST_F(Inspecting, SelfsMethodsAndPropertiesShowOnTheirOwnPages) {
    const std::string program = Write("parts/Parts.spr", PartsProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, ShowLine);
        jostrin::TDebugInspector& window = Inspect("Self");
        WaitFor([&] { return !window.Rows().empty(); });
        ASSERT_TRUE(window.GetTabVisible(jostrin::TMemberType::Methods));
        ASSERT_TRUE(window.GetTabVisible(jostrin::TMemberType::Properties));
        ASSERT_TRUE(window.findChild<QTabBar*>("TabControl"));
        const auto turnTo = [&](std::string_view caption) { TurnToPage(window, caption); };
        const auto names = [&] { return RowNames(window); };

        turnTo("Methods");
        WaitFor([&] { return std::ranges::count(names(), "Show") == 1; });
        EXPECT_THAT(names(), Contains("GetDouble"));
        // TObject's, which the run-time library declares in a file that its unit includes, spelt as declared there;
        // they come once the library's declarations have been read.
        WaitFor([&] { return std::ranges::count(names(), "ClassName") == 1; });
        EXPECT_THAT(names(), Contains("Free"));
        EXPECT_THAT(names(), Contains("Show"));
        const auto& show = window.Rows()[RowOf(window, "Show")];
        EXPECT_THAT(show.Type, HasSubstr("procedure Show;"));
        EXPECT_TRUE(show.Value.starts_with('$')) << show.Value;
        Screenshot("inspector-methods");

        turnTo("Properties");
        WaitFor([&] { return std::ranges::count(names(), "Count") == 1; });
        // The ancestor's property first, as its fields come first on the Data page.
        EXPECT_EQ(names().front(), "Name");
        EXPECT_TRUE(Shows(window, "Name = 'wheel'")) << Join(RowTexts(window), "; ");
        EXPECT_TRUE(Shows(window, "Count = 3")) << Join(RowTexts(window), "; ");
        EXPECT_TRUE(Shows(window, "Double = ")) << Join(RowTexts(window), "; ");
        Screenshot("inspector-properties");
        EndProgram();
    });
}

constexpr char CounterProgram[] = R"(program Counting;
{$mode objfpc}{$H+}

uses SysUtils;

type
  TCounter = class
  private
    FCount: Integer;
    FCalls: Integer;
    function GetDouble: Integer;
    function GetBroken: Integer;
  public
    procedure Step;
    property Count: Integer read FCount;
    property Double: Integer read GetDouble;
    property Calls: Integer read FCalls;
    property Broken: Integer read GetBroken;
  end;

function TCounter.GetBroken: Integer;
begin
  raise Exception.Create('no value yet');
end;

function TCounter.GetDouble: Integer;
begin
  Inc(FCalls);
  Result := FCount * 2;
end;

procedure TCounter.Step;
begin
  FCount := FCount + 1;
end;

var
  Counter: TCounter;
  I: Integer;

begin
  Counter := TCounter.Create;
  Counter.FCount := 1;
  for I := 1 to 3 do
    Counter.Step;
  Writeln(Counter.Count, ' ', Counter.Calls);
end.
)";

/// Whether the window that shows `upper` lies above the one that shows `lower` on the X server, as the server stacks
/// them now.
bool Above(const QWidget& upper, const QWidget& lower) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return false;
    // From the bottom up.
    const std::span children(xcb_query_tree_children(tree), xcb_query_tree_children_length(tree));
    const auto place = [&](const QWidget& widget) {
        return std::ranges::find(children, static_cast<xcb_window_t>(widget.window()->winId())) - children.begin();
    };
    const bool above = place(upper) > place(lower) && place(upper) < std::ssize(children);
    free(tree);
    return above;
}

/// On a desktop without a window manager to keep it there, a floating inspector stays above the IDE's window when a
/// stop brings that window to the front.
TEST_F(Inspecting, AFloatingInspectorStaysAboveTheIdeWhenAStopBringsTheIdeToTheFront) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    const std::string program = Write("counting/Counting.spr", CounterProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PlaceOf(CounterProgram, "FCount := FCount + 1;").first);
        QWidget& ide = *Application().MainForm();
        jostrin::TDebugInspector& inspector = Inspect("Self");
        WaitFor([&] { return inspector.window()->isVisible() && !inspector.Rows().empty(); });
        ide.activateWindow();
        WaitFor([&] { return ide.isActiveWindow(); });
        Continue();
        EXPECT_TRUE(Above(inspector, ide));
        Screenshot("inspector-above-after-a-step");
        EndProgram();
    });
}

/// A property that a method reads shows no value until the user presses the query button of its row, which calls
/// the getter then, and again at each stop while it stays pressed; released, the property is read no more. Showing
/// the page calls nothing: the getter counts its calls. A getter that raises shows its exception's message, and the
/// program goes on from where it stopped.
TEST_F(Inspecting, APropertyThatAMethodReadsIsReadWhenItsQueryButtonIsPressedAndAtEachStopWhileItIs) {
    const std::string program = Write("counting/Counting.spr", CounterProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PlaceOf(CounterProgram, "FCount := FCount + 1;").first);
        jostrin::TDebugInspector& window = Inspect("Self");
        WaitFor([&] { return window.GetTabVisible(jostrin::TMemberType::Properties); });
        ASSERT_TRUE(window.findChild<QTabBar*>("TabControl"));
        TurnToPage(window, "Properties");
        // The property that a method reads is known once the class's declarations have been read, which may come
        // after the fields' values.
        WaitFor([&] { return Shows(window, "Calls = 0") && Shows(window, "Double = "); });
        EXPECT_TRUE(Shows(window, "Count = 1")) << Join(RowTexts(window), "; ");

        auto* list = window.findChild<TInspListBox*>("PropertyPropList");
        ASSERT_TRUE(list);
        auto* query = list->findChild<QToolButton*>("PropQueryButton");
        ASSERT_TRUE(query);
        // Only the property that a method reads has the button.
        window.SelectRow(RowOf(window, "Count"));
        EXPECT_FALSE(query->isVisible());
        window.SelectRow(RowOf(window, "Double"));
        ASSERT_TRUE(query->isVisible());
        EXPECT_FALSE(query->isChecked());
        Screenshot("query-unread");
        QTest::mouseClick(query, Qt::LeftButton);
        WaitFor([&] { return Shows(window, "Double = 2"); });
        EXPECT_TRUE(window.Queried("Double"));
        Screenshot("query-read");

        // The next stop reads it again: the getter was called once before it, and Calls shows that count where the
        // value was read before the getter's call, the count after it where the value was read again at the stop
        // (as the class declarations read aside ask); the program tells the calls in all at its end.
        Continue();
        WaitFor([&] { return Shows(window, "Count = 2") && Shows(window, "Double = 4"); });
        EXPECT_TRUE(Shows(window, "Calls = 1") || Shows(window, "Calls = 2")) << Join(RowTexts(window), "; ");
        window.SelectRow(RowOf(window, "Double"));
        ASSERT_TRUE(query->isVisible());
        EXPECT_TRUE(query->isChecked());

        // Released, the property is no longer read.
        QTest::mouseClick(query, Qt::LeftButton);
        EXPECT_FALSE(window.Queried("Double"));
        Continue();
        WaitFor([&] { return Shows(window, "Count = 3"); });
        EXPECT_TRUE(Shows(window, "Double = ")) << Join(RowTexts(window), "; ");
        EXPECT_TRUE(Shows(window, "Calls = 2")) << Join(RowTexts(window), "; ");

        // A getter that raises says so in its row, and the program stays where it stopped.
        window.SelectRow(RowOf(window, "Broken"));
        ASSERT_TRUE(query->isVisible());
        QTest::mouseClick(query, Qt::LeftButton);
        WaitFor([&] { return window.Rows()[RowOf(window, "Broken")].Value.starts_with('('); });
        EXPECT_THAT(window.Rows()[RowOf(window, "Broken")].Value, HasSubstr("no value yet"));
        window.Activate();
        Screenshot("query-raised");
        EXPECT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);
        // The program goes on from its stop, not from inside the getter, whose exception is given up.
        CurrentDebugger().Run();
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty(); });
        // The IDE tells of the program's end after what it wrote.
        const auto console = [] { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()); };
        WaitFor([&] { return console().ends_with(" exited with code 0\n"); });
        EXPECT_EQ(console(), "4 2\nCounting exited with code 0\n");
    });
}

/// A user whose window stands on a second screen: the inspector opens beside the caret, on that screen and within it.
TEST_F(Inspecting, AnInspectorOfAWindowOnASecondScreenOpensBesideTheCaretOnThatScreen) {
    UseScreens(R"({"name": "Left", "x": 0, "y": 0, "width": 1400, "height": 900},
                  {"name": "Right", "x": 1400, "y": 0, "width": 1800, "height": 1000})");
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        QScreen* right = QGuiApplication::screens().at(1);
        const QRect room = right->availableGeometry();
        QWidget& main = *Application().MainForm();
        main.move(room.topLeft() + QPoint(100, 50));
        WaitFor([&] { return main.screen() == right; });
        BuildAndStopAt(program, PrintLine);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const QRect caret = editor.Geometry().CaretRect();
        const QPoint belowCaret = editor.viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 1));
        jostrin::TDebugInspector& window = Inspect("Shape");
        WaitFor([&] { return window.isVisible(); });
        const QRect shown = window.window()->frameGeometry();
        const auto where = Format("%dx%d at %d,%d", shown.width(), shown.height(), shown.x(), shown.y());
        EXPECT_TRUE(room.contains(shown)) << where;
        EXPECT_EQ(shown.topLeft(), belowCaret) << where;
        EndProgram();
        WaitFor([] { return jostrin::InspectorWindows().empty(); });
    });
}

TEST_F(Inspecting, TheCallStackShowsAFramesLocalsWhoseValuesFollowTheSteps) {
    const std::string program = Write("locals/Locals.spr", LocalsProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, LocalsSecondLine);
        // The row's local menu offers the frame's locals.
        jostrin::TDebugInspector& window = ViewLocalsOfInnermostFrame();
        // The record and the array of the routine, and its counter, with what they hold so far.
        WaitFor([&] { return Shows(window, "I = 0") || RowTexts(window).size() >= 3; });
        WaitFor([&] { return RowTexts(window).size() >= 3; });
        EXPECT_THAT(RowTexts(window), Contains(HasSubstr("P = (X: 1; Y: ")));
        EXPECT_THAT(RowTexts(window), Contains(HasSubstr("A = (")));
        // The window is headed with the routine whose locals it shows, as the call stack names it.
        EXPECT_EQ(FromQt(Get<QLineEdit>("InstanceLabel").text()), "Locals.Fill");
        Screenshot("locals");

        // Stepping on, the same window shows the values that the steps gave them.
        tavrin::DebugMgr->ToggleBreakpoint(program, LocalsPrintLine);
        Continue();
        ASSERT_EQ(CurrentLine(), LocalsPrintLine);
        WaitFor([&] { return Shows(window, "A = (1, 4, 9)"); });
        EXPECT_TRUE(Shows(window, "P = (X: 1; Y: 2)")) << Join(RowTexts(window), "\n");
        EXPECT_EQ(jostrin::InspectorWindows().size(), 1u);
        EndProgram();
    });
}

// Descended from a frame's locals into a record, the window goes back to the locals from its history: no expression
// reads them, and the history's entry for them is the routine's name.
TEST_F(Inspecting, TheHistoryLeadsBackFromARecordToTheLocalsItWasDescendedFrom) {
    const std::string program = Write("locals/Locals.spr", LocalsProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, LocalsPrintLine);
        jostrin::TDebugInspector& window = ViewLocalsOfInnermostFrame();
        WaitFor([&] { return Shows(window, "P = (X: 1; Y: 2)"); });
        window.SelectRow(RowOf(window, "P"));
        ASSERT_TRUE(window.CanInspectSelected());
        window.DescendSelected();
        WaitFor([&] { return RowTexts(window) == TStrings{"X = 1", "Y = 2"}; });
        ASSERT_THAT(window.History(), ElementsAre("Locals.Fill"));

        // The history drops down from its key in the rows; Esc closes it and leaves the window as it was, and the
        // locals are chosen from it by the keyboard.
        const auto dropDown = [&] {
            // The window is active only once the windowing system says so, and the rows hold the focus only then:
            // a key pressed before that goes to the window in front. The rows pass the focus on to the value's editor
            // of the chosen row, which reads the key as they do.
            window.Activate();
            WaitFor([&] { return QApplication::activeWindow() == window.window(); });
            QWidget& rows = Get<QWidget>("DataPropList");
            rows.setFocus();
            WaitFor([&] { return ContainsFocus(&rows); });
            Press("Ctrl+Down");
            WaitFor([] {
                const QWidget* popup = QApplication::activePopupWidget();
                return popup && popup->objectName() == "InstanceHistoryMenu";
            });
            return static_cast<QMenu*>(QApplication::activePopupWidget());
        };
        QMenu* history = dropDown();
        ASSERT_EQ(history->actions().size(), 1);
        EXPECT_EQ(FromQt(history->actions().front()->text()), "Locals.Fill");
        QTest::keyClick(history, Qt::Key_Escape);
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
        Settle();
        EXPECT_EQ(RowTexts(window), (TStrings{"X = 1", "Y = 2"}));
        history = dropDown();
        QTest::keyClick(history, Qt::Key_Down);
        QTest::keyClick(history, Qt::Key_Return);
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
        WaitFor([&] { return Shows(window, "P = (X: 1; Y: 2)") && Shows(window, "A = (1, 4, 9)"); });
        EXPECT_EQ(FromQt(Get<QLineEdit>("InstanceLabel").text()), "Locals.Fill");
        EXPECT_EQ(jostrin::InspectorWindows().size(), 1u);
        EndProgram();
    });
}

// A pointer among the locals shows its whole address, as the debugger's addresses show: 8 digits, or 16 beyond 4 GB.
TEST_F(Inspecting, APointerAmongTheLocalsShowsItsWholeAddress) {
    const std::string program = Write("pointers/Pointers.spr",
                                      "program Pointers;\n\nvar\n  Counter: Integer;\n\n"
                                      "procedure Point;\nvar\n  Near, Far: ^Integer;\nbegin\n"
                                      "  Near := @Counter;\n  New(Far);\n  Writeln(Near^ + Far^);\nend;\n\n"
                                      "begin\n  Point;\nend.\n");
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, 12);
        jostrin::TDebugInspector& window = ViewLocalsOfInnermostFrame();
        WaitFor([&] { return RowTexts(window).size() >= 2; });
        const auto address = testing::MatchesRegex("(Near|Far) = \\$([0-9A-F]{8}|[0-9A-F]{16})");
        EXPECT_THAT(RowTexts(window), ElementsAre(address, address));
        EndProgram();
    });
}

// The user inspects the locals of a program's main block: a typed pointer to a record leads to the record and back,
// nil and a pointer to memory that cannot be read lead nowhere, and an object's properties show the field behind one
// and leave the one that a method reads to be asked for.
TEST_F(Inspecting, PointersLeadToWhatTheyPointAtAndAnObjectsPropertiesShowTheirFields) {
    const std::string program = Write("boxes/Boxes.spr",
                                      "program Boxes;\n\n{$mode objfpc}{$H+}\n\ntype\n"
                                      "  TRec = record\n    A: Integer;\n    S: string;\n  end;\n"
                                      "  PRec = ^TRec;\n  TBox = class\n  private\n"
                                      "    FSize: Integer;\n    function GetDouble: Integer;\n"
                                      "  public\n    property Size: Integer read FSize;\n"
                                      "    property Double: Integer read GetDouble;\n  end;\n\n"
                                      "function TBox.GetDouble: Integer;\nbegin\n"
                                      "  Result := FSize * 2;\nend;\n\n"
                                      "procedure Look;\nvar\n  R: TRec;\n  P, Q, Lost: PRec;\n"
                                      "  Box: TBox;\nbegin\n  R.A := 5;\n  R.S := 'five';\n"
                                      "  P := @R;\n  Q := nil;\n  Lost := PRec(PtrUInt($10));\n"
                                      "  Box := TBox.Create;\n  Box.FSize := 4;\n"
                                      "  Writeln(P^.A, Q = nil, Lost <> nil, Box.Double);\nend;\n\n"
                                      "begin\n  Look;\nend.\n");
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, 38);
        jostrin::TDebugInspector& window = ViewLocalsOfInnermostFrame();
        WaitFor([&] { return RowTexts(window).size() >= 5; });
        EXPECT_TRUE(Shows(window, "P = ^(A: 5; S: 'five')")) << Join(RowTexts(window), "; ");
        EXPECT_TRUE(Shows(window, "Q = nil")) << Join(RowTexts(window), "; ");
        EXPECT_TRUE(Shows(window, "Lost = $00000010 (cannot be read)")) << Join(RowTexts(window), "; ");
        Screenshot("pointers-locals");
        for (const char* nowhere : {"Q", "Lost"}) {
            window.SelectRow(RowOf(window, nowhere));
            EXPECT_FALSE(window.CanInspectSelected()) << nowhere;
        }

        window.SelectRow(RowOf(window, "P"));
        ASSERT_TRUE(window.CanInspectSelected());
        window.DescendSelected();
        WaitFor([&] { return RowTexts(window) == TStrings{"A = 5", "S = 'five'"}; });
        Screenshot("pointers-descended");
        ASSERT_THAT(window.History(), ElementsAre("Boxes.Look"));

        jostrin::TDebugInspector& box = Inspect("Box");
        WaitFor([&] { return !box.Rows().empty(); });
        ASSERT_TRUE(box.GetTabVisible(jostrin::TMemberType::Properties));
        box.SetCategory(jostrin::TMemberType::Properties);
        WaitFor([&] { return !RowTexts(box).empty() && Shows(box, "Size = 4"); });
        const auto starting = [](const jostrin::TDebugInspector& in, std::string_view start) {
            return std::ranges::count_if(RowTexts(in), [&](const std::string& row) { return row.starts_with(start); });
        };
        EXPECT_EQ(starting(box, "Double = "), 1) << Join(RowTexts(box), "; ");
        EXPECT_FALSE(Shows(box, "Double = 8")) << Join(RowTexts(box), "; ");
        Screenshot("pointers-properties");
        box.SetCategory(jostrin::TMemberType::Methods);
        WaitFor([&] { return starting(box, "GetDouble = $") == 1; });
        Screenshot("pointers-methods");
        box.SelectRow(RowOf(box, "GetDouble"));
        EXPECT_FALSE(box.CanInspectSelected());
        EndProgram();
    });
}

// The status line under the rows names an array that has no type name of its own as the program declares it, one of
// fixed bounds with its bounds.
TEST_F(Inspecting, TheStatusLineNamesAnOpenDynamicOrFixedArrayAsTheProgramDeclaresIt) {
    const std::string program =
        Write("sums/Sums.spr",
              "program Sums;\n\nprocedure Total(const Values: array of Integer);\nvar\n"
              "  Grid: array of array of Byte;\n  Sum, I: Integer; Fixed: array[1..3] of Byte;\n"
              "begin\n"
              "  SetLength(Grid, 2, 2);\n  Sum := 0; Fixed[1] := 1;\n  for I := 0 to High(Values) do\n"
              "    Sum := Sum + Values[I];\n  Writeln(Sum + Length(Grid));\nend;\n\n"
              "begin\n  Total([1, 2, 3]);\nend.\n");
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, 12);
        // The window is headed with the routine, which its open array's elements, still being read for the Call
        // Stack, do not hold up: gdb is not waited for.
        const uint64_t waits = vorn::MainThreadWaits();
        jostrin::TDebugInspector& window = ViewLocalsOfInnermostFrame();
        WaitFor([&] { return RowTexts(window).size() >= 5; });
        WaitFor([&] { return FromQt(Get<QLineEdit>("InstanceLabel").text()) == "Sums.Total"; });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        const auto statusFor = [&](std::string_view name) {
            window.SelectRow(RowOf(window, name));
            return FromQt(FindComponent<QLabel>(&window, "StatusBar")->text());
        };
        // The compiler knows Integer by the type it stands for here.
        EXPECT_EQ(statusFor("Values"), "array of LongInt");
        EXPECT_EQ(statusFor("Grid"), "array of array of Byte");
        EXPECT_EQ(statusFor("Fixed"), "array[1..3] of Byte");
        EXPECT_EQ(statusFor("Sum"), "LongInt");
        EndProgram();
    });
}

// The window names what was inspected as the user wrote it, not in the form that gdb reads: an element of a dynamic
// array without the dereference that gdb needs, an address in Pascal's hexadecimal.
TEST_F(Inspecting, AnInspectedElementOfADynamicArrayIsNamedAsTheUserWroteIt) {
    const std::string program = Write("rows/Rows.spr",
                                      "program Rows;\n\nvar\n  Items: array of Integer;\n\nbegin\n"
                                      "  SetLength(Items, 3);\n  Items[1] := 20;\n  Writeln(Items[1]);\nend.\n");
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, 9);
        jostrin::TDebugInspector& window = Inspect("Items[1]");
        WaitFor([&] { return RowTexts(window).size() == 1; });
        EXPECT_THAT(RowTexts(window), ElementsAre("Items[1] = 20"));
        EXPECT_THAT(FromQt(Get<QLineEdit>("InstanceLabel").text()), testing::StartsWith("Items[1]: LongInt $"));
        EndProgram();
    });
}

TEST_F(Inspecting, ARangeOfAnArrayListsJustTheChosenElementsByTheirIndex) {
    const std::string program = Write("squares/Squares.spr", SquaresProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, SquaresPrintLine);
        jostrin::TDebugInspector& window = Inspect("Squares");
        WaitFor([&] { return window.Rows().size() == 50u; });
        EXPECT_EQ(RowTexts(window).front(), "[1] = 1");

        // The dialog has the debugger read what was typed aside, and closes once it has answered.
        const uint64_t waits = vorn::MainThreadWaits();
        ExpectDialog("Range", [&](QWidget& dialog) {
            Fill("StartVal", "Squares[4] - 6");
            Fill("EndVal", "3");
            Click("OKButton");
            WaitFor([&] { return !dialog.isVisible(); });
        });
        ASSERT_TRUE(Get<TAction>("RangeItem").Execute());
        WaitForDialogs();
        WaitFor([&] { return RowTexts(window).size() == 3; });
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EXPECT_THAT(RowTexts(window), ElementsAre("[10] = 100", "[11] = 121", "[12] = 144"));
        Screenshot("inspector-range");
        EndProgram();
    });
}

TEST_F(Inspecting, ABoundInspectorKeepsToItsObjectWhenTheExpressionLeadsToAnother) {
    const std::string program = Write("items/Items.spr", ItemsProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, ItemsPrintLine);
        // An object, and a record that a pointer leads to, each bound in a window of its own.
        const auto bindInspector = [](const char* expression, const char* row) -> jostrin::TDebugInspector& {
            tavrin::DebugMgr->DoInspect(expression);
            WaitFor([expression] {
                return !jostrin::InspectorWindows().empty() &&
                       jostrin::InspectorWindows().front()->HeaderText().starts_with(std::string(expression) + ": ");
            });
            jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
            WaitFor([&] { return Shows(window, row); });
            window.LocalMenu()->Update();
            QAction* bind = FindMenuItem(window.LocalMenu(), "BindToLocationItem");
            EXPECT_TRUE(bind && bind->isVisible() && bind->isEnabled());
            bind->trigger();
            WaitFor([&] { return window.Bound(); });
            EXPECT_THAT(window.HeaderText(), testing::EndsWith(" (Bound)"));
            window.LocalMenu()->Update();
            EXPECT_FALSE(bind->isEnabled());
            return window;
        };
        jostrin::TDebugInspector& object = bindInspector("Current", "Value = 11");
        jostrin::TDebugInspector& record = bindInspector("Spot^", "Mark = 11");

        // Current and Spot lead to the second ones now; the windows still show the first, as they are at this stop.
        Continue();
        WaitFor([&] { return Shows(object, "Value = 21") && Shows(record, "Mark = 21"); });
        EXPECT_TRUE(object.Bound() && record.Bound());
        tavrin::DebugMgr->DoInspect("Current");
        WaitFor([] { return jostrin::InspectorWindows().size() == 3; });
        WaitFor([] { return Shows(*jostrin::InspectorWindows().front(), "Value = 2"); });
        EXPECT_FALSE(jostrin::InspectorWindows().front()->Bound());
        EndProgram();
    });
}

TEST_F(Inspecting, AWatchedRecordExpandsAndStaysExpandedWhileItsValuesChange) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, LoopBodyLine);
        tavrin::DebugMgr->AddWatchExpression.Send("P");
        auto& tree = Get<TVirtualTree>("WatchTree");
        WaitFor([&] { return tree.RootNodeCount() == 1 && tree.Child(nullptr, 0)->HasChildren(); });
        TVirtualNode* watch = tree.Child(nullptr, 0);
        tree.SetExpanded(watch, true);
        EXPECT_THAT(Children(tree, watch), ElementsAre("X = 1", "Y = 2"));
        Screenshot("watch-expanded");

        Continue();
        WaitFor([&] {
            TVirtualNode* node = tree.Child(nullptr, 0);
            return node->Expanded() && Children(tree, node) == TStrings{"X = 11", "Y = 2"};
        });
        EndProgram();
    });
}

TEST_F(Inspecting, AWatchedObjectsRecordFieldExpandsOnceItsOwnMembersHaveComeWithoutHoldingTheWindow) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PrintLine);
        // The watch's members, and theirs, are read aside as the window shows them.
        const uint64_t waits = vorn::MainThreadWaits();
        tavrin::DebugMgr->AddWatchExpression.Send("Shape");
        auto& tree = Get<TVirtualTree>("WatchTree");
        WaitFor([&] { return tree.RootNodeCount() == 1 && tree.Child(nullptr, 0)->HasChildren(); });
        TVirtualNode* watch = tree.Child(nullptr, 0);
        tree.SetExpanded(watch, true);
        const auto origin = [&]() -> TVirtualNode* {
            for (int index = 0; index < tree.ChildCount(watch); ++index)
                if (tree.OnGetText(*tree.Child(watch, index), 0) == "Origin")
                    return tree.Child(watch, index);
            return nullptr;
        };
        WaitFor([&] { return origin() && origin()->HasChildren(); });
        tree.SetExpanded(origin(), true);
        EXPECT_THAT(Children(tree, origin()), ElementsAre("X = 1", "Y = 0"));
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        EndProgram();
    });
}

TEST_F(Inspecting, HoveringOverARecordShowsItsValueWhoseMembersOpenBesideIt) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, LoopBodyLine);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The mouse rests on the P at the start of the loop's body.
        const QPoint point(editor.Geometry().XFromCol(5), editor.Geometry().LineRect(LoopBodyLine).center().y());
        QTest::mouseMove(editor.viewport(), point - QPoint(0, editor.Geometry().CharHeight()));
        QTest::mouseMove(editor.viewport(), point);
        WaitFor([] { return ValueWindows().size() == 1; });
        TVirtualTree& value = *ValueWindows().front();
        EXPECT_THAT(Rows(value), ElementsAre("P = (X: 1; Y: 2)"));
        TVirtualNode* root = value.Child(nullptr, 0);
        ASSERT_TRUE(root->HasChildren());
        Screenshot("value-tooltip");

        // Resting the mouse on the expand button opens the members beside the value.
        const QRect cell = value.CellRect(root);
        ASSERT_GT(cell.left(), 0) << "the row has room for its expand button";
        QCursor::setPos(value.viewport()->mapToGlobal(QPoint(cell.left() / 2, cell.center().y())));
        WaitFor([] { return ValueWindows().size() == 2; });
        EXPECT_THAT(Rows(*ValueWindows().back()), ElementsAre("X = 1", "Y = 2"));
        tavrin::DebugMgr->Reset();
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty() && ValueWindows().empty(); });
    });
}

TEST_F(Inspecting, HoveringOverAnObjectOpensItsRecordFieldOnceTheFieldsOwnMembersHaveCome) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PrintLine);
        const uint64_t waits = vorn::MainThreadWaits();
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The mouse rests on Shape where its origin is set.
        const int line = PrintLine - 5;
        const QPoint point(editor.Geometry().XFromCol(4), editor.Geometry().LineRect(line).center().y());
        QTest::mouseMove(editor.viewport(), point - QPoint(0, editor.Geometry().CharHeight()));
        QTest::mouseMove(editor.viewport(), point);
        WaitFor([] { return ValueWindows().size() == 1 && ValueWindows().front()->Child(nullptr, 0)->HasChildren(); });
        const auto restOnButton = [](TVirtualTree& tree, TVirtualNode* node) {
            const QRect cell = tree.CellRect(node);
            QCursor::setPos(tree.viewport()->mapToGlobal(QPoint(cell.left() / 2, cell.center().y())));
        };
        TVirtualTree& value = *ValueWindows().front();
        restOnButton(value, value.Child(nullptr, 0));
        WaitFor([] { return ValueWindows().size() == 2; });
        // The field's expand button comes once its own members are there.
        TVirtualTree& members = *ValueWindows().back();
        const auto origin = [&]() -> TVirtualNode* {
            for (int index = 0; index < members.RootNodeCount(); ++index)
                if (members.OnGetText(*members.Child(nullptr, index), 0) == "Origin")
                    return members.Child(nullptr, index);
            return nullptr;
        };
        WaitFor([&] { return origin() && origin()->HasChildren(); });
        restOnButton(members, origin());
        WaitFor([] { return ValueWindows().size() == 3; });
        EXPECT_THAT(Rows(*ValueWindows().back()), ElementsAre("X = 1", "Y = 0"));
        EXPECT_EQ(vorn::MainThreadWaits(), waits);
        tavrin::DebugMgr->Reset();
        WaitFor([] { return CurrentDebugger().ProcessList().Items().empty() && ValueWindows().empty(); });
    });
}

// An object whose string field is empty shows it as '' in a watch and beside the mouse, as the program writes it.
TEST_F(Inspecting, AnObjectsEmptyStringFieldReadsAsAnEmptyStringInAWatchAndOnHover) {
    const std::string source =
        "program Named;\n\ntype\n  TThing = class\n    FName: string;\n    FSize: Integer;\n  end;\n\n"
        "var\n  Thing: TThing;\n\nbegin\n  Thing := TThing.Create;\n  Thing.FSize := 3;\n"
        "  Writeln(Thing.FSize);\nend.\n";
    const std::string program = Write("named/Named.spr", source);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PlaceOf(source, "Writeln(Thing.FSize)").first);
        tavrin::DebugMgr->AddWatchExpression.Send("Thing");
        auto& watches = Get<TVirtualTree>("WatchTree");
        WaitFor([&] {
            return watches.RootNodeCount() == 1 && watches.OnGetText(*watches.Child(nullptr, 0), 1).starts_with("(");
        });
        EXPECT_EQ(watches.OnGetText(*watches.Child(nullptr, 0), 1), "(FName: ''; FSize: 3)");
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        EXPECT_EQ(HoverOver(editor, source, "  Thing: TThing;", "Thing"), "Thing = (FName: ''; FSize: 3)");
        EndProgram();
    });
}

TEST_F(Inspecting, ANestedRoutineShowsTheVariablesOfTheRoutinesAroundItOnHoverAndInAWatch) {
    const std::string source = ReadFile(LINTERA_SOURCE_DIR "/tests/debug-kernel/nested.pas");
    const std::string program = Write("nested/Nested.spr", source);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PlaceOf(source, "Step := Step + Level;").first);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        EXPECT_EQ(HoverOver(editor, source, "Step := Step + Level;", "Level"), "Level = 2");
        EXPECT_EQ(HoverOver(editor, source, "Step := Step + Level;", "Step"), "Step = 1020");
        tavrin::DebugMgr->AddWatchExpression.Send("Depth");
        auto& watches = Get<TVirtualTree>("WatchTree");
        WaitFor(
            [&] { return watches.RootNodeCount() == 1 && watches.OnGetText(*watches.Child(nullptr, 0), 1) == "102"; });
        EXPECT_EQ(watches.OnGetText(*watches.Child(nullptr, 0), 1), "102");
        EndProgram();
    });
}

TEST_F(Inspecting, AVisualizerOfAPlugInShowsInWatchesAndInspectorsAndOpensItsViewer) {
    WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Viewer"), "Viewer"); });
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PrintLine);
        tavrin::DebugMgr->AddWatchExpression.Send("P");
        auto& tree = Get<TVirtualTree>("WatchTree");
        WaitFor([&] { return tree.RootNodeCount() == 1 && tree.OnGetText(*tree.Child(nullptr, 0), 1) == "<21, 2>"; });
        // The plug-in's own inspector gives the point's rows.
        TVirtualNode* watch = tree.Child(nullptr, 0);
        WaitFor([&] { return watch->HasChildren(); });
        tree.SetExpanded(watch, true);
        WaitFor([&] { return Children(tree, watch) == TStrings{"Across = 21", "Down = 2"}; });
        jostrin::TDebugInspector& window = Inspect("Shape");
        WaitFor([&] { return !window.Rows().empty(); });
        EXPECT_THAT(RowTexts(window), Contains("Origin = <1, 0>"));
        window.SelectRow(RowOf(window, "Origin"));
        TakeTrace();
        auto& visualizers = Get<TMenu>("LocalVisualizersItem");
        window.LocalMenu()->Update();
        ASSERT_TRUE(visualizers.menuAction()->isVisible());
        visualizers.Update();
        ASSERT_EQ(visualizers.actions().size(), 1);
        EXPECT_EQ(FromQt(visualizers.actions().front()->text()), "Show Point");
        visualizers.actions().front()->trigger();
        EXPECT_THAT(TakeTrace(), HasSubstr("show (Shape).Origin"));
        // The row has the viewer's glyph at the left of its value; a click on it opens the one viewer at once.
        auto& rows = *FindComponent<TInspListBox>(&window, "DataPropList");
        TVirtualNode* origin = rows.FocusedNode();
        ASSERT_NE(origin, nullptr);
        EXPECT_FALSE(rows.OnGetImage(*origin, 1).isNull());
        const QRect glyph = rows.CellRect(origin, 1);
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, QPoint(glyph.left() + 4, glyph.center().y()));
        EXPECT_THAT(TakeTrace(), HasSubstr("show (Shape).Origin"));
        EXPECT_EQ(window.SelectedRow(), RowOf(window, "Origin"));

        // The value under the mouse has the viewer's glyph, and a click on it opens the one viewer at once.
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const QPoint point(editor.Geometry().XFromCol(5), editor.Geometry().LineRect(LoopBodyLine).center().y());
        QCursor::setPos(editor.viewport()->mapToGlobal(point));
        ActivateHint(editor.viewport(), point);
        WaitFor([] { return ValueWindows().size() == 1; });
        TVirtualTree& value = *ValueWindows().front();
        TVirtualNode* root = value.Child(nullptr, 0);
        ASSERT_FALSE(value.OnGetImage(*root, 1).isNull());
        // Its members, beside it, are the plug-in's rows.
        ASSERT_TRUE(root->HasChildren());
        const QRect button = value.CellRect(root);
        QCursor::setPos(value.viewport()->mapToGlobal(QPoint(button.left() / 2, button.center().y())));
        WaitFor([] { return ValueWindows().size() == 2; });
        // The plug-in's rows come at once, their values as the program answers.
        WaitFor([] { return Rows(*ValueWindows().back()) == TStrings{"Across = 21", "Down = 2"}; });
        const QRect cell = value.CellRect(root, 1);
        QCursor::setPos(value.viewport()->mapToGlobal(cell.center()));
        QTest::mouseClick(value.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
        EXPECT_THAT(TakeTrace(), HasSubstr("show P"));

        // An inspector window on the point has the plug-in's rows too.
        tavrin::DebugMgr->DoInspect("P");
        WaitFor([] { return jostrin::InspectorWindows().size() == 2; });
        // The plug-in's rows come first and their values as the program answers.
        WaitFor([] {
            const auto& rows = jostrin::InspectorWindows().front()->Rows();
            return !rows.empty() && std::ranges::none_of(rows, [](const auto& row) { return row.Value.empty(); });
        });
        EXPECT_THAT(RowTexts(*jostrin::InspectorWindows().front()), ElementsAre("Across = 21", "Down = 2"));
        EndProgram();
    });
}

TEST_F(Inspecting, EveryKindOfValueInAMethodShowsOnHoverInWatchesEvaluateAndInspectAndTheSessionGoesOn) {
    const std::string source = BooksProgram();
    const std::string program = Write("books/Books.spr", source);
    Run({"-NS", program}, [&] {
        BuildAndStopAt(program, PlaceOf(source, "FTotal := FTotal + Amount").first);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The mouse rests on each name where it is declared or used; the value shows beside it.
        const struct {
            std::string_view place, name, value;
        } cases[] = {
            {"FTotal := FTotal", "FTotal", "FTotal = 0"},
            {"FEntries[High(FEntries)].Amount", "FEntries", "FEntries = ((Amount: 312.45; Note: 'rent'))"},
            {"  Ledger: TLedger;", "Ledger", "Ledger = (FEntries: "},
            {"  Square: IShape;", "Square", "Square = TSquare(F"},  // the library's field, once its sources are read
            {"  Counter: TCounter;", "Counter", "Counter = (Total: 2)"},
            {"  Entry: TEntry;", "Entry", "Entry = (Amount: 1.5; Note: 'first')"},
            {"  Entries: TEntryArray;", "Entries", "Entries = ((Amount: 0; Note: ''), (Amount: 0; Note: ''))"},
            {"  Colors: TColors;", "Colors", "Colors = [Red, Blue]"},
            {"  Color: TColor;", "Color", "Color = Green"},
            {"  Anything: Variant;", "Anything", "Anything = 42"},
            {"  Cursor: PInteger;", "Cursor", "Cursor = $"},
            {"  Short: ShortString;", "Short", "Short = 'short'"},
            {"  Wide: WideString;", "Wide", "Wide = 'wide'"},
            {"  Uni: UnicodeString;", "Uni", "Uni = 'uni'"},
            {"  Chars: PChar;", "Chars", "Chars = 'chars'"},
            {"  Empty: string;", "Empty", "Empty = ''"},
            {"  Notify: TNotify;", "Notify", "Notify = "},
            {"  Price: Double;", "Price", "Price = 312.45"},
        };
        for (const auto& c : cases)
            EXPECT_THAT(HoverOver(editor, source, c.place, c.name), testing::StartsWith(std::string(c.value)));
        ASSERT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);

        // The call stack names the method as the source does, and the line of each call.
        Menu("DebugCallStackCommand");
        auto& calls = Get<TVirtualTree>("CallStackTree");
        WaitFor([&] { return calls.RootNodeCount() == 2 && !calls.OnGetText(*calls.Child(nullptr, 1), 0).empty(); });
        EXPECT_THAT(calls.OnGetText(*calls.Child(nullptr, 0), 0),
                    testing::MatchesRegex("books\\.TLedger\\.Add\\(312\\.45, 'rent'\\), line [0-9]+"));
        EXPECT_THAT(calls.OnGetText(*calls.Child(nullptr, 1), 0), testing::MatchesRegex("books, line [0-9]+"));

        // A watch on an element of a field of Self, Evaluate on a field, the inspector on Self.
        tavrin::DebugMgr->AddWatchExpression.Send("FEntries[0].Amount");
        auto& watches = Get<TVirtualTree>("WatchTree");
        WaitFor([&] {
            return watches.RootNodeCount() == 1 && watches.OnGetText(*watches.Child(nullptr, 0), 1) == "312.45";
        });
        Menu("RunEvalModItem");
        WaitFor([] { return Get<QWidget>("Expression").isEnabled(); });
        Fill("Expression", "Self.FTitle");
        ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
        WaitFor([] { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()) == "'Books'"; });
        // What is typed is evaluated, not the longer entry of the history that starts with it.
        auto& expression = Get<QComboBox>("Expression");
        expression.setFocus();
        expression.lineEdit()->clear();
        Type("Self");
        Press("Return");
        WaitFor([] { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()).starts_with("(FEntries: "); });
        EXPECT_EQ(FromQt(expression.currentText()), "Self");
        // New values are written as in Pascal: a string, a field of an element of a dynamic array.
        for (const auto& [target, value] : {std::pair{"Short", "'it''s'"}, {"FEntries[0].Amount", "7.25"}}) {
            Fill("Expression", target);
            ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
            WaitFor([] { return Get<QWidget>("NewValue").isEnabled(); });
            Fill("NewValue", value);
            Get<TAction>("ModAction").Update();
            ASSERT_TRUE(Get<TAction>("ModAction").Execute());
            WaitFor([&] { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()) == value; });
        }
        Press("Escape");
        tavrin::DebugMgr->DoInspect("Self");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        WaitFor([] { return !RowTexts(*jostrin::InspectorWindows().front()).empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        EXPECT_THAT(RowTexts(window), Contains("FTitle = 'Books'"));

        // Copy copies the row, value then name, by its key and by the Edit menu, though the row's value stands in a
        // text box that has the focus.
        const auto title = std::ranges::find_if(window.Rows(), [](const auto& row) { return row.Name == "FTitle"; });
        window.SelectRow(static_cast<int>(title - window.Rows().begin()));
        auto& rowText = FindComponent<TInspListBox>(&window, "DataPropList")->Editor();
        rowText.setFocus();
        Settle();
        ASSERT_TRUE(rowText.hasFocus());
        SetClipboardText("before");
        Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "'Books' FTitle");
        SetClipboardText("before");
        Menu("EditCopyItem");
        EXPECT_EQ(ClipboardText(), "'Books' FTitle");

        // An object has no range of elements but fields to sort; a cast is written as Pascal writes it.
        ExpectDialog("Type Cast 'Self'", [](QWidget&) {
            Fill("edExpression", "TObject");
            Click("OKButton");
        });
        ASSERT_TRUE(Get<TAction>("TypeCastItem").Execute());
        WaitForDialogs();
        WaitFor([&] { return window.HeaderText().starts_with("TObject(Self): TObject"); });

        // An array has a range and its elements keep their order; a plain value has nothing to sort.
        tavrin::DebugMgr->DoInspect("Entries");
        WaitFor([] { return jostrin::InspectorWindows().size() == 2; });
        tavrin::DebugMgr->DoInspect("Price");
        WaitFor([] { return jostrin::InspectorWindows().size() == 3; });
        tavrin::DebugMgr->DoInspect("Counter");
        WaitFor([] { return jostrin::InspectorWindows().size() == 4; });
        for (jostrin::TDebugInspector* each : jostrin::InspectorWindows()) {
            WaitFor([&] { return !each->Rows().empty(); });
            TMenu& menu = *each->LocalMenu();
            menu.Update();
            const bool array = each->HeaderText().starts_with("Entries");
            // A TObject has no fields either.
            const bool plain = each->HeaderText().starts_with("Price") || each->HeaderText().starts_with("TObject");
            EXPECT_EQ(menu.findChild<TAction*>("RangeItem")->isVisible(), array) << each->HeaderText();
            EXPECT_EQ(menu.findChild<TMenu*>("SortByItem")->menuAction()->isVisible(), !array && !plain)
                << each->HeaderText();
        }
        EXPECT_EQ(CurrentDebugger().GetProcessState(), TOTAProcessState::Stopped);
        EndProgram();
    });
}

}  // namespace
