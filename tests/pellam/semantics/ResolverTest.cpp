/*
 * Checks the resolver's answers at a marked place in small Pascal units: the members after a dot,
 * the names in scope, the routine being called with its current parameter, and the overload that a
 * call means. A test joins a unit head to a body that holds the mark, and the fixture takes the
 * mark out, parses the text and asks at the offset where it stood. Units that a test adds to the
 * fixture's map have to be there before it asks, since the lookup reads that map. The expected
 * declarations are given as line numbers counted from the top of the joined text, so a line added
 * to a head moves them.
 */
#include <gmock/gmock.h>

#include "tests/pellam/semantics/ForwardClassSource.h"
#include "tests/pellam/semantics/ResolverFixture.h"

namespace pellam::semantics {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;


// The bodies follow Head, whose TShape descends from TStringList of another unit. So one set of
// types covers both the class's own private names, which its unit may reach, and the ancestors'
// names, which visibility limits.
TEST_F(ResolverTest, MembersAfterADot) {
    // The type is followed step by step along the expression. In S.Clone.Origin^ the function
    // Clone gives TShape, the property Origin gives PPoint and the caret gives TPoint, hence X and
    // Y. Changed and Get are protected in Classes: a TStringList variable in a plain routine does
    // not offer them, while Self in a method of TShape does.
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
         // The protected members of another unit's ancestors are reached through a class that this unit declares.
         {"Draw", "Clone", "Sorted", "FName", "Changed"},
         {"FSorted", "FUpdateCount"}},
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
    // A case with nothing in its first list still checks something: the position has to be
    // recognised as one after a dot, and the names of the second list have to be absent.
    ExpectMembers(Head, cases);
}


// FeaturesHead supplies what Head lacks: helpers, an enumeration and its set, and a class
// reference. The types here decide not just which members exist but which of them can be reached
// without an instance.
TEST_F(ResolverTest, MembersOfEachKindOfType) {
    // Helpers declared in Main apply to types from elsewhere: L.Strings[0] is a string by the
    // property's declaration in Classes, and Upper comes from TStrHelper. The class reference
    // TShapeClass offers Create, Count and Area but not the field FName; calling Create through it
    // yields a TShape instance. With two handlers that both name their variable E, the one around
    // the position counts, so E is a TPoint there.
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

// Were "end" taken as the member after "S.", the block of Inner would stay open and take in the
// lines below it. Later would then no longer stand as a routine of its own, and its parameter P
// could not be resolved.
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
    // Ask leaves its resolver in FResolver, so the parsed unit can be looked at after the answer.
    // The empty text means that the dangling dot was not reported as an error of the unit.
    EXPECT_EQ(FResolver->Unit().Unit->Error, "");
    EXPECT_THAT(Names(answer.Symbols), IsSupersetOf({"X", "Y"}));
    // Area belongs to TShape, the type of S in Inner. Its presence would mean that the answer came
    // from the unfinished expression above instead of from P.
    EXPECT_THAT(Names(answer.Symbols), Not(Contains("Area")));
}

TEST_F(ResolverTest, GenericsAreSpecialisedByTheirArguments) {
    // The key has to equal what IdentKey makes of the name in the uses clause, because Lookup()
    // searches the map by it; the fixture's own units stand there in lower case too. GoogleTest
    // builds a new fixture for each test, so this unit does not reach the others.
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
    // Main names specialisations in three ways: the alias TPointList, the descendant TOwnPoints
    // and the form with the word specialize. T has to be carried through each of them to arrive at
    // TPoint.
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
    // Arguments pass through ancestors and nesting. For TObjectList<TShape>, T is TShape and is
    // handed on to the ancestor TList<T>, so First gives a TShape with Draw. For
    // TList<TList<TPoint>>, First gives a TList<TPoint>, and [0] on it goes through the default
    // property Items to TPoint. TPair<TShape> has one argument for two parameters, and Value must
    // not then pass for a TShape.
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
    // Keyed by member name, so of several symbols with the same name the last one in the answer
    // would stay.
    std::map<std::string, std::string> types;
    for (auto* s : answer.Symbols) {
        // The bindings are kept beside the symbols, under the symbol's address, and the symbol
        // itself still says T. A symbol without an entry needs no replacement, which is why a
        // failed search is an ordinary case here.
        const auto bound = answer.TypeArguments.find(s);
        // A routine carries its type as the result in Routine, while a field or a property carries
        // it in Type. Reading Type alone would miss what First returns.
        const std::string type = s->Routine ? TypeText(s->Routine->Result) : TypeText(s->Type);
        types[s->Name] = bound == answer.TypeArguments.end() ? type : BindTypeArguments(type, bound->second);
    }
    // First is declared in TList<T>, one level above the class that was asked about, so this holds
    // only if the argument of TObjectList reaches its ancestor's members.
    EXPECT_EQ(types["First"], "TShape");
    EXPECT_EQ(types["Items"], "TShape");
    // A type that does not mention a parameter comes out as it was written.
    EXPECT_EQ(types["OwnsObjects"], "Boolean");
    // Replacement goes by whole names. The T after "Value:", the one between the angle brackets
    // and the result become TPoint, while the T that begins Ts and TArray stays.
    EXPECT_EQ(BindTypeArguments("function(const Value: T; Ts: TArray<T>): T", {{"T", "TPoint"}}),
              "function(const Value: TPoint; Ts: TArray<TPoint>): TPoint");
}

// A type's name alone does not identify it: the number of its parameters is part of what is
// matched, and a type without parameters counts as a different one.
TEST_F(ResolverTest, GenericNamesMatchOnlyGenericsWithAsManyParameters) {
    // TDuo stands here twice, with one parameter and with two, so that a reference has to be
    // settled by the number of its arguments inside a single unit.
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
    // These are the same names without parameters, with members that differ from those in Gen. A
    // wrong match therefore shows up as Get or Plain in the list.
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
    // In TDuo<TPoint, TShape> the second argument is V, so Value is a TShape and offers Draw; an X
    // there would mean that the arguments were bound in the wrong order. With three arguments
    // neither TDuo of Gen fits, and the plain one must not step in for them.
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
    // The same checks of names as in ExpectMembers, but without a demand on the kind of the
    // position.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto names = Names(Ask(head + std::string(c.Body)).Symbols);
        EXPECT_THAT(names, IsSupersetOf(c.Listed));
        for (const auto& name : c.NotListed)
            EXPECT_THAT(names, Not(Contains(name)));
    }
    // While the unit that declares the generic is not read yet, the generic names nothing: no plain list's members.
    Units.erase("gen");
    // Ask builds a new resolver, and its lookup now gets null for Gen. OldLists is still there
    // with a plain TList, which is the tempting wrong answer: Get in the list would mean that the
    // arguments of TList<TPoint> had been ignored.
    const auto unread = Names(Ask(head + "procedure Run(L: TList<TPoint>);\nbegin\n  L.‹›\nend;\nend.\n").Symbols);
    EXPECT_THAT(unread, Not(Contains("Get")));
    EXPECT_THAT(unread, Not(Contains("First")));
}

TEST_F(ResolverTest, PartialNameAndSymbolBeforeTheDot) {
    const auto answer =
        Ask(std::string(Head) + "procedure Run;\nvar List: TStringList;\nbegin\n  List.So‹›rt;\nend;\nend.\n");
    // The mark stands inside Sort. The partial name is the part before it, "So", and the "rt"
    // after it does not belong to it.
    EXPECT_EQ(answer.Partial, "So");
    // The assertion ends the test on a null symbol, so the next line can read its name.
    ASSERT_TRUE(answer.Symbol);
    EXPECT_EQ(answer.Symbol->Name, "List");
}

TEST_F(ResolverTest, ACastToAForwardDeclaredClassMeansItsFullDeclaration) {
    const std::string text = "unit Main;\ninterface\n" + std::string(ForwardDeclaredEngine) +
                             "implementation\nprocedure Run(Instance: TObject; Car: TCar);\nbegin\n" +
                             std::string(EngineReachedThreeWays) + "end;\nend.\n";
    // The mark goes into a fresh copy each time, since one text can carry just one position and
    // the offsets are found in the unmarked text.
    for (const std::string_view before : BeforeTheEnginesMembers) {
        SCOPED_TRACE(before);
        std::string marked = text;
        // Adding the length puts the mark right behind the dot: "Car.Engine." has 11 characters,
        // so it lands 11 after the C, before Start.
        marked.insert(text.find(before) + before.size(), "‹›");
        const auto names = Names(Ask(marked).Symbols);
        // Start and Speed stand in the full declaration alone, and ClassName comes from the
        // ancestor TObject that it names. The forward line could supply none of them by itself.
        EXPECT_THAT(names, IsSupersetOf({"Start", "Speed", "ClassName"}));
    }
    // SymbolAt is given offsets found in the text, so the resolver has to hold that text without a
    // mark; the one left by the loop above had been built for a marked copy.
    Resolve(text);
    // On a cast, an as cast and a field's type declared before the body.
    for (const std::string_view at : {"TEngine(Instance)", "TEngine).Start", "TEngine;\n  end"}) {
        // Two characters on, the position is inside the word TEngine and not at its edge. The
        // third search text includes the line break and "end" so that it finds the field in TCar.
        const auto* engine = FResolver->SymbolAt(int(text.find(at)) + 2);
        ASSERT_TRUE(engine) << at;
        EXPECT_EQ(engine->Declared.Line, 8) << at << ": the body, not the forward declaration";
    }
    // The names in scope hold the class once, as its full declaration.
    std::string marked = text;
    // At the start of the statement, before any dot, the answer holds the names in scope instead
    // of one type's members.
    marked.insert(text.find("  Car.Engine"), "‹›");
    std::vector<int> engines;
    // Symbols is a data member of the answer that Ask returns, so the loop keeps that temporary
    // alive until it ends. Through a function that returns a reference to the list it could be
    // gone before the first step.
    for (auto* s : Ask(marked).Symbols)
        if (s->Name == "TEngine")
            engines.push_back(s->Declared.Line);
    // Both the number and the place are checked: if the forward declaration were listed as well, a
    // 4 would stand beside the 8.
    EXPECT_THAT(engines, testing::ElementsAre(8));
}

// Names brought in by a with hold for its own statement, however deeply that is nested, and end
// with it.
TEST_F(ResolverTest, WithBringsMembersIntoScope) {
    // The position is two levels down, in a block and then after an if, so the with has to be
    // remembered through both.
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
    // The names are copied into strings, so the checks below do not depend on the resolver, which
    // the next Ask replaces.
    const auto names = Names(answer.Symbols);
    // This check also guards the comparison after it: a missing X would be found at the end of the
    // list and count as coming after Draw. P itself stays visible as a parameter.
    EXPECT_THAT(names, IsSupersetOf({"X", "Y", "Draw", "P"}));
    // S comes after P, so it is searched first.
    EXPECT_LT(std::ranges::find(names, "Draw") - names.begin(), std::ranges::find(names, "X") - names.begin());

    // The with ends at the semicolon after its single statement, so on the next line X could be
    // reached just as P.X.
    const auto after = Ask(std::string(Head) + R"(procedure Run(P: TPoint);
begin
  with P do X := 1;
  ‹›
end;
end.
)");
    EXPECT_THAT(Names(after.Symbols), Not(Contains("X")));
}

// An override keeps the overloads of the method that it overrides, as the compiler does: a call through the
// descendant may choose any of them, and the overridden one stands once, as the override.
TEST_F(ResolverTest, AnOverrideOfAnOverloadedMethodKeepsItsSiblings) {
    // The expected lines are counted in this text: the two Draws of TBase are on 5 and 6 and its
    // Fill on 7, and the overrides in TChild are on 10 and 11.
    const std::string head = R"(unit Main;
interface
type
  TBase = class
    procedure Draw; overload; virtual;
    procedure Draw(X: Integer); overload; virtual;
    procedure Fill(X: Integer); virtual;
  end;
  TChild = class(TBase)
    procedure Draw(X: Integer); override;
    procedure Fill(X: Integer); override;
  end;
implementation
)";
    // Overloads share their name, so each is written with its class and line, such as
    // "TBase.Draw:5"; the name alone could not tell which one was kept.
    const auto lines = [](const TPositionAnswer& answer) {
        std::vector<std::string> found;
        for (const auto* overload : answer.Overloads)
            found.push_back(overload->Owner->Name + "." + overload->Name + ":" +
                            std::to_string(overload->Declared.Line));
        return found;
    };
    const auto draw = Ask(head + "procedure Run(C: TChild);\nbegin\n  C.Draw(‹›\nend;\nend.\n");
    EXPECT_THAT(lines(draw), testing::ElementsAre("TChild.Draw:10", "TBase.Draw:5"));
    // Without overloads, the override stands alone.
    const auto fill = Ask(head + "procedure Run(C: TChild);\nbegin\n  C.Fill(‹›\nend;\nend.\n");
    EXPECT_THAT(lines(fill), testing::ElementsAre("TChild.Fill:11"));
}

// A body with the mark among a call's arguments, and what the answer should say about that call.
struct TCallCase {
    std::string_view Name;
    std::string_view Body;
    std::string_view Proc;
    // How many overloads the answer lists, counting the routine itself: 2 for Format, which
    // SysUtils declares twice, and 1 for IntToStr.
    size_t Overloads;
    // The index of the argument at the mark, counted from 0.
    int Param;
};

TEST_F(ResolverTest, CallsAndTheCurrentParameter) {
    // The index is the number of commas that belong to the call itself. In Format('%d', [1, 2],
    // the comma between 1 and 2 lies inside the square brackets, which leaves two and gives index
    // 2. In Format(IntToStr( the innermost open bracket decides, so the answer is about IntToStr
    // and starts again at 0.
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
        // A null routine ends the whole test here, since the lines below read through it; the
        // remaining cases are then not run.
        ASSERT_TRUE(answer.Proc);
        EXPECT_EQ(answer.Proc->Name, c.Proc);
        EXPECT_EQ(answer.Overloads.size(), c.Overloads);
        EXPECT_EQ(answer.ParamIndex, c.Param);
        // After Format('%d', the index is 1 and there are three starts: the bracket, the first
        // argument and the one being typed.
        EXPECT_EQ(answer.ParamStarts.size(), size_t(c.Param) + 2);  // the bracket and each argument so far
    }
    // Arguments after the caret count too; brackets inside an argument do not split it.
    const std::string text = std::string(Head) + "procedure Run;\nbegin\n  Format('%d', [1, 2], 3);\nend;\nend.\n";
    // No mark is needed here: the positions are computed from the text, and one resolver answers
    // for two of them.
    Resolve(text);
    const size_t call = text.find("Format(");
    const auto answer = FResolver->At(int(call) + 7);
    // "Format(" has seven characters, so call + 6 is the bracket and call + 7 the first argument.
    // The later starts are at the argument's first character, after the space that follows the
    // comma.
    EXPECT_EQ(answer.ParamStarts,
              (std::vector<int>{int(call) + 6, int(call) + 7, int(text.find("[1")), int(text.find("3);"))}));
    EXPECT_EQ(FResolver->At(int(text.find("3);"))).ParamIndex, 2);
}

TEST_F(ResolverTest, ACallChoosesTheOverloadThatItsArgumentsFit) {
    const std::string head = R"(unit Main;
interface
uses Classes;
type
  TColor = (clRed, clBlue);
  TShape = class(TObject)
    Width: Integer;
    Title: string;
  end;
  TCircle = class(TShape) end;
procedure Show(I: Integer); overload;
procedure Show(const S: string); overload;
procedure Show(C: Char); overload;
procedure Put(Shape: TShape); overload;
procedure Put(Color: TColor); overload;
procedure Put(X: Double; Y: Integer = 0); overload;
procedure Put(List: TStrings; const Line: string); overload;
function Caption: string;
implementation
procedure Run(Circle: TCircle; Count: Integer; Name: string; Letter: Char; Lines: TStrings);
begin
)";
    // Each call with the line of the overload that it means (0 for none).
    const TOverloadCase cases[] = {
        {"an integer literal", "Show(42)", 11},
        {"a negative one", "Show(-1)", 11},
        {"a string literal", "Show('forty-two')", 12},
        {"a character literal", "Show('x')", 13},
        {"a character code", "Show(#13)", 13},
        {"a concatenated literal", "Show('a'#13)", 12},
        {"a parameter", "Show(Name)", 12},
        {"a character parameter", "Show(Letter)", 13},
        {"a field", "Show(Circle.Title)", 12},
        {"an integer field", "Show(Circle.Width)", 11},
        {"a function's result", "Show(Caption)", 12},
        {"a function's result called", "Show(Caption())", 12},
        {"a cast", "Show(Char(Count))", 13},
        {"a cast to an alias of an unknown type", "Show(Integer(Letter))", 11},
        {"a descendant class", "Put(Circle)", 14},
        {"an unrelated class", "Put(Lines)", 0},
        {"nil", "Put(nil)", 14},
        {"an enumeration value", "Put(clBlue)", 15},
        {"an integer to a float", "Put(Count)", 16},
        {"a default left out or given", "Put(1.5, 2)", 16},
        {"the count decides where types are not known", "Put(Unknown, 'x')", 17},
        {"not known at all: the first that takes one", "Show(Unknown)", 11},
        {"no overload takes a class and a string", "Put(Circle, 'x')", 0},
        {"none takes three", "Show(1, 2, 3)", 0},
    };
    // Three is the lower bound for both names, as Show has three overloads and Put has four.
    ExpectOverloads(head, cases, 3);
    // A call still being typed may yet pass the arguments that an overload lacks.
    const std::string typing = head + "  Put(Lines\nend;\nend.\n";
    Resolve(typing);
    // The search runs from the end because the head declares Put several times; three characters
    // on is the bracket, where the call is asked about.
    const int open = int(typing.rfind("Put(")) + 3;
    const auto puts = FResolver->Find("Put", open);
    const TCodeSymbol* chosen = FResolver->OverloadCalled(puts, open, TResolver::TCallState::Typing);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Declared.Line, 17);
    // The same place taken as a finished call has no match, since the parameter Line on 17 has no
    // default.
    EXPECT_FALSE(FResolver->OverloadCalled(puts, open, TResolver::TCallState::Whole));
    EXPECT_FALSE(FResolver->OverloadCalled(puts, int(typing.find("Lines\n")) + 5)) << "no bracket follows the name";
}

TEST_F(ResolverTest, ACallChoosesByItsSetsArraysNilAndExpressions) {
    const std::string head = R"(unit Main;
interface
type
  TColor = (clRed, clBlue);
  TColors = set of TColor;
  TNames = array of string;
  TShape = class(TObject) end;
procedure Show(I: Integer); overload;
procedure Show(const S: string); overload;
procedure Show(Shape: TShape); overload;
procedure Show(Colors: TColors); overload;
procedure Show(const Names: array of string); overload;
procedure Show(D: Double); overload;
procedure Show(Ready: Boolean); overload;
function Caption: string;
function Twice(I: Integer): Integer;
implementation
procedure Run(Count: Integer; Name: string; Names: TNames; Colors: TColors; Ratio: Double);
begin
)";
    // Each call with the line of the overload that it means, among the seven.
    const TOverloadCase cases[] = {
        {"nil goes to a class before a string", "Show(nil)", 10},
        {"a set of the enumeration's values", "Show([clRed, clBlue])", 11},
        {"a set variable", "Show(Colors)", 11},
        {"a set's sum", "Show(Colors + [clBlue])", 11},
        {"strings in brackets go to the open array", "Show(['a', Name])", 12},
        {"an array variable goes to the open array", "Show(Names)", 12},
        {"a sum of integers", "Show(Count + 1)", 8},
        {"a sum with a call", "Show(Twice(Count) * 2)", 8},
        {"a negated integer", "Show(-Count)", 8},
        {"an integer division", "Show(Count div 2)", 8},
        {"a division gives a float", "Show(Count / 2)", 13},
        {"a sum with a float", "Show(Count + Ratio)", 13},
        {"a float literal", "Show(1.5)", 13},
        {"a negative one", "Show(-0.5)", 13},
        {"a product with one", "Show(Count * 1.5)", 13},
        {"strings joined", "Show(Name + 'x')", 9},
        {"a call's result joined", "Show(Caption + Name)", 9},
        {"a comparison", "Show(Count > 1)", 14},
        {"a test of membership", "Show(clRed in Colors)", 14},
        {"an expression in brackets", "Show((Count + 1))", 8},
    };
    // Seven is the full number of the Shows, so a case fails if even one overload is not found,
    // before the choice among them is looked at.
    ExpectOverloads(head, cases, 7);
}

}  // namespace
}  // namespace pellam::semantics
