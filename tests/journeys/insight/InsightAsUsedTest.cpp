#include <QCursor>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "controls/VirtualTree.h"

#include "pellam/personality/insight/PasCodCmplt.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/insight/KeptUnits.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Hints.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

/// A user who tries code insight on a small program of the kind that everybody writes: a class of its own, the
/// compiler's generic containers holding it, and the calls, hints and jumps that go with them.
class InsightAsUsed : public PascalProjects, protected CompletionWindows {
protected:
    static void SetUpTestSuite() {
        KeptUnits::Read({"System", "ObjPas", "SysUtils", "Classes", "Generics.Collections"});
    }
    InsightAsUsed() {
        LimitRunsTo(RunLimitSeconds);
        KeptUnits::CopyHome();
    }

    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }
    static void AtEndOf(int line) {
        Editor().Navigation().GotoLine(line);
        Press("End");
    }
    static void ClearLine() {
        Press("Home");
        Press("Shift+End");
        Press("Delete");
    }
    /// Types, and answers the rows of the list that opens, waiting for as long as the compiler's units are read.
    static std::vector<std::string> Completed(std::string_view typed) {
        Type(typed);
        WaitWhileUnitsAreRead(ListShown, [] {
            return GetTopEditWindow().StatusBar().SimpleText() == "Reading compiled units for code completion...";
        });
        return Rows();
    }
    /// What the list's row of that name says the member takes and gives.
    static std::string TypeTextOfRow(std::string_view name) {
        const std::vector<std::string> rows = Rows();
        const auto row = std::ranges::find(rows, name);
        return row == rows.end() ? std::string() : Manager().GetSymbolTypeText(int(row - rows.begin()));
    }
    /// The parameters that the hint of the call shows, first overload first.
    static std::string ShownParameters() {
        std::string shown;
        if (Manager().TokenWindow() && !Manager().TokenWindow()->TokenData().empty())
            for (const auto& token : Manager().TokenWindow()->TokenData().front())
                shown += token.Text;
        return shown;
    }
};

constexpr std::string_view Shapes = R"(program Shapes;

{$mode objfpc}{$H+}

uses
  Classes, Generics.Collections;

type
  TShape = class(TComponent)
  public
    Area: Double;
  end;

  TShapes = specialize TObjectList<TShape>;

var
  All: TShapes;
  Plain: specialize TList<TShape>;
begin
  
end.
)";
constexpr int BodyLine = 20;

/// The compiler's TObjectList takes its members from the TList that it descends from: for a list of the user's shapes
/// they take and give shapes, in the list's rows, the call's hint and the hint over the name, where they said T.
TEST_F(InsightAsUsed, AGenericListsInheritedMembersTakeAndGiveWhatItHolds) {
    Run({"-NS", Write("Shapes/Shapes.spr", Shapes)}, [&] {
        for (const std::string list : {"All", "Plain"}) {
            SCOPED_TRACE(list);
            AtEndOf(BodyLine);
            EXPECT_THAT(Completed(list + "."), IsSupersetOf({"Add", "First", "Count"}));
            EXPECT_THAT(TypeTextOfRow("Add"), HasSubstr("AValue: TShape"));
            EXPECT_THAT(TypeTextOfRow("First"), HasSubstr(": TShape"));
            Press("Escape");
            ClearLine();

            Type(list + ".Add(");
            Press("Ctrl+Shift+Space");
            WaitFor(HintsShown);
            EXPECT_THAT(ShownParameters(), HasSubstr("AValue: TShape"));
            Press("Escape");
            ClearLine();
            Type(list + ".Add(nil);");
            // The mouse resting on the name.
            const int column = int(Editor().PageState().LineText().find("Add")) + 1;
            QWidget* area = Editor().viewport();
            const QPoint point(Editor().Geometry().XFromCol(column),
                               Editor().Geometry().LineRect(BodyLine).center().y());
            QCursor::setPos(area->mapToGlobal(point));
            tessel::ActivateHint(area, point);
            WaitFor([] { return ShownHint().find("AValue") != std::string::npos; });
            EXPECT_THAT(ShownHint(), HasSubstr("AValue: TShape"));
            tessel::CancelHint();
            ClearLine();
        }
        // The program's text is as saved again: closing asks nothing.
    });
}

constexpr std::string_view Report = R"(program Report;

{$mode objfpc}{$H+}

var
  Total: Integer;

procedure AddUp(Amount: Integer);
begin
  
end;

var
  Shapes: Integer;

begin
  AddUp(1);
end.
)";

/// Inside a routine the list offers the program's variables declared above it, and none of those below it, which
/// fpc does not know there yet: taking one gave a unit that did not compile.
TEST_F(InsightAsUsed, ARoutineIsOfferedOnlyTheProgramsNamesDeclaredAboveIt) {
    Run({"-NS", Write("Report/Report.spr", Report)}, [&] {
        AtEndOf(10);
        Press("Ctrl+Space");
        const std::vector<std::string> inRoutine = Completed("");
        EXPECT_THAT(inRoutine, IsSupersetOf({"Total", "Amount", "AddUp"}));
        EXPECT_THAT(inRoutine, Not(Contains("Shapes")));
        Press("Escape");
        // The main block below them knows both.
        AtEndOf(17);
        Press("Enter");
        Press("Ctrl+Space");
        EXPECT_THAT(Completed(""), IsSupersetOf({"Total", "Shapes", "AddUp"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

constexpr std::string_view Figures = R"(unit Figures;

interface

type
  TFigure = class
  protected
    procedure Changed; virtual;
  public
    function Area: Double; virtual; abstract;
  end;

  TRing = class(TFigure)
  public
    function Area: Double; override;
  end;

implementation

procedure TFigure.Changed;
begin
end;

function TRing.Area: Double;
begin
  
end;

end.
)";

/// After `inherited` in a method, the list offers what the ancestor has a body for, its own methods first, and not the
/// abstract ones, whose call fpc refuses ("Abstract methods cannot be called directly").
TEST_F(InsightAsUsed, AfterInheritedTheListLeavesOutTheAncestorsAbstractMethods) {
    Run({"-NS", Write("Figures/Figures.pas", Figures)}, [&] {
        AtEndOf(26);
        Type("inherited ");
        Press("Ctrl+Space");
        const std::vector<std::string> offered = Completed("");
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), "Changed");
        EXPECT_THAT(offered, Contains("Free"));
        EXPECT_THAT(offered, Not(Contains("Area")));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

constexpr std::string_view Circles = R"(unit Circles;

interface

type
  TCircle = class
  private
    FRadius: Double;
  public
    function Area: Double;
    property Radius: Double read FRadius write FRadius;
  end;

implementation

function TCircle.Area: Double;
begin
  Result := 3.14 * FRadius * FRadius;
end;

end.
)";

/// A property renamed in the Structure window takes its field with it, in the class and in the methods that use the
/// field, where the methods went on naming a field that the rename had taken away and the unit no longer compiled.
TEST_F(InsightAsUsed, APropertyRenamedInTheStructureTakesItsFieldAlongWhereTheMethodsUseIt) {
    Run({"-NS", Write("Circles/Circles.pas", Circles)}, [&] {
        TVirtualTree& tree = tavrin::StructureViewForm()->Tree();
        const auto row = [&](std::string_view caption) {
            return tree.Find([&](TVirtualNode& node) { return tree.OnGetText(node, 0) == caption; });
        };
        // Rows live until the next rebuild of the tree: each is looked up again after a turn of the loop.
        for (std::string_view folder : {"Classes", "TCircle", "Properties"}) {
            WaitFor([&] { return row(folder); });
            tree.SetExpanded(row(folder), true);
            Settle();
        }
        WaitFor([&] { return row("Radius: Double"); });
        tree.SelectOnly(row("Radius: Double"));
        QAction* rename = nullptr;
        for (QAction* action :
             tavrin::StructureViewForm()->NodePopupMenu(row("Radius: Double"))->findChildren<QAction*>())
            if (action->objectName() == "RenameItem")
                rename = action;
        ASSERT_TRUE(rename && rename->isEnabled());
        rename->trigger();
        QLineEdit* editor = nullptr;
        WaitFor([&] { return (editor = tree.findChild<QLineEdit*>()) && editor->isVisible(); });
        editor->selectAll();
        QTest::keyClicks(editor, "Size");
        QTest::keyClick(editor, Qt::Key_Return);
        const auto text = [] { return Page().GetEditBuffer()->GetText(); };
        WaitFor([&] { return text().find("property Size: Double read FSize write FSize;") != std::string::npos; });
        EXPECT_THAT(text(), HasSubstr("    FSize: Double;"));
        EXPECT_THAT(text(), HasSubstr("Result := 3.14 * FSize * FSize;"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A program long enough that its start and its end are never on the screen together.
std::string LongReport() {
    std::string text =
        "program Long;\n\n{$mode objfpc}{$H+}\n\nprocedure Report(const AText: string);\nbegin\nend;\n\nbegin\n  \n";
    for (int line = 0; line < 200; ++line)
        text += "  Report('');\n";
    return text + "  \nend.\n";
}

/// Hints scrolled out of sight stay with their call and come back with it; once the user goes on elsewhere, a call
/// typed or asked for there shows its own.
TEST_F(InsightAsUsed, HintsScrolledAwayGiveWayToTheNextCallsHints) {
    Run({"-NS", Write("Long/Long.spr", LongReport())}, [&] {
        AtEndOf(10);
        Type("Report(");
        WaitFor(HintsShown);
        QScrollBar& bar = *Editor().verticalScrollBar();
        bar.setValue(bar.maximum());
        Settle();
        EXPECT_FALSE(HintsShown());
        bar.setValue(0);
        Settle();
        EXPECT_TRUE(HintsShown());
        bar.setValue(bar.maximum());
        Settle();
        ASSERT_FALSE(HintsShown());
        // The user clicks on the last line of the body, which is in sight now, and calls the routine there.
        const int last = 211;
        QTest::mouseClick(Editor().viewport(), Qt::LeftButton, {},
                          QPoint(Editor().Geometry().XFromCol(3), Editor().Geometry().LineRect(last).center().y()));
        Settle();
        ASSERT_EQ(Editor().PageState().CaretY(), last);
        Type("Report(");
        WaitFor(HintsShown);
        EXPECT_THAT(ShownParameters(), HasSubstr("AText"));
        Press("Escape");
        EXPECT_FALSE(HintsShown());
        Press("Ctrl+Shift+Space");
        WaitFor(HintsShown);
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
