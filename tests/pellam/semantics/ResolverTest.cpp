#include <gmock/gmock.h>

#include <span>

#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tests/pellam/semantics/ForwardClassSource.h"

namespace pellam::semantics {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

constexpr std::string_view SystemUnit = R"(unit System;
interface
type
  TObject = class
  public
    constructor Create;
    destructor Destroy; virtual;
    function ClassName: string;
  end;
  TClass = class of TObject;
  Integer = longint;
  AnsiString = string[255];
procedure WriteLn(const S: string);
implementation
end.
)";

constexpr std::string_view ClassesUnit = R"(unit Classes;
interface
type
  TStrings = class
  private
    FUpdateCount: Integer;
  protected
    function Get(Index: Integer): string; virtual; abstract;
  public
    function Add(const S: string): Integer; virtual;
    { The number of strings. }
    property Count: Integer read GetCount;
    property Strings[Index: Integer]: string read Get write Put; default;
  end;
  TStringList = class(TStrings)
  strict private
    FSorted: Boolean;
  protected
    procedure Changed; virtual;
  public
    procedure Sort; virtual;
    property Sorted: Boolean read FSorted write SetSorted;
  end;
implementation
end.
)";

constexpr std::string_view SysUtilsUnit = R"(unit SysUtils;
interface
type
  Exception = class(TObject)
  public
    Message: string;
  end;
function Format(const Fmt: string; const Args: array of const): string; overload;
function Format(const Fmt: string; const Args: array of const; Settings: Integer): string; overload;
function IntToStr(Value: Integer): string;
implementation
end.
)";

/// A body for a unit's head with "‹›" after a dot, and names that the members there include and lack.
struct TMemberCase {
    std::string_view Name;
    std::string_view Body;
    std::vector<std::string> Listed, NotListed;
};

/// Units by name, each parsed from its text; the one asked about has "‹›" at the position.
class ResolverTest : public testing::Test {
protected:
    std::map<std::string, std::string> Units{{"system", std::string(SystemUnit)},
                                             {"classes", std::string(ClassesUnit)},
                                             {"sysutils", std::string(SysUtilsUnit)}};

    TUnitLookup Lookup() {
        return [this](std::string_view name) -> std::shared_ptr<const TCodeUnit> {
            auto it = Units.find(ormic::insight::IdentKey(name));
            if (it == Units.end())
                return nullptr;
            return ParseUnitModel(it->second, it->first + ".pas").Unit;
        };
    }

    TPositionAnswer Ask(std::string_view marked) {
        const auto at = marked.find("‹›");
        std::string text(marked);
        text.erase(at, std::string_view("‹›").size());
        FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
        return FResolver->At(int(at));
    }

    /// Each body after the head asks for the members after its dot.
    void ExpectMembers(std::string_view head, std::span<const TMemberCase> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            const auto answer = Ask(std::string(head) + std::string(c.Body));
            EXPECT_EQ(answer.Kind, TPositionKind::Member);
            const auto names = Names(answer.Symbols);
            EXPECT_THAT(names, IsSupersetOf(c.Listed));
            for (const auto& name : c.NotListed)
                EXPECT_THAT(names, Not(Contains(name)));
        }
    }

    static std::vector<std::string> Names(const std::vector<const TCodeSymbol*>& symbols) {
        std::vector<std::string> names;
        for (auto* s : symbols)
            names.push_back(s->Name);
        return names;
    }

    std::unique_ptr<TResolver> FResolver;
};

constexpr std::string_view Head = R"(unit Main;
interface
uses Classes, SysUtils;
type
  TPoint = record
    X, Y: Integer;
  end;
  PPoint = ^TPoint;
  TPoints = array of TPoint;
  TShape = class(TStringList)
  private
    FName: string;
    FOrigin: TPoint;
    FPoints: TPoints;
    function GetOrigin: PPoint;
  public
    procedure Draw(Scale: Integer; const Title: string = 'x');
    function Clone: TShape;
    property Origin: PPoint read GetOrigin;
  end;
implementation
)";

TEST_F(ResolverTest, MembersAfterADot) {
    const TMemberCase cases[] = {
        {"variable of a compiled-in class",
         "procedure Run;\nvar L: TStringList;\nbegin\n  L.‹›\nend;\nend.\n",
         {"Add", "Count", "Sorted", "Strings", "Sort", "ClassName", "Create"},
         {"Changed", "Get", "FSorted", "FUpdateCount"}},
        {"Self inside a method",
         "procedure TShape.Draw(Scale: Integer; const Title: string);\nbegin\n  Self.‹›\nend;\nend.\n",
         {"FName", "Draw", "Changed", "Get", "Add"},
         {"FSorted", "FUpdateCount"}},
        {"record field of a dynamic array element",
         "procedure TShape.Draw(Scale: Integer; const Title: string);\nbegin\n  FPoints[0].‹›\nend;\nend.\n",
         {"X", "Y"},
         {"FName"}},
        {"property, index, pointer and field",
         "procedure Run(S: TShape);\nbegin\n  S.Clone.Origin^.‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"a cast",
         "procedure Run(O: TObject);\nbegin\n  TShape(O).‹›\nend;\nend.\n",
         {"Draw", "Clone", "Sorted", "FName"},
         {"Changed"}},
        {"an as cast", "procedure Run(O: TObject);\nbegin\n  (O as TShape).‹›\nend;\nend.\n", {"Draw", "Clone"}, {}},
        {"an as cast to a compiled-in class",
         "procedure Run(O: TObject);\nbegin\n  ( O as TStringList ).‹›\nend;\nend.\n",
         {"Add", "Sorted"},
         {}},
        {"an as cast of an as cast's member",
         "procedure Run(O: TObject);\nbegin\n  ((O as TShape).Clone as TStringList).‹›\nend;\nend.\n",
         {"Add", "Sorted"},
         {"Draw"}},
        {"an as cast to a qualified name",
         "procedure Run(O: TObject);\nbegin\n  (O as Main.TShape).‹›\nend;\nend.\n",
         {"Draw", "Clone"},
         {}},
        {"a member of an as cast",
         "procedure Run(O: TObject);\nbegin\n  (O as TShape).Clone.‹›\nend;\nend.\n",
         {"Draw", "Clone"},
         {}},
        {"inside with on an as cast",
         "procedure Run(O: TObject);\nbegin\n  with O as TShape do\n    Clone.‹›\nend;\nend.\n",
         {"Draw"},
         {}},
        {"inside with on an as cast in brackets",
         "procedure Run(O: TObject);\nbegin\n  with (O as TShape) do\n    Clone.‹›\nend;\nend.\n",
         {"Draw"},
         {}},
        {"inside with on a cast",
         "procedure Run(O: TObject);\nbegin\n  with TShape(O) do\n    Clone.‹›\nend;\nend.\n",
         {"Draw"},
         {}},
        {"a cast in brackets",
         "procedure Run(O: TObject);\nbegin\n  (TShape(O)).Clone.‹›\nend;\nend.\n",
         {"Draw", "Clone"},
         {}},
        {"a function's result, called with brackets",
         "function Make: TShape;\nbegin\nend;\nprocedure Run;\nbegin\n  Make().‹›\nend;\nend.\n",
         {"Draw", "Clone"},
         {}},
        {"a unit's name",
         "procedure Run;\nbegin\n  SysUtils.‹›\nend;\nend.\n",
         {"Format", "IntToStr", "Exception"},
         {"TStringList"}},
        {"a default array property",
         "procedure Run(L: TList);\nvar S: TShape;\nbegin\n  S[0].‹›\nend;\nend.\n",
         {},
         {"X"}},
        {"inside with", "procedure Run(P: TPoint);\nbegin\n  with P do\n    X.‹›\nend;\nend.\n", {}, {"Draw"}},
        {"a parameter whose type a macro names",
         "{$macro on}{$define TheShape := TShape}\nprocedure Run(S: TheShape);\nbegin\n  S.‹›\nend;\nend.\n",
         {"Draw", "Clone"},
         {}},
        {"partial name after the dot",
         "procedure Run;\nvar L: TStringList;\nbegin\n  L.So‹›\nend;\nend.\n",
         {"Sort", "Sorted", "Add"},
         {}},
    };
    ExpectMembers(Head, cases);
}

constexpr std::string_view FeaturesHead = R"(unit Main;
interface
uses Classes;
type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
  TPoint = record
    X, Y: Integer;
  end;
  PPoint = ^TPoint;
  TPointHelper = record helper for TPoint
    function Length: Integer;
  end;
  TStringsHelper = class helper for TStrings
    procedure AddPair(const Name, Value: string);
  end;
  TStrHelper = type helper for string
    function Upper: string;
  end;
  TShape = class
  private
    FName: string;
    function GetName: string;
  public
    class var Count: Integer;
    constructor Create(const Name: string);
    function Area: Integer; overload;
    function Area(Scale: Integer): Integer; overload;
    property Name: string read GetName;
    property Corner: TPoint read FCorner;
  end;
  TShapeClass = class of TShape;
implementation
)";

TEST_F(ResolverTest, MembersOfEachKindOfType) {
    const TMemberCase cases[] = {
        {"Result inside a function",
         "function Make: TShape;\nbegin\n  Result.‹›\nend;\nend.\n",
         {"Area", "Name", "Create"},
         {"X"}},
        {"a property read by a function",
         "procedure Run(S: TShape);\nbegin\n  S.Corner.‹›\nend;\nend.\n",
         {"X", "Y", "Length"},
         {"Area"}},
        {"a record helper adds to the record",
         "procedure Run(P: TPoint);\nbegin\n  P.‹›\nend;\nend.\n",
         {"X", "Y", "Length"},
         {}},
        {"a class helper reaches descendants",
         "procedure Run(L: TStringList);\nbegin\n  L.‹›\nend;\nend.\n",
         {"AddPair", "Add", "Sorted"},
         {}},
        {"a type helper for string", "procedure Run(S: string);\nbegin\n  S.‹›\nend;\nend.\n", {"Upper"}, {}},
        {"a string list's strings",
         "procedure Run(L: TStringList);\nbegin\n  L.Strings[0].‹›\nend;\nend.\n",
         {"Upper"},
         {"Add"}},
        {"an exception handler's variable",
         "procedure Run;\nbegin\n  try\n  except\n    on E: TShape do\n      E.‹›\n  end;\nend;\nend.\n",
         {"Area"},
         {}},
        {"a handler's block",
         "procedure Run;\nbegin\n  try\n  except\n    on E: TShape do\n    begin\n      E.Area;\n      E.‹›\n    "
         "end;\n  end;\n"
         "end;\nend.\n",
         {"Area"},
         {}},
        {"a later handler's variable of the same name",
         "procedure Run;\nbegin\n  try\n  except\n    on E: TShape do E.Area;\n    on E: TPoint do\n      E.‹›\n  "
         "end;\nend;\n"
         "end.\n",
         {"X"},
         {"Area"}},
        {"an enumeration's values",
         "procedure Run;\nbegin\n  TColor.‹›\nend;\nend.\n",
         {"clRed", "clGreen", "clBlue"},
         {"X"}},
        {"a set has no members", "procedure Run(C: TColors);\nbegin\n  C.‹›\nend;\nend.\n", {}, {"clRed"}},
        {"a cast to a pointer, dereferenced",
         "procedure Run(Q: Pointer);\nbegin\n  PPoint(Q)^.‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"a pointer to a record without the caret",
         "procedure Run(Q: PPoint);\nbegin\n  Q.‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"a class reference has no instance fields",
         "procedure Run(C: TShapeClass);\nbegin\n  C.‹›\nend;\nend.\n",
         {"Create", "Count", "Area"},
         {"FName"}},
        {"a class reference's constructor gives an instance",
         "procedure Run(C: TShapeClass);\nbegin\n  C.Create('a').‹›\nend;\nend.\n",
         {"Name", "Area"},
         {}},
        {"a nested routine sees the outer one's locals",
         "procedure Run;\nvar S: TShape;\n  procedure Inner;\n  begin\n    S.‹›\n  end;\nbegin\nend;\nend.\n",
         {"Area"},
         {}},
        {"an overloaded function's result",
         "procedure Run(S: TShape);\nbegin\n  S.Area(2).‹›\nend;\nend.\n",
         {},
         {"Area"}},
    };
    ExpectMembers(FeaturesHead, cases);
}

TEST_F(ResolverTest, AnUnfinishedDotLeavesTheBlocksAroundItWhole) {
    // The word after "L." on the next line is "end" itself, not a member being typed.
    const auto answer = Ask(std::string(FeaturesHead) + R"(procedure Run;
var S: TShape;
  procedure Inner;
  begin
    S.
  end;
begin
end;
procedure Later(P: TPoint);
begin
  P.‹›
end;
end.
)");
    EXPECT_EQ(FResolver->Unit().Unit->Error, "");
    EXPECT_THAT(Names(answer.Symbols), IsSupersetOf({"X", "Y"}));
    EXPECT_THAT(Names(answer.Symbols), Not(Contains("Area")));
}

TEST_F(ResolverTest, GenericsAreSpecialisedByTheirArguments) {
    Units["gen"] = R"(unit Gen;
interface
type
  TList<T> = class
  private
    FItems: array of T;
    function GetItem(Index: Integer): T;
  public
    function Add(const Value: T): Integer;
    function First: T;
    property Items[Index: Integer]: T read GetItem; default;
  end;
  TObjectList<T: class> = class(TList<T>)
    OwnsObjects: Boolean;
  end;
  TPair<K, V> = record
    Key: K;
    Value: V;
  end;
  generic TFpList<T> = class
    function Last: T;
  end;
implementation
end.
)";
    const std::string head = R"(unit Main;
interface
uses Gen;
type
  TPoint = record
    X, Y: Integer;
  end;
  TShape = class
    procedure Draw;
  end;
  TPointList = TList<TPoint>;
  TOwnPoints = class(TList<TPoint>)
    procedure Go;
  end;
  TFpPoints = specialize TFpList<TPoint>;
implementation
)";
    const TMemberCase cases[] = {
        {"a function's result",
         "procedure Run(L: TList<TPoint>);\nbegin\n  L.First.‹›\nend;\nend.\n",
         {"X", "Y"},
         {"Add"}},
        {"the default property", "procedure Run(L: TList<TPoint>);\nbegin\n  L[0].‹›\nend;\nend.\n", {"X", "Y"}, {}},
        {"an array property", "procedure Run(L: TList<TPoint>);\nbegin\n  L.Items[1].‹›\nend;\nend.\n", {"X", "Y"}, {}},
        {"an ancestor specialised by the descendant",
         "procedure Run(L: TObjectList<TShape>);\nbegin\n  L.First.‹›\nend;\nend.\n",
         {"Draw"},
         {"X"}},
        {"two parameters", "procedure Run(P: TPair<string, TShape>);\nbegin\n  P.Value.‹›\nend;\nend.\n", {"Draw"}, {}},
        {"an alias of a specialisation",
         "procedure Run(L: TPointList);\nbegin\n  L.First.‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"specialize", "procedure Run(L: TFpPoints);\nbegin\n  L.Last.‹›\nend;\nend.\n", {"X", "Y"}, {}},
        {"nested arguments",
         "procedure Run(L: TList<TList<TPoint>>);\nbegin\n  L.First[0].‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"with on a specialisation",
         "procedure Run(L: TList<TPoint>);\nbegin\n  with L do\n    First.‹›\nend;\nend.\n",
         {"X", "Y"},
         {}},
        {"a method of a descendant", "procedure TOwnPoints.Go;\nbegin\n  First.‹›\nend;\nend.\n", {"X", "Y"}, {}},
        {"the generic's own members",
         "procedure Run(L: TList<TPoint>);\nbegin\n  L.‹›\nend;\nend.\n",
         {"Add", "First", "Items"},
         {"FItems", "X"}},
        {"too few arguments answer nothing wrong",
         "procedure Run(P: TPair<TShape>);\nbegin\n  P.Value.‹›\nend;\nend.\n",
         {},
         {"Draw"}},
    };
    ExpectMembers(head, cases);
    // The members say what they are for the specialisation: `First: TShape`, not `First: T`.
    const auto answer = Ask(head + "procedure Run(L: TObjectList<TShape>);\nbegin\n  L.‹›\nend;\nend.\n");
    std::map<std::string, std::string> types;
    for (auto* s : answer.Symbols) {
        const auto bound = answer.TypeArguments.find(s);
        const std::string type = s->Routine ? TypeText(s->Routine->Result) : TypeText(s->Type);
        types[s->Name] = bound == answer.TypeArguments.end() ? type : BindTypeArguments(type, bound->second);
    }
    EXPECT_EQ(types["First"], "TShape");
    EXPECT_EQ(types["Items"], "TShape");
    EXPECT_EQ(types["OwnsObjects"], "Boolean");
    EXPECT_EQ(BindTypeArguments("function(const Value: T; Ts: TArray<T>): T", {{"T", "TPoint"}}),
              "function(const Value: TPoint; Ts: TArray<TPoint>): TPoint");
}

TEST_F(ResolverTest, GenericNamesMatchOnlyGenericsWithAsManyParameters) {
    Units["gen"] = R"(unit Gen;
interface
type
  TList<T> = class
    function First: T;
  end;
  TDuo<T> = record
    One: T;
  end;
  TDuo<K, V> = record
    Key: K;
    Value: V;
  end;
implementation
end.
)";
    Units["oldlists"] = R"(unit OldLists;
interface
type
  TList = class
    function Get(Index: Integer): Pointer;
  end;
  TDuo = record
    Plain: Integer;
  end;
implementation
end.
)";
    // OldLists comes last, so its plain names hide those of Gen for a reference without arguments.
    const std::string head = R"(unit Main;
interface
uses Gen, OldLists;
type
  TPoint = record
    X, Y: Integer;
  end;
  TShape = class
    procedure Draw;
  end;
implementation
)";
    const TMemberCase cases[] = {
        {"a generic passes over a plain type of its name",
         "procedure Run(L: TList<TPoint>);\nbegin\n  L.‹›\nend;\nend.\n",
         {"First"},
         {"Get"}},
        {"and is specialised", "procedure Run(L: TList<TPoint>);\nbegin\n  L.First.‹›\nend;\nend.\n", {"X"}, {}},
        {"a plain name passes over the generic",
         "procedure Run(L: TList);\nbegin\n  L.‹›\nend;\nend.\n",
         {"Get"},
         {"First"}},
        {"one parameter",
         "procedure Run(D: TDuo<TShape>);\nbegin\n  D.‹›\nend;\nend.\n",
         {"One"},
         {"Key", "Value", "Plain"}},
        {"two parameters",
         "procedure Run(D: TDuo<TPoint, TShape>);\nbegin\n  D.Value.‹›\nend;\nend.\n",
         {"Draw"},
         {"X"}},
        {"two parameters' own members",
         "procedure Run(D: TDuo<TPoint, TShape>);\nbegin\n  D.‹›\nend;\nend.\n",
         {"Key", "Value"},
         {"One", "Plain"}},
        {"a qualified generic",
         "procedure Run(L: Gen.TList<TPoint>);\nbegin\n  L.‹›\nend;\nend.\n",
         {"First"},
         {"Get"}},
        {"three parameters name nothing",
         "procedure Run(D: TDuo<TPoint, TShape, TPoint>);\nbegin\n  D.‹›\nend;\nend.\n",
         {},
         {"One", "Key", "Value", "Plain"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto names = Names(Ask(head + std::string(c.Body)).Symbols);
        EXPECT_THAT(names, IsSupersetOf(c.Listed));
        for (const auto& name : c.NotListed)
            EXPECT_THAT(names, Not(Contains(name)));
    }
    // While the unit that declares the generic is not read yet, the generic names nothing: no plain list's members.
    Units.erase("gen");
    const auto unread = Names(Ask(head + "procedure Run(L: TList<TPoint>);\nbegin\n  L.‹›\nend;\nend.\n").Symbols);
    EXPECT_THAT(unread, Not(Contains("Get")));
    EXPECT_THAT(unread, Not(Contains("First")));
}

TEST_F(ResolverTest, PartialNameAndSymbolBeforeTheDot) {
    const auto answer =
        Ask(std::string(Head) + "procedure Run;\nvar List: TStringList;\nbegin\n  List.So‹›rt;\nend;\nend.\n");
    EXPECT_EQ(answer.Partial, "So");
    ASSERT_TRUE(answer.Symbol);
    EXPECT_EQ(answer.Symbol->Name, "List");
}

TEST_F(ResolverTest, ScopeOfAStatement) {
    const auto answer = Ask(std::string(Head) + R"(function TShape.Clone: TShape;
var Count2: Integer;
  procedure Nested(Depth: Integer);
  var Inner: Boolean;
  begin
    ‹›
  end;
var Later: Integer;
begin
end;
procedure Draw2;
begin
end;
end.
)");
    EXPECT_EQ(answer.Kind, TPositionKind::Stmt);
    const auto names = Names(answer.Symbols);
    EXPECT_THAT(names, IsSupersetOf({"Inner", "Depth", "Nested", "Count2", "Result", "Self", "FName", "Sorted",
                                     "TPoint", "Draw2", "Format", "TStringList", "WriteLn", "SysUtils"}));
    EXPECT_THAT(names, Not(Contains("FSorted")));
    EXPECT_THAT(names, Not(Contains("Later"))) << "the outer routine's locals declared after the nested one";
    // The innermost scope comes first.
    EXPECT_EQ(names.front(), "Depth");
}

TEST_F(ResolverTest, AnOuterRoutinesLaterLocalsAreNotInScopeInANestedOne) {
    const std::string text = std::string(Head) + R"(procedure Outer;
var Before: TPoint;
  procedure Nested;
  begin
    Later := 1;
  end;
var Later: TShape;
begin
  Later.Draw(1);
end;
end.
)";
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    EXPECT_TRUE(FResolver->Find("Later", int(text.find("Later := 1"))).empty());
    EXPECT_FALSE(FResolver->Find("Before", int(text.find("Later := 1"))).empty());
    EXPECT_FALSE(FResolver->Find("Nested", int(text.find("Later := 1"))).empty()) << "a nested routine may recurse";
    EXPECT_FALSE(FResolver->Find("Later", int(text.find("Later.Draw"))).empty());
}

TEST_F(ResolverTest, EachNestingLevelSeesOnlyWhatIsDeclaredBeforeIt) {
    const std::string text = std::string(Head) + R"(procedure Outer(Param: Integer);
const First = 1;
  procedure Middle;
  var MiddleEarly: Integer;
    procedure Inner;
    begin
      Here := 0;
    end;
  var MiddleLate: Integer;
  begin
    There := 0;
  end;
type TLate = Integer;
const Last = 2;
var OuterLate: Integer;
  procedure Sibling;
  begin
    Elsewhere := 0;
  end;
begin
end;
end.
)";
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    const auto seen = [&](std::string_view name, std::string_view at) {
        return !FResolver->Find(name, int(text.find(at))).empty();
    };
    for (const char* name : {"Param", "First", "MiddleEarly", "Inner", "Middle"})
        EXPECT_TRUE(seen(name, "Here :=")) << name;
    for (const char* name : {"MiddleLate", "TLate", "Last", "OuterLate", "Sibling"})
        EXPECT_FALSE(seen(name, "Here :=")) << name;
    EXPECT_TRUE(seen("MiddleLate", "There :="));
    EXPECT_FALSE(seen("OuterLate", "There :="));
    for (const char* name : {"TLate", "Last", "OuterLate", "Middle", "Sibling"})
        EXPECT_TRUE(seen(name, "Elsewhere :=")) << name;
    EXPECT_FALSE(seen("MiddleEarly", "Elsewhere :="));
}

/// A routine keeps only what its body declares: its parameters, `Result` and `Self` come from its heading where its
/// scope is asked, as they would had they been copied in.
TEST_F(ResolverTest, ParametersResultAndSelfAreReadFromTheHeadingWhereTheScopeIsAsked) {
    const std::string text = std::string(Head) + R"(procedure TShape.Draw(Scale: Integer; const Title: string);
begin
  Here := 0;
end;
function Sum(const Values: array of Integer; Start: Integer = 0): Integer;
var Total: Integer;
begin
  There := 0;
end;
end.
)";
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    const auto& bodies = FResolver->Unit().Bodies;
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_FALSE(FResolver->DeclaredLocals(*bodies[0])) << "a routine that declares nothing holds no scope";
    const ormic::insight::TCodeScope* declared = FResolver->DeclaredLocals(*bodies[1]);
    ASSERT_TRUE(declared);
    EXPECT_THAT(Names([&] {
                    std::vector<const TCodeSymbol*> own;
                    for (const auto& s : declared->Symbols)
                        own.push_back(&s);
                    return own;
                }()),
                testing::ElementsAre("Total"));

    const auto one = [&](std::string_view name, std::string_view at) -> const TCodeSymbol* {
        const auto found = FResolver->Find(name, int(text.find(at)));
        return found.size() == 1 ? found.front() : nullptr;
    };
    const TCodeSymbol* self = one("Self", "Here :=");
    ASSERT_TRUE(self);
    EXPECT_EQ(FResolver->TypeOf(*self), FResolver->TypeOf(*one("TShape", "Here :=")));
    const TCodeSymbol* title = one("Title", "Here :=");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Mode, ormic::insight::TParamMode::Const);
    EXPECT_EQ(title->Value, "'x'") << "the default of the class's declaration";
    EXPECT_FALSE(one("Result", "Here :="));

    const TCodeSymbol* values = one("Values", "There :=");
    ASSERT_TRUE(values);
    ASSERT_TRUE(values->Type.Inline);
    EXPECT_EQ(values->Type.Inline->Text, "array of Integer");
    EXPECT_EQ(one("Start", "There :=")->Value, "0");
    const TCodeSymbol* result = one("Result", "There :=");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type.Name, "Integer");
    EXPECT_TRUE(one("Total", "There :="));
    EXPECT_EQ(Names(FResolver->LocalsOf(*bodies[1])), (std::vector<std::string>{"Values", "Start", "Result", "Total"}));
    EXPECT_FALSE(one("Values", "Here :="));
}

TEST_F(ResolverTest, ACastToAForwardDeclaredClassMeansItsFullDeclaration) {
    const std::string text = "unit Main;\ninterface\n" + std::string(ForwardDeclaredEngine) +
                             "implementation\nprocedure Run(Instance: TObject; Car: TCar);\nbegin\n" +
                             std::string(EngineReachedThreeWays) + "end;\nend.\n";
    for (const std::string_view before : BeforeTheEnginesMembers) {
        SCOPED_TRACE(before);
        std::string marked = text;
        marked.insert(text.find(before) + before.size(), "‹›");
        const auto names = Names(Ask(marked).Symbols);
        EXPECT_THAT(names, IsSupersetOf({"Start", "Speed", "ClassName"}));
    }
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    // On a cast, an as cast and a field's type declared before the body.
    for (const std::string_view at : {"TEngine(Instance)", "TEngine).Start", "TEngine;\n  end"}) {
        const auto* engine = FResolver->SymbolAt(int(text.find(at)) + 2);
        ASSERT_TRUE(engine) << at;
        EXPECT_EQ(engine->Declared.Line, 8) << at << ": the body, not the forward declaration";
    }
    // The names in scope hold the class once, as its full declaration.
    std::string marked = text;
    marked.insert(text.find("  Car.Engine"), "‹›");
    std::vector<int> engines;
    for (auto* s : Ask(marked).Symbols)
        if (s->Name == "TEngine")
            engines.push_back(s->Declared.Line);
    EXPECT_THAT(engines, testing::ElementsAre(8));
}

TEST_F(ResolverTest, WithBringsMembersIntoScope) {
    const auto answer = Ask(std::string(Head) + R"(procedure Run(P: TPoint; S: TShape);
begin
  with P, S do
  begin
    if X > 0 then
      ‹›
  end;
  with S do Draw(1);
end;
end.
)");
    const auto names = Names(answer.Symbols);
    EXPECT_THAT(names, IsSupersetOf({"X", "Y", "Draw", "P"}));
    // S comes after P, so it is searched first.
    EXPECT_LT(std::ranges::find(names, "Draw") - names.begin(), std::ranges::find(names, "X") - names.begin());

    const auto after = Ask(std::string(Head) + R"(procedure Run(P: TPoint);
begin
  with P do X := 1;
  ‹›
end;
end.
)");
    EXPECT_THAT(Names(after.Symbols), Not(Contains("X")));
}

struct TCallCase {
    std::string_view Name;
    std::string_view Body;
    std::string_view Proc;
    size_t Overloads;
    int Param;
};

TEST_F(ResolverTest, CallsAndTheCurrentParameter) {
    const TCallCase cases[] = {
        {"first parameter", "procedure Run;\nbegin\n  Format(‹›\nend;\nend.\n", "Format", 2, 0},
        {"after a comma", "procedure Run;\nbegin\n  Format('%d', ‹›\nend;\nend.\n", "Format", 2, 1},
        {"commas inside brackets do not count", "procedure Run;\nbegin\n  Format('%d', [1, 2], ‹›\nend;\nend.\n",
         "Format", 2, 2},
        {"a nested call is the current one", "procedure Run;\nbegin\n  Format(IntToStr(‹›\nend;\nend.\n", "IntToStr", 1,
         0},
        {"a method", "procedure Run(S: TShape);\nbegin\n  S.Draw(1, ‹›\nend;\nend.\n", "Draw", 1, 1},
        {"through a unit", "procedure Run;\nbegin\n  SysUtils.IntToStr(‹›\nend;\nend.\n", "IntToStr", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto answer = Ask(std::string(Head) + std::string(c.Body));
        EXPECT_EQ(answer.Kind, TPositionKind::Argument);
        ASSERT_TRUE(answer.Proc);
        EXPECT_EQ(answer.Proc->Name, c.Proc);
        EXPECT_EQ(answer.Overloads.size(), c.Overloads);
        EXPECT_EQ(answer.ParamIndex, c.Param);
        EXPECT_EQ(answer.ParamStarts.size(), size_t(c.Param) + 2);  // the bracket and each argument so far
    }
    // Arguments after the caret count too; brackets inside an argument do not split it.
    const std::string text = std::string(Head) + "procedure Run;\nbegin\n  Format('%d', [1, 2], 3);\nend;\nend.\n";
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    const size_t call = text.find("Format(");
    const auto answer = FResolver->At(int(call) + 7);
    EXPECT_EQ(answer.ParamStarts,
              (std::vector<int>{int(call) + 6, int(call) + 7, int(text.find("[1")), int(text.find("3);"))}));
    EXPECT_EQ(FResolver->At(int(text.find("3);"))).ParamIndex, 2);
}

TEST_F(ResolverTest, KindOfThePosition) {
    const std::pair<std::string_view, TPositionKind> cases[] = {
        {"var\n  V: ‹›\nimplementation\nend.\n", TPositionKind::Type},
        {"const\n  C = ‹›\nimplementation\nend.\n", TPositionKind::ConstExpr},
        {"type\n  TA = ‹›\nimplementation\nend.\n", TPositionKind::Type},
        {"type\n  TA = class\n    ‹›\n  end;\nimplementation\nend.\n", TPositionKind::ClassDecl},
        {"‹›\nimplementation\nend.\n", TPositionKind::Section},
        {"implementation\nprocedure Run;\nbegin\n  ‹›\nend;\nend.\n", TPositionKind::Stmt},
        {"implementation\nprocedure Run;\nbegin\n  if ‹›\nend;\nend.\n", TPositionKind::Expr},
        {"implementation\nprocedure Run;\nbegin\n  // L.‹›\nend;\nend.\n", TPositionKind::None},
        {"implementation\nprocedure Run;\nbegin\n  WriteLn('L.‹›\nend;\nend.\n", TPositionKind::None},
        {"implementation\nprocedure Run;\nbegin\n  { L.‹› }\nend;\nend.\n", TPositionKind::None},
        // A comment not closed yet runs to the end of the text.
        {"implementation\nprocedure Run;\nbegin\n  { L.‹›\nend;\nend.\n", TPositionKind::None},
        {"implementation\nprocedure Run;\nbegin\n  (* L.‹›\nend;\nend.\n", TPositionKind::None},
        {"implementation\nprocedure ‹›\nend.\n", TPositionKind::ProcDecl},
        {"implementation\nfunction Tw‹›\nend.\n", TPositionKind::ProcDecl},
        {"type\n  TA = class\n    procedure ‹›\n  end;\nimplementation\nend.\n", TPositionKind::ClassDecl},
        {"procedure ‹›\nimplementation\nend.\n", TPositionKind::Section},
    };
    for (const auto& [body, kind] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(Ask("unit U;\ninterface\nuses SysUtils;\n" + std::string(body)).Kind, kind);
    }
    // After inherited in a method: the ancestor's routines, none of the class's own.
    const auto inherited =
        Ask(std::string(Head) +
            "procedure TShape.Draw(Scale: Integer; const Title: string);\nbegin\n  inherited ‹›\nend;\nend.\n");
    EXPECT_THAT(Names(inherited.Symbols), IsSupersetOf({"Sort", "Changed", "Add", "ClassName"}));
    EXPECT_THAT(Names(inherited.Symbols), Not(Contains("Draw")));
    EXPECT_THAT(Names(inherited.Symbols), Not(Contains("Sorted")));

    // An implementation's heading offers the unit's types that have methods.
    const auto heading =
        Ask("unit U;\ninterface\ntype\n  TA = class\n    procedure Go;\n  end;\n  TB = class\n  end;\n"
            "  TP = record\n    X: Integer;\n  end;\nimplementation\nprocedure ‹›\nend.\n");
    EXPECT_THAT(Names(heading.Symbols), testing::ElementsAre("TA"));
    // Then, after the type and its dot, the routines it declares; in the interface a dot there is a member's.
    const std::string_view methods =
        "unit U;\ninterface\ntype\n  TA = class\n    FCount: Integer;\n    procedure Go;\n"
        "    function Twice(N: Integer): Integer;\n  end;\n";
    const auto named = Ask(std::string(methods) + "implementation\nfunction TA.Tw‹›\nend.\n");
    EXPECT_EQ(named.Kind, TPositionKind::ProcDecl);
    EXPECT_THAT(Names(named.Symbols), testing::ElementsAre("Go", "Twice"));
    EXPECT_EQ(Ask(std::string(methods) + "procedure TA.‹›\nimplementation\nend.\n").Kind, TPositionKind::Member);
    const auto inProgram =
        Ask("program P;\ntype\n  TA = class\n    procedure Go;\n  end;\nprocedure TA.‹›\nbegin\nend.\n");
    EXPECT_EQ(inProgram.Kind, TPositionKind::ProcDecl);
    EXPECT_THAT(Names(inProgram.Symbols), testing::ElementsAre("Go"));
    // A program's own statements, and an expression in them, see its routines and variables.
    const auto main = Ask("program P;\nprocedure Step1;\nbegin\nend;\nvar L: Integer;\nbegin\n  St‹›\nend.\n");
    EXPECT_EQ(main.Kind, TPositionKind::Stmt);
    EXPECT_THAT(Names(main.Symbols), IsSupersetOf({"Step1", "L"}));
    EXPECT_EQ(Ask("program P;\nvar L: Integer;\nbegin\n  if ‹›\nend.\n").Kind, TPositionKind::Expr);
    // A statement of a method sees its locals, its class and the unit; a comment sees nothing.
    EXPECT_EQ(Ask(std::string(Head) +
                  "procedure TShape.Draw(Scale: Integer; const Title: string);\nbegin\n  ‹›\nend;\nend.\n")
                  .Scopes,
              4);
    EXPECT_EQ(Ask(std::string(Head) + "{ ‹› }\nend.\n").Scopes, 0);
    const auto types = Ask("unit U;\ninterface\nuses SysUtils;\nvar\n  V: ‹›\nimplementation\nend.\n");
    EXPECT_THAT(Names(types.Symbols), Contains("Exception"));
    EXPECT_THAT(Names(types.Symbols), Not(Contains("Format")));
}

TEST_F(ResolverTest, VisibilityAcrossUnits) {
    Units["shapes"] = R"(unit Shapes;
interface
type
  TBase = class
  strict private
    FHidden: Integer;
  private
    FUnitOnly: Integer;
  strict protected
    FFamily: Integer;
  protected
    FNear: Integer;
  public
    Visible: Integer;
  end;
implementation
end.
)";
    const std::string head =
        "unit Main;\ninterface\nuses Shapes;\ntype\n  TDerived = class(TBase)\n    procedure Go;\n  "
        "end;\nimplementation\n";
    const auto outside = Ask(head + "procedure Run(B: TBase);\nbegin\n  B.‹›\nend;\nend.\n");
    EXPECT_THAT(Names(outside.Symbols), testing::ElementsAre("Visible", "Create", "Destroy", "ClassName"));
    const auto inside = Ask(head + "procedure TDerived.Go;\nbegin\n  Self.‹›\nend;\nend.\n");
    EXPECT_THAT(Names(inside.Symbols), IsSupersetOf({"Go", "FFamily", "FNear", "Visible"}));
    EXPECT_THAT(Names(inside.Symbols), Not(Contains("FHidden")));
    EXPECT_THAT(Names(inside.Symbols), Not(Contains("FUnitOnly")));
}

TEST_F(ResolverTest, BrokenSourcesGivePartialAnswers) {
    // A syntax error below: what stands above still completes.
    const auto above = Ask(std::string(Head) + R"(procedure Run(S: TShape);
begin
  S.‹›
end;
procedure Broken(;
var x: = ;
end.
)");
    EXPECT_THAT(Names(above.Symbols), IsSupersetOf({"Draw", "Clone"}));
    EXPECT_FALSE(FResolver->Unit().Unit->Error.empty());

    // A routine whose heading cannot be read, and a variable without its type: what stands below still completes.
    const auto below = Ask(std::string(Head) + R"(procedure Broken(;
var x: = ;
begin
end;
procedure Run(S: TShape);
var Later: TShape;
begin
  Later.‹›
end;
end.
)");
    EXPECT_THAT(Names(below.Symbols), IsSupersetOf({"Draw", "Clone"}));
    EXPECT_FALSE(FResolver->Unit().Unit->Error.empty());

    // A used unit that is missing: the unit's own names still complete, and nothing from it is made up.
    const auto missing = Ask(R"(unit Main;
interface
uses Missing, Classes;
type
  TOwn = class
    Field: Integer;
  end;
implementation
procedure Run(O: TOwn; M: TMissing);
begin
  O.‹›
end;
end.
)");
    EXPECT_THAT(Names(missing.Symbols), IsSupersetOf({"Field", "ClassName"}));
    const auto unknown =
        Ask("unit Main;\ninterface\nuses Missing;\nimplementation\nprocedure Run(M: TMissing);\nbegin\n  "
            "M.‹›\nend;\nend.\n");
    EXPECT_EQ(unknown.Kind, TPositionKind::Member);
    EXPECT_TRUE(unknown.Symbols.empty());

    // Inside a with on something unknown, a name may be its member: no list is better than another name's.
    const auto unknownWith = Ask(std::string(Head) + R"(procedure Run(P: TPoint; M: TMissing);
begin
  with M do
    P.‹›
end;
end.
)");
    EXPECT_TRUE(unknownWith.Symbols.empty());
    const auto afterIt =
        Ask(std::string(Head) +
            "procedure Run(P: TPoint; M: TMissing);\nbegin\n  with M do P.Y := 1;\n  P.‹›\nend;\nend.\n");
    EXPECT_THAT(Names(afterIt.Symbols), IsSupersetOf({"X", "Y"}));

    // Garbage, unclosed blocks and an empty text answer without throwing.
    for (std::string_view text :
         {"‹›", "unit‹›", "unit U; interface type T = class(T) end; implementation procedure X; begin T.‹›",
          "begin (((( [[ ‹›", "unit U; interface type A = B; B = A; var V: A; implementation begin V.‹›"}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(Ask(text));
    }
}

TEST_F(ResolverTest, EveryPositionOfATextBeingTypedAnswers) {
    // As the user types the text from its start, and at every place of the whole.
    const std::string text = std::string(FeaturesHead) + R"(procedure TShape.Area(Scale: Integer): Integer;
var L: TList<TPoint>; P: PPoint;
  function Inner(const S: string = 'a.b'): TShape;
  begin
    with Corner, Self do Result := TShapeClass(ClassType).Create(S);
  end;
begin
  { L. } Result := Inner().Area + L[0].X + P^.Y; // S.
  inherited Area(Scale * 2);
end;
end.
)";
    for (size_t length = 0; length <= text.size(); length += 3) {
        const std::string typed = text.substr(0, length);
        TResolver resolver(ParseUnitModel(typed, "main.pas"), Lookup());
        EXPECT_NO_THROW(resolver.At(int(typed.size()))) << typed;
    }
    TResolver whole(ParseUnitModel(text, "main.pas"), Lookup());
    for (int at = -1; at <= int(text.size()) + 1; ++at) {
        EXPECT_NO_THROW(whole.At(at)) << at;
        EXPECT_NO_THROW(whole.SymbolAt(at)) << at;
    }
}

TEST_F(ResolverTest, DeclarationOfANameAtAPosition) {
    const std::string text = std::string(Head) + "procedure Run(S: TShape);\nbegin\n  S.Draw(1);\nend;\nend.\n";
    FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    const auto* draw = FResolver->SymbolAt(int(text.find("Draw(1")) + 2);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->Kind, ormic::insight::TSymbolKind::Routine);
    EXPECT_EQ(draw->Declared.Line, 17);
    // Its body was found in the implementation.
    EXPECT_EQ(draw->Routine->Params.size(), 2u);
    const auto* list = FResolver->SymbolAt(int(text.find("TStringList")) + 3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Unit->Name, "Classes");
    EXPECT_EQ(list->Declared.Line, 15);
}

}  // namespace
}  // namespace pellam::semantics
