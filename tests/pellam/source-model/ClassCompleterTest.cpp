/*
 * Checks how a class in Pascal source is completed: missing fields and property accessors are
 * declared, bodies without a declaration get one, and declarations without a body get an empty
 * body. CompleteIn runs a completion on a fresh module and returns the module with the name that
 * Complete gave back; Replaced builds the expected text from the source by naming just what
 * changes. Where whole texts are compared, a stray blank line or a changed indent fails the test
 * too. Further tests cover refusals, ancestors that form a ring, conditional classes and the
 * lookup of a class by position.
 */
#include <gmock/gmock.h>

#include "base/Text.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/updaters/Completers.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tests/support/TextModule.h"

using namespace pellam;
using testing::ElementsAre;

namespace {

// Count names neither reader nor writer, Items has a parameter, Left hands an index to its
// accessors, and Top goes straight to a field. TBase has bodies for Run and Destroy, while its
// Step is abstract and it has no Size; this decides where inherited is written into the new
// bodies.
constexpr std::string_view Properties = R"(unit U;
interface
type
  TBase = class
    procedure Run; virtual;
    procedure Step; virtual; abstract;
    destructor Destroy; override;
  end;
  TFoo = class(TBase)
  private
    FName: string;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Run; override;
    procedure Step; override;
    function Size: Integer; override;
    property Name: string read FName write SetName;
    property Count: Integer;
    property Items[I: Integer]: string;
    property Left: Integer index 0 read GetCoord write SetCoord stored IsCoordStored;
    property Top: Integer read FTop write FTop stored True;
  end;
implementation
procedure TBase.Run;
begin
end;
destructor TBase.Destroy;
begin
end;
end.
)";

// TOuter is incomplete in both directions: Delta is declared without a body, while Charlie, Echo
// and Make have bodies without a declaration. Its property reads GetValue, which TBase already
// has.
constexpr std::string_view Methods = R"(unit U;
interface
type
  TBase = class
  protected
    function GetValue: Integer;
  end;
  TOuter = class(TBase)
  public
    type
      TInner = class
        procedure Go;
      end;
    procedure Alpha;
    procedure Delta;
    property Value: Integer read GetValue;
  end;
implementation
function TBase.GetValue: Integer;
begin
  Result := 0;
end;

procedure TOuter.Alpha;
begin
end;

procedure TOuter.Charlie;
begin
end;

procedure TOuter.Echo;
begin
end;

constructor TOuter.Make;
begin
end;

end.
)";

struct TCompletion {
    Ref<TTextModule> Module;
    std::string Result;
};

// Line breaks are adjusted before the module is built, so one source can be run with both kinds.
// An exception from Complete passes through and no module comes back, so the test of a failed
// completion builds its own.
TCompletion CompleteIn(std::string_view source, std::string_view className, std::string_view lineBreak = "\n") {
    auto module = New<TTextModule>(AdjustLineBreaks(source, lineBreak));
    auto completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
    std::string result = completer->Complete(className);
    return {module, result};
}

std::string Replaced(std::string_view source,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> changes) {
    std::string text(source);
    for (const auto& [from, to] : changes) {
        // A part that is not found would leave the text as it was, and the expectation would
        // quietly lose that change. Changes are made in order, each on the text that the earlier
        // ones left.
        EXPECT_NE(text.find(from), std::string::npos) << from;
        text = ReplaceStr(text, from, to);
    }
    return text;
}

TEST(ClassCompleter, FinishesPropertiesAndImplementsWhatIsOnlyDeclared) {
    // Among the new declarations fields come first, then methods by name. Count gets FCount and
    // SetCount, whose body can assign the field; Items has a parameter and no single field, so it
    // gets GetItems and SetItems. Left passes an index, so its three accessors take one, and Top
    // needs just FTop. The twelve new bodies are sorted by name too. Run begins with inherited and
    // Destroy ends with it; Step and Size have none, since TBase has no body of theirs to call.
    const std::string expected = Replaced(
        Properties,
        {
            {"    FName: string;\n", R"(    FName: string;
    FCount: Integer;
    FTop: Integer;
    function GetCoord(const Index: Integer): Integer;
    function GetItems(I: Integer): string;
    function IsCoordStored(const Index: Integer): Boolean;
    procedure SetCoord(const Index, Value: Integer);
    procedure SetCount(const Value: Integer);
    procedure SetItems(I: Integer; const Value: string);
    procedure SetName(const Value: string);
)"},
            {"property Count: Integer;", "property Count: Integer read FCount write SetCount;"},
            {"property Items[I: Integer]: string;", "property Items[I: Integer]: string read GetItems write SetItems;"},
            {"begin\nend;\nend.", R"(begin
end;
{ TFoo }

constructor TFoo.Create;
begin

end;

destructor TFoo.Destroy;
begin

  inherited;
end;

function TFoo.GetCoord(const Index: Integer): Integer;
begin

end;

function TFoo.GetItems(I: Integer): string;
begin

end;

function TFoo.IsCoordStored(const Index: Integer): Boolean;
begin

end;

procedure TFoo.Run;
begin
  inherited;

end;

procedure TFoo.SetCoord(const Index, Value: Integer);
begin

end;

procedure TFoo.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

procedure TFoo.SetItems(I: Integer; const Value: string);
begin

end;

procedure TFoo.SetName(const Value: string);
begin
  FName := Value;
end;

function TFoo.Size: Integer;
begin

end;

procedure TFoo.Step;
begin

end;

end.)"},
        });
    for (std::string_view lineBreak : {"\n", "\r\n"}) {
        const auto [module, result] = CompleteIn(Properties, "TFoo", lineBreak);
        EXPECT_EQ(module->Text, AdjustLineBreaks(expected, lineBreak));
        // Create sorts first among the twelve new bodies; in the tests that check a result other
        // than an empty one, it is the name of the first body written.
        EXPECT_EQ(result, "Create");
        EXPECT_EQ(module->UndoSteps, 1) << "one step of undo takes back the whole completion";
    }
}

TEST(ClassCompleter, DeclaresWhatIsOnlyImplementedAndPlacesNewBodiesByName) {
    // Charlie and Echo, found only as bodies, are declared in a new private section, while Make, a
    // constructor, goes into the public one. Delta's body is placed by name between those of
    // Charlie and Echo. TInner stays as it is, since a nested class is completed on its own.
    const auto [module, result] = CompleteIn(Methods, "TOuter");
    EXPECT_EQ(
        module->Text,
        Replaced(
            Methods,
            {
                {"(TBase)\n  public\n",
                 "(TBase)\n  private\n    procedure Charlie;\n    procedure Echo;\n  public\n    constructor Make;\n"},
                {"procedure TOuter.Echo;", "procedure TOuter.Delta;\nbegin\n\nend;\n\nprocedure TOuter.Echo;"},
            }))
        << "a reader that an ancestor has is not declared again";
    EXPECT_EQ(result, "Delta");

    // TInner has no body yet for the new one to stand beside, so it goes to the end of the section
    // under a comment with the class's full name. Delta needed no such comment, as TOuter had
    // bodies.
    const auto nested = CompleteIn(Methods, "TOuter.TInner");
    EXPECT_EQ(nested.Module->Text,
              Replaced(Methods,
                       {
                           {"begin\nend;\n\nend.",
                            "begin\nend;\n\n{ TOuter.TInner }\n\nprocedure TOuter.TInner.Go;\nbegin\n\nend;\n\nend."},
                       }));
    EXPECT_EQ(nested.Result, "Go");
}

// A program's main block comes after its declarations: a new body whose name sorts after the others still stands
// beside them, not after the program's variables.
TEST(ClassCompleter, PlacesANewBodyThatSortsLastAfterTheLastOneInAProgram) {
    constexpr std::string_view program = R"(program P;

type
  TSquare = class
    function Area: Double;
    procedure Grow;
  end;

function TSquare.Area: Double;
begin
  Result := 0;
end;

var
  S: TSquare;

begin
end.
)";
    const auto [module, result] = CompleteIn(program, "TSquare");
    EXPECT_EQ(module->Text, Replaced(program, {{"  Result := 0;\nend;\n\n",
                                                "  Result := 0;\nend;\n\nprocedure TSquare.Grow;\nbegin\n\nend;\n\n"}}));
    EXPECT_EQ(result, "Grow");
}

TEST(ClassCompleter, ChangesNothingWhenItCannot) {
    const auto unknown = CompleteIn(Methods, "TMissing");
    EXPECT_EQ(unknown.Module->Text, Methods);
    EXPECT_EQ(unknown.Result, "");

    // GetValue, the one method of TBase, is declared and has its body. UndoSteps stays at 0, so a
    // completion with nothing to add leaves no empty step to undo.
    const auto complete = CompleteIn(Replaced(Methods, {{"    procedure Delta;\n", ""},
                                                        {"Charlie", "Alpha"},
                                                        {"Echo", "Alpha"},
                                                        {"constructor TOuter.Make", "procedure TOuter.Alpha"}}),
                                     "TBase");
    EXPECT_EQ(complete.Result, "") << "nothing to add";
    EXPECT_EQ(complete.Module->UndoSteps, 0);

    // Statements follow the body of Alpha, so where it ends is in doubt.
    const std::string broken = Replaced(Methods, {{"procedure TOuter.Alpha;\nbegin\nend;",
                                                   "procedure TOuter.Alpha;\nbegin\n  Run;\nend;\n  Stop;\nend;"}});
    auto module = New<TTextModule>(broken);
    auto completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
    std::string message;
    try {
        completer->Complete("TOuter");
    } catch (const Exception& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "Cannot complete a class with incomplete method implementations");
    // The declaration reads procedure Alpha, without the class name, so the first match is the
    // heading of the body in doubt, and that is the place shown.
    EXPECT_EQ(module->ShownPos, static_cast<int>(broken.find("procedure TOuter.Alpha")));
    EXPECT_EQ(module->Text, broken);
}

TEST(ClassCompleter, PutsANewPrivateSectionFirst) {
    // FQ in TD stands before any visibility word. Once a private section is put ahead of it, the
    // word published has to follow, or FQ would become private. TC has no such members and gets no
    // such word. Both properties name only a reader, so a field is enough and no setter appears.
    constexpr std::string_view source = R"(unit U;
interface
type
  TC = class
  public
    property P: Integer read FP;
  end;
  TD = class
    FQ: Integer;
  public
    property P: Integer read FP;
  end;
implementation
end.
)";
    EXPECT_EQ(CompleteIn(source, "TC").Module->Text,
              Replaced(source, {{"TC = class\n", "TC = class\n  private\n    FP: Integer;\n"}}))
        << "no empty section for members that are not there, and a read-only property stays so";
    EXPECT_EQ(CompleteIn(source, "TD").Module->Text,
              Replaced(source, {{"TD = class\n", "TD = class\n  private\n    FP: Integer;\n  published\n"}}))
        << "the members before the first visibility word keep theirs";
}

TEST(ClassCompleter, KeepsTheMembersOfNewSectionsThatBeginTogetherApart) {
    // Both types need a new section at either end: private for FSize and SetSize ahead of the old
    // members, and public for the constructor, which exists only as a body. The old members then
    // need a word of their own in between, published in TC and public in TR.
    constexpr std::string_view source = R"(unit U;
interface
type
  TC = class
    FA: Integer;
    property Size: Integer;
  end;
  TR = record
    A: Integer;
    property Size: Integer;
  end;
implementation
constructor TC.Create;
begin
end;
constructor TR.Create(X: Integer);
begin
end;
end.
)";
    const struct {
        std::string_view ClassName, Completed;
    } cases[] = {
        {"TC",
         "  TC = class\n  private\n    FSize: Integer;\n    procedure SetSize(const Value: Integer);\n  published\n"
         "    FA: Integer;\n    property Size: Integer read FSize write SetSize;\n  public\n    constructor Create;\n"
         "  end;\n"},
        // A record has no published section, and its fields may not follow a method of the same section.
        {"TR",
         "  TR = record\n  private\n    FSize: Integer;\n    procedure SetSize(const Value: Integer);\n  public\n"
         "    A: Integer;\n    property Size: Integer read FSize write SetSize;\n  public\n"
         "    constructor Create(X: Integer);\n  end;\n"},
    };
    for (const auto& [className, completed] : cases) {
        const std::string text = CompleteIn(source, className).Module->Text;
        EXPECT_NE(text.find(completed), std::string::npos) << text;
    }
}

TEST(ClassCompleter, NamesAGenericClassWithItsParametersAndWithoutTheirConstraints) {
    constexpr std::string_view source = R"(unit U;
interface
type
  TBox<T: class> = class
    function Get: T;
  end;
implementation
end.
)";
    auto module = New<TTextModule>(std::string(source));
    auto completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
    // The name drops the constraint, TBox<T> for TBox<T: class>, as the heading of a body spells
    // it. Complete has to accept the very name that ClassByPosition returns.
    const std::string className = completer->ClassByPosition(static_cast<int>(source.find("function Get")));
    EXPECT_EQ(className, "TBox<T>");
    EXPECT_EQ(completer->Complete(className), "Get");
    EXPECT_EQ(module->Text, Replaced(source, {{"implementation\n",
                                               "implementation\n{ TBox<T> }\n\n"
                                               "function TBox<T>.Get: T;\nbegin\n\nend;\n\n"}}));
}

TEST(ClassCompleter, GivesAClassPropertyAClassFieldAndStaticAccessors) {
    // The field becomes a class var and the setter a class procedure, so that the property works
    // without an instance. The word static stands in the declaration alone; the heading of the
    // body leaves it out.
    constexpr std::string_view source = R"(unit U;
interface
type
  TE = class
  public
    class property Count: Integer;
  end;
implementation
end.
)";
    EXPECT_EQ(CompleteIn(source, "TE").Module->Text,
              Replaced(source, {{"TE = class\n",
                                 "TE = class\n  private\n    class var FCount: Integer;\n"
                                 "    class procedure SetCount(const Value: Integer); static;\n"},
                                {"property Count: Integer;", "property Count: Integer read FCount write SetCount;"},
                                {"implementation\n",
                                 "implementation\n{ TE }\n\nclass procedure TE.SetCount(const Value: Integer);\n"
                                 "begin\n  FCount := Value;\nend;\n\n"}}));
}

TEST(ClassCompleter, AddsAChosenDeclarationForTheCallerToCommit) {
    auto module = New<TTextModule>(std::string(Methods));
    auto completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
    TClassSymbol* symbol = completer->ClassSymbolByPosition(static_cast<int>(Methods.find("procedure Delta")));
    ASSERT_TRUE(symbol);
    // The declaration begins with \r\n while the module uses \n, and the expected text has \n: the
    // break is brought into line by the time of the commit. TOuter has no protected section, so
    // one is made ahead of public.
    completer->AddClassDecl(*symbol, "\r\n    procedure Paint; override;", "Paint", TAccess::Protected);
    EXPECT_EQ(module->Text, Methods) << "nothing before the commit";
    completer->CommitUpdates(TCommitKind::Undoable);
    EXPECT_EQ(module->Text, Replaced(Methods, {{"(TBase)\n  public\n",
                                                "(TBase)\n  protected\n    procedure Paint; override;\n  public\n"}}));
}

TEST(ClassCompleter, EndsOnAncestorsThatNameEachOther) {
    // TA descends from TB and TB from TA. A reader is looked for in the ancestors before it is
    // declared, so the search has to notice that it comes round again, or it would not end. GetX
    // is found nowhere and is written for TA.
    constexpr std::string_view source = R"(unit U;
interface
type
  TA = class(TB)
    property X: Integer read GetX;
  end;
  TB = class(TA)
  end;
implementation
end.
)";
    const auto [module, result] = CompleteIn(source, "TA");
    EXPECT_EQ(result, "GetX");
    EXPECT_NE(module->Text.find("function TA.GetX: Integer;"), std::string::npos) << module->Text;
}

TEST(ClassCompleter, FindsAClassThatAConditionDeclaresOnceTheUnitItAsksAboutHasBeenRead) {
    // A null set stands for a unit whose names are not known yet, which differs from an empty set.
    // The finder captures this variable by reference, so a later assignment changes its answer
    // without a new finder.
    std::shared_ptr<const TTextSet> declared;  // Shapes is being read.
    SetUnitNamesFinder(
        New<TUnitNamesFunction>([&](std::string_view unit, std::string_view) -> std::shared_ptr<const TTextSet> {
            return SameText(unit, "Shapes") ? declared : std::make_shared<const TTextSet>();
        }));
    auto module = New<TTextModule>(
        "unit U;\ninterface\nuses Shapes;\ntype\n{$IF declared(TThing)}\n"
        "  TShown = class\n    procedure Paint;\n  end;\n{$ENDIF}\nimplementation\nend.\n");
    EXPECT_FALSE(ManagerCache().GetUnitManager(module)->FindClass("TShown"));
    declared = std::make_shared<const TTextSet>(TTextSet{"TThing"});
    // The module's text is the same as at the first call, so a manager kept by text alone would
    // still miss TShown. What the condition was told about Shapes has to count as well.
    EXPECT_TRUE(ManagerCache().GetUnitManager(module)->FindClass("TShown"));
    // The finder refers to a local variable, so it is taken out before the test ends, and the
    // cache is emptied so that no manager read under it serves a later test.
    SetUnitNamesFinder(nullptr);
    ManagerCache().Clear();
}

TEST(ClassCompleter, FindsTheClassAtAPlace) {
    auto module = New<TTextModule>(std::string(Methods));
    auto completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
    const auto at = [&](std::string_view text) { return static_cast<int>(Methods.find(text)); };
    const struct {
        int Position;
        std::string ByPosition, Innermost;
    } cases[] = {
        {at("procedure Go"), "TOuter.TInner", "TOuter.TInner"},
        {at("procedure Alpha;"), "TOuter", "TOuter"},
        {at("Result := 0"), "TBase", ""},  // in a method body: only by position
        {at("interface"), "", ""},
        {0, "", ""},
    };
    for (const auto& [position, byPosition, innermost] : cases) {
        EXPECT_EQ(completer->ClassByPosition(position), byPosition) << position;
        const TClassSymbol* symbol = completer->ClassSymbolByPosition(position);
        EXPECT_EQ(symbol ? symbol->FullName() : "", innermost) << position;
    }
    EXPECT_THAT(completer->GetClasses(), ElementsAre("TBase", "TOuter", "TOuter.TInner"));
}

}  // namespace

// Begin and end still pair up in these bodies, unlike in the class that is refused above; what is
// unfinished is a declaration ahead of begin. The end of each body is therefore not in doubt, and
// the completion has to go through.
TEST(ClassCompleter, CompletesAClassWhileAnotherRoutineHasAHalfTypedLocal) {
    // The locals of one of the class's own methods, and of another class's, each still being typed.
    const struct {
        std::string_view From, To;
    } cases[] = {
        {"procedure TOuter.Alpha;\nbegin", "procedure TOuter.Alpha;\nvar\n  Count: \nbegin"},
        {"procedure TOuter.Alpha;\nbegin", "procedure TOuter.Alpha;\nvar\n  Count\nbegin"},
        {"procedure TOuter.Alpha;\nbegin", "procedure TOuter.Alpha;\nconst\n  Limit = \nbegin"},
        {"procedure TOuter.Alpha;\nbegin", "procedure TOuter.Alpha;\nvar\n  Shape: TShape; !!\nbegin"},
        {"function TBase.GetValue: Integer;\nbegin", "function TBase.GetValue: Integer;\nvar\n  Count: Int\nbegin"},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(to);
        // An exception becomes a failure of this row, so the rows after it still run.
        try {
            const auto completed = CompleteIn(Replaced(Methods, {{from, to}}), "TOuter");
            EXPECT_NE(completed.Module->Text.find("procedure TOuter.Delta;"), std::string::npos);
        } catch (const Exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}
