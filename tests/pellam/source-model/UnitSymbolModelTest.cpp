/*
 * Checks the code model that is made from a unit's parse: declarations with types and values,
 * members, comments, parameters and the locals of routines. The plain path goes from text through
 * a unit manager to its unit symbol, which ModelOfUnitSymbol turns into a TCodeUnit; tests write
 * that out as lines and compare them, with line and column counted from 1. Other tests make the
 * model by shorter ways, taking the parse apart afterwards or while it is still going on, and hold
 * the result against the plain path. A few ask a resolver for names at an offset, or carry a
 * parsed unit over an edit and check that its positions moved along.
 */
#include <gmock/gmock.h>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "pellam/source-model/semantics/UnitSymbolModelLocals.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/pellam/source-model/DeclarationModel.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using namespace ormic::insight;
using testing::ElementsAre;

// A syntax error does not stop this, since CheckParsed does not throw for one; without any unit
// symbol the model is empty. The same text goes to the parse and to the model, because the
// positions in the symbol refer to it.
TCodeUnit ModelOf(std::string_view text) {
    auto manager = New<TUnitManager>(New<TTextModule>(std::string(text), "u.pas"));
    manager->CheckParsed();
    const auto symbol = manager->UnitSymbol();
    return symbol ? semantics::ModelOfUnitSymbol(*symbol, true, text, "u.pas") : TCodeUnit();
}

/// Each constant and variable of the model that the unit's own parse gives: part, kind, name, where it is declared,
/// its type (a name, or the text of one written in place) and its value.
TStrings Globals(std::string_view text) {
    auto module = New<TTextModule>(std::string(text), "u.pas");
    auto manager = New<TUnitManager>(module);
    manager->CheckParsed();
    const auto symbol = manager->UnitSymbol();
    // A line of its own, so that a parse without a result cannot be mistaken for a unit without
    // globals.
    if (!symbol)
        return {"no structure"};
    const TCodeUnit model = semantics::ModelOfUnitSymbol(*symbol, true, text, "u.pas");
    TStrings lines;
    auto scope = [&](std::string_view part, const TCodeScope& scope) {
        // The scopes also hold types, routines and enumeration values, which other tests cover.
        for (const TCodeSymbol& s : scope.Symbols) {
            if (s.Kind != TSymbolKind::Constant && s.Kind != TSymbolKind::Variable)
                continue;
            // A type written in place stands in parentheses, as "(set of 0..7) ", and a named one
            // stands plain. Each carries its own trailing blank, so an untyped constant gives "3:7
            // = 10 * 2" with no gap. A variable without a value ends in "= ", and the expected
            // lines need that blank too.
            const std::string type = s.Type.Inline         ? "(" + s.Type.Inline->Text + ") "
                                     : s.Type.Name.empty() ? std::string()
                                                           : s.Type.Name + " ";
            lines.push_back(Format("%s %s %s %d:%d %s= %s%s", part, s.Kind == TSymbolKind::Constant ? "const" : "var",
                                   s.Name.view(), s.Declared.Line, s.Declared.Column, type, s.Value(),
                                   s.ResourceString ? " resourcestring" : ""));
        }
    };
    scope("interface", model.Interface);
    scope("implementation", model.Implementation);
    return lines;
}

TEST(UnitSymbolModel, ConstantsAndVariablesKeepTheirTypesAndValuesAsWritten) {
    // The line break inside Origin's value becomes a single blank. Names that share a type each
    // keep their own place, 6:5 and 6:8. A resource string is a constant with a flag, and a
    // threadvar is a variable of the scope it stands in.
    EXPECT_THAT(
        Globals("unit U;\n"
                "interface\n"
                "const Max = 10 * 2; Origin: TPoint = (X: 0;\n   Y: 0);\n"
                "resourcestring SHello = 'Hello';\n"
                "var A, B: Classes.TList; Flags: set of 0..7 = [1];\n"
                "implementation\n"
                "threadvar Depth: Integer;\n"
                "end.\n"),
        ElementsAre("interface const Max 3:7 = 10 * 2", "interface const Origin 3:21 TPoint = (X: 0; Y: 0)",
                    "interface const SHello 5:16 = 'Hello' resourcestring", "interface var A 6:5 Classes.TList = ",
                    "interface var B 6:8 Classes.TList = ", "interface var Flags 6:26 (set of 0..7) = [1]",
                    "implementation var Depth 8:11 Integer = "));
}

// A type ends where cvar, external, absolute, deprecated or a calling convention begins, yet a
// value behind such a directive is kept, as nil is for Handler. A property outside any class is
// listed as a variable of its type.
TEST(UnitSymbolModel, AVariablesDirectivesAreNotPartOfItsType) {
    EXPECT_THAT(Globals("unit U;\n"
                        "interface\n"
                        "var Count: cint; cvar; external;\n"
                        "  Low: Word absolute Count;\n"
                        "  Old: Integer deprecated;\n"
                        "  Handler: function(X: Integer): Integer; cdecl = nil;\n"
                        "  OnIdle: procedure of object;\n"
                        "property Errno: cint read GetErrno write SetErrno;\n"
                        "implementation\n"
                        "end.\n"),
                ElementsAre("interface var Count 3:5 cint = ", "interface var Low 4:3 Word = ",
                            "interface var Old 5:3 Integer = ",
                            "interface var Handler 6:3 (function(X: Integer): Integer) = nil",
                            "interface var OnIdle 7:3 (procedure of object) = ", "interface var Errno 8:10 cint = "));
}

// The value shows the name Threads and not the 2 that it stands for.
TEST(UnitSymbolModel, AValueIsTheTextThatAMacroStandsIn) {
    EXPECT_THAT(Globals("unit U;\n"
                        "{$macro on}{$define Threads := 2}\n"
                        "interface\n"
                        "const Count = Threads + 1;\n"
                        "implementation\n"
                        "end.\n"),
                ElementsAre("interface const Count 4:7 = Threads + 1"));
}

TEST(UnitSymbolModel, TypesOfEveryKindAreReadWithTheirMembersAndTheirMethodsImplementations) {
    // The expected lines name places in this text, so a line inserted here moves every place below
    // it. TEngine and IRunner appear twice on purpose: the announcement and the full type are
    // separate entries of the model, the first marked as forward.
    const std::string text = R"(unit U;
interface
uses Classes;
type
  TEngine = class;
  IRunner = interface;
  TColor = (clRed, clGreen = 5, &clBlue);
  TSmall = 0..9;
  TNames = Low(TColor)..High(TColor);
  TColors = set of TColor;
  TGrid = array[0..9, Boolean] of Integer;
  TList = array of TEngine;
  PEngine = ^TEngine;
  TEngineClass = class of TEngine;
  TNotify = procedure(Sender: TObject; var Done: Boolean) of object;
  TCompare = function(const A, B: Integer): Integer; cdecl;
  TTask = reference to procedure(X: Integer);
  TCount = type Integer;
  TName = string[20];
  TBits = bitpacked record A, B: Boolean; end;
  IRunner = interface(IInterface)
    ['{00000000-0000-0000-0000-000000000000}']
    procedure Run(Times: Integer);
    function Done: Boolean;
    property Finished: Boolean read Done;
  end;
  TPair<K, V> = record
    Key: K;
    Value: V;
  end;
  TEngine = class(TComponent, IRunner)
  private
    FSpeed: Integer;
    FFlags: set of (efHot, efCold);
    FOnStop: procedure of object;
    FItems: array of record Name: string; Size: Int64; end;
    class var Count: Integer;
    function GetItem(Index: Integer): string;
  protected
    const Limit = 10;
    type TMode = (mdIdle, mdBusy);
  public
    constructor Create(AOwner: TComponent); override;
    procedure Run(Times: Integer); virtual; abstract;
    class function Make: TEngine; static;
    property Items[Index: Integer]: string read GetItem; default;
    property Speed: Integer read FSpeed write FSpeed default 3;
    class property Total: Integer read Count;
  published
    property Tag stored False;
  end;
  TShape = packed record
    X, Y: Single;
    case Kind: Byte of
      0: (Radius: Single);
      1, 2: (Width, Height: Single; case Boolean of True: (Filled: Boolean));
  end;
  TEngineHelper = class helper for TEngine
    procedure Stop;
  end;
  TIntHelper = type helper for Integer
    function Twice: Integer;
  end;
  TOld = object(TObject)
    Field: Integer;
    procedure Step;
  end;
var
  Mode: (mNone, mSome);
  Place: record Left, Top: Integer end;
implementation
type
  THidden = class sealed(TObject) end;
constructor TEngine.Create(AOwner: TComponent);
begin
end;
function TEngine.GetItem(Index: Integer): string;
begin
end;
class function TEngine.Make: TEngine;
begin
end;
procedure TEngineHelper.Stop;
begin
end;
end.
)";
    // The comparison below asks for a superset: an expected line that is missing fails, while
    // further lines of the model, such as those of TList, are allowed. The number ahead of a
    // parameter is its mode, 0 by value, 1 for const and 2 for var, as TCompare and TNotify show.
    // Enumeration values appear under their type and once more in the scope around it; those of a
    // type without a name have its text as their type. Fields of variant parts, even nested ones
    // like Filled, are ordinary members.
    const TCodeUnit model = ModelOf(text);
    // A line of each kind of type and member, as the model describes them (`TypeModelLines`).
    EXPECT_THAT(TypeModelLines(model),
                testing::IsSupersetOf<std::vector<std::string>>({
                    "implementation.THidden= kind 12 <> ancestor 'TObject' () helps '' target '' [] .. sealed",
                    "interface.IRunner= kind 13 <> ancestor '' () helps '' target '' [] .. forward",
                    "interface.IRunner= kind 13 <> ancestor 'IInterface' () helps '' target '' [] ..",
                    "interface.IRunner=.Finished read Done write  stored  default ",
                    "interface.PEngine= kind 8 <> ancestor '' () helps '' target 'TEngine' [] ..",
                    "interface.TBits=.B kind 4 at 20:31 visibility 4 type 'Boolean' value ''",
                    "interface.TColor=.clBlue kind 7 at 7:34 visibility 4 type '' value '2'",
                    "interface.TColor=.clGreen kind 7 at 7:20 visibility 4 type '' value '5'",
                    "interface.TColors= kind 6 <> ancestor '' () helps '' target 'TColor' [] ..",
                    "interface.TCompare=() (1 A: Integer; 1 B: Integer; ): Integer kind 1 dispatch 0 flags 00000 ''",
                    "interface.TCount= kind 1 <> ancestor '' () helps '' target 'Integer' [] ..",
                    "interface.TEngine= kind 12 <> ancestor '' () helps '' target '' [] .. forward",
                    "interface.TEngine= kind 12 <> ancestor 'TComponent' (IRunner,) helps '' target '' [] ..",
                    "interface.TEngine=.Count kind 4 at 37:15 visibility 1 class type 'Integer' value ''",
                    "interface.TEngine=.Create (0 AOwner: TComponent; ):  kind 2 dispatch 3 flags 00000 ''",
                    "interface.TEngine=.FFlags: kind 6 <> ancestor '' () helps '' target '(efHot, efCold)' [] ..",
                    "interface.TEngine=.FItems: kind 7 <> ancestor '' () helps '' target 'record' [] ..",
                    "interface.TEngine=.FOnStop: kind 16 <> ancestor '' () helps '' target '' [] .. of object",
                    "interface.TEngine=.Items read GetItem write  stored  default  default property",
                    "interface.TEngine=.Limit kind 1 at 40:11 visibility 3 type '' value '10'",
                    "interface.TEngine=.Make (): TEngine kind 1 dispatch 0 flags 00011 ''",
                    "interface.TEngine=.Run (0 Times: Integer; ):  kind 0 dispatch 1 flags 10000 ''",
                    "interface.TEngine=.Speed read FSpeed write FSpeed stored  default 3",
                    "interface.TEngine=.TMode=.mdBusy kind 7 at 41:27 visibility 4 type '' value '1'",
                    "interface.TEngine=.Tag read  write  stored False default ",
                    "interface.TEngine=.Total kind 5 at 48:20 visibility 5 class type 'Integer' value ''",
                    "interface.TEngineClass= kind 9 <> ancestor '' () helps '' target 'TEngine' [] ..",
                    "interface.TEngineHelper= kind 14 <> ancestor '' () helps 'TEngine' target '' [] ..",
                    "interface.TGrid= kind 7 <> ancestor '' () helps '' target 'Integer' [0..9,Boolean,] ..",
                    "interface.TIntHelper= kind 15 <> ancestor '' () helps 'Integer' target '' [] ..",
                    "interface.TName= kind 4 <> ancestor '' () helps '' target '' [] ..20",
                    "interface.TNames= kind 2 <> ancestor '' () helps '' target '' [] Low(TColor)..High(TColor)",
                    "interface.TNotify=() (0 Sender: TObject; 2 Done: Boolean; ):  kind 0 dispatch 0 flags 00000 ''",
                    "interface.TOld= kind 11 <> ancestor 'TObject' () helps '' target '' [] ..",
                    "interface.TPair= kind 10 <K,V,> ancestor '' () helps '' target '' [] ..",
                    "interface.TPair=.Value kind 4 at 29:5 visibility 4 type 'V' value ''",
                    "interface.TShape=.Filled kind 4 at 56:60 visibility 4 type 'Boolean' value ''",
                    "interface.TShape=.Radius kind 4 at 55:11 visibility 4 type 'Single' value ''",
                    "interface.TSmall= kind 2 <> ancestor '' () helps '' target '' [] 0..9",
                    "interface.TTask= kind 16 <> ancestor '' () helps '' target '' [] .. reference",
                    "interface.clBlue kind 7 at 7:34 visibility 4 type 'TColor' value '2'",
                    "interface.mSome kind 7 at 69:17 visibility 4 type '(mNone, mSome)' value '1'",
                }));
    // This list is exact and ties each declaration to the place of its body. TEngine.Run is
    // abstract and gives no line, and neither do Twice and Step, which have no body in the text.
    EXPECT_THAT(MethodImplementationLines(model),
                ElementsAre("TEngine.Create at 43:17 (0 AOwner: TComponent; ) in 'TEngine' implemented 74:13",
                            "TEngine.GetItem at 38:14 (0 Index: Integer; ) in 'TEngine' implemented 77:10",
                            "TEngine.Make at 45:20 () in 'TEngine' implemented 80:16",
                            "TEngineHelper.Stop at 59:15 () in 'TEngineHelper' implemented 83:11"));
}

/// Declarations that once stopped the reading of valid code: the types after such a declaration are in the model.
TEST(UnitSymbolModel, TypesAfterDeclarationsThatOnceStoppedTheReadingAreRead) {
    // The declarations in question are an operator named by a sign inside a record, an operator
    // outside any type, and a routine whose public and alias directives are separated by a
    // semicolon. TEngine stands behind all of them, so it is lost if one of them stops the reader.
    const TCodeUnit model = ModelOf(R"(unit U;
interface
type
  TValue = record
    class operator :=(A: Integer): TValue;
  end;
operator + (const A, B: TValue): TValue;
procedure Exported; public; alias: 'EXPORTED';
type
  TEngine = class
    procedure Run;
  end;
implementation
procedure Exported; begin end;
operator + (const A, B: TValue): TValue; begin end;
end.
)");
    // An operator's member name is its sign. Seeing Run as well shows that the second type section
    // was read with its members.
    TStrings types;
    for (const TCodeSymbol& symbol : model.Interface.Symbols)
        if (symbol.IsType())
            for (const TCodeSymbol& member : symbol.Definition->Members)
                types.push_back(symbol.Name + "." + member.Name);
    EXPECT_THAT(types, ElementsAre("TValue.:=", "TEngine.Run"));
}

/// The model that the unit's own parse gives, the routines' locals read where they are asked.
semantics::TParsedUnit ParsedUnitSymbol(const std::string& text) {
    auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
    manager->CheckParsed();
    // Does by hand what a caller of the semantics layer needs for a resolver: the tokens of the
    // text, the linked unit, the routines that have bodies and a function that reads locals on
    // demand.
    semantics::TParsedUnit parsed;
    parsed.Tokens = std::make_shared<semantics::TSourceTokens>(text, "u.pas");
    auto unit = std::make_shared<TCodeUnit>(semantics::ModelOfUnitSymbol(*manager->UnitSymbol(), true, text, "u.pas"));
    // Its symbols point to the unit where it now stands.
    unit->Link();
    // Bodies points into the unit's own symbol lists, so it is filled once the unit has reached
    // its shared place. Moving the shared pointer further down leaves the unit where it is, and
    // the pointers stay good. A routine with a BodyBegin of zero has no body to look into.
    for (const TCodeScope* scope : {&unit->Interface, &unit->Implementation})
        for (const TCodeSymbol& s : scope->Symbols)
            if (s.Routine && s.Routine->BodyBegin)
                parsed.Bodies.push_back(&s);
    parsed.ImplementationPos = manager->UnitSymbol()->ImplementationStartPos;
    parsed.Unit = std::move(unit);
    parsed.ReadLocals = semantics::ReadRoutineLocals;
    return parsed;
}

// The function that would supply other units gives nothing for any name, so whatever the resolver
// finds comes from this one text.
std::unique_ptr<semantics::TResolver> ResolverOfUnitSymbol(const std::string& text) {
    return std::make_unique<semantics::TResolver>(ParsedUnitSymbol(text), [](std::string_view) { return nullptr; });
}

// The two assignments are the places the tests ask from: Here lies in the statements of Nested,
// There in those of Outer. Later is declared behind Nested on purpose. Wide is defined ahead of
// the routine, so whoever reads the locals on their own must still know which conditions held
// there.
constexpr std::string_view NestedUnit =
    "unit U;\n"
    "interface\n"
    "procedure Outer(Count: Integer);\n"
    "implementation {$define Wide}\n"
    "procedure Outer(Count: Integer);\n"
    "const Limit = 10;\n"
    "var Before: Integer;\n"
    "  procedure Nested(Depth: Integer = 2);\n"
    "  var Inner: Integer;\n"
    "  begin\n"
    "    Here := 0;\n"
    "  end;\n"
    "var Later: string; {$ifdef Wide} Size: Int64; {$else} Size: Integer; {$endif}\n"
    "begin\n"
    "  There := 0;\n"
    "end;\n"
    "end.\n";

TEST(UnitSymbolModel, ARoutinesLocalsAreReadWhereItsScopeIsAskedAndANestedOneSeesOnlyThoseBeforeIt) {
    const std::string text(NestedUnit);
    const auto resolver = ResolverOfUnitSymbol(text);
    // The interface holds one symbol for Outer, and that symbol also carries the body found in the
    // implementation.
    const TCodeSymbol& outer = resolver->Unit().Unit->Interface.Symbols.front();
    ASSERT_TRUE(outer.Routine);
    EXPECT_FALSE(outer.Routine->Locals) << "nothing is kept of them up front";
    // Nested's begin is followed by a deeper indent, so this search can hit only Outer's. The last
    // "end;" is Outer's too, because the unit itself closes with a full stop.
    EXPECT_EQ(outer.Routine->BodyBegin, text.find("begin\n  There"));
    EXPECT_EQ(outer.Routine->BodyEnd, text.rfind("end;"));

    // Answers a name at the place where the given text starts, and gives null unless exactly one
    // symbol is found. A name that turns up twice fails like a missing one: Count stands in both
    // headings of Outer, and Size in both branches of the condition.
    const auto one = [&](std::string_view name, std::string_view at) -> const TCodeSymbol* {
        const auto found = resolver->Find(name, int(text.find(at)));
        return found.size() == 1 ? found.front() : nullptr;
    };
    for (const char* name : {"Inner", "Depth", "Nested", "Before", "Limit", "Count"})
        EXPECT_TRUE(one(name, "Here :=")) << name;
    EXPECT_FALSE(one("Later", "Here :=")) << "an outer routine's local declared after the nested one";
    for (const char* name : {"Later", "Before", "Nested", "Count"})
        EXPECT_TRUE(one(name, "There :=")) << name;
    // What Nested declares, its parameter included, ends with it.
    EXPECT_FALSE(one("Inner", "There :="));
    EXPECT_FALSE(one("Depth", "There :="));

    const TCodeSymbol* inner = one("Inner", "Here :=");
    ASSERT_TRUE(inner);
    EXPECT_EQ(std::tuple(inner->Declared.Line, inner->Declared.Column), std::tuple(9, 7));
    EXPECT_EQ(inner->Unit, resolver->Unit().Unit.get()) << "its types are looked for in the unit";
    EXPECT_EQ(one("Later", "There :=")->Type.Name, "string");
    ASSERT_TRUE(one("Size", "There :="));
    // Wide is defined on the implementation line, so the first branch counts. Reading the routine
    // without that knowledge would give Integer.
    EXPECT_EQ(one("Size", "There :=")->Type.Name, "Int64") << "as the condition above the routine has it";
    EXPECT_EQ(one("Limit", "There :=")->Value(), "10");
    const TCodeSymbol* depth = one("Depth", "Here :=");
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->Value(), "2");
    EXPECT_EQ(std::tuple(depth->Declared.Line, depth->Declared.Column), std::tuple(8, 20));
}

/// Typing inside a nested routine's statements keeps the model, moved with the text; its locals are read from the
/// new text. An edit of the declarations has it made again.
TEST(UnitSymbolModel, AnEditInsideANestedRoutinesStatementsKeepsTheModel) {
    const std::string text(NestedUnit);
    const semantics::TParsedUnit before = ParsedUnitSymbol(text);
    // The 10 is the length of "Here := 0;", so the new line goes right behind that statement and
    // touches no declaration.
    const size_t at = text.find("Here := 0;") + 10;
    auto typed = std::make_shared<const std::string>(text.substr(0, at) + "\n    Extra := 1;" + text.substr(at));
    const std::string after = *typed;
    semantics::TKeptAfterEdit kept = semantics::KeepAfterEdit(before, typed);
    ASSERT_TRUE(kept.Parsed);
    // The same unit object is kept and its positions are moved in place. From here on the parsed
    // unit from before the edit describes the new text as well, since both share that object.
    EXPECT_EQ(kept.Parsed->Unit, before.Unit);
    EXPECT_EQ(kept.Parsed->Tokens->Text(), after);
    EXPECT_EQ(kept.Parsed->Unit->Interface.Symbols.front().Routine->BodyBegin, after.find("begin\n  There"));
    semantics::TResolver resolver(*kept.Parsed, [](std::string_view) { return nullptr; });
    const auto later = resolver.Find("Later", int(after.find("There :=")));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.front()->Declared.Line, 14);
    // The added statement still belongs to Nested, from where Later is out of sight.
    EXPECT_TRUE(resolver.Find("Later", int(after.find("Extra :="))).empty());

    // The new variable goes among the declarations of Nested, ahead of its begin, which is more
    // than an edit of statements.
    std::string declared = text;
    declared.insert(text.find("  var Inner"), "  var Added: Integer;\n");
    auto shared = std::make_shared<const std::string>(std::move(declared));
    // The unit is parsed anew for this call, because the one used above has been moved to the
    // other text and no longer fits this one.
    EXPECT_FALSE(semantics::KeepAfterEdit(ParsedUnitSymbol(text), shared).Parsed);
}

/// The comment that hints show with a declaration: the one right above it, a run of line comments as one.
TEST(UnitSymbolModel, ADeclarationKeepsTheCommentAboveIt) {
    // Each declaration tries one case: a comment on the line above, two line comments, a comment
    // on the same line, a directive in between, a string that contains slashes, and a block of two
    // lines that contains slashes too.
    const std::string text =
        "unit U;\n"
        "interface\n"
        "var\n"
        "  { The number of items. }\n"
        "  Count: Integer;\n"
        "/// Shows it.\n"
        "// Twice.\n"
        "procedure Show;\n"
        "const (* The limit *) Limit = 10;\n"
        "{ Not this one }\n"
        "{$define Wide}\n"
        "var Width: Integer;\n"
        "const Name = 'a // b';\n"
        "  Plain = 1;\n"
        "  { See\n"
        "    http://example.org }\n"
        "  Site = 2;\n"
        "implementation\n"
        "procedure Show;\n"
        "begin\n"
        "end;\n"
        "end.\n";
    auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
    manager->CheckParsed();
    const TCodeUnit model = semantics::ModelOfUnitSymbol(*manager->UnitSymbol(), true, text, "u.pas");
    std::vector<std::string> comments;
    for (const TCodeSymbol& s : model.Interface.Symbols)
        comments.push_back(s.Name + ": " + s.Comment());
    // Width has no comment, since the directive parts it from the one above. Plain has none
    // either, although the line before it contains "//" inside a string. The two line comments
    // above Show are joined by a line break, and the block above Site keeps its own break and
    // indent.
    EXPECT_THAT(comments, ElementsAre("Count: The number of items.", "Show: Shows it.\nTwice.", "Limit: The limit",
                                      "Width: ", "Name: ", "Plain: ", "Site: See\n    http://example.org"));
}

TEST(UnitSymbolModel, AParametersDefaultIsKeptAsWritten) {
    // The semicolon inside 'a;b' must not end the parameter, and the default of Count runs over a
    // line break.
    const std::string text =
        "unit U;\ninterface\nprocedure Show(Plain: Integer; const S: string = 'a;b'; Count: Integer = 2 *\n  3;\n"
        "  Flags: TFlags = []; P: Pointer = nil);\nimplementation\nend.\n";
    auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
    manager->CheckParsed();
    const TCodeUnit model = semantics::ModelOfUnitSymbol(*manager->UnitSymbol(), true, text, "u.pas");
    ASSERT_EQ(model.Interface.Symbols.size(), 1u);
    std::vector<std::string> defaults;
    for (const TCodeParam& param : ParamsOf(*model.Interface.Symbols.front().Routine, &model))
        defaults.push_back(param.Default);
    // A parameter without a default gives an empty text. The break and indent within "2 *" and "3"
    // shrink to one blank, while the string stays as it is.
    EXPECT_THAT(defaults, ElementsAre("", "'a;b'", "2 * 3", "[]", "nil"));
}

/// A model made as the parse is taken apart is the model of the parse kept whole, for routines declared in the
/// interface and implemented below, overloads, forward declarations, nested routines and a unit of more routines than
/// leave the parse at once.
TEST(UnitSymbolModel, TakingTheParseApartGivesTheSameModel) {
    std::string many = "unit u;\ninterface\nimplementation\n";
    // Every seventh routine gets an overload under the same name, so the 20,000 names come to
    // 22,858 routines, and grouping by name is tested at that size too.
    for (int i = 0; i < 20'000; ++i) {
        many += Format("function F%d(A: Integer): string; overload; begin Result := ''; end;\n", i);
        if (i % 7 == 0)
            many += Format("function F%d(const S: string): string; overload; begin Result := S; end;\n", i);
    }
    many += "end.\n";
    const std::string units[] = {
        R"(unit u;
interface
type TItem = class
  procedure Run(const S: string);
end;
procedure Shown(A: Integer); overload;
procedure Shown(const S: string; B: Integer = 2); overload;
function Later: Boolean;
implementation
procedure Ahead(X: Double); forward;
procedure Shown(A: Integer);
  procedure Inner; begin end;
begin Inner; end;
procedure Shown(const S: string; B: Integer);
var Local: Integer;
begin end;
procedure TItem.Run(const S: string); begin end;
function Later: Boolean; begin Result := True; end;
procedure Ahead(X: Double); begin end;
procedure Hidden; cdecl; begin end;
end.
)",
        many,
    };
    for (const std::string& text : units) {
        const auto parse = [&] {
            auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
            manager->CheckParsed();
            return manager->UnitSymbol();
        };
        // Two separate parses of the same text, because ModelTakingApart uses up the symbol it is
        // given and the comparison needs a whole one.
        const std::shared_ptr<TUnitSymbol> kept = parse(), taken = parse();
        ASSERT_TRUE(kept && taken);
        const TCodeUnit whole = semantics::ModelOfUnitSymbol(*kept, true, text, "u.pas");
        const TCodeUnit apart = semantics::ModelTakingApart(*taken, true, text, "u.pas");
        // Both models are written out as lines before the comparison, so a difference shows up as
        // the declaration concerned.
        EXPECT_EQ(TDeclarationModelLines(apart).Lines(), TDeclarationModelLines(whole).Lines());
        // The routines have left the symbol, which shows that this way really took it apart.
        EXPECT_EQ(taken->Procedures.Count(), 0);
    }
}

/// A model made as the parse goes, each routine that only the implementation or a program declares taken from the
/// parse once its body is read, is the model of the parse kept whole, with routines declared in the interface,
/// forward declarations, methods and nested routines left to the parse; a later routine of a name taken before, such
/// as an overload, spoils it.
/// Each parameter of the routine of that name, as callers read it: mode, name, type, default and where it stands.
TStrings ParamsOfRoutine(const TCodeUnit& unit, std::string_view name) {
    TStrings lines;
    // The interface is asked first, so a routine declared there is described with the parameters
    // of that declaration.
    const TCodeSymbol* routine = unit.Interface.Find(name);
    routine = routine ? routine : unit.Implementation.Find(name);
    // Two models that both lack the routine would compare as equal through this line, so the test
    // below first asserts that the routine exists.
    if (!routine || !routine->Routine)
        return {"no routine"};
    // The unit is handed over because a routine's parameters may have been left in the text and
    // must then be read from there. A parameter by value without a default gives a line such as "0
    // A: Integer =  at u.pas 16:3".
    for (const TCodeParam& p : ParamsOf(*routine->Routine, &unit))
        lines.push_back(Format("%d %s: %s%s = %s at %s %d:%d", int(p.Mode), p.Name.str(), p.OpenArray ? "array of " : "",
                               TypeText(p.Type), p.Default.str(), p.Declared.File.str(), p.Declared.Line,
                               p.Declared.Column));
    return lines;
}

TEST(UnitSymbolModel, ParametersLeftInTheTextReadAsThoseOfAModelThatKeepsThemAlsoAfterAnEdit) {
    // The default of E holds a doubled quote and a closing parenthesis, neither of which may end
    // the string or the parameter list early. Spread breaks its list over lines, which alone does
    // not keep it from staying in the text.
    const std::string text = R"(unit u;
interface
procedure Plain(const A, B: Integer; var C; out D: array of Byte; E: string = 'it''s (x)'; F: TList<string> = nil);
implementation
procedure Plain(const A, B: Integer; var C; out D: array of Byte; E: string = 'it''s (x)'; F: TList<string> = nil);
begin
  B := 1;
end;
function Commented(A: Integer { the count }): Integer;
begin
  Result := A;
end;
procedure Spread(
  A: Integer;
  B: Double);
begin
end;
procedure Chosen({$IFDEF CPU64}A: Int64{$ELSE}A: Integer{$ENDIF});
begin
end;
end.
)";
    // ParseUnitModel may leave parameter lists in the text. The model from ModelOf serves as the
    // measure for what they must read as.
    const semantics::TParsedUnit parsed = semantics::ParseUnitModel(text, "u.pas");
    const TCodeUnit kept = ModelOf(text);
    // A list that a comment or a directive interrupts is kept by the model, which read it with the conditions of the
    // file; the others stand in the text alone.
    const struct {
        std::string_view Name;
        bool InText;
    } routines[] = {{"Plain", true}, {"Commented", false}, {"Spread", true}, {"Chosen", false}};
    for (const auto& [name, inText] : routines) {
        const TCodeSymbol* routine = parsed.Unit->Interface.Find(name);
        routine = routine ? routine : parsed.Unit->Implementation.Find(name);
        ASSERT_TRUE(routine && routine->Routine) << name;
        EXPECT_EQ(routine->Routine->ParamsInText, inText) << name;
        // A list has one home: either it stands in the text and OwnParams is empty, or the model
        // holds it.
        EXPECT_EQ(routine->Routine->OwnParams.empty(), inText) << name;
        EXPECT_EQ(ParamsOfRoutine(*parsed.Unit, name), ParamsOfRoutine(kept, name)) << name;
    }
    // The heading has to come out complete although the model holds none of these parameters.
    EXPECT_EQ(DeclarationText(*parsed.Unit->Interface.Find("Plain")),
              "procedure Plain(const A, B: Integer; var C; out D: array of Byte; E: string = 'it''s (x)'; "
              "F: TList<string> = nil)");

    // An edit inside a body keeps the model, whose parameters behind the edit are read where they now stand.
    const std::string edited = text.substr(0, text.find("  B := 1;")) + "  C := 2;\n\n" +
                               text.substr(text.find("  B := 1;"));
    // The edit adds a statement and an empty line inside the body of Plain, so everything behind
    // it moves down by two lines.
    const semantics::TParsedUnit after = semantics::ParseUnitModelAfterEdit(parsed, edited, "u.pas");
    // If the unit had been made again, its positions would be right anyway and the checks below
    // would show nothing about moved parameters.
    ASSERT_EQ(after.Unit, parsed.Unit);
    const TCodeUnit keptAfter = ModelOf(edited);
    for (const std::string_view name : {"Plain", "Spread"})
        EXPECT_EQ(ParamsOfRoutine(*after.Unit, name), ParamsOfRoutine(keptAfter, name)) << name;
    EXPECT_THAT(ParamsOfRoutine(*after.Unit, "Spread"), ElementsAre("0 A: Integer =  at u.pas 16:3",
                                                                    "0 B: Double =  at u.pas 17:3"));
}

TEST(UnitSymbolModel, AModelMadeAsTheParseGoesIsThatOfTheWholeParse) {
    // Each of these routines has a nested one named N. The repeated name must not count as a
    // routine that comes a second time.
    std::string routines;
    for (int i = 0; i < 3000; ++i)
        routines +=
            Format("function F%d(A: Integer): string;\n  procedure N; begin end;\nbegin N; Result := ''; end;\n", i);
    // Hidden and Last exist in the implementation alone and can be taken as soon as their bodies
    // are read. Shown, Run and Ahead have an earlier declaration that their bodies must be matched
    // with, so they stay with the parse.
    const std::string mixed = R"(unit u;
interface
type TItem = class
  procedure Run(const S: string);
end;
procedure Shown(A: Integer); overload;
procedure Shown(const S: string; B: Integer = 2); overload;
implementation
procedure Ahead(X: Double); forward;
procedure Shown(A: Integer); begin end;
procedure Shown(const S: string; B: Integer); begin end;
procedure TItem.Run(const S: string); begin end;
{ Hides it. }
procedure Hidden; cdecl; var L: Integer; begin end;
procedure Ahead(X: Double); begin end;
function Last: Boolean; begin Result := True; end;
end.
)";
    // Two cases spoil the model. In one, f17 comes after F17 has already been taken, which counts
    // as the same name in spite of the case; in the other, A is followed by an A with a parameter.
    // The program has no sections, so its routines are taken from the main text.
    const struct {
        std::string Text;
        bool IsUnit, Spoilt;
    } cases[] = {
        {mixed, true, false},
        {"unit u;\ninterface\nimplementation\n" + routines + "end.\n", true, false},
        {"program p;\n" + routines + "begin F1(2); end.\n", false, false},
        {"unit u;\ninterface\nimplementation\n" + routines + "procedure f17; begin end;\nend.\n", true, true},
        {"unit u;\ninterface\nimplementation\nprocedure A; begin end;\nprocedure A(B: Integer); begin end;\nend.\n",
         true, true},
    };
    for (const auto& [text, isUnit, spoilt] : cases) {
        auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
        manager->CheckParsed();
        const TCodeUnit whole = semantics::ModelOfUnitSymbol(*manager->UnitSymbol(), isUnit, text, "u.pas");

        // Declared ahead of the manager that is given a pointer to it, so it outlives that
        // manager.
        semantics::TModelAsParsed asParsed(text, "u.pas", text.size() / 20);
        auto reading = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
        // This has to come before CheckParsed, since the routines are handed over while the text
        // is being read.
        reading->TakeRoutinesAsRead(&asParsed);
        reading->CheckParsed();
        ASSERT_EQ(reading->ModuleTarget() == TModuleTarget::Unit, isUnit);
        // The generated texts run to thousands of lines, so a failure shows just the first 200
        // characters.
        EXPECT_EQ(asParsed.Spoilt(), spoilt) << text.substr(0, 200);
        // A spoilt model is not finished, so there is nothing to compare for it.
        if (spoilt)
            continue;
        const std::shared_ptr<TUnitSymbol> rest = reading->UnitSymbol();
        // Fewer routines are left than in the whole parse, so some were really taken on the way.
        // Without this check a model that took none could pass as well.
        EXPECT_LT(rest->Procedures.Count(), manager->UnitSymbol()->Procedures.Count());
        // Finish joins the routines taken so far with what the parse still holds. The rest is kept
        // in a shared pointer here, so the raw pointer to it stays valid through the call.
        const TCodeUnit made = asParsed.Finish(*rest, rest.get(), isUnit);
        EXPECT_EQ(TDeclarationModelLines(made).Lines(), TDeclarationModelLines(whole).Lines());
    }
}

}  // namespace
}  // namespace pellam
