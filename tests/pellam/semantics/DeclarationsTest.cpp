#include <gmock/gmock.h>

#include "pellam/source-model/semantics/UnitModelParse.h"

namespace pellam::semantics {
namespace {

bool Declares(const ormic::insight::TCodeScope& scope, std::string_view name) {
    return std::ranges::any_of(scope.Symbols, [&](const auto& s) { return ormic::insight::SameIdent(s.Name, name); });
}

/// Declarations that fpc compiles, each followed by one that completion must still see.
TEST(UnitModelParse, ReadsOnPastWhatFpcCompiles) {
    const struct {
        std::string_view Name, Interface, Implementation;
    } cases[] = {
        {"a procedural variable with a calling convention",
         "var Handler: function(Code: LongInt): LongInt; cdecl;\n  After: Integer;", ""},
        {"a procedural type with a far directive and a macro for a calling convention",
         "{$define extdecl:=cdecl}\ntype TCallback = procedure(P: Pointer); far;\n"
         "  TOther = function: PChar; extdecl;\nvar After: Integer;",
         ""},
        {"a routine whose calling convention is a macro",
         "{$define extdecl:=cdecl}\nfunction Version: PChar; extdecl;\nvar After: Integer;", ""},
        {"hint directives after a property and a field",
         "type TThing = class\n    FOld: Integer; deprecated 'use FNew';\n"
         "    property Old: Integer read FOld; deprecated;\n    class var Table: array[1..2] of Byte; static;\n"
         "  end;\nvar After: Integer;",
         ""},
        {"global operators, := among them",
         "operator = (const A, B: TObject): Boolean;\noperator := (V: QWord): Double; inline;\n"
         "operator ** (A, B: Double) R: Double;\noperator >= (A, B: TObject) R: Boolean;\nvar After: Integer;",
         ""},
        {"class operator := declared and implemented",
         "type TBox = record\n    class operator := (V: Integer): TBox;\n  end;\nvar After: Integer;",
         "class operator TBox.:= (V: Integer): TBox;\nbegin\nend;\nvar Later: Integer;"},
        {"a routine made public under another name", "procedure Init; cdecl; public;\nvar After: Integer;",
         "procedure Check(P: Pointer); [public, alias: 'CHECK'];\nbegin\nend;\n"
         "procedure RangeError; [external name 'RANGEERROR'];\nvar Later: Integer;"},
        {"a unit's property and a variable of the C library",
         "function GetErr: LongInt;\nproperty Err: LongInt read GetErr;\nvar Colors: LongInt cvar; external;\n"
         "  After: Integer;",
         ""},
        {"a variable of a library and a section of the unit's properties",
         "var Flush: Pointer external 'aprutil';\nfunction GetNull: Integer;\nfunction GetZero: Integer;\n"
         "property\n  Null: Integer read GetNull;\n  Zero: Integer read GetZero;\nvar After: Integer;",
         ""},
        {"a type nested in a specialisation and a subrange bounded by calls",
         "type TKeys = TDictionary<string, Integer>.TKeyEnumerator;\n  TModal = low(Integer)..high(Integer);\n"
         "var After: Integer;",
         ""},
        {"a comment inside a comment, as fpc's own modes allow",
         "{ the old way: { Old: Integer; } is gone }\nvar After: Integer;", ""},
        {"a record that a macro packs and a type that a macro names",
         "{$macro on}{$define maybe_packed := packed}{$define myReal := double}\n"
         "type TRec = maybe_packed record A: myReal; end;\nvar After: Integer;",
         ""},
        {"procedural variables and types with a calling convention before a value or without its \";\"",
         "var GetName: function(Sel: Pointer): PChar; cdecl = nil;\n  Handler: procedure cdecl = nil;\n"
         "type TCFunction = function: LongInt cdecl;\nvar After: Integer;",
         ""},
        {"routines made public under other names, without a blank before the name",
         "function Init: LongInt; public; alias:'rl_initialize';\nvar After: Integer;",
         "function cppNew(S: LongInt): Pointer; cdecl; public; alias : '_Znaj'; alias : '_Znwj';\nbegin\nend;\n"
         "var Later: Integer;"},
        {"variables named by words that fpc's own mode leaves free, that mode set in an include file",
         "var After: Integer;",
         "procedure Find;\nvar Is: Boolean;\n  On, Out: Integer;\nbegin\nend;\nvar Later: Integer;"},
        {"a generic class method",
         "type TValue = record\n    generic class function From<T>(V: T): TValue; static;\n"
         "  end;\nvar After: Integer;",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "unit U;\n{$mode objfpc}\ninterface\n" + std::string(c.Interface) +
                                 "\nimplementation\n" + std::string(c.Implementation) + "\nend.\n";
        const auto parsed = ParseUnitModel(text, "u.pas");
        EXPECT_EQ(parsed.Unit->Error, "");
        EXPECT_TRUE(Declares(parsed.Unit->Interface, "After"));
        if (!c.Implementation.empty())
            EXPECT_TRUE(Declares(parsed.Unit->Implementation, "Later"));
    }
}

TEST(UnitModelParse, AUnitsPropertyIsDeclaredAtItsName) {
    const auto parsed =
        ParseUnitModel("unit U;\ninterface\nproperty Errno: LongInt read GetErrno;\nimplementation\nend.\n", "u.pas");
    ASSERT_EQ(parsed.Unit->Interface.Symbols.size(), 1u);
    EXPECT_EQ(parsed.Unit->Interface.Symbols[0].Declared.Line, 3);
    EXPECT_EQ(parsed.Unit->Interface.Symbols[0].Declared.Column, 10);
}

/// Text that a condition leaves in, as one set in an include file that is not read: the declarations below it count.
TEST(UnitModelParse, PassesOverWordsBetweenDeclarationsThatStartNone) {
    const auto parsed = ParseUnitModel(R"(unit U;
interface
procedure Transform;
implementation
{$ifndef SIZE_FROM_INCLUDE}
  Sorry, this code only copes with 8x8 blocks. { deliberate syntax error }
{$endif}
procedure Transform;
var Later: Integer;
begin
end;
var After: Integer;
end.
)",
                                       "u.pas");
    EXPECT_EQ(parsed.Unit->Error, "");
    EXPECT_TRUE(Declares(parsed.Unit->Implementation, "After"));
    ASSERT_EQ(parsed.Bodies.size(), 1u);
    ASSERT_TRUE(parsed.ReadLocals);
    const auto locals = parsed.ReadLocals(*parsed.Bodies.front(), *parsed.Tokens);
    ASSERT_TRUE(locals);
    EXPECT_TRUE(Declares(*locals, "Later"));
}

const ormic::insight::TCodeSymbol* Find(const std::vector<ormic::insight::TCodeSymbol>& symbols,
                                        std::string_view name) {
    const auto it =
        std::ranges::find_if(symbols, [&](const auto& s) { return ormic::insight::SameIdent(s.Name, name); });
    return it == symbols.end() ? nullptr : &*it;
}

/// A declaration that cannot be read is passed over: the declarations after it, in the same list, type, routine or
/// section, are read as if it were not there.
TEST(UnitModelParse, GoesOnWithTheNextDeclarationAfterOneItCannotRead) {
    const struct {
        std::string_view Name, Interface, Implementation;
    } cases[] = {
        {"a uses clause without its comma", "uses SysUtils Classes;\nvar After: Integer;", ""},
        {"a field, a method and a property of a class that cannot be read, the last without its \";\" before the END",
         "type TThing = class\n    FBroken: ;\n    FKept: Integer;\n    procedure Broken(A: );\n    procedure Kept;\n"
         "    property Last: Integer read FKept\n  end;\nvar After: Integer;",
         ""},
        {"a record's nested type that cannot be read",
         "type TRec = record\n    type TInner = ;\n  var Kept: Integer;\n  end;\nvar After: Integer;", ""},
        {"a heading whose bracket never closes, before a body", "",
         "procedure Broken(A: Integer;\nbegin\nend;\nprocedure Kept;\nvar Own: Integer;\nbegin\nend;\n"
         "var Later: Integer;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "unit U;\n{$mode objfpc}\ninterface\n" + std::string(c.Interface) +
                                 "\nimplementation\n" + std::string(c.Implementation) + "\nend.\n";
        const auto parsed = ParseUnitModel(text, "u.pas");
        const auto& unit = *parsed.Unit;
        if (c.Implementation.empty()) {
            EXPECT_TRUE(Declares(unit.Interface, "After"));
        } else {
            EXPECT_TRUE(Declares(unit.Implementation, "Later"));
            const auto kept = std::ranges::find_if(parsed.Bodies, [](const auto* s) { return s->Name == "Kept"; });
            ASSERT_NE(kept, parsed.Bodies.end());
            const auto locals = parsed.ReadLocals(**kept, *parsed.Tokens);
            ASSERT_TRUE(locals);
            EXPECT_TRUE(Declares(*locals, "Own"));
        }
        if (const auto* thing = Find(unit.Interface.Symbols, "TThing")) {
            std::vector<std::string> members;
            for (const auto& member : thing->Definition->Members)
                members.push_back(member.Name);
            EXPECT_THAT(members, testing::IsSupersetOf({"FKept", "Kept"}));
        }
        if (const auto* rec = Find(unit.Interface.Symbols, "TRec"))
            EXPECT_NE(Find(rec->Definition->Members, "Kept"), nullptr);
    }
}

/// The tokens of a macro's value stand where it is defined, and are found where its name is used.
TEST(SourceTokens, FindsTheTokensOfAMacroWhereItsNameIsWritten) {
    const std::string text = "{$macro on}{$define Num := Integer}\nvar A: Num; B: Num; C: Num; D: Num; E: Num; F: Num;";
    const TSourceTokens tokens(text);
    for (const std::string_view name : {"A", "B", "C", "D", "E", "F"}) {
        const int at = int(text.find(std::string(name) + ":"));
        const size_t token = tokens.TokenAt(at);
        ASSERT_LT(token + 2, tokens.Tokens().size());
        EXPECT_EQ(tokens.TextOf(tokens.Tokens()[token]), name);
        EXPECT_EQ(tokens.TextOf(tokens.Tokens()[token + 2]), "Integer");
        EXPECT_EQ(tokens.WrittenAt(token + 2), std::pair(at + 3, at + 6));
    }
}

/// A token is kept in eight bytes: one longer than its length can hold keeps its kind and start, and those after it
/// stay where they are written.
TEST(SourceTokens, ATokenLongerThanSixteenMegabytesKeepsItsKindAndTheTokensAfterItTheirPlaces) {
    const std::string literal = "'" + std::string(size_t{17} << 20, 'x') + "'";
    const std::string text = "const S = " + literal + "; T = 1;";
    const TSourceTokens tokens(text);
    const auto& all = tokens.Tokens();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[3].Kind, tk::StringLiteral);
    EXPECT_EQ(all[3].Pos, 10);
    EXPECT_EQ(tokens.TextOf(all[3]), std::string_view(literal).substr(0, size_t(TSourceToken::LongestLength)));
    EXPECT_EQ(all[4].Pos, int(10 + literal.size()));
    EXPECT_EQ(tokens.TextOf(all[4]), ";");
    EXPECT_EQ(tokens.TextOf(all[5]), "T");
    EXPECT_EQ(all[8].End(), int(text.size()));
}

}  // namespace
}  // namespace pellam::semantics
