#include <gmock/gmock.h>

#include "base/Text.h"
#include "tests/pellam/semantics/ResolverFixture.h"

// What the resolver finds in scope at a position, what kind of place a position is, and how it answers for
// sources that are broken or being typed.
namespace pellam::semantics {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

TEST_F(ResolverTest, ScopeOfAStatement) {
    const auto answer = Ask(std::string(Head) + R"(procedure Draw2;
begin
end;
function TShape.Clone: TShape;
var Count2: Integer;
  procedure Nested(Depth: Integer);
  var Inner: Boolean;
  begin
    ‹›
  end;
var Later: Integer;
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
    Resolve(text);
    EXPECT_TRUE(FResolver->Find("Later", int(text.find("Later := 1"))).empty());
    EXPECT_FALSE(FResolver->Find("Before", int(text.find("Later := 1"))).empty());
    EXPECT_FALSE(FResolver->Find("Nested", int(text.find("Later := 1"))).empty()) << "a nested routine may recurse";
    EXPECT_FALSE(FResolver->Find("Later", int(text.find("Later.Draw"))).empty());
}

// On the line where the nested routine ends, the columns tell which of the outer routine's locals it sees.
TEST_F(ResolverTest, OnTheLineWhereANestedRoutineEndsItSeesTheOuterLocalsDeclaredBeforeItsEnd) {
    const std::string text = std::string(Head) + R"(procedure Outer;
var Early: Integer; procedure Nested; begin Early := 1; end; var Late: Integer;
begin
  Late := Early;
end;
end.
)";
    Resolve(text);
    const int inNested = int(text.find("Early := 1"));
    EXPECT_FALSE(FResolver->Find("Early", inNested).empty());
    EXPECT_TRUE(FResolver->Find("Late", inNested).empty());
    EXPECT_FALSE(FResolver->Find("Late", int(text.find("Late := Early"))).empty());
}

/// A program's variables, types and routines below a routine are not declared yet inside it: fpc does not find them
/// there, so the list offers none of them and a name of the program's is found as the routine sees it.
TEST_F(ResolverTest, WhatAProgramDeclaresBelowARoutineIsNotInScopeInIt) {
    const std::string text = R"(program Shapes;
uses SysUtils;
var Before: Integer;
procedure Report;
begin
  ‹›
end;
type TLater = record X: Integer; end;
var Later: TLater;
    Format: Integer;
procedure Draw;
begin
end;
begin
  Report;
end.
)";
    const auto names = Names(Ask(text).Symbols);
    EXPECT_THAT(names, IsSupersetOf({"Before", "Report", "Format"}));
    for (const char* later : {"TLater", "Later", "Draw"})
        EXPECT_THAT(names, Not(Contains(later))) << later;
    // The routine's Format is SysUtils' one; the main block's is the program's variable.
    std::string plain = text;
    plain.erase(plain.find("‹›"), std::string_view("‹›").size());
    Resolve(plain);
    const auto inRoutine = FResolver->Find("Format", int(plain.find("\nend;")) - 1);
    ASSERT_FALSE(inRoutine.empty());
    EXPECT_EQ(inRoutine.front()->Kind, ormic::insight::TSymbolKind::Routine);
    const auto inMain = FResolver->Find("Format", int(plain.find("  Report;")));
    ASSERT_FALSE(inMain.empty());
    EXPECT_EQ(inMain.front()->Kind, ormic::insight::TSymbolKind::Variable);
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
    Resolve(text);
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
    Resolve(text);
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
    EXPECT_EQ(title->Value(), "'x'") << "the default of the class's declaration";
    EXPECT_FALSE(one("Result", "Here :="));

    const TCodeSymbol* values = one("Values", "There :=");
    ASSERT_TRUE(values);
    ASSERT_TRUE(values->Type.Inline);
    EXPECT_EQ(values->Type.Inline->Text, "array of Integer");
    EXPECT_EQ(one("Start", "There :=")->Value(), "0");
    const TCodeSymbol* result = one("Result", "There :=");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type.Name, "Integer");
    EXPECT_TRUE(one("Total", "There :="));
    EXPECT_EQ(Names(FResolver->LocalsOf(*bodies[1])), (std::vector<std::string>{"Values", "Start", "Result", "Total"}));
    EXPECT_FALSE(one("Values", "Here :="));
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

// After a dot, the members that the compiler lets the code there reach. Private and protected members reach as far as
// their own unit; beyond it a protected member is reached through a class of the unit that asks, and a strict
// protected one only in a descendant's methods, through an instance related to that descendant.
TEST_F(ResolverTest, VisibilityAcrossUnits) {
    constexpr std::string_view members = R"(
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
)";
    Units["shapes"] =
        Concat({"unit Shapes;\ninterface\ntype\n  TBase = class", members, "  end;\nimplementation\nend.\n"});
    Units["others"] =
        "unit Others;\ninterface\nuses Shapes;\ntype\n  TSibling = class(TBase)\n  end;\n"
        "implementation\nend.\n";
    const std::string head =
        Concat({"unit Main;\ninterface\nuses Shapes, Others;\ntype\n"
                "  TDerived = class(TBase)\n    procedure Go(B: TBase; D: TDerived; S: TSibling);\n"
                "  end;\n  TLocal = class",
                members, "    procedure Touch;\n  end;\nimplementation\n"});
    constexpr std::string_view method = "procedure TDerived.Go(B: TBase; D: TDerived; S: TSibling);\nbegin\n  ";
    const std::string inGo[] = {Concat({method, "Self.‹›\nend;\nend.\n"}), Concat({method, "B.‹›\nend;\nend.\n"}),
                                Concat({method, "D.‹›\nend;\nend.\n"}), Concat({method, "S.‹›\nend;\nend.\n"})};
    const TMemberCase cases[] = {
        {"another unit's class, outside any class",
         "procedure Run(B: TBase);\nbegin\n  B.‹›\nend;\nend.\n",
         {"Visible"},
         {"FHidden", "FUnitOnly", "FFamily", "FNear"}},
        {"this unit's class, outside it",
         "procedure Run(L: TLocal);\nbegin\n  L.‹›\nend;\nend.\n",
         {"FUnitOnly", "FNear", "Visible"},
         {"FHidden", "FFamily"}},
        {"this unit's class, in its own method",
         "procedure TLocal.Touch;\nbegin\n  Self.‹›\nend;\nend.\n",
         {"FHidden", "FUnitOnly", "FFamily", "FNear", "Visible"},
         {}},
        {"a descendant in its own method", inGo[0], {"FFamily", "FNear", "Visible"}, {"FHidden", "FUnitOnly"}},
        {"the ancestor of another unit, in a descendant's method",
         inGo[1],
         {"FFamily", "Visible"},
         {"FHidden", "FUnitOnly", "FNear"}},
        {"another of the same descendant, in its method",
         inGo[2],
         {"FFamily", "FNear", "Visible"},
         {"FHidden", "FUnitOnly"}},
        {"a sibling of another unit, in a descendant's method",
         inGo[3],
         {"Visible"},
         {"FHidden", "FUnitOnly", "FFamily", "FNear"}},
        {"this unit's descendant, outside any class",
         "procedure Run(D: TDerived);\nbegin\n  D.‹›\nend;\nend.\n",
         {"FNear", "Visible"},
         {"FHidden", "FUnitOnly", "FFamily"}},
    };
    ExpectMembers(head, cases);
    // The order is the class's own, its ancestors' after it.
    const auto outside = Ask(head + "procedure Run(B: TBase);\nbegin\n  B.‹›\nend;\nend.\n");
    EXPECT_THAT(Names(outside.Symbols), testing::ElementsAre("Visible", "Create", "Destroy", "ClassName"));
}

TEST_F(ResolverTest, BrokenSourcesGivePartialAnswers) {
    const std::string_view errors[] = {
        // A syntax error below: what stands above still completes.
        R"(procedure Run(S: TShape);
begin
  S.‹›
end;
procedure Broken(;
var x: = ;
end.
)",
        // A routine whose heading cannot be read, and a variable without its type: what stands below still completes.
        R"(procedure Broken(;
var x: = ;
begin
end;
procedure Run(S: TShape);
var Later: TShape;
begin
  Later.‹›
end;
end.
)"};
    for (const std::string_view body : errors) {
        SCOPED_TRACE(body);
        EXPECT_THAT(Names(Ask(std::string(Head) + std::string(body)).Symbols), IsSupersetOf({"Draw", "Clone"}));
        EXPECT_FALSE(FResolver->Unit().Unit->Error.empty());
    }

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
    Resolve(text);
    const auto* draw = FResolver->SymbolAt(int(text.find("Draw(1")) + 2);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->Kind, ormic::insight::TSymbolKind::Routine);
    EXPECT_EQ(draw->Declared.Line, 17);
    // Its body was found in the implementation.
    EXPECT_EQ(ormic::insight::ParamsOf(*draw->Routine, draw->Unit).size(), 2u);
    const auto* list = FResolver->SymbolAt(int(text.find("TStringList")) + 3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Unit->Name, "Classes");
    EXPECT_EQ(list->Declared.Line, 15);
}

/// An ancestor that declares a method abstract again hides the body further up: `inherited` would call the abstract
/// one, which fpc refuses ("Abstract methods cannot be called directly").
TEST_F(ResolverTest, AfterInheritedAMethodMadeAbstractAgainIsNotOfferedFromFurtherUp) {
    const auto inherited =
        Ask("unit U;\ninterface\ntype\n"
            "  TA = class\n    procedure Foo; virtual;\n    procedure Bar; virtual;\n  end;\n"
            "  TB = class(TA)\n    procedure Foo; override; abstract;\n  end;\n"
            "  TC = class(TB)\n    procedure Foo; override;\n  end;\n"
            "implementation\nprocedure TC.Foo;\nbegin\n  inherited ‹›\nend;\nend.\n");
    EXPECT_THAT(Names(inherited.Symbols), Contains("Bar"));
    EXPECT_THAT(Names(inherited.Symbols), Not(Contains("Foo")));
}

/// In a helper's method `inherited` calls the helped type's methods, a class's or a record's.
TEST_F(ResolverTest, AfterInheritedInAHelpersMethodTheHelpedTypesMethodsAreOffered) {
    const std::string_view helpers[] = {
        "  TA = class\n    procedure Foo; virtual;\n  end;\n  TH = class helper for TA\n    procedure Bar;\n  end;\n",
        "  TA = record\n    X: Integer;\n    procedure Foo;\n  end;\n  TH = record helper for TA\n    procedure Bar;\n"
        "  end;\n",
    };
    for (const std::string_view types : helpers) {
        SCOPED_TRACE(types);
        const auto inherited =
            Ask("unit U;\n{$mode objfpc}{$modeswitch advancedrecords}\ninterface\ntype\n" + std::string(types) +
                "implementation\nprocedure TH.Bar;\nbegin\n  inherited ‹›\nend;\nend.\n");
        EXPECT_THAT(Names(inherited.Symbols), Contains("Foo"));
        EXPECT_THAT(Names(inherited.Symbols), Not(Contains("Bar")));
    }
}

}  // namespace
}  // namespace pellam::semantics
