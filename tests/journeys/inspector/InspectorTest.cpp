#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTest>

#include "controls/VirtualTree.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"
#include "ui/Actions.h"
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

constexpr char BooksProgram[] = R"(program Books;
{$mode objfpc}{$H+}
uses variants;
type
  TColor = (Red, Green, Blue);
  TColors = set of TColor;
  TEntry = record Amount: Double; Note: string; end;
  TEntryArray = array of TEntry;
  IShape = interface ['{5E3C2A10-1B2C-4D5E-8F90-A1B2C3D4E5F6}'] function Sides: Integer; end;
  TSquare = class(TInterfacedObject, IShape) function Sides: Integer; end;
  TCounter = object Total: Integer; procedure Bump; end;
  TNotify = procedure(Amount: Integer);
  TLedger = class
    FEntries: TEntryArray;
    FTitle: string;
    FTotal: Double;
    procedure Add(Amount: Double; const Note: string);
  end;
var
  Ledger: TLedger;
  Square: IShape;
  Counter: TCounter;
  Entry: TEntry;
  Entries: TEntryArray;
  Colors: TColors;
  Color: TColor;
  Anything: Variant;
  Cursor: PInteger;
  Short: ShortString;
  Wide: WideString;
  Uni: UnicodeString;
  Chars: PChar;
  Empty: string;
  Notify: TNotify;
  Price: Double;
function TSquare.Sides: Integer; begin Result := 4; end;
procedure TCounter.Bump; begin Inc(Total); end;
procedure Announce(Amount: Integer); begin writeln(Amount); end;
procedure TLedger.Add(Amount: Double; const Note: string);
begin
  SetLength(FEntries, Length(FEntries) + 1);
  FEntries[High(FEntries)].Amount := Amount;
  FEntries[High(FEntries)].Note := Note;
  FTotal := FTotal + Amount;
end;
begin
  Square := TSquare.Create;
  Counter.Total := 2;
  Entry.Amount := 1.5; Entry.Note := 'first';
  SetLength(Entries, 2);
  Colors := [Red, Blue]; Color := Green;
  Anything := 42;
  Cursor := @Counter.Total;
  Short := 'short'; Wide := 'wide'; Uni := 'uni'; Chars := 'chars';
  Empty := '';
  Notify := @Announce;
  Price := 312.45;
  Ledger := TLedger.Create;
  Ledger.FTitle := 'Books';
  Ledger.Add(312.45, 'rent');
  Ledger.Add(2.5, 'tea');
  writeln(Ledger.FTotal:0:2);
end.
)";

/// The line (from 1) and column (from 1) where a text first stands in the program.
std::pair<int, int> PlaceOf(std::string_view program, std::string_view text) {
    const size_t at = program.find(text);
    if (at == std::string_view::npos)
        throw Exception(Format("The program holds no %s", text));
    const auto before = program.substr(0, at);
    const size_t lineStart = before.rfind('\n') + 1;
    return {static_cast<int>(std::ranges::count(before, '\n')) + 1, static_cast<int>(at - lineStart) + 1};
}

/// A user who looks into the values of a stopped program.
struct Inspecting : PascalProjects {
    static drossel::TDebugger& Debugger() {
        auto* debugger = drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
        if (!debugger)
            throw Exception("The native debugger is not the current one");
        return *debugger;
    }
    static int CurrentLine() { return Debugger().GetCurrentSourceLocation().Line; }
    static void StopAt(const std::string& program, int line) {
        tavrin::DebugMgr->ToggleBreakpoint(program, line);
        Debugger().Run();
        WaitFor([line] { return Debugger().GetProcessState() == TOTAProcessState::Stopped && CurrentLine() == line; });
    }
    /// Runs on to the next stop.
    static void Continue() {
        bool ran = false;
        const auto handler = Debugger().EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
            ran = ran || (process && process->GetProcessState() == TOTAProcessState::Running);
        });
        Debugger().Run();
        WaitFor([&] { return ran && Debugger().GetProcessState() == TOTAProcessState::Stopped; });
        Debugger().EvProcessStateChanged.Remove(handler);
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
    /// The trees of the value windows that show, the first one first.
    static std::vector<TVirtualTree*> ValueWindows() {
        std::vector<TVirtualTree*> trees;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "ExpandableEvalView" && window->isVisible())
                trees.push_back(window->findChild<TVirtualTree*>("TooltipTree"));
        std::ranges::sort(trees, {}, [](TVirtualTree* tree) { return tree->mapToGlobal(QPoint()).x(); });
        return trees;
    }
    static TStrings Rows(TVirtualTree& tree) {
        TStrings texts;
        for (int index = 0; index < tree.RootNodeCount(); ++index) {
            TVirtualNode* row = tree.Child(nullptr, index);
            texts.push_back(tree.OnGetText(*row, 0) + " = " + tree.OnGetText(*row, 1));
        }
        return texts;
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
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, PrintLine);
        tavrin::DebugMgr->DoInspect("Shape");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        EXPECT_THAT(window.HeaderText(), HasSubstr("Shape: "));
        EXPECT_THAT(RowTexts(window), Contains("NAME = 'box'"));
        Screenshot("inspector");

        window.SelectRow(RowOf(window, "ORIGIN"));
        ASSERT_TRUE(window.CanInspectSelected());
        window.DescendSelected();
        EXPECT_THAT(window.HeaderText(), HasSubstr("ORIGIN"));
        EXPECT_THAT(RowTexts(window), ElementsAre("X = 1", "Y = 0"));
        EXPECT_THAT(window.History(), ElementsAre("Shape"));

        window.SelectRow(RowOf(window, "X"));
        ExpectDialog("Change 'X'", [](QWidget&) {
            Fill("edExpression", "5");
            Click("OKButton");
        });
        window.ChangeSelected();
        WaitForDialogs();
        WaitFor([&] { return RowTexts(window).front() == "X = 5"; });
        EXPECT_EQ(tavrin::DebugMgr->GetCurrentThread()->Evaluate({.Expression = "Shape.Origin.X"}).Text, "5");

        tavrin::DebugMgr->ToggleBreakpoint(program, PrintLine);
        Debugger().Run();
        WaitFor([] { return Debugger().Processes().empty(); });
        WaitFor([] { return jostrin::InspectorWindows().empty(); });
        // The program goes on with the changed value.
        WaitFor([] { return FromQt(Get<QPlainTextEdit>("ConsoleOutput").toPlainText()).starts_with("5"); });
    });
}

TEST_F(Inspecting, ARangeOfAnArrayListsJustTheChosenElementsByTheirIndex) {
    const std::string program = Write("squares/Squares.spr", SquaresProgram);
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, SquaresPrintLine);
        tavrin::DebugMgr->DoInspect("Squares");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        ASSERT_EQ(window.Rows().size(), 50u);
        EXPECT_EQ(RowTexts(window).front(), "[1] = 1");

        ExpectDialog("Range", [](QWidget&) {
            Fill("StartVal", "10");
            Fill("EndVal", "3");
            Click("OKButton");
        });
        ASSERT_TRUE(Get<TAction>("RangeItem").Execute());
        WaitForDialogs();
        EXPECT_THAT(RowTexts(window), ElementsAre("[10] = 100", "[11] = 121", "[12] = 144"));
        Screenshot("inspector-range");
        tavrin::DebugMgr->Reset();
        WaitFor([] { return Debugger().Processes().empty(); });
    });
}

TEST_F(Inspecting, AWatchedRecordExpandsAndStaysExpandedWhileItsValuesChange) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, LoopBodyLine);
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
        tavrin::DebugMgr->Reset();
        WaitFor([] { return Debugger().Processes().empty(); });
    });
}

TEST_F(Inspecting, HoveringOverARecordShowsItsValueWhoseMembersOpenBesideIt) {
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, LoopBodyLine);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The mouse rests on the P at the start of the loop's body.
        const QPoint point(editor.XFromCol(5), editor.LineRect(LoopBodyLine).center().y());
        QTest::mouseMove(editor.viewport(), point - QPoint(0, editor.CharHeight()));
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
        WaitFor([] { return Debugger().Processes().empty() && ValueWindows().empty(); });
    });
}

TEST_F(Inspecting, AVisualizerOfAPlugInShowsInWatchesAndInspectorsAndOpensItsViewer) {
    WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Viewer"), "Viewer"); });
    const std::string program = Write("shapes/Shapes.spr", ShapesProgram);
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, PrintLine);
        tavrin::DebugMgr->AddWatchExpression.Send("P");
        auto& tree = Get<TVirtualTree>("WatchTree");
        WaitFor([&] { return tree.RootNodeCount() == 1 && tree.OnGetText(*tree.Child(nullptr, 0), 1) == "<21, 2>"; });
        // The plug-in's own inspector gives the point's rows.
        TVirtualNode* watch = tree.Child(nullptr, 0);
        WaitFor([&] { return watch->HasChildren(); });
        tree.SetExpanded(watch, true);
        WaitFor([&] { return Children(tree, watch) == TStrings{"Across = 21", "Down = 2"}; });
        tavrin::DebugMgr->DoInspect("Shape");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        jostrin::TDebugInspector& window = *jostrin::InspectorWindows().front();
        EXPECT_THAT(RowTexts(window), Contains("ORIGIN = <1, 0>"));
        window.SelectRow(RowOf(window, "ORIGIN"));
        TakeTrace();
        auto& visualizers = Get<TMenu>("LocalVisualizersItem");
        window.LocalMenu()->Update();
        ASSERT_TRUE(visualizers.menuAction()->isVisible());
        visualizers.Update();
        ASSERT_EQ(visualizers.actions().size(), 1);
        EXPECT_EQ(FromQt(visualizers.actions().front()->text()), "Show Point");
        visualizers.actions().front()->trigger();
        EXPECT_THAT(TakeTrace(), HasSubstr("show (Shape).ORIGIN"));

        // The value under the mouse has the viewer's glyph, and a click on it opens the one viewer at once.
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const QPoint point(editor.XFromCol(5), editor.LineRect(LoopBodyLine).center().y());
        QCursor::setPos(editor.viewport()->mapToGlobal(point));
        ActivateHint(editor.viewport(), point);
        WaitFor([] { return ValueWindows().size() == 1; });
        TVirtualTree& value = *ValueWindows().front();
        TVirtualNode* root = value.Child(nullptr, 0);
        ASSERT_FALSE(value.OnGetImage(*root, 1).isNull());
        const QRect cell = value.CellRect(root, 1);
        QCursor::setPos(value.viewport()->mapToGlobal(cell.center()));
        QTest::mouseClick(value.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
        EXPECT_THAT(TakeTrace(), HasSubstr("show P"));

        // An inspector window on the point has the plug-in's rows too.
        tavrin::DebugMgr->DoInspect("P");
        WaitFor([] { return jostrin::InspectorWindows().size() == 2; });
        EXPECT_THAT(RowTexts(*jostrin::InspectorWindows().front()), ElementsAre("Across = 21", "Down = 2"));
        tavrin::DebugMgr->Reset();
        WaitFor([] { return Debugger().Processes().empty(); });
    });
}

TEST_F(Inspecting, EveryKindOfValueInAMethodShowsOnHoverInWatchesEvaluateAndInspectAndTheSessionGoesOn) {
    const std::string program = Write("books/Books.spr", BooksProgram);
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        StopAt(program, PlaceOf(BooksProgram, "FTotal := FTotal + Amount").first);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        // The mouse rests on each name where it is declared or used; the value shows beside it.
        const struct {
            std::string_view place, name, value;
        } cases[] = {
            {"FTotal := FTotal", "FTotal", "FTotal = 0"},
            {"FEntries[High(FEntries)].Amount", "FEntries", "FEntries = ((AMOUNT: 312.45; NOTE: 'rent'))"},
            {"  Ledger: TLedger;", "Ledger", "Ledger = (FENTRIES: "},
            {"  Square: IShape;", "Square", "Square = 0x"},
            {"  Counter: TCounter;", "Counter", "Counter = (TOTAL: 2)"},
            {"  Entry: TEntry;", "Entry", "Entry = (AMOUNT: 1.5; NOTE: 'first')"},
            {"  Entries: TEntryArray;", "Entries", "Entries = ((AMOUNT: 0; NOTE: ''), (AMOUNT: 0; NOTE: ''))"},
            {"  Colors: TColors;", "Colors", "Colors = [RED, BLUE]"},
            {"  Color: TColor;", "Color", "Color = GREEN"},
            {"  Anything: Variant;", "Anything", "Anything = 42"},
            {"  Cursor: PInteger;", "Cursor", "Cursor = 0x"},
            {"  Short: ShortString;", "Short", "Short = 'short'"},
            {"  Wide: WideString;", "Wide", "Wide = 'wide'"},
            {"  Uni: UnicodeString;", "Uni", "Uni = 'uni'"},
            {"  Chars: PChar;", "Chars", "Chars = 'chars'"},
            {"  Empty: string;", "Empty", "Empty = ''"},
            {"  Notify: TNotify;", "Notify", "Notify = "},
            {"  Price: Double;", "Price", "Price = 312.45"},
        };
        for (const auto& c : cases) {
            const auto [line, column] = PlaceOf(BooksProgram, c.place);
            const int at = column + static_cast<int>(std::string_view(c.place).find(c.name));
            const QPoint point(editor.XFromCol(at + 1), editor.LineRect(line).center().y());
            QCursor::setPos(editor.viewport()->mapToGlobal(point));
            ActivateHint(editor.viewport(), point);
            WaitFor([] { return ValueWindows().size() == 1; });
            const TStrings rows = Rows(*ValueWindows().front());
            ASSERT_EQ(rows.size(), 1u) << c.name;
            EXPECT_THAT(rows.front(), testing::StartsWith(std::string(c.value)));
            // The mouse moves on: the value goes.
            CancelHint();
            for (TVirtualTree* tree : ValueWindows())
                tree->window()->close();
            WaitFor([] { return ValueWindows().empty(); });
        }
        ASSERT_EQ(Debugger().GetProcessState(), TOTAProcessState::Stopped);

        // A watch on an element of a field of Self, Evaluate on a field, the inspector on Self.
        tavrin::DebugMgr->AddWatchExpression.Send("FEntries[0].Amount");
        auto& watches = Get<TVirtualTree>("WatchTree");
        WaitFor([&] { return watches.RootNodeCount() == 1 && watches.OnGetText(*watches.Child(nullptr, 0), 1) == "312.45"; });
        Menu("RunEvalModItem");
        WaitFor([] { return Get<QWidget>("Expression").isEnabled(); });
        Fill("Expression", "Self.FTitle");
        ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
        WaitFor([] { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()) == "'Books'"; });
        Press("Escape");
        tavrin::DebugMgr->DoInspect("Self");
        WaitFor([] { return !jostrin::InspectorWindows().empty(); });
        WaitFor([] { return !RowTexts(*jostrin::InspectorWindows().front()).empty(); });
        EXPECT_THAT(RowTexts(*jostrin::InspectorWindows().front()), Contains("FTITLE = 'Books'"));
        EXPECT_EQ(Debugger().GetProcessState(), TOTAProcessState::Stopped);
        tavrin::DebugMgr->Reset();
        WaitFor([] { return Debugger().Processes().empty(); });
    });
}

}  // namespace
