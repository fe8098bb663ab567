#include "base/Environment.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/SymbolBrowser.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/insight/HeldCompiler.h"
#include "tests/journeys/insight/KeptUnits.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Gui.h"
#include "tests/support/Sanitized.h"
#include "ui/docking/DockDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

using testing::Contains;
using testing::Each;
using testing::IsSupersetOf;
using testing::StartsWith;

class THeldUnit;

/// A user who writes the Pascal of every day: nested routines, `with`, calls whose results are used at once,
/// generics, and who types faster than the list opens.
class EverydayPascal : public PascalProjects, protected CompletionWindows {
protected:
    static void SetUpTestSuite() {
        KeptUnits::Read({"System", "ObjPas", "SysUtils", "Classes", "Types", "Generics.Collections"});
    }
    EverydayPascal() {
        LimitRunsTo(RunLimitSeconds);
        KeptUnits::CopyHome();
    }

    static std::shared_ptr<THeldUnit> ADotWaitingForClasses(
        std::shared_ptr<ormic::insight::ICompiledUnitSource> read);
    /// Writes the program that the user opens into the home's Everyday folder, and names its file.
    std::string EverydayProgram() const;
    /// The IDE's runs that follow see two screens: the primary, of 1400 by 900, and right of it a second of `right`.
    void UseTwoScreens(QSize right) {
        UseScreens(Format(R"({"name": "Left", "x": 0, "y": 0, "width": 1400, "height": 900},
                             {"name": "Right", "x": 1400, "y": 0, "width": %d, "height": %d})",
                          right.width(), right.height()));
    }
    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }
    /// A new unit that declares a string list, Board, and the procedure `run`, with the caret after `typed` in the
    /// procedure's body.
    static void NewUnitWithABoard(std::string_view typed = "Board", std::string_view run = "procedure Run;") {
        Menu("File|New|Unit");
        TypeBefore("implementation", "uses Classes; var Board: TStringList;\n");
        TypeBefore("end.", Concat({run, " begin  end;\n"}));
        TypeBefore(" end;", typed);
    }
    /// Whether the description beside the list shows.
    static bool HelpBesideTheListShown() {
        const THelpInsightWindow* help = ListShown() ? Manager().Viewer()->HelpInsightWindow() : nullptr;
        return help && help->isVisible();
    }
    /// Where a popup stands, for a check's message.
    static std::string Shown(const QRect& r) { return Format("%dx%d at %d,%d", r.width(), r.height(), r.x(), r.y()); }
    /// Whether a popup lies within the room of its screen; the message says where both stand where it does not.
    static testing::AssertionResult Within(const QRect& room, const QRect& popup) {
        if (room.contains(popup))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << Shown(popup) << " off " << Shown(room);
    }
    static std::string Text() { return Page().GetEditBuffer()->GetText(); }
    static void AtEndOf(int line) {
        Editor().Navigation().GotoLine(line);
        Press("End");
    }
    /// Types, and answers the list that opens; none, and a failure, when it does not.
    static std::vector<std::string> Completed(std::string_view typed, TWhere where = TWhere::current()) {
        Type(typed);
        return Opened(where);
    }
    static std::vector<std::string> Opened(TWhere where = TWhere::current()) {
        // The first request of a session reads the compiler's units meanwhile, from those kept, and the status says so
        // while it does: the generics' units take many seconds on a busy machine, and a sanitized build far longer.
        if (!WaitWhileUnitsAreRead(ListShown, [] {
                return GetTopEditWindow().StatusBar().SimpleText() == "Reading compiled units for code completion...";
            }))
            // Whether the request still waits for units, or was dropped, is what a failure needs to tell.
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "no list opened; the status says \"" << GetTopEditWindow().StatusBar().SimpleText() << '"';
        return Rows();
    }
    /// Types, and lets the code-insight timer run out: what would have opened has opened.
    static void TypeAndPause(std::string_view typed) {
        Type(typed);
        WaitFor([] { return !Manager().InvokePending(); });
    }
    /// Where a cell of a line is in the editor's viewport, the line brought into view.
    static QPoint CellOf(int line, int cell) {
        Editor().Navigation().GotoLine(line);
        return {Editor().Geometry().XFromCol(cell) + 1, Editor().Geometry().LineRect(line).center().y()};
    }
    /// Ctrl and a click on a cell of a line, the pointer having come there with Ctrl held.
    static void CtrlClick(int line, int cell) {
        const QPoint at = CellOf(line, cell);
        QMouseEvent move(QEvent::MouseMove, at, Editor().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::ControlModifier);
        QApplication::sendEvent(Editor().viewport(), &move);
        QTest::mouseClick(Editor().viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        Settle();
    }
    /// Empties the caret's line.
    static void ClearLine() {
        Press("Home");
        Press("Shift+End");
        Press("Delete");
    }
};

constexpr std::string_view Everyday = R"(
program Everyday;

uses
  SysUtils, Classes, Types, Generics.Collections;

type
  TBase = class
  public
    constructor Create(AOwner: TComponent); virtual;
  end;

  TChild = class(TBase)
  public
    Tag: Integer;
    constructor Create(AOwner: TComponent); override;
    procedure Resize(Factor: Integer; const Why: string = '');
  end;

function GetList: TStringList;
begin
  Result := TStringList.Create;
end;

constructor TBase.Create(AOwner: TComponent);
begin
end;

constructor TChild.Create(AOwner: TComponent);
begin
  
end;



procedure Outer;
var
  Points: TList<TPoint>;
  Bounds: TRect;

  procedure Inner;
  var
    Depth: Integer;
  begin
    
  end;

begin
  with Bounds do
    
end;

var
  L: TStringList;
  S: string;

begin
  
end.
)";

std::string EverydayPascal::EverydayProgram() const {
    return Write("Everyday/Everyday.spr", Everyday.substr(1));
}

TEST_F(EverydayPascal, TakingAMethodOfTheFileItselfShowsItsParameters) {
    Run({"-NS", EverydayProgram()}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The list's rows are drawn once more as it closes, after the compile that the parameters ask for.
        AtEndOf(30);
        EXPECT_THAT(Completed("Self."), Contains("Resize"));
        Type("Resi");
        Press("Enter");
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("Self.Resize("));
        WaitFor(HintsShown);
        // A plug-in asks about the routine after a compile of the text as it has become since.
        Type("Ta");
        Press("Ctrl+Space");
        Opened();
        Press("Escape");
        pellam::TPascalKibitzManager& pascal = *pellam::PascalKibitzManager();
        ASSERT_TRUE(pascal.GetParameterQuery(0));
        EXPECT_EQ(pascal.GetQueryParamSymText(0), "Factor");
        EXPECT_EQ(pascal.GetQueryParamTypeText(1), "string");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Parameters and hints asked for while a build holds the compiler show once it lets go: typing goes on meanwhile.
TEST_F(EverydayPascal, ParametersAskedWhileABuildHoldsTheCompilerShowOnceItLetsGo) {
    Run({"-NS", EverydayProgram()}, [&] {
        Press("Escape");
        ClearLine();
        AtEndOf(30);
        THeldCompiler build;
        Type("inherited Create(");
        Press("Ctrl+Shift+Space");
        Type("nil");
        EXPECT_FALSE(HintsShown());
        // The mouse's hint over the name, likewise.
        pellam::TPascalKibitzManager& pascal = *pellam::PascalKibitzManager();
        const int column = static_cast<int>(Editor().PageState().LineText().find("Create")) + 2;
        EXPECT_EQ(pascal.GetHintText(30, column), "");
        for (int typed = 0; typed < 3; ++typed)
            Press("Backspace");
        build.LetGo();
        WaitFor(HintsShown);
        EXPECT_THAT(pascal.GetProcedureParamsText(0), HasSubstr("AOwner: TComponent"));
        EXPECT_THAT(pascal.GetHintText(30, column), HasSubstr("Create"));
        Press("Escape");
        ClearLine();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A list asked for while a build holds the compiler opens once it lets go, where the user still is.
TEST_F(EverydayPascal, CompletionAskedWhileABuildHoldsTheCompilerOpensOnceItLetsGo) {
    Run({"-NS", EverydayProgram()}, [&] {
        NewUnitWithABoard();
        THeldCompiler build;
        TypeAndPause(".");
        EXPECT_FALSE(ListShown());
        build.LetGo();
        EXPECT_THAT(Opened(), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A list typed for during a build in the background stops the build, if the user agrees, and opens once its thread
/// has ended and the window has the keyboard again: the window goes on meanwhile.
TEST_F(EverydayPascal, CompletionDuringABackgroundBuildStopsItAndOpensOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    // A program that fpc takes seconds to compile.
    std::string slow;
    for (int number = 0; number < 30'000; ++number)
        slow += Format("procedure P%d; begin WriteLn(%d); end;\n", number, number);
    Write("Everyday/Slow.inc", slow);
    std::string program(Everyday.substr(1));
    program.insert(program.rfind("\nbegin\n"), "\n{$I Slow.inc}\n");
    Run({"-NS", Write("Everyday/Everyday.spr", program)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The main block, below the include.
        AtEndOf(59);
        EXPECT_THAT(Completed("L."), Contains("Sorted"));
        Press("Escape");
        Menu("ProjectBuildItem");
        WaitFor([] { return CompileThreadActive(); });
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        Press("Ctrl+Space");
        WaitForDialogs();
        // The build may end before the window manager gives the window back once the dialog has closed: here it
        // does, and the list waits for the window.
        WaitFor([] { return !CompileThreadActive(); });
        Settle();
        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        EXPECT_THAT(Opened(), Contains("Sorted"));
        EXPECT_FALSE(CompileThreadActive());
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The description beside the list, asked for while a build holds the compiler, shows once it lets go: the list and
/// the window go on meanwhile.
TEST_F(EverydayPascal, TheHelpBesideTheListAskedWhileABuildHoldsTheCompilerShowsOnceItLetsGo) {
    Run({"-NS", EverydayProgram()}, [&] {
        NewUnitWithABoard();
        EXPECT_THAT(Completed("."), IsSupersetOf({"Sorted", "Add", "Count"}));
        THeldCompiler build;
        // Rows not drawn before are drawn meanwhile with their names, and without waiting for the build.
        Press("PgDown");
        Settle();
        // As resting on the row does.
        Manager().Viewer()->ShowHelpInsight();
        Settle();
        EXPECT_TRUE(ListShown());
        EXPECT_FALSE(HelpBesideTheListShown());
        build.LetGo();
        WaitFor(HelpBesideTheListShown);
        EXPECT_THAT(Manager().Viewer()->HelpInsightWindow()->Browser().Page(), HasSubstr("Unit: Classes"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user whose window stands on a second screen, with the caret near that screen's right edge: the description
/// beside the list, which has no room on its right, opens on the list's other side, on that screen and within it.
TEST_F(EverydayPascal, TheHelpBesideAListAtTheRightEdgeOfASecondScreenOpensWithinThatScreen) {
    UseTwoScreens({1400, 900});
    Run({"-NS", EverydayProgram()}, [&] {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        const QRect room = QGuiApplication::screens().at(1)->availableGeometry();
        NewUnitWithABoard();
        const auto caretX = [] {
            return Editor().viewport()->mapToGlobal(Editor().Geometry().CaretRect().topLeft()).x();
        };
        QWidget& window = *Editor().window();
        window.move(window.x() + room.right() - 40 - caretX(), room.top() + 100);
        WaitFor([&] { return caretX() == room.right() - 40; });
        EXPECT_THAT(Completed("."), IsSupersetOf({"Sorted", "Add", "Count"}));
        const QRect list = Manager().Viewer()->geometry();
        EXPECT_TRUE(Within(room, list));
        // As resting on the row does.
        Manager().Viewer()->ShowHelpInsight();
        WaitFor(HelpBesideTheListShown);
        const QRect help = Manager().Viewer()->HelpInsightWindow()->geometry();
        EXPECT_TRUE(Within(room, help));
        EXPECT_LT(help.left(), list.left());
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user whose window stands on a second screen, wider than the first, with the caret on the editor's line at the very
/// bottom of that screen: each popup opens on the screen of what it opens from, and within that screen.
TEST_F(EverydayPascal, ThePopupsOfAWindowOnASecondScreenOpenOnThatScreenAndWithinIt) {
    UseTwoScreens({1800, 1000});
    Run({"-NS", EverydayProgram()}, [&] {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        QScreen* right = QGuiApplication::screens().at(1);
        const QRect room = right->availableGeometry();
        NewUnitWithABoard("Board", "procedure Run(Count: Integer);");
        // The compiler's units are read by then.
        EXPECT_THAT(Completed("."), Contains("Sort"));
        Press("Escape");
        Type("Sort");
        Press("Left");
        const auto caretLine = [] {
            const QRect caret = Editor().Geometry().CaretRect();
            return QRect(Editor().viewport()->mapToGlobal(QPoint(0, caret.top())),
                         QSize(Editor().viewport()->width() / 2, caret.height()));
        };
        // Onto that screen first, where the window's middle lies on it; then down to the screen's last row, where the
        // window stays on the screen it was on.
        QWidget& window = *Editor().window();
        window.move(room.topLeft() + QPoint(100, 50));
        WaitFor([&] { return window.screen() == right; });
        window.move(window.x(), window.y() + room.bottom() - caretLine().bottom());
        WaitFor([&] { return caretLine().bottom() == room.bottom(); });

        const struct {
            const char* popup;
            std::function<void()> check;
        } popups[] = {
            {"Help Insight on the last line",
             [&] {
                 Menu("ViewHelpInsight");
                 THelpInsightWindow* help = nullptr;
                 WaitFor([&] {
                     for (QWidget* widget : QApplication::topLevelWidgets())
                         if (auto* window = dynamic_cast<THelpInsightWindow*>(widget); window && window->isVisible())
                             help = window;
                     return help != nullptr;
                 });
                 EXPECT_THAT(help->Browser().Page(), HasSubstr("procedure Sort"));
                 EXPECT_TRUE(Within(room, help->geometry()));
                 EXPECT_LT(help->geometry().bottom(), caretLine().top())
                     << Shown(help->geometry()) << " line " << Shown(caretLine());
                 Press("Escape");
             }},
            {"Help Insight of the mouse resting on a name of the last line",
             [&] {
                 const int column = int(Editor().PageState().LineText().find("Sort")) + 1;
                 QWidget* area = Editor().viewport();
                 const QPoint point(Editor().Geometry().XFromCol(column), Editor().Geometry().CaretRect().center().y());
                 QCursor::setPos(area->mapToGlobal(point));
                 tessel::ActivateHint(area, point);
                 WaitFor([] { return ShownHint().find("procedure Sort") != std::string::npos; });
                 const QRect help = tessel::CurrentHintWindow()->geometry();
                 EXPECT_TRUE(Within(room, help));
                 EXPECT_LT(help.bottom(), caretLine().top()) << Shown(help) << " line " << Shown(caretLine());
                 tessel::CancelHint();
             }},
            {"the hints of a call's parameters",
             [&] {
                 Press("Right");
                 Type(";Run(");
                 WaitFor(HintsShown);
                 const QRect hints = Manager().TokenWindow()->geometry();
                 EXPECT_TRUE(Within(room, hints));
                 EXPECT_EQ(Manager().TokenWindow()->MaxWidth(), room.width() / 2);
                 Press("Escape");
             }},
            {"the dialog that changes a value, asked for at the screen's bottom left corner",
             [&] {
                 QRect dialog;
                 ExpectDialog("DebugExpressionDialog", [&](QWidget& shownDialog) {
                     dialog = shownDialog.frameGeometry();
                     ClickButton(shownDialog, "CancelButton");
                 });
                 EXPECT_EQ(ChangeDialog("Count", "41", room.left() + 10, room.bottom() - 10), std::nullopt);
                 EXPECT_TRUE(Within(room, dialog));
                 EXPECT_EQ(dialog.left(), room.left() + 10);
             }},
            {"a floating window stored in parts of the screen",
             [&] {
                 TMemIniFile desktop;
                 desktop.WriteBool("Watches", "PercentageSizes", true);
                 for (const auto& [key, value] : {std::pair("Left", 10), {"Top", 20}, {"Width", 50}, {"Height", 40}})
                     desktop.WriteInteger("Watches", key, value);
                 const auto bounds = ReadWindowBounds(desktop, "Watches");
                 ASSERT_TRUE(bounds);
                 EXPECT_EQ(*bounds, QRect(room.left() + room.width() / 10, room.top() + room.height() / 5,
                                          room.width() / 2, room.height() * 2 / 5))
                     << Shown(*bounds);
             }},
        };
        for (const auto& [popup, check] : popups)
            Call(popup, check);
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, ANewUnitCompletesBeforeItIsEverSaved) {
    Run({"-NS", EverydayProgram()}, [&] {
        NewUnitWithABoard("Board.");
        EXPECT_THAT(Opened(), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, ALongUnitCompletesAtItsEnd) {
    // Some 5,000 lines of routines above the place.
    std::string text = "program Long;\n\nuses\n  Classes;\n\n";
    for (int i = 0; i < 1000; ++i)
        text += Format("procedure Step%d(N: Integer);\nbegin\n  WriteLn(N + %d);\nend;\n\n", i, i);
    text += "var\n  L: TStringList;\n\nbegin\n  \nend.\n";
    Run({"-NS", Write("Long/Long.spr", text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(5010);
        EXPECT_THAT(Completed("L."), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ClearLine();
        Type("Step99");
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), Contains("Step999"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, CompletesInTheShapesOfCodeThatUsersWrite) {
    Run({"-NS", EverydayProgram()}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The compiler's units are read on the first request, from those kept before.
        AtEndOf(57);
        EXPECT_THAT(Completed("L."), Contains("Sorted"));
        Press("Escape");
        // Units still being read meanwhile do not bring back a list that the user has closed: not once they have
        // all arrived, the requests that their arrival asks for have run, and a parse begun after those has ended.
        ASSERT_TRUE(WaitWhileUnitsAreRead(
            [] {
                pellam::TSymbolBrowser* browser = pellam::PascalKibitzManager()->BoundBrowser();
                return !browser || (!browser->AwaitsCompiledUnits() && !browser->ReadingAhead());
            },
            [] { return true; }));
        Settle();
        WaitFor([] { return !Manager().InvokePending(); });
        WaitForParse();
        Settle();
        EXPECT_FALSE(ListShown());
        ClearLine();

        // A call's result, with and without its brackets.
        TypeAndPause("GetList()");
        EXPECT_THAT(Completed("."), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ClearLine();
        EXPECT_THAT(Completed("GetList."), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ClearLine();

        // The members of what a `with` of the main block opens, beside the names outside it.
        Type("with L do So");
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), Contains("Sorted"));
        Press("Escape");
        ClearLine();

        // Typing on before the list has opened: it opens filtered, and Enter takes the one typed.
        Type("L.Cou");
        EXPECT_THAT(Opened(), Contains("Count"));
        EXPECT_THAT(Rows(), Each(testing::ResultOf(LowerCase, StartsWith("cou"))));
        Press("Enter");
        EXPECT_THAT(Text(), HasSubstr("  L.Count\n"));
        ClearLine();

        // Accepting with the bracket writes it once: the user types the arguments and the closing one.
        Type("L.Ad");
        EXPECT_THAT(Opened(), Contains("Add"));
        Type("(");
        EXPECT_FALSE(ListShown());
        Type("S);");
        EXPECT_THAT(Text(), HasSubstr("  L.Add(S);\n"));
        ClearLine();

        // When nothing matches what is typed, no empty list stays.
        Completed("L.");
        Type("Qz");
        EXPECT_FALSE(ListShown());
        ClearLine();

        // Back over the dot closes the list.
        Completed("L.");
        Press("Backspace");
        EXPECT_FALSE(ListShown());
        ClearLine();

        // Inside a string or a comment a dot opens nothing.
        TypeAndPause("S := 'L.");
        EXPECT_FALSE(ListShown());
        ClearLine();
        TypeAndPause("{ L.");
        EXPECT_FALSE(ListShown());
        ClearLine();
        TypeAndPause("// L.");
        EXPECT_FALSE(ListShown());
        ClearLine();

        // A generic list of records, and one of its elements.
        AtEndOf(49);
        EXPECT_THAT(Completed("Points."), IsSupersetOf({"Add", "Count"}));
        // Its members say what they take and give for TPoint, not for the generic's T.
        const std::vector<std::string> members = Rows();
        const auto add = std::ranges::find(members, "Add");
        ASSERT_NE(add, members.end());
        const std::string addType = Manager().GetSymbolTypeText(int(add - members.begin()));
        EXPECT_THAT(addType, HasSubstr(": TPoint")) << addType;
        EXPECT_THAT(addType, Not(HasSubstr(": T)"))) << addType;
        Press("Escape");
        ClearLine();
        EXPECT_THAT(Completed("Points[0]."), IsSupersetOf({"X", "Y"}));
        Press("Escape");
        ClearLine();

        // The fields of the record that `with` opens, beside the routine's own names.
        Type("Le");
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), Contains("Left"));
        Press("Escape");
        ClearLine();

        // A nested routine sees its own locals and those of the routine around it.
        AtEndOf(44);
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), IsSupersetOf({"Depth", "Points", "Bounds", "Inner"}));
        Press("Escape");

        // In a constructor, what it inherits: the parameters of the ancestor's constructor.
        AtEndOf(30);
        Type("inherited Create(");
        WaitFor(HintsShown);
        EXPECT_THAT(pellam::PascalKibitzManager()->GetProcedureParamsText(0), HasSubstr("AOwner: TComponent"));
        Press("Escape");
        ClearLine();
        EXPECT_THAT(Completed("Self."), IsSupersetOf({"Tag", "Create", "Resize"}));
        Press("Escape");
        ClearLine();

        // The heading of a method's implementation offers the class's own routines, and writes the one chosen with
        // its parameters and an empty body, the caret in it.
        Editor().Navigation().GotoLine(33);
        EXPECT_THAT(Completed("procedure TChild."), IsSupersetOf({"Create", "Resize"}));
        EXPECT_THAT(Rows(), Not(Contains("Tag")));
        Type("Re");
        Press("Enter");
        EXPECT_THAT(Text(),
                    HasSubstr("\nprocedure TChild.Resize(Factor: Integer; const Why: string);\nbegin\n  \nend;\n"));
        EXPECT_EQ(Editor().PageState().CaretY(), 35);
        Type("Tag := Factor;");
        EXPECT_THAT(Text(), HasSubstr("begin\n  Tag := Factor;\nend;"));

        // Ctrl+click on a call of the method leads to its body, not to where its class declares it.
        AtEndOf(30);
        Type("Resize(1, 'x');");
        Press("Escape");
        CtrlClick(30, 4);
        WaitFor([] { return Editor().PageState().CaretY() == 33; });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, ANestedRoutineIsOfferedOnlyTheOuterLocalsDeclaredBeforeIt) {
    constexpr std::string_view Nested =
        "program Nested;\n\nprocedure Outer;\nvar\n  Before: Integer;\n\n"
        "  procedure Inner;\n  begin\n    \n  end;\n\nvar\n  After: Integer;\n"
        "begin\n  \nend;\n\nbegin\nend.\n";
    Run({"-NS", Write("Nested/Nested.spr", Nested)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(9);
        Type("Be");
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), Contains("Before"));
        Press("Escape");
        ClearLine();
        Type("Af");
        Press("Ctrl+Space");
        Settle();
        EXPECT_THAT(Rows(), Not(Contains("After"))) << "fpc: identifier not found";
        Press("Escape");
        ClearLine();
        // The outer routine's own statements see both.
        AtEndOf(15);
        Type("Af");
        Press("Ctrl+Space");
        EXPECT_THAT(Opened(), Contains("After"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, CompletionReadsTheBranchOfIfAndElseIfThatFpcCompiles) {
    // fpc 3.2.2 compiles the {$ELSEIF} for Linux.
    constexpr std::string_view Branches =
        "program Branches;\n\n{$mode objfpc}\n\ntype\n{$IF defined(WINDOWS)}\n  TShape = record\n    Handle: Pointer;\n"
        "  end;\n{$ELSEIF defined(LINUX) and (FPC_VERSION >= 3)}\n  TShape = record\n"
        "    Width, Height: Integer;\n  end;\n{$ELSE}\n  TShape = record\n    Other: Byte;\n  end;\n{$ENDIF}\n\n"
        "var\n  Shape: TShape;\n\nbegin\n  \nend.\n";
    Run({"-NS", Write("Branches/Branches.spr", Branches)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(24);
        EXPECT_THAT(Completed("Shape."), IsSupersetOf({"Width", "Height"}));
        EXPECT_THAT(Rows(), Not(Contains("Handle")));
        EXPECT_THAT(Rows(), Not(Contains("Other")));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, CompletionReadsTheBranchThatWhatSystemAndTheUsedUnitsDeclareTake) {
    // fpc 3.2.2 compiles the {$IF}: System declares TObject, and SysUtils FreeAndNil.
    constexpr std::string_view Branches =
        "program Branches;\n\n{$mode objfpc}\n\nuses SysUtils;\n\ntype\n"
        "{$IF declared(TObject) and declared(SysUtils.FreeAndNil)}\n  TShape = record\n    Width, Height: Integer;\n"
        "  end;\n{$ELSE}\n  TShape = record\n    Other: Byte;\n  end;\n{$ENDIF}\n\n"
        "var\n  Shape: TShape;\n\nbegin\n  \nend.\n";
    Run({"-NS", Write("Branches/Branches.spr", Branches)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(22);
        EXPECT_THAT(Completed("Shape."), IsSupersetOf({"Width", "Height"}));
        EXPECT_THAT(Rows(), Not(Contains("Other")));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, AUsedUnitsConditionsTakeTheBranchThatWhatSystemDeclaresTakesEvenBeforeItIsRead) {
    // The first request of the session reads System; until then the unit's condition cannot be told.
    Write("Drawing/Shapes.pas",
          "unit Shapes;\n\n{$mode objfpc}\n\ninterface\n\ntype\n{$IF declared(TObject)}\n  TShape = record\n"
          "    Width, Height: Integer;\n  end;\n{$ELSE}\n  TShape = record\n    Other: Byte;\n  end;\n{$ENDIF}\n\n"
          "implementation\n\nend.\n");
    const std::string program = Write("Drawing/Drawing.spr",
                                      "program Drawing;\n\n{$mode objfpc}\n\nuses Shapes;\n\n"
                                      "var\n  Shape: TShape;\n\nbegin\n  \nend.\n");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(11);
        EXPECT_THAT(Completed("Shape."), IsSupersetOf({"Width", "Height"}));
        EXPECT_THAT(Rows(), Not(Contains("Other")));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A unit of fpc's own library, where they are installed, that declares a class forward before its body.
std::string ForwardDeclaringUnit() {
    const char* root = std::getenv("PASCAL_CORPUS");
    return ReadFile(std::string(root ? root : "/usr/share/fpcsrc/3.2.2") + "/packages/fcl-base/src/singleinstance.pp");
}

/// The 1-based line that holds the text first.
int LineOf(const std::string& text, std::string_view part) {
    return int(std::count(text.begin(), text.begin() + std::ptrdiff_t(text.find(part)), '\n')) + 1;
}

TEST_F(EverydayPascal, CompletesAfterCastsToAClassDeclaredForwardInARealUnit) {
    const std::string unit = ForwardDeclaringUnit();
    const int body = LineOf(unit, "TBaseSingleInstance = class(TComponent)");
    ASSERT_LT(LineOf(unit, "TBaseSingleInstance = class;"), body);
    const int statement = LineOf(unit, "Result := FStartResult;");
    const std::string program = WriteProgram("Single/Single.spr", "", "singleinstance");
    Run({"-NS", program, Write("Single/singleinstance.pas", unit)}, [&] {
        const auto members = IsSupersetOf({"StartResult", "IsServer", "TimeOutMessages", "Stop"});
        AtEndOf(statement);
        Press("Enter");
        TypeAndPause("TBaseSingleInstance(Owner)");
        EXPECT_THAT(Completed("."), members);
        Screenshot("forward-cast-list");
        Press("Escape");
        ClearLine();
        TypeAndPause("(Owner as TBaseSingleInstance)");
        EXPECT_THAT(Completed("."), members);
        Press("Escape");
        ClearLine();
        // Ctrl+click on the class's name in a cast leads to its body, not to the forward declaration.
        Type("TBaseSingleInstance(Owner).Stop;");
        Press("Escape");
        CtrlClick(statement + 1, 4);
        WaitFor([&] { return Editor().PageState().CaretY() == body; });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Most users bring the pointer to a name first and press Ctrl only then, or press Ctrl and click without a move.
TEST_F(EverydayPascal, CtrlAndAClickLeadToTheDeclarationThoughThePointerCameToTheNameWithoutCtrl) {
    const std::string text(Everyday.substr(1));
    const int declared = LineOf(text, "function GetList: TStringList;");
    Run({"-NS", Write("Everyday/Everyday.spr", text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(30);
        Type("GetList.Free;");
        Press("Escape");
        QWidget& area = *Editor().viewport();
        for (const bool ctrlFirst : {true, false}) {
            SCOPED_TRACE(ctrlFirst ? "Ctrl, then a click" : "the pointer on the name, then Ctrl");
            const QPoint at = CellOf(30, 4);
            if (ctrlFirst) {
                QTest::keyPress(&Editor(), Qt::Key_Control, Qt::ControlModifier);
            } else {
                QTest::mouseMove(&area, at);
                Settle();
                EXPECT_FALSE(Editor().Hotlink());
                QTest::keyPress(&Editor(), Qt::Key_Control, Qt::ControlModifier);
                EXPECT_EQ(Editor().HotlinkText(), "GetList") << "the link shows as Ctrl goes down";
            }
            QTest::mouseClick(&area, Qt::LeftButton, Qt::ControlModifier, at);
            QTest::keyRelease(&Editor(), Qt::Key_Control);
            Settle();
            WaitFor([&] { return Editor().PageState().CaretY() == declared; });
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Ctrl and a key with the pointer resting on a name is a shortcut: the link that Ctrl showed goes with the key, and
/// is not left on the text that an undo changed under it; a click with Ctrl still held leads on as ever.
/// A class library's unit opens read only: its status bar says so, and shows the caret at the declaration, before the
/// caret moves there.
TEST_F(EverydayPascal, CtrlClickIntoTheClassLibraryShowsItReadOnlyAndTheDeclarationsPlaceInTheStatusBar) {
    const std::string text(Everyday.substr(1));
    const int line = LineOf(text, "function GetList: TStringList;");
    Run({"-NS", Write("Everyday/Everyday.spr", text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        CtrlClick(line, int(std::string_view("function GetList: T").size()));
        WaitFor([] { return ExtractFileName(Page().GetFileName()) != "Everyday.spr"; });
        WaitFor([] { return Page().GetEditBuffer()->GetReadOnly(); });
        Settle();
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("TStringList"));
        const auto panel = [](TStatusPanel shown) {
            return ReplaceStr(GetTopEditWindow().StatusBar().PanelText(shown), " ", "");
        };
        EXPECT_EQ(panel(spMode), "Readonly");
        EXPECT_GT(Editor().PageState().CaretX(), 1);
        EXPECT_EQ(panel(spCaret), Format("%d:%d", Editor().PageState().CaretY(), Editor().PageState().CaretX()));
    });
}

TEST_F(EverydayPascal, AShortcutTypedWithThePointerOnANameTakesItsLinkAway) {
    const std::string text(Everyday.substr(1));
    const int declared = LineOf(text, "function GetList: TStringList;");
    Run({"-NS", Write("Everyday/Everyday.spr", text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(30);
        Type("GetList.Free;");
        Press("Escape Home");
        Type(" ");
        QWidget& area = *Editor().viewport();
        const QPoint at = CellOf(30, 4);
        QTest::mouseMove(&area, at);
        Settle();
        const std::string typed = Editor().PageState().TextAtLine(30);
        QTest::keyPress(&Editor(), Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(Editor().HotlinkText(), "GetList");
        // Z alone goes down and up, as the user's Ctrl stays held.
        for (const bool down : {true, false})
            QTest::simulateEvent(&Editor(), down, Qt::Key_Z, Qt::ControlModifier, {}, false);
        ASSERT_NE(Editor().PageState().TextAtLine(30), typed) << "Ctrl+Z took the blank away";
        Settle();
        EXPECT_FALSE(Editor().Hotlink()) << Editor().HotlinkText();
        QTest::mouseClick(&area, Qt::LeftButton, Qt::ControlModifier, at);
        QTest::keyRelease(&Editor(), Qt::Key_Control);
        WaitFor([&] { return Editor().PageState().CaretY() == declared; });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(EverydayPascal, DeclaresTheMethodsOfACompiledInterfaceAsTheCompilerTakesThem) {
    // IInterface states its calling convention; the bodies below already do, as the compiler asks.
    const std::string program = Write("Counted/Counted.spr", R"(program Counted;

{$mode objfpc}

type
  TCounted = class(TObject, IInterface)
  end;

function TCounted.QueryInterface(constref IID: TGUID; out Obj): LongInt; cdecl;
begin
  Result := LongInt(E_NOINTERFACE);
end;

function TCounted._AddRef: LongInt; cdecl;
begin
  Result := -1;
end;

function TCounted._Release: LongInt; cdecl;
begin
  Result := -1;
end;

begin
  TCounted.Create.Free;
end.
)");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        for (const char* method : {"_Release", "_AddRef", "QueryInterface"}) {
            AtEndOf(6);
            Press("Enter");
            Press("Ctrl+Space");
            EXPECT_THAT(Opened(), Contains(method));
            Type(method);
            Press("Enter");
        }
        EXPECT_THAT(Text(), HasSubstr("function _AddRef: LongInt; cdecl;\n"));
        const std::string source = Write("Built/Counted.pas", Text());
        const TProcessResult built = RunProcess({.Arguments = {"fpc", "-FE" + ExtractFileDir(source), source}});
        EXPECT_EQ(built.ExitCode, 0) << Text() << built.Output;
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A class that inherits from a compiled unit, with a method to write.
constexpr std::string_view Component = R"(unit Board;

interface

uses Classes;

type
  TBoard = class(TComponent)
    Cells: Integer;
    procedure Clear;
  end;

implementation

procedure TBoard.Clear;
begin

end;

end.
)";

TEST_F(EverydayPascal, MembersOfAClassListWhatItInheritsFromCompiledUnitsStillBeingRead) {
    // Opened and asked at once, and new, never saved, with the same text pasted in: either way the compiled units
    // that the class inherits from are still being read when the list is asked for, and it shows once they are.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "opened" : "new");
        const std::vector<std::string> arguments =
            saved ? std::vector<std::string>{"-NS", Write("Everyday/Board.pas", std::string(Component))}
                  : std::vector<std::string>{"-NS"};
        Run(arguments, [&] {
            if (!saved) {
                Menu("File|New|Unit");
                Page().GetEditBuffer()->SetText(std::string(Component));
            }
            ShowEditor(*Page().GetEditBuffer(), true);
            AtEndOf(17);
            EXPECT_THAT(Completed("Self."), IsSupersetOf({"Cells", "Clear", "Owner", "Components", "Name"}));
            Press("Escape");
            ClearLine();
            EXPECT_THAT(Completed("Self.Owner."), IsSupersetOf({"Owner", "Name"}));
            Press("Escape");
            ExpectMessage("Save changes", "NoButton");
        });
    }
}

TEST_F(EverydayPascal, MembersOfAClassWhoseAncestorsUnitIsMissingListWhatTheClassHasAndTheStatusSaysWhy) {
    std::string text(Component);
    text.replace(text.find("uses Classes;"), 13, "uses Classes, Missing;");
    text.replace(text.find("class(TComponent)"), 17, "class(TMissing)");
    Run({"-NS", Write("Everyday/Board.pas", text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(17);
        EXPECT_THAT(Completed("Self."), IsSupersetOf({"Cells", "Clear"}));
        EXPECT_EQ(GetTopEditWindow().StatusBar().SimpleText(), "Unit not found for code completion: Missing");
        Press("Escape");
        ClearLine();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The compiler's units as the IDE reads them, but for one that stays on its way, as a read that takes long would,
/// until the test lets it come.
class THeldUnit final : public ormic::insight::ICompiledUnitSource {
public:
    THeldUnit(std::shared_ptr<ICompiledUnitSource> read, std::string held)
        : FRead(std::move(read)),
          FHeld(std::move(held)),
          FUnitRead(FRead->Notices()->UnitRead.Add([this](const std::string& unit) { NotifyUnitRead(unit); })),
          FNamesListed(FRead->Notices()->UnitNamesListed.Add([this] { NotifyUnitNamesListed(); })) {}
    ~THeldUnit() override {
        FRead->Notices()->UnitRead.Remove(FUnitRead);
        FRead->Notices()->UnitNamesListed.Remove(FNamesListed);
    }
    std::shared_ptr<const ormic::insight::TCodeUnit> Find(std::string_view unitName,
                                                          const std::vector<std::string>& searchPath) override {
        return Held(unitName) ? nullptr : FRead->Find(unitName, searchPath);
    }
    std::shared_ptr<const std::vector<std::string>> UnitNames(const std::vector<std::string>& searchPath) override {
        return FRead->UnitNames(searchPath);
    }
    bool Reading(std::string_view unitName) override { return Held(unitName) || FRead->Reading(unitName); }
    void ReadAhead(std::string_view unitName, const std::vector<std::string>& searchPath) override {
        FRead->ReadAhead(unitName, searchPath);
    }
    /// The unit has been read, and the notice says so.
    void Let() {
        FLet = true;
        NotifyUnitRead(FHeld);
    }

private:
    bool Held(std::string_view unitName) const { return !FLet && SameText(unitName, FHeld); }

    const std::shared_ptr<ICompiledUnitSource> FRead;
    const std::string FHeld;
    const TEventBase::THandlerId FUnitRead, FNamesListed;
    std::atomic<bool> FLet = false;
};

/// Types a dot after a list of the compiled unit Classes, once the list has opened for it, with the unit held on its
/// way by a source in place of the IDE's own: no list opens, and the status bar says that units are being read.
std::shared_ptr<THeldUnit> EverydayPascal::ADotWaitingForClasses(
    std::shared_ptr<ormic::insight::ICompiledUnitSource> read) {
    ShowEditor(*Page().GetEditBuffer(), true);
    AtEndOf(57);
    EXPECT_THAT(Completed("L."), Contains("Sorted"));
    Press("Escape");
    ClearLine();
    auto held = std::make_shared<THeldUnit>(std::move(read), "Classes");
    ormic::insight::SetDefaultCompiledUnitSource(held);
    TypeAndPause("L.");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(GetTopEditWindow().StatusBar().SimpleText(), "Reading compiled units for code completion...");
    return held;
}

/// Help Insight asked from the View menu at once after the program opens, on a name of a compiled unit that is still
/// being read, shows its page once the unit has been read, without being asked again; where there is no name, the
/// status bar says that nothing is known.
TEST_F(EverydayPascal, HelpInsightAskedBeforeTheCompiledUnitsAreReadShowsOnceTheyAre) {
    Run({"-NS", EverydayProgram()}, [&] {
        const auto read = ormic::insight::DefaultCompiledUnitSource();
        const auto held = std::make_shared<THeldUnit>(read, "Classes");
        ormic::insight::SetDefaultCompiledUnitSource(held);
        ShowEditor(*Page().GetEditBuffer(), true);
        // On TStringList, in GetList's body.
        GotoLineCol(*Editor().EkView(), 21, 15);
        Menu("ViewHelpInsight");
        EXPECT_FALSE(HelpInsightShown());
        held->Let();
        THelpInsightWindow* help = nullptr;
        WaitFor([&] { return (help = HelpInsightShown()) != nullptr; });
        EXPECT_THAT(help->Browser().Page(), HasSubstr("TStringList"));
        EXPECT_THAT(help->Browser().Page(), HasSubstr("Unit: Classes"));
        Press("Escape");
        WaitFor([&] { return !help->isVisible(); });
        ormic::insight::SetDefaultCompiledUnitSource(read);
        // The empty line after the program's heading.
        GotoLineCol(*Editor().EkView(), 2, 1);
        Menu("ViewHelpInsight");
        EXPECT_EQ(Editor().Status()->TempText(), "Help Insight knows nothing of the name at the cursor");
        EXPECT_FALSE(HelpInsightShown());
    });
}

/// A list that waits for a compiled unit opens once the unit has come, though parameter hints were asked for at the
/// same place meanwhile, which find no call there: those wait on their own, as the editor's own hints do that ask
/// again as the text changes.
TEST_F(EverydayPascal, AListThatWaitsForAUnitOpensThoughHintsWereAskedMeanwhile) {
    Run({"-NS", EverydayProgram()}, [&] {
        const auto read = ormic::insight::DefaultCompiledUnitSource();
        const auto held = ADotWaitingForClasses(read);
        Press("Ctrl+Shift+Space");
        WaitFor([] { return !Manager().InvokePending(); });
        EXPECT_FALSE(HintsShown());
        held->Let();
        WaitFor(ListShown);
        EXPECT_THAT(Rows(), IsSupersetOf({"Sorted", "Add", "Count"}));
        Press("Escape");
        ormic::insight::SetDefaultCompiledUnitSource(read);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A list that waits for a compiled unit opens once the unit has come though the delay before a typed dot's list ran
/// just then, which turns requests away: the list is asked again once the delay is over, here ended by the caret
/// stepping off and back, so that only the request that waited can open it.
TEST_F(EverydayPascal, AListThatWaitsForAUnitOpensThoughTheDotsDelayRanWhenTheUnitCame) {
    Run({"-NS", EverydayProgram()}, [&] {
        const auto read = ormic::insight::DefaultCompiledUnitSource();
        const auto held = ADotWaitingForClasses(read);
        const auto status = [] { return GetTopEditWindow().StatusBar().SimpleText(); };
        auto& delay = tavrin::EnvironmentOptions().CodeCompleteDelay;
        const int delayWas = delay.Value();
        delay.Set(4);
        // The timer runs only from the event loop, which none of these serves: the unit's notice comes while the
        // dot's delay runs, and the caret ends the delay before it can run out.
        Call("a dot's delay, the unit's coming and the caret stepping off and back", [&] {
            Manager().Invoke(Editor(), '.', false);
            ASSERT_TRUE(Manager().InvokePending());
            held->Let();
            ProcessPostedCalls();
            QTest::keyClick(&Editor(), Qt::Key_Left);
            QTest::keyClick(&Editor(), Qt::Key_Right);
            EXPECT_FALSE(Manager().InvokePending());
        });
        delay.Set(delayWas);
        WaitFor(ListShown);
        EXPECT_THAT(Rows(), IsSupersetOf({"Sorted", "Add", "Count"}));
        EXPECT_NE(status(), "Reading compiled units for code completion...");
        Press("Escape");
        ormic::insight::SetDefaultCompiledUnitSource(read);
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
