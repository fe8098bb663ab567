#include <QCursor>
#include <regex>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorReports.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditWindowMenus.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/insight/help-insight/HelpInsightPages.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/insight/HeldCompiler.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Hints.h"
#include "ui/Menus.h"

namespace {

using testing::Contains;
using testing::Each;
using testing::IsSupersetOf;
using testing::Not;
using testing::StartsWith;

/// A user who writes Pascal with the compiler's own SysUtils and Classes, which code insight reads through their
/// compiled units the first time it is asked.
class PascalInsight : public PascalProjects, protected CompletionWindows {
protected:
    PascalInsight() { LimitRunsTo(RunLimitSeconds); }

    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }
    static std::string Text() { return Page().GetEditBuffer()->GetText(); }
    static std::string File() { return Page().GetFileName(); }
    /// Puts the caret at the end of a line, as End does.
    static void AtEndOf(int line) {
        Editor().Navigation().GotoLine(line);
        Press("End");
    }
    /// Shows the program's editor with the caret on a new line below `line`: inside a class, where its methods go.
    static void OnANewLineAfter(int line) {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(line);
        Press("Enter");
    }
    /// Asks for the list where the caret is, as Ctrl+Space does, and waits until it shows.
    static void AskForTheList() {
        Press("Ctrl+Space");
        WaitFor(ListShown);
    }
    /// Asks for the list where the caret is, as Ctrl+Space does, and answers what it offers once the request is done:
    /// nothing where no list shows.
    static std::vector<std::string> OfferedHere() {
        Press("Ctrl+Space");
        WaitFor([] { return !Manager().InvokePending(); });
        Settle();
        return ListShown() ? Rows() : std::vector<std::string>();
    }
    /// Opens the program, asks for the list on a new line below the ninth, inside its class, and takes the steps; the
    /// program is closed unsaved after them.
    void ListInsideTheClassOf(const std::string& program, const std::function<void()>& steps) {
        Run({"-NS", program}, [&] {
            OnANewLineAfter(9);
            AskForTheList();
            steps();
            ExpectMessage("Save changes", "NoButton");
        });
    }
    /// Opens the Lists program, waits for the compiler's units through a first completion, and takes it back.
    void RunTheListsProgram(const std::function<void()>& steps);
    /// Opens, with no project, a unit of one routine whose body is empty, written after the declarations of its
    /// interface, with the caret at the end of that body's blank line; the unit is closed unsaved after the steps.
    void EditTheRoutineOf(std::string_view unitFile, std::string_view declarations, std::string_view heading,
                          const std::function<void()>& steps);
    /// Adds StrUtils to the uses of the program of the words, leaving the caret on ReverseString.
    static void AddStrUtils() {
        TypeBefore("begin", "uses StrUtils;\n\n");
        GotoLineCol(*Editor().EkView(), 6, 14);
    }
    /// Asks for the list and waits until it shows; the first time the compiler's units are read meanwhile.
    static std::vector<std::string> Completed(std::string_view typed) {
        Type(typed);
        WaitFor(ListShown);
        return Rows();
    }
};

constexpr std::string_view Lists = R"(program Lists;

uses
  SysUtils, Classes, Shapes;

type
  TRegistry = class(TComponent)
  private
    FItems: array of TShape;
  public
    procedure Fill;
  end;

var
  L: TStringList;
  S: string;

procedure TRegistry.Fill;
begin
  
end;

begin
  
end.
)";

constexpr std::string_view Shapes = R"(unit Shapes;

interface

type
  { A figure on the board. }
  TShape = record
    Width, Height: Integer;
    Caption: string;
  end;

type
  TShapes = class
    class function Make(Width, Height: Integer; const Caption: string = 'box'): TShape; static;
  end;

function Area(const Shape: TShape): Integer;

implementation

class function TShapes.Make(Width, Height: Integer; const Caption: string): TShape;
begin
  Result.Width := Width;
end;

function Area(const Shape: TShape): Integer;
begin
  Result := Shape.Width * Shape.Height;
end;

end.
)";

void PascalInsight::RunTheListsProgram(const std::function<void()>& steps) {
    Write("Lists/Shapes.pas", Shapes);
    const std::string program = Write("Lists/Lists.spr", Lists);
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // Once the compiler's units have been read.
        AtEndOf(24);
        Completed("L.");
        Press("Escape");
        Press("Backspace");
        Press("Backspace");
        steps();
    });
}

TEST_F(PascalInsight, TheUserCompletesMembersAndCallsWithTheCompilersOwnUnits) {
    Write("Lists/Shapes.pas", Shapes);
    const std::string program = Write("Lists/Lists.spr", Lists);
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The first request of the session: the list shows the string list's members once Classes has been read.
        AtEndOf(24);
        const auto members = Completed("L.");
        EXPECT_THAT(members, IsSupersetOf({"Add", "Count", "Sorted", "Strings", "Sort"}));
        EXPECT_THAT(members, Not(Contains("Changed")));  // protected in TStrings
        Type("so");
        EXPECT_THAT(Rows(), IsSupersetOf({"Sort", "Sorted"}));
        EXPECT_THAT(Rows(), Each(testing::ResultOf(LowerCase, StartsWith("so"))));
        Type("rted");
        Press("Enter");
        EXPECT_FALSE(ListShown());
        EXPECT_THAT(Text(), HasSubstr("  L.Sorted\n"));

        // Format's overloads, the parameter in bold following the commas; Escape closes them.
        Type(" := True;");
        // The same after text of characters of several bytes on the line.
        for (const std::string before : {"", "{ Größe } "}) {
            SCOPED_TRACE(before);
            Press("Enter");
            Type(before + "S := Format(");
            WaitFor(HintsShown);
            EXPECT_GE(Manager().TokenWindow()->GetGroupCount(), 2);
            EXPECT_EQ(Manager().TokenWindow()->ItemIndex(), 0);
            Type("'%d', ");
            EXPECT_EQ(Manager().TokenWindow()->ItemIndex(), 1);
            Press("Escape");
            EXPECT_FALSE(HintsShown());
            Type("0);");
        }

        // A static class method shows every parameter it declares, and so do the questions about them.
        Press("Enter");
        EXPECT_THAT(Completed("TShapes."), Contains("Make"));
        Type("Make(");
        WaitFor(HintsShown);
        pellam::TPascalKibitzManager& pascal = *pellam::PascalKibitzManager();
        EXPECT_EQ(pascal.GetProcedureParamsText(0), "Width: Integer\nHeight: Integer\n[const Caption: string = 'box']");
        ASSERT_TRUE(pascal.GetParameterQuery(0));
        EXPECT_EQ(pascal.GetQueryParamCount(), 3);
        EXPECT_EQ(pascal.GetQueryParamSymText(0), "Width");
        EXPECT_EQ(pascal.GetQueryParamInvokeTypeText(2), "const");
        EXPECT_TRUE(pascal.GetQueryParamHasDefaultVal(2));
        EXPECT_THAT(pascal.GetQueryRetVal(), HasSubstr("Make("));
        EXPECT_FALSE(pascal.GetParameterQuery(1));
        // A request of another's, a hint of the name under the mouse, leaves what the hints answer as it was.
        pascal.GetHintText(24, 3);
        ASSERT_TRUE(pascal.GetParameterQuery(0));
        EXPECT_EQ(pascal.GetQueryParamTypeText(1), "Integer");
        Press("Escape");
        Type("1, 2");
        Press("End");
        Type(";");

        // A unit's name, and an element of a dynamic array of records inside a method, with Self.
        Press("End");
        Press("Enter");
        EXPECT_THAT(Completed("S := SysUtils."), IsSupersetOf({"Format", "IntToStr", "Trim"}));
        Press("Escape");
        AtEndOf(20);
        EXPECT_THAT(Completed("Self."), IsSupersetOf({"Fill", "FItems", "Name", "Owner"}));
        Press("Escape");
        EXPECT_THAT(Completed("FItems[0]."), IsSupersetOf({"Width", "Height", "Caption"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

// In a method of a component the list offers what the compiler takes there: the protected methods that the class
// inherits through itself, not those of another class's value that shares an ancestor with it.
TEST_F(PascalInsight, InAMethodTheListOffersOnlyTheProtectedMembersThatTheCompilerTakesThere) {
    RunTheListsProgram([&] {
        AtEndOf(20);
        const auto own = Completed("Self.");
        EXPECT_THAT(own, IsSupersetOf({"Fill", "Loaded", "AssignTo", "GetOwner"}));
        Press("Escape");
        Press("Backspace");
        for (int i = 0; i < 5; ++i)
            Press("Backspace");
        const auto others = Completed("L.");
        EXPECT_THAT(others, IsSupersetOf({"Add", "Sorted", "Assign"}));
        for (const char* unreachable : {"AssignTo", "GetOwner", "DefineProperties", "Changed"})
            EXPECT_THAT(others, Not(Contains(unreachable)));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

// A name that several routines overload is one row of the list, however many overloads the class and its ancestors
// declare; the parameter hints then tell them apart.
TEST_F(PascalInsight, AnOverloadedMethodIsOneRowOfTheList) {
    RunTheListsProgram([&] {
        AtEndOf(24);
        const auto rows = Completed("L.");
        for (const char* overloaded : {"AddStrings", "AddPair"})
            EXPECT_EQ(std::ranges::count(rows, std::string(overloaded)), 1) << overloaded;
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

// Open File at Cursor, with its key, on a unit's name in the uses clause opens the unit beside the program.
TEST_F(PascalInsight, OpenFileAtCursorOnAUsedUnitOpensItsSource) {
    RunTheListsProgram([&] {
        const std::string program = Page().GetFileName();
        GotoLineCol(*Editor().EkView(), 4, 23);
        Press("Ctrl+Enter");
        WaitFor([&] { return Page().GetFileName() != program; });
        EXPECT_EQ(Page().GetFileName(), JoinPath(ExtractFileDir(program), "Shapes.pas"));
    });
}

TEST_F(PascalInsight, HintsAndListOpenAtTheCaretAndHintsStayWhileAStringIsTyped) {
    Write("Strings/Shapes.pas", Shapes);
    const std::string program = Write("Strings/Strings.spr", Lists);
    // One key at a time, each settled, so that the re-asks between the keys run as they do for a user.
    const auto typeSlowly = [](std::string_view text) {
        for (const char c : text)
            Type(std::string_view(&c, 1));
    };
    const auto anchorOnScreen = [] { return Editor().viewport()->mapToGlobal(Editor().Reports().AnchorPoint()); };
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The hints that open by themselves stand under the call from the first moment, not only after a key.
        AtEndOf(24);
        Type("S := Format(");
        WaitFor(HintsShown);
        TTokenWindow& hints = *Manager().TokenWindow();
        EXPECT_EQ(hints.pos(), anchorOnScreen());
        // They keep to the call when the editor reports its anchor anew, as it does when the window moves.
        MainWindow().move(MainWindow().pos() + QPoint(40, 30));
        Settle();
        EXPECT_EQ(hints.pos(), anchorOnScreen());

        // A string argument keeps them, a comma inside it is no separator; the comma after it is.
        typeSlowly("'%d,");
        EXPECT_TRUE(HintsShown());
        EXPECT_EQ(hints.ItemIndex(), 0);
        typeSlowly("', ");
        ASSERT_TRUE(HintsShown());
        EXPECT_EQ(hints.ItemIndex(), 1);
        EXPECT_EQ(hints.pos(), anchorOnScreen());
        // Once the call has closed they go.
        typeSlowly("[1]);");
        WaitFor([] { return !HintsShown(); });

        // The list opens under the caret the first time, and a quote typed while it is open closes it.
        Press("Enter");
        Type("L.");
        WaitFor(ListShown);
        const QPoint underCaret =
            Editor().viewport()->mapToGlobal(Editor().Geometry().CaretRect().bottomLeft() + QPoint(0, 1));
        EXPECT_EQ(Manager().Viewer()->pos(), underCaret);
        Type("'");
        EXPECT_FALSE(ListShown());
        EXPECT_THAT(Text(), HasSubstr("  L.'"));
        ExpectMessage("Save changes", "NoButton");
    });
}

// The hints go with the call they belong to, also once a list has opened and closed inside it: the list let go of the
// editor's events as it closed, and with them of those that the hints follow, which then stayed on an empty line.
TEST_F(PascalInsight, DeletingTheCallWhoseParametersShowTakesTheirHintsAwayAfterAListInsideIt) {
    const std::string program =
        Write("Gone/Gone.spr", "program Gone;\n\nuses\n  SysUtils;\n\nvar\n  S: string;\n\nbegin\n\nend.\n");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(10);
        Type("  S := Format('%d', ");
        WaitFor(HintsShown);
        EXPECT_EQ(Manager().TokenWindow()->ItemIndex(), 1);
        Type("S");
        AskForTheList();
        Press("Escape");
        ASSERT_TRUE(HintsShown());
        Press("Home Shift+End Delete Backspace");
        WaitFor([] { return !HintsShown(); });
        // The program's text is as saved again: closing asks nothing.
    });
}

TEST_F(PascalInsight, OnATabIndentedLineHintsTheMouseAndTheListKeepToTheText) {
    constexpr std::string_view Calls = "program Calls;\n\nuses\n  SysUtils;\n\nvar\n  S: string;\n\nbegin\n\nend.\n";
    const std::string program = Write("Calls/Calls.spr", Calls);
    const auto onScreen = [](QPoint point) { return Editor().viewport()->mapToGlobal(point); };
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        Service<IOTAEditorServices>()->GetTopBuffer()->GetBufferOptions()->SetOptionValue(
            TOTABufferOption::UseTabCharacter, true);
        // Each tab takes one byte and several columns.
        AtEndOf(10);
        Type("\t\tS := Format(");
        WaitFor(HintsShown);
        ASSERT_EQ(SplitLines(Text())[9], "\t\tS := Format(");
        TTokenWindow& hints = *Manager().TokenWindow();
        // Just right of the bracket, where the caret is.
        const QPoint bracket = Editor().Geometry().CaretRect().topLeft();
        EXPECT_EQ(Editor().Reports().AnchorPos(), (TEdPos{Editor().PageState().CaretX(), 10}));
        EXPECT_EQ(hints.pos().x(), onScreen(bracket).x());
        // They stay there while the arguments are typed.
        Type("'%d', ");
        ASSERT_TRUE(HintsShown());
        EXPECT_EQ(hints.ItemIndex(), 1);
        EXPECT_EQ(hints.pos().x(), onScreen(bracket).x());
        EXPECT_LT(hints.pos().x(), onScreen(Editor().Geometry().CaretRect().topLeft()).x());
        Type("[1]);");
        WaitFor([] { return !HintsShown(); });

        // The hint under the mouse names what the mouse is on, in the columns that the user sees.
        const int variableCol = int(Editor().PageState().TextAtLine(10).find('S')) + 1;
        ASSERT_GT(variableCol, 4);
        // Over the last letter of "Format"; the byte there would be past the name.
        EXPECT_THAT(Manager().GetHotlinkHint(Editor(), 10, variableCol + 10), HasSubstr("Format"));
        const std::string variable = Manager().GetHotlinkHint(Editor(), 10, variableCol);
        EXPECT_THAT(variable, HasSubstr("string"));
        EXPECT_THAT(variable, Not(HasSubstr("Format")));

        // In the list, Right takes the character after the caret into what the list looks for: the line's own one,
        // not one of the blanks that show its tabs.
        Press("End");
        Press("Enter");
        Type("\t\tForm");
        ASSERT_THAT(SplitLines(Text())[10], testing::EndsWith("\t\tForm"));
        AskForTheList();
        Press("Left");
        Press("Right");
        ASSERT_TRUE(ListShown());
        EXPECT_THAT(Manager().Viewer()->SelectedItemText(), StartsWith("Form"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, TheUserGoesToADeclarationInTheCompilersUnitAndBack) {
    RunTheListsProgram([&] {
        Editor().Navigation().GotoLine(15);
        Press("End");
        Press("Left");  // on TStringList
        Press("Alt+Up");
        WaitFor([] { return ExtractFileName(File()) != "Lists.spr"; });
        const std::string classes = File();
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("TStringList"));
        // The caret is on the name, not on the "class" that follows it.
        const int name = int(Editor().PageState().LineText().find("TStringList")) + 1;
        WaitFor([&] { return Editor().PageState().CaretX() == name; });
        EXPECT_TRUE(Page().GetEditBuffer()->GetReadOnly());
        Press("Alt+Left");
        WaitFor([] { return ExtractFileName(File()) == "Lists.spr"; });
        EXPECT_EQ(Editor().PageState().CaretY(), 15);
        // Forward again, the caret is back on the name, not at the start of its line.
        Press("Alt+Right");
        WaitFor([&] { return File() == classes; });
        EXPECT_EQ(Editor().PageState().CaretX(), name);
        Press("Alt+Left");
        WaitFor([] { return ExtractFileName(File()) == "Lists.spr"; });
        // The hint over the name tells what and where it is.
        const std::string hint = Manager().GetHotlinkHint(Editor(), 15, 8);
        EXPECT_THAT(hint, HasSubstr("TStringList"));
        EXPECT_THAT(hint, testing::MatchesRegex(".* - [a-z]+\\.(pp|inc|pas) \\([0-9]+\\).*"));

        // Help Insight describes a member, with a link to its declaration.
        AtEndOf(24);
        Type("L.Sort");
        Press("Escape");
        Press("Left");
        Menu("ViewHelpInsight");
        THelpInsightWindow* help = HelpInsightShown();
        ASSERT_TRUE(help);
        EXPECT_THAT(help->Browser().Page(), HasSubstr("procedure Sort"));
        EXPECT_THAT(help->Browser().Page(), HasSubstr("Unit: Classes"));
        EXPECT_THAT(help->Browser().Page(), HasSubstr("helpinsight:/filelink:"));
        Press("Escape");
        Press("End");
        Press("Shift+Home");
        Press("Delete");

        // A name that is declared nowhere leads nowhere: nothing opens, and no message names a file.
        AtEndOf(24);
        Type("Nowhere");
        const std::string here = File();
        Press("Alt+Up");
        WaitForDialogs();
        EXPECT_EQ(File(), here);
        EXPECT_EQ(Editor().PageState().CaretY(), 24);
        Press("Ctrl+Z");

        // A project unit's routine opens for editing, here from the editor's local menu.
        AtEndOf(24);
        Type("Area");
        Editor().LocalMenu();
        Settle();
        QAction* browse = FindMenuItem(&GetTopEditWindow().Menus().LocalMenu(), "ecBrowseSymbolAtCursor");
        ASSERT_TRUE(browse && browse->isVisible() && browse->isEnabled());
        browse->trigger();
        WaitFor([] { return ExtractFileName(File()) == "Shapes.pas"; });
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("function Area"));
        EXPECT_EQ(Editor().PageState().CaretY(), 26);  // its implementation
        EXPECT_FALSE(Page().GetEditBuffer()->GetReadOnly());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, BrokenOrUnknownCodeStillCompletesWhatIsKnown) {
    Write("Broken/Shapes.pas", Shapes);
    const std::string program = Write("Broken/Broken.spr", R"(program Broken;

uses
  Shapes, NoSuchUnit;

var
  Board: TShape;

begin
  
  Board := ((;
  if then else end end
end.
)");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(10);
        EXPECT_THAT(Completed("Board."), IsSupersetOf({"Width", "Height", "Caption"}));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, InsideAClassTheUserDeclaresAnOverride) {
    const std::string program = Write("Over/Over.spr", R"(program Over;

uses
  Classes;

type
  TNames = class(TStringList)
  public
    procedure Own;
  end;

procedure TNames.Own;
begin
end;

begin
end.
)");
    ListInsideTheClassOf(program, [&] {
        EXPECT_THAT(Rows(), IsSupersetOf({"Sort", "Add", "Clear"}));
        EXPECT_THAT(Rows(), Not(Contains("Own")));    // declared already
        EXPECT_THAT(Rows(), Not(Contains("Count")));  // nothing to override
        Type("Sort");
        Press("Enter");
        EXPECT_FALSE(ListShown());
        EXPECT_THAT(Text(), HasSubstr("  public\n    procedure Own;\n    procedure Sort; override;\n")) << Text();
        // One undo takes it back.
        Press("Ctrl+Z");
        EXPECT_THAT(Text(), Not(HasSubstr("override")));
    });
}

// A record descends from nothing: inside it the list offers nothing to override, where it offered TObject's virtual
// methods and IInterface's, whose declarations in a record fpc refuses.
TEST_F(PascalInsight, InsideARecordNothingIsOfferedToOverride) {
    const std::string program = Write("Spots/Spots.spr", R"(program Spots;

type
  TSpot = record
    X, Y: Integer;
    function Sum: Integer;
  end;

  TBox = class
    procedure Own;
  end;

function TSpot.Sum: Integer;
begin
  Result := X + Y;
end;

procedure TBox.Own;
begin
end;

begin
end.
)");
    ListInsideTheClassOf(program, [&] {
        // A class beside it has TObject's to override.
        EXPECT_THAT(Rows(), IsSupersetOf({"Destroy", "AfterConstruction"}));
        Press("Escape");
        OnANewLineAfter(6);
        const std::vector<std::string> offered = OfferedHere();
        for (const char* inherited : {"Destroy", "AfterConstruction", "QueryInterface", "_AddRef"})
            EXPECT_THAT(offered, Not(Contains(inherited)));
        Press("Escape");
    });
}

// An object type is offered no message handler, whose directive fpc allows only in a class.
TEST_F(PascalInsight, InsideAnObjectNoMessageHandlerIsOffered) {
    Write("Dots/Msgs.pas", "unit Msgs;\n\ninterface\n\nconst\n  CM_ENTER = $B001;\n\nimplementation\n\nend.\n");
    const std::string program = Write("Dots/Dots.spr", R"(program Dots;

uses Msgs;

type
  TDot = object
    X: Integer;
  end;
  TBox = class
    procedure Own;
  end;

procedure TBox.Own;
begin
end;

begin
end.
)");
    ListInsideTheClassOf(program, [&] {
        // A class beside it has the unit's message to handle.
        EXPECT_THAT(Rows(), Contains("CMEnter"));
        Press("Escape");
        OnANewLineAfter(7);
        const std::vector<std::string> offered = OfferedHere();
        EXPECT_THAT(offered, Not(Contains("CMEnter")));
        Press("Escape");
    });
}

TEST_F(PascalInsight, InsideAClassTheUserDeclaresAMessageHandlerOrAnInterfacesMethod) {
    Write("Handlers/Ctrls.pas", R"(unit Ctrls;

interface

const
  CM_ENTER = $B001;
  CN_KEYDOWN = $BD00;
  WM_PAINT = 15;
  WM_LBUTTONDOWN = 513;
  Wm_Odd = 7;
  MaxWidth = 100;

type
  TControl = class(TObject)
  end;
  IHider = interface
    procedure Hide;
  end;
  IShower = interface(IHider)
    procedure Show;
  end;

implementation

end.
)");
    const std::string program = Write("Handlers/Handlers.spr", R"(program Handlers;

uses
  Classes, Ctrls;

type
  TPanel = class(TControl)
  public
    procedure Own;
  end;
  TStore = class(TComponent, IShower)
  end;

procedure TPanel.Own;
begin
end;

begin
end.
)");
    ListInsideTheClassOf(program, [&] {
        // Window messages only for a control; no constant of another name, nor of another case.
        EXPECT_THAT(Rows(), IsSupersetOf({"CMEnter", "CNKeydown", "WMPaint", "WMLbuttondown"}));
        EXPECT_THAT(Rows(), Not(Contains("WmOdd")));
        EXPECT_THAT(Rows(), Not(Contains("MaxWidth")));
        // Nothing it descends from answers QueryInterface: the class may declare IInterface's methods itself.
        EXPECT_THAT(Rows(), IsSupersetOf({"QueryInterface", "_AddRef", "_Release"}));
        Type("WMPaint");
        Press("Enter");
        EXPECT_THAT(Text(), HasSubstr("  protected\n    procedure WMPaint(var Message: TMessage); message WM_PAINT;\n"
                                      "  public\n    procedure Own;\n"))
            << Text();

        const std::string text = Text();
        AtEndOf(1 + int(std::count(text.begin(), text.begin() + text.find("  TStore"), '\n')));
        Press("Enter");
        AskForTheList();
        EXPECT_THAT(Rows(), IsSupersetOf({"CMEnter", "Show", "Hide"})) << "an interface's methods, its ancestors' too";
        EXPECT_THAT(Rows(), Not(Contains("WMPaint")));
        Type("_AddRef");
        Press("Enter");
        EXPECT_THAT(Text(),
                    HasSubstr("  TStore = class(TComponent, IShower)\n  public\n    function _AddRef: LongInt; cdecl;"))
            << Text();
    });
}

/// The methods to declare inside a class, asked for while a build holds the compiler, are listed once it lets go:
/// the window goes on meanwhile.
TEST_F(PascalInsight, InsideAClassTheListAskedWhileABuildHoldsTheCompilerOpensOnceItLetsGo) {
    Write("Held/Shapes.pas", R"(unit Shapes;

interface

type
  TShape = class(TObject)
  protected
    procedure Paint; virtual;
  end;

implementation

procedure TShape.Paint;
begin
end;

end.
)");
    const std::string program = Write("Held/Held.spr", R"(program Held;

uses
  Shapes;

type
  TCircle = class(TShape)
  end;

begin
end.
)");
    Run({"-NS", program}, [&] {
        OnANewLineAfter(7);
        THeldCompiler build;
        Press("Ctrl+Space");
        Settle();
        EXPECT_FALSE(ListShown());
        build.LetGo();
        WaitFor(ListShown);
        EXPECT_THAT(Rows(), Contains("Paint"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, AUnitNamedInTheUsesClauseLeadsToItsFile) {
    RunTheListsProgram([&] {
        // The project's own unit opens for editing, at its heading.
        GotoLineCol(*Editor().EkView(), 4, 24);
        EXPECT_THAT(Manager().GetHotlinkHint(Editor(), 4, 24), HasSubstr("Shapes.pas"));
        Press("Alt+Up");
        WaitFor([] { return ExtractFileName(File()) == "Shapes.pas"; });
        EXPECT_EQ(Editor().PageState().CaretY(), 1);
        EXPECT_FALSE(Page().GetEditBuffer()->GetReadOnly());

        // A unit of the compiler's own is shown as it is.
        Press("Alt+Left");
        WaitFor([] { return ExtractFileName(File()) == "Lists.spr"; });
        GotoLineCol(*Editor().EkView(), 4, 14);
        Press("Alt+Up");
        WaitFor([] { return ExtractFileName(File()) != "Lists.spr"; });
        EXPECT_THAT(ExtractFileName(File()), StartsWith("classes."));
        EXPECT_TRUE(Page().GetEditBuffer()->GetReadOnly());
        // What was typed in the program was taken back: closing asks nothing.
    });
}

// The compiler's units are installed under names in lower case; the list and what it writes spell them as the units
// declare themselves.
TEST_F(PascalInsight, AUnitTakenFromTheListInTheUsesClauseIsWrittenAsItDeclaresItself) {
    RunTheListsProgram([&] {
        AtEndOf(4);
        Press("Left");
        // Not the unit that every unit uses without naming it, which fpc takes named for a duplicate identifier.
        Type(", Sys");
        AskForTheList();
        EXPECT_THAT(Rows(), Contains("SysConst"));
        EXPECT_THAT(Rows(), Not(Contains("System")));
        Press("Escape");
        Press("Backspace Backspace Backspace Backspace Backspace");
        Type(", StrU");
        AskForTheList();
        EXPECT_THAT(Rows(), Contains("StrUtils"));
        EXPECT_THAT(Rows(), Not(Contains("strutils")));
        Press("Enter");
        EXPECT_THAT(Text(), HasSubstr("  SysUtils, Classes, Shapes, StrUtils;\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}

constexpr std::string_view Till = R"(unit Till;

interface

type
  TBasket = class
    procedure Add(const Name: string); overload;
    procedure Add(const Name: string; Count: Integer); overload;
  end;

function Total(Price: Currency): Currency; overload;
function Total(Price: Currency; Discount: Double): Currency; overload;

implementation

procedure TBasket.Add(const Name: string);
begin
end;

procedure TBasket.Add(const Name: string; Count: Integer);
begin
end;

function Total(Price: Currency): Currency;
begin
  Result := Price;
end;

function Total(Price: Currency; Discount: Double): Currency;
begin
  Result := Price * (1 - Discount);
end;

end.
)";

constexpr std::string_view Shop = R"(program Shop;

uses
  Till;

var
  Basket: TBasket;
  Sum: Currency;

begin
  Basket := TBasket.Create;
  Basket.Add('pen, ink', 2);
  Basket.Add('ink');
  Sum := Total(10, 0.5);
  Sum := Total(Sum { no discount });
  Sum := Total(
    Sum, 0.1);
end.
)";

TEST_F(PascalInsight, AnOverloadedRoutineLeadsToTheOverloadThatTheCallChooses) {
    Write("Shop/Till.pas", Till);
    const std::string program = Write("Shop/Shop.spr", Shop);
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // The call's line and a column on its routine's name, and the line of the body that it leads to.
        const struct {
            int Line, Column, Body;
        } calls[] = {{12, 11, 20}, {13, 11, 16}, {14, 11, 29}, {15, 11, 24}, {16, 11, 29}};
        for (const auto& call : calls) {
            SCOPED_TRACE(testing::Message() << "the call on line " << call.Line);
            WaitFor([] { return ExtractFileName(File()) == "Shop.spr"; });
            GotoLineCol(*Editor().EkView(), call.Line, call.Column);
            Press("Alt+Up");
            WaitFor([] { return ExtractFileName(File()) == "Till.pas"; });
            // The body is found once the unit's parse has ended, which a busy machine can make wait.
            WaitFor([&] { return Editor().PageState().CaretY() == call.Body; });
            Press("Alt+Left");
        }
    });
}

TEST_F(PascalInsight, HelpInsightOnAnOverloadedRoutineDescribesEachOverloadOnceTheOneCalledFirst) {
    Write("Shop/Till.pas", Till);
    // The program adds an overload of its own to those of the unit that it uses, and one in a descendant of its class.
    const std::string program = Write("Shop/Shop.spr", ReplaceStr(ReplaceStr(std::string(Shop), "\nbegin\n", R"(
type
  TTill = class(TBasket)
    procedure Add(Count: Integer); overload;
  end;

var
  Counter: TTill;

procedure TTill.Add(Count: Integer);
begin
end;

function Total(Price: Currency; Count: Integer; Discount: Double): Currency; overload;
begin
  Result := Total(Price * Count, Discount);
end;

begin
)"),
                                                                  "\nend.\n", R"(
  Counter.Add(3);
  Counter.Add('pen', 2);
  Counter.Add('ink');
end.
)"));
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // Once the compiler's units have been read.
        GotoLineCol(*Editor().EkView(), 29, 11);
        AskForTheList();
        Press("Escape");
        // A unit's routine and a method, each declared twice, and the method overloaded again in a descendant, asked
        // about from calls that choose one overload: each overload's heading and the place of its declaration, in
        // order.
        const std::string totalOf1 = "Total(Price: Currency): Currency";
        const std::string totalOf2 = "Total(Price: Currency; Discount: Double): Currency";
        const std::string totalOf3 = "Total(Price: Currency; Count: Integer; Discount: Double): Currency";
        const std::pair<std::string, std::string> addOf1 = {"Add(const Name: string)", "Till.pas (7)"},
                                                  addOf2 = {"Add(const Name: string; Count: Integer)", "Till.pas (8)"},
                                                  addOfCount = {"Add(Count: Integer)", "Shop.spr (12)"};
        const struct {
            int Line, Column;
            std::vector<std::pair<std::string, std::string>> Overloads;
        } names[] = {
            {31, 11, {{totalOf2, "Till.pas (12)"}, {totalOf1, "Till.pas (11)"}, {totalOf3, "Shop.spr (22)"}}},
            {32, 11, {{totalOf1, "Till.pas (11)"}, {totalOf2, "Till.pas (12)"}, {totalOf3, "Shop.spr (22)"}}},
            {29, 11, {addOf2, addOf1}},
            {30, 11, {addOf1, addOf2}},
            {35, 12, {addOfCount, addOf1, addOf2}},
            {36, 12, {addOf2, addOfCount, addOf1}},
            // Of the two that take one argument, the one whose parameter's type the argument's is.
            {37, 12, {addOf1, addOfCount, addOf2}},
        };
        // Help Insight at the name: each overload's heading, the place of its declaration and the link to it.
        struct TShown {
            std::vector<std::pair<std::string, std::string>> Overloads;
            std::vector<std::string> Links;
            THelpInsightWindow* Window = nullptr;
        };
        const auto helpAt = [&](int line, int column) {
            GotoLineCol(*Editor().EkView(), line, column);
            Menu("ViewHelpInsight");
            TShown shown;
            WaitFor([&] { return (shown.Window = HelpInsightShown()) != nullptr; });
            const std::string page = shown.Window->Browser().Page();
            static const std::regex overload(
                R"re(<p><b>[^<]*?(\w+\([^<]*\)[^<]*)</b></p>(?:(?!<b>).)*?<a href="([^"]+)">([^<>]+ \(\d+\))</a>)re");
            for (auto it = std::sregex_iterator(page.begin(), page.end(), overload); it != std::sregex_iterator();
                 ++it) {
                shown.Overloads.emplace_back(Trim((*it)[1].str()), (*it)[3].str());
                shown.Links.push_back((*it)[2].str());
            }
            return shown;
        };
        for (const auto& [line, column, overloads] : names) {
            SCOPED_TRACE(testing::Message() << "the name on line " << line);
            const TShown shown = helpAt(line, column);
            ASSERT_FALSE(shown.Overloads.empty()) << shown.Window->Browser().Page();
            EXPECT_EQ(shown.Overloads.front(), overloads.front()) << shown.Window->Browser().Page();
            EXPECT_THAT(shown.Overloads, testing::UnorderedElementsAreArray(overloads))
                << shown.Window->Browser().Page();
            Press("Escape");
            WaitFor([&] { return !shown.Window->isVisible(); });
        }
        // Each overload's link opens the file of its declaration at that line.
        for (size_t index = 0; index < 3; ++index) {
            SCOPED_TRACE(testing::Message() << "the link of overload " << index);
            WaitFor([] { return ExtractFileName(File()) == "Shop.spr"; });
            const TShown shown = helpAt(36, 12);
            ASSERT_EQ(shown.Links.size(), 3u);
            const auto& [heading, place] = shown.Overloads[index];
            // As a click on the link.
            shown.Window->Browser().OnLink(HelpInsightRequestName(shown.Links[index]));
            const std::string file = place.substr(0, place.find(' '));
            const int declared = std::stoi(place.substr(place.find('(') + 1));
            WaitFor([&] { return ExtractFileName(File()) == file; });
            EXPECT_EQ(Editor().PageState().CaretY(), declared) << shown.Links[index];
            EXPECT_THAT(GetLineText(*Editor().EkView(), declared), HasSubstr(heading.substr(0, heading.find(')'))));
            if (file != "Shop.spr")
                Press("Alt+Left");
        }
    });
}

TEST_F(PascalInsight, HelpInsightOnAnOverloadedRoutineOfTheCompilersUnitsDescribesEachOverload) {
    RunTheListsProgram([&] {
        AtEndOf(24);
        Type("S := IntToStr");
        Press("Left");
        Menu("ViewHelpInsight");
        THelpInsightWindow* help = nullptr;
        WaitFor([&] { return (help = HelpInsightShown()) != nullptr; });
        const std::string page = help->Browser().Page();
        // SysUtils declares it for each width of integer.
        for (const char* parameter : {"Int64", "QWord"})
            EXPECT_THAT(page, HasSubstr(Concat({"IntToStr(Value: ", parameter, ")"}))) << page;
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, AMethodsHeadingInItsClassLeadsToItsBodyAndBack) {
    const std::string unit = Write("Pens/Pens.pas", R"(unit Pens;

interface

type
  TPen = class
    procedure Rename; overload;
    procedure Rename(Width: Integer); overload;
  end;

procedure Rename(const Name: string);

implementation

procedure TPen.Rename;
begin
end;

procedure TPen.Rename(Width: Integer);
begin
end;

procedure Rename(const Name: string);
begin
end;

end.
)");
    Run({"-NS", unit}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        // Each overload's heading in the class leads to its own body, not to what the list of names there offers, which
        // holds no method of the class but the unit's routine of the same name.
        GotoLineCol(*Editor().EkView(), 7, 16);
        Press("Alt+Up");
        WaitFor([] { return Editor().PageState().CaretY() == 15; });
        GotoLineCol(*Editor().EkView(), 8, 16);
        Press("Alt+Up");
        WaitFor([] { return Editor().PageState().CaretY() == 19; });
        // On the body's heading, the name leads back to its declaration.
        Press("Alt+Up");
        WaitFor([] { return Editor().PageState().CaretY() == 8; });
        // The unit's routine of that name leads to its own body.
        GotoLineCol(*Editor().EkView(), 11, 12);
        Press("Alt+Up");
        WaitFor([] { return Editor().PageState().CaretY() == 23; });
    });
}

void PascalInsight::EditTheRoutineOf(std::string_view unitFile, std::string_view declarations, std::string_view heading,
                                     const std::function<void()>& steps) {
    const std::string name = ChangeFileExt(ExtractFileName(unitFile), "");
    const std::string text = Concat({"unit ", name, ";\n\ninterface\n\n", declarations, heading,
                                     "\n\nimplementation\n\n", heading, "\nbegin\n  \nend;\n\nend.\n"});
    // The body's blank line is the fourth from the end.
    const int body = int(std::count(text.begin(), text.end(), '\n')) - 3;
    Run({"-NS", Write(unitFile, text)}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(body);
        steps();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, AUnitOpenedWithoutAProjectCompletesAndLeadsToItsDeclarations) {
    EditTheRoutineOf("Alone/Alone.pas", "type\n  TPair = record\n    Left, Right: Integer;\n  end;\n\n",
                     "procedure Swap(var Pair: TPair);", [&] {
                         EXPECT_THAT(Completed("Pair."), IsSupersetOf({"Left", "Right"}));
                         Press("Escape");
                         // The heading in the interface leads to the one of the implementation.
                         Editor().Navigation().GotoLine(10);
                         Press("Home");
                         Press("Ctrl+Right");  // on Swap
                         Press("Alt+Up");
                         WaitFor([] { return Editor().PageState().CaretY() == 14; });
                     });
}

TEST_F(PascalInsight, AnExtraUnitOffersItsNamesAndTakingOneAddsItToTheUses) {
    WithSettings([](TRegistryIniFile& settings) {
        settings.WriteString("Code Insight\\Quorvel.EditOptions.Pascal", "ExtraUnits", "Shapes");
    });
    Write("Board/Shapes.pas", Shapes);
    EditTheRoutineOf("Board/Board.pas", "uses\n  SysUtils;\n\n", "function Total: Integer;", [&] {
        Type("Result := Are");
        AskForTheList();
        EXPECT_THAT(Rows(), Contains("Area"));
        Type("a");
        Press("Enter");
        EXPECT_FALSE(ListShown());
        EXPECT_THAT(Text(), HasSubstr("  Result := Area"));
        EXPECT_THAT(Text(), HasSubstr("uses\n  SysUtils, Shapes;\n"));
        // After a dot only the members count.
        Press("End");
        Type(";");
        Press("Enter");
        EXPECT_THAT(Completed("SysUtils."), Not(Contains("Area")));
        Press("Escape");
    });
}

TEST_F(PascalInsight, ANewUnitNeverSavedCompletesFromItsText) {
    const std::string program = Write("Fresh/Fresh.spr", "program Fresh;\n\nbegin\nend.\n");
    Run({"-NS", program}, [&] {
        Menu("File|New|Unit");
        TypeBefore("end.", "uses Classes;\n\nprocedure Go(Names: TStringList);\nbegin  ; end;\n\n");
        TypeBefore(" ; end;", "Names.");
        WaitFor(ListShown);
        EXPECT_THAT(Rows(), IsSupersetOf({"Add", "Count", "Sorted"})) << Text();
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A program that goes on to use a compiler's unit that nothing has read yet: what opens with it is read at once.
constexpr std::string_view Words = "program Words;\n\nbegin\n  WriteLn(ReverseString('ab'));\nend.\n";

TEST_F(PascalInsight, AltUpBeforeTheCompilersUnitsAreReadLandsWhenTheyArrive) {
    const std::string program = Write("Words/Words.spr", Words);
    Run({"-NS", program}, [&] {
        AddStrUtils();
        // No "Unable to locate file": the declaration opens once StrUtils has been read.
        Press("Alt+Up");
        WaitFor([] { return ExtractFileName(File()) != "Words.spr"; });
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("ReverseString"));
        WaitFor([] { return Page().GetEditBuffer()->GetReadOnly(); });
        Press("Alt+Left");
        WaitFor([] { return ExtractFileName(File()) == "Words.spr"; });
        EXPECT_EQ(Editor().PageState().CaretY(), 6);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// fpc 3.2.2 compiles the {$IF}, as System declares TObject: TShape is declared on line 7.
constexpr std::string_view Branches =
    "program Branches;\n\n{$mode objfpc}\n\ntype\n{$IF declared(TObject)}\n  TShape = record\n    Width: Integer;\n"
    "  end;\n{$ELSE}\n  TShape = record\n    Other: Byte;\n  end;\n{$ENDIF}\n\nvar\n  Shape: TShape;\n\nbegin\nend.\n";

TEST_F(PascalInsight, AltUpBeforeSystemIsReadLandsInTheBranchThatFpcCompiles) {
    Run({"-NS", Write("Branches/Branches.spr", Branches)}, [&] {
        // On the type of "Shape: TShape;", before anything of System has been read this session.
        GotoLineCol(*Editor().EkView(), 17, 12);
        Press("Alt+Up");
        WaitFor([] { return Editor().PageState().CaretY() != 17; });
        EXPECT_EQ(Editor().PageState().CaretY(), 7);
    });
}

TEST_F(PascalInsight, AHoverBeforeSystemIsReadTellsTheDeclarationOfTheBranchThatFpcCompiles) {
    Run({"-NS", Write("Branches/Branches.spr", Branches)}, [&] {
        QWidget* area = Editor().viewport();
        const QPoint point(Editor().Geometry().XFromCol(12), Editor().Geometry().LineRect(17).center().y());
        QCursor::setPos(area->mapToGlobal(point));
        tessel::ActivateHint(area, point);
        WaitFor([&] { return ShownHint().find("TShape") != std::string::npos; });
        EXPECT_THAT(ShownHint(), HasSubstr("(7)"));
        tessel::CancelHint();
    });
}

TEST_F(PascalInsight, ParameterHintsBeforeSystemIsReadShowTheRoutineOfTheBranchThatFpcCompiles) {
    const std::string program = Write("Painting/Painting.spr",
                                      "program Painting;\n\n{$mode objfpc}\n\n{$IF declared(TObject)}\n"
                                      "procedure Paint(Width: Integer);\nbegin\nend;\n{$ELSE}\n"
                                      "procedure Paint(Other: Byte);\nbegin\nend;\n{$ENDIF}\n\nbegin\n  \nend.\n");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(16);
        Type("Paint(");
        WaitFor(HintsShown);
        ASSERT_EQ(Manager().TokenWindow()->GetGroupCount(), 1);
        EXPECT_THAT(Manager().TokenWindow()->GetGroupString(0), HasSubstr("Width: Integer"));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, TheRoutinesThatTheCompilerKnowsByItselfCompleteHintAndShowTheirParameters) {
    const std::string program =
        Write("Counting/Counting.spr", "program Counting;\n\nvar\n  N: Integer;\n\nbegin\n  \nend.\n");
    Run({"-NS", program}, [&] {
        ShowEditor(*Page().GetEditBuffer(), true);
        AtEndOf(7);
        // What fpc keeps for itself is not offered.
        Type("F");
        AskForTheList();
        EXPECT_THAT(Rows(), Contains("FillChar"));
        EXPECT_THAT(Rows(), Each(Not(testing::MatchesRegex("[Ff][Pp][Cc]_.*"))));
        Press("Escape");
        Press("Backspace");
        Type("Writ");
        AskForTheList();
        EXPECT_THAT(Rows(), testing::IsSupersetOf({"Write", "WriteLn"}));
        Press("Escape");
        // A call shows the forms that the routine takes.
        Type("eln(");
        WaitFor(HintsShown);
        TStrings forms;
        for (int group = 0; group < Manager().TokenWindow()->GetGroupCount(); ++group)
            forms.push_back(Manager().TokenWindow()->GetGroupString(group));
        EXPECT_THAT(forms, Contains("var F: Text\nArgs: Arguments\n"));
        Press("Escape");
        Type("N);\nInc(N);");
        ASSERT_EQ(SplitLines(Text())[7], "  Inc(N);");
        // The mouse rests on Inc.
        QWidget* area = Editor().viewport();
        const QPoint point(Editor().Geometry().XFromCol(4), Editor().Geometry().LineRect(8).center().y());
        QCursor::setPos(area->mapToGlobal(point));
        tessel::ActivateHint(area, point);
        WaitFor([&] { return ShownHint().find("Inc") != std::string::npos; });
        EXPECT_THAT(ShownHint(), HasSubstr("var X: TOrdinal"));
        EXPECT_THAT(ShownHint(), HasSubstr("System"));
        tessel::CancelHint();
        // Its declaration is in no file, and going there says so rather than naming a file.
        AtEndOf(8);
        Type("\n  Writeln");
        ExpectMessage("WriteLn is built into the compiler: no source file declares it");
        Press("Alt+Up");
        WaitForDialogs();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, AUserWhoMovesOnBeforeTheUnitsArriveStaysWhereTheyAre) {
    const std::string program = Write("Words/Words.spr", Words);
    Run({"-NS", program}, [&] {
        AddStrUtils();
        Press("Alt+Up");
        Press("Up");
        const auto units = ormic::insight::DefaultCompiledUnitSource();
        ASSERT_TRUE(units);
        ASSERT_TRUE(WaitWhileUnitsAreRead([&] { return !units->Reading("StrUtils"); }, [] { return true; }));
        Settle();
        EXPECT_EQ(ExtractFileName(File()), "Words.spr");
        EXPECT_EQ(Editor().PageState().CaretY(), 5);
        // Coming back to where it was asked, once the rest has arrived, does not take the user away of itself.
        // Another unit that arrives then, as one that another window asked for would.
        Press("Down");
        EXPECT_FALSE(units->Find("Crt", {}));
        EXPECT_TRUE(units->Reading("Crt"));
        ASSERT_TRUE(WaitWhileUnitsAreRead([&] { return !units->Reading("Crt"); }, [] { return true; }));
        Settle();
        EXPECT_EQ(ExtractFileName(File()), "Words.spr");
        // Asked again where the user is now, it goes there.
        Press("Alt+Up");
        WaitFor([] { return ExtractFileName(File()) != "Words.spr"; });
        EXPECT_THAT(Editor().PageState().LineText(), HasSubstr("ReverseString"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalInsight, TheUnitsThatAnOpenedFileNamesAreReadByThemselvesOnceTheWindowIsUp) {
    const std::string unit = Write("Ahead/Ahead.pas", "unit Ahead;\ninterface\nuses Classes;\nimplementation\nend.\n");
    Run({"-NS", unit}, [&] {
        // Nothing asks for them, yet they are read, and kept for the next start.
        const std::string kept = JoinPath(CacheDirectory(), "Olvanta/compiled-units");
        WaitFor([&] { return DirectoryExists(kept) && !ListDirectory(kept, "classes-*.unit").empty(); });
    });
}

TEST_F(PascalInsight, AHoverBeforeTheCompilersUnitsAreReadShowsItsHintWhenTheyArrive) {
    const std::string program = Write("Words/Words.spr", Words);
    Run({"-NS", program}, [&] {
        AddStrUtils();
        // The mouse rests on ReverseString.
        QWidget* area = Editor().viewport();
        const QPoint point(Editor().Geometry().XFromCol(14), Editor().Geometry().LineRect(6).center().y());
        QCursor::setPos(area->mapToGlobal(point));
        tessel::ActivateHint(area, point);
        const auto units = ormic::insight::DefaultCompiledUnitSource();
        ASSERT_TRUE(units);
        // The hint waits for StrUtils, which the product says it is reading; it shows once StrUtils has arrived.
        EXPECT_TRUE(WaitWhileUnitsAreRead([] { return ShownHint().find("ReverseString") != std::string::npos; },
                                          [&] { return units->Reading("StrUtils"); }))
            << "no hint of ReverseString";
        tessel::CancelHint();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
