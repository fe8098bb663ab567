/*
 * These tests hold the unit parser, the token store below it and the resolver and unit manager
 * above it to one behaviour: a declaration that is odd or broken must not cost the declarations
 * around it. The parser tests build a small Pascal unit as text, run ParseUnitModel on it and look
 * for names by scope, reading a routine's locals separately by passing its body and the unit's
 * tokens to ReadLocals. Two of them also ask TResolver what is offered at a caret and TUnitManager
 * which errors it marks. The SourceTokens tests compare a compact token list, one made by an edit
 * or one read from several threads with a plain scan of the same text. Line and column lookups are
 * compared with a count of the line breaks.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "base/Format.h"

#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tests/support/TextModule.h"

namespace pellam::semantics {
namespace {

// Looks only at the symbols of the scope itself, not at members or at a routine's locals. Names go
// through SameIdent instead of ==, so a test does not depend on how the parser spells a name.
bool Declares(const ormic::insight::TCodeScope& scope, std::string_view name) {
    return std::ranges::any_of(scope.Symbols, [&](const auto& s) { return ormic::insight::SameIdent(s.Name, name); });
}

/// Declarations that fpc compiles, each followed by one that completion must still see.
TEST(UnitModelParse, ReadsOnPastWhatFpcCompiles) {
    // Interface must declare After and a non-empty Implementation must declare Later, in both
    // cases behind the construct under test. A parser that stops or loses its place at the
    // construct then misses that name, even if it reports no error.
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
        // The pieces are put between fixed section words, so a case holds only declarations. The
        // mode directive stands in front of the interface and holds for the whole unit unless a
        // case changes it.
        const std::string text = "unit U;\n{$mode objfpc}\ninterface\n" + std::string(c.Interface) +
                                 "\nimplementation\n" + std::string(c.Implementation) + "\nend.\n";
        const auto parsed = ParseUnitModel(text, "u.pas");
        // The error is compared with an empty string instead of being tested with a bool, so that
        // a failing case prints the parser's message beside the case's name.
        EXPECT_EQ(parsed.Unit->Error, "");
        EXPECT_TRUE(Declares(parsed.Unit->Interface, "After"));
        // An empty implementation has no Later to find, so those cases are judged by the interface
        // alone.
        if (!c.Implementation.empty())
            EXPECT_TRUE(Declares(parsed.Unit->Implementation, "Later"));
    }
}

// The place must be that of the name and not of the word property before it, since a jump to the
// declaration would land there.
TEST(UnitModelParse, AUnitsPropertyIsDeclaredAtItsName) {
    const auto parsed =
        ParseUnitModel("unit U;\ninterface\nproperty Errno: LongInt read GetErrno;\nimplementation\nend.\n", "u.pas");
    // An ASSERT, because the lines below index the first symbol. The exact count also shows that
    // GetErrno, which is named but not declared here, does not become a symbol.
    ASSERT_EQ(parsed.Unit->Interface.Symbols.size(), 1u);
    // Lines and columns count from 1: the property is on the third line, and "property " takes
    // nine characters, so the name starts in column 10.
    EXPECT_EQ(parsed.Unit->Interface.Symbols[0].Declared.Line, 3);
    EXPECT_EQ(parsed.Unit->Interface.Symbols[0].Declared.Column, 10);
}

/// Text that a condition leaves in, as one set in an include file that is not read: the declarations below it count.
TEST(UnitModelParse, PassesOverWordsBetweenDeclarationsThatStartNone) {
    // SIZE_FROM_INCLUDE is not defined in this text, so the condition keeps the English sentence
    // in and the parser meets its words where a declaration should start.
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
    // Transform is named twice, but only the heading in the implementation has a body, so there is
    // one entry and front() is that routine.
    ASSERT_EQ(parsed.Bodies.size(), 1u);
    // ReadLocals is a callable held by the result and can be unset, so it is checked before the
    // call. It takes the body and the tokens of the same parse, and its own result can be null as
    // well.
    ASSERT_TRUE(parsed.ReadLocals);
    const auto locals = parsed.ReadLocals(*parsed.Bodies.front(), *parsed.Tokens);
    ASSERT_TRUE(locals);
    // Later stands between the heading and the BEGIN, so it belongs to the routine, while After
    // behind the body belongs to the section. Finding each in its own scope shows that the stray
    // words did not shift the routine's bounds.
    EXPECT_TRUE(Declares(*locals, "Later"));
}

// Returns a pointer into the given vector, or null if the name is missing. The pointer holds only
// as long as that vector lives and is not changed.
const ormic::insight::TCodeSymbol* Find(const std::vector<ormic::insight::TCodeSymbol>& symbols,
                                        std::string_view name) {
    const auto it =
        std::ranges::find_if(symbols, [&](const auto& s) { return ormic::insight::SameIdent(s.Name, name); });
    return it == symbols.end() ? nullptr : &*it;
}

/// A declaration that cannot be read is passed over: the declarations after it, in the same list, type, routine or
/// section, are read as if it were not there.
TEST(UnitModelParse, GoesOnWithTheNextDeclarationAfterOneItCannotRead) {
    // Cases with an empty Implementation are judged by After in the interface. The one with a
    // broken heading in the implementation is judged by Later and by the locals of Kept, the
    // routine behind the broken one.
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
            // Without a closing bracket the first heading could swallow the text up to the next
            // one. That Kept has a body, and that Own is read as its local, shows that reading
            // took hold again in time.
            const auto kept = std::ranges::find_if(parsed.Bodies, [](const auto* s) { return s->Name == "Kept"; });
            ASSERT_NE(kept, parsed.Bodies.end());
            const auto locals = parsed.ReadLocals(**kept, *parsed.Tokens);
            ASSERT_TRUE(locals);
            EXPECT_TRUE(Declares(*locals, "Own"));
        }
        // Only one case declares TThing and another TRec, so the two blocks below pass silently
        // for the rest. If the class itself were lost, After would still be checked but the
        // members would not.
        if (const auto* thing = Find(unit.Interface.Symbols, "TThing")) {
            std::vector<std::string> members;
            for (const auto& member : thing->Definition->Members)
                members.push_back(member.Name);
            // A superset is enough: whether the broken members leave a symbol behind is left open,
            // but the readable field and method between them must be there.
            EXPECT_THAT(members, testing::IsSupersetOf({"FKept", "Kept"}));
        }
        if (const auto* rec = Find(unit.Interface.Symbols, "TRec"))
            EXPECT_NE(Find(rec->Definition->Members, "Kept"), nullptr);
    }
}

// Copies the names in the order of the symbols and with their spelling, so the matchers below
// compare exactly, unlike Declares and Find, which go through SameIdent.
std::vector<std::string> NamesOf(const std::vector<ormic::insight::TCodeSymbol>& symbols) {
    std::vector<std::string> names;
    for (const auto& symbol : symbols)
        names.push_back(symbol.Name);
    return names;
}

/// A declaration that cannot be read is reported where it stands and passed over: the declarations after it in its
/// section, the sections after it and the routines after it are read as if it were not there, a routine's locals stay
/// its own, and error insight marks that line alone. Each case's broken line starts with "»"; the unit ends with a
/// routine whose locals completion offers at the caret.
TEST(UnitModelParse, ReadsOnAfterABrokenDeclarationAndMarksItsLineAlone) {
    const struct {
        std::string_view Name, Interface, Implementation;
        // Names that the interface must hold after the broken line. NextSection is in every case,
        // mostly in a section of another kind, which shows that a new section is recognised again.
        std::vector<std::string> Declared;
        /// A routine's name and the locals it declares.
        std::vector<std::pair<std::string, std::vector<std::string>>> Locals;
        // A local of the broken routine that must not turn up among the unit's own declarations.
        // That would happen if the heading were dropped and its VAR section read as the unit's.
        // Cases that leave it out get an empty view, which skips the check.
        std::string_view NotInImplementation;
    } cases[] = {
        {"a type without its definition",
         "type\n»  TBroken = ;\n  TAfter = Integer;\nvar\n  NextSection: Integer;",
         "",
         {"TAfter", "NextSection"}},
        {"a typed constant without its type",
         "const\n»  Broken: = 1;\n  After = 2;\nvar\n  NextSection: Integer;",
         "",
         {"After", "NextSection"}},
        {"a constant without its value",
         "const\n»  Broken = ;\n  After = 2;\nvar\n  NextSection: Integer;",
         "",
         {"After", "NextSection"}},
        {"a variable without its type",
         "var\n»  Broken: ;\n  After: Integer;\ntype\n  NextSection = Integer;",
         "",
         {"After", "NextSection"}},
        {"a class's field without its type",
         "type\n  TThing = class\n»    FBroken: ;\n    FKept: Integer;\n  end;\nvar\n  NextSection: Integer;",
         "",
         {"TThing", "NextSection"}},
        {"a routine's heading in the interface",
         "»procedure Broken(A: );\nvar\n  NextSection: Integer;",
         "",
         {"NextSection"}},
        {"a routine's heading before its locals and body",
         "var\n  NextSection: Integer;",
         "»procedure Broken(A: );\nvar\n  Inner: Integer;\nbegin\nend;\n",
         {"NextSection"},
         {},
         "Inner"},
        {"a declared method's heading before its locals and body",
         "type\n  TThing = class\n    procedure Run;\n  end;\nvar\n  NextSection: Integer;",
         "»procedure TThing.Run(A: );\nvar\n  Inner: Integer;\nbegin\nend;\n",
         {"TThing", "NextSection"},
         {{"Run", {"Inner"}}},
         "Inner"},
        {"a new method's heading before its locals and body",
         "type\n  TThing = class\n    procedure Run;\n  end;\nvar\n  NextSection: Integer;",
         "»procedure TThing.Walk(A: );\nvar\n  Inner: Integer;\nbegin\nend;\n",
         {"TThing", "NextSection"},
         {},
         "Inner"},
        {"a heading without the colon before its result",
         "var\n  NextSection: Integer;",
         "»function Broken(A: Integer) Integer;\nvar\n  Inner: Integer;\nbegin\nend;\n",
         {"NextSection"},
         {},
         "Inner"},
        {"a local variable without its type",
         "var\n  NextSection: Integer;",
         "procedure First;\nvar\n»  Broken: ;\n  Mine: Integer;\nbegin\nend;\n",
         {"NextSection"},
         {{"First", {"Mine"}}}},
        {"a local type and a local constant that cannot be read",
         "var\n  NextSection: Integer;",
         "procedure First;\ntype\n»  TBroken = ; TMine = Integer;\nconst\n  Mine = 1;\nbegin\nend;\n",
         {"NextSection"},
         {{"First", {"TMine", "Mine"}}}},
        {"a nested routine's heading",
         "var\n  NextSection: Integer;",
         "procedure First;\n»  procedure Broken(A: );\n  begin\n  end;\nvar\n  Mine: Integer;\nbegin\nend;\n",
         {"NextSection"},
         {{"First", {"Mine"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The implementation is joined directly to "procedure Later;", so a non-empty one has to
        // end with a line break. The O before the caret stays in the text as an unfinished
        // statement, as if Own were being typed.
        std::string text = "unit U;\n{$mode objfpc}\ninterface\n" + std::string(c.Interface) + "\nimplementation\n" +
                           std::string(c.Implementation) +
                           "procedure Later;\nvar\n  Own: Integer;\nbegin\n  O‹\nend;\nvar\n  Last: Integer;\nend.\n";
        const size_t marker = text.find("»");
        // The line is the number of breaks before the marker plus one. In the first case four
        // lines precede it (unit, mode, interface, type), so the broken line is 5.
        const int brokenLine = int(std::count(text.begin(), text.begin() + long(marker), '\n')) + 1;
        // The marker is more than one byte in UTF-8, hence the size of the literal instead of 1.
        // It goes before the caret is looked for, because it stands in front of the caret and
        // removing it later would shift that offset.
        text.erase(marker, std::string_view("»").size());
        const size_t caret = text.find("‹");
        text.erase(caret, std::string_view("‹").size());

        const auto parsed = ParseUnitModel(text, "u.pas");
        const auto& unit = *parsed.Unit;
        EXPECT_THAT(NamesOf(unit.Interface.Symbols), testing::IsSupersetOf(c.Declared));
        EXPECT_THAT(NamesOf(unit.Implementation.Symbols), testing::IsSupersetOf({"Later", "Last"}));
        if (!c.NotInImplementation.empty())
            EXPECT_THAT(NamesOf(unit.Implementation.Symbols), testing::Not(testing::Contains(c.NotInImplementation)));
        // A copy, since the cases are const. Later and its Own are added to each case, so the
        // routine behind the broken line is checked even where a case lists no locals.
        auto locals = c.Locals;
        locals.emplace_back("Later", std::vector<std::string>{"Own"});
        for (const auto& [routine, names] : locals) {
            SCOPED_TRACE(routine);
            const auto body = std::ranges::find_if(parsed.Bodies, [&](const auto* s) { return s->Name == routine; });
            // A routine without a body entry gives null here and an empty list of names below, so
            // the case fails in the matcher with its trace instead of dereferencing the end
            // iterator.
            const auto read = body == parsed.Bodies.end() ? nullptr : parsed.ReadLocals(**body, *parsed.Tokens);
            EXPECT_THAT(read ? NamesOf(read->Symbols) : std::vector<std::string>{}, testing::IsSupersetOf(names));
        }
        // The error must be kept although reading went on. Its line is compared with the marked
        // one even where the broken declaration is a routine's local or a nested heading.
        EXPECT_NE(unit.Error, "");
        EXPECT_EQ(unit.ErrorAt.Line, brokenLine) << unit.Error;

        // The lookup answers null for every name it is asked for, so what the resolver offers
        // comes from this parse alone.
        TResolver resolver(parsed, [](std::string_view) { return nullptr; });
        std::vector<std::string> offered;
        for (const auto* symbol : resolver.At(int(caret)).Symbols)
            offered.push_back(symbol->Name);
        // Own comes from the routine around the caret and NextSection from the interface, so both
        // scopes must be visible there. NextSection does not start with the typed O, so At gives
        // the symbols in scope without narrowing them to the prefix.
        EXPECT_THAT(offered, testing::IsSupersetOf({"Own", "NextSection"}));

        auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
        const TOTAErrors errors = manager->GetErrors();
        // The loop below would pass on an empty list, so the presence of an error is checked by
        // itself. More than one error is accepted as long as each starts on the broken line.
        EXPECT_FALSE(errors.empty());
        for (const TOTAError& error : errors)
            EXPECT_EQ(error.Start.Line, brokenLine) << error.Text;
    }
}

/// A record still being typed among a routine's declarations ends where the routine's body begins, as fpc stops there:
/// the body's statements are the routine's, its locals are read and offered in them, and the error is marked there as
/// a statement's, which leaves the unit's declarations whole.
TEST(UnitModelParse, ALocalRecordWithoutItsEndLeavesTheBodyToItsRoutine) {
    // Declaration ends where its END would be due, after a whole field, in the middle of one or
    // inside a variant part. Name is what the routine must still declare: the type in the first
    // three, the variable in the last.
    const struct {
        std::string_view Declaration, Name;
    } records[] = {
        {"type\n  TR = record\n    Width: Integer;\n", "TR"},
        {"type\n  TR = record\n    Width: \n", "TR"},
        {"type\n  TR = packed record\n    case Kind: Integer of\n      1: (Width: Integer);\n", "TR"},
        {"var\n  R: record\n    Width: Integer;\n", "R"},
    };
    for (const auto& [record, name] : records) {
        SCOPED_TRACE(record);
        // The only "end;" behind the record is the one that closes the routine. If the record took
        // it, the routine would lose its end and Last would no longer be read as the unit's.
        std::string text =
            "unit U;\n{$mode objfpc}\ninterface\nimplementation\nprocedure First;\nvar\n  Mine: Integer;\n" +
            std::string(record) + "begin\n  ‹\n  Mine := 1;\nend;\nvar Last: Integer;\nend.\n";
        const size_t caret = text.find("‹");
        text.erase(caret, std::string_view("‹").size());
        const int bodyLine = int(std::count(text.begin(), text.begin() + long(text.find("begin")), '\n')) + 1;
        const auto parsed = ParseUnitModel(text, "u.pas");
        EXPECT_THAT(NamesOf(parsed.Unit->Implementation.Symbols), testing::IsSupersetOf({"First", "Last"}));
        const auto first = std::ranges::find_if(parsed.Bodies, [](const auto* s) { return s->Name == "First"; });
        ASSERT_NE(first, parsed.Bodies.end());
        const auto locals = parsed.ReadLocals(**first, *parsed.Tokens);
        // Both Mine, declared before the record, and the unfinished record's own name have to
        // survive. A null result becomes an empty list and fails the match.
        EXPECT_THAT(locals ? NamesOf(locals->Symbols) : std::vector<std::string>{},
                    testing::IsSupersetOf(std::vector<std::string>{"Mine", std::string(name)}));

        TResolver resolver(parsed, [](std::string_view) { return nullptr; });
        std::vector<std::string> offered;
        for (const auto* symbol : resolver.At(int(caret)).Symbols)
            offered.push_back(symbol->Name);
        EXPECT_THAT(offered, testing::IsSupersetOf(std::vector<std::string>{"Mine", std::string(name)}));

        auto manager = New<TUnitManager>(New<TTextModule>(text, "u.pas"));
        std::vector<int> lines;
        for (const TOTAError& error : manager->GetErrors())
            lines.push_back(error.Start.Line);
        // Stricter than the test above: exactly one error, on the line of the BEGIN and not on the
        // record's last line.
        EXPECT_THAT(lines, testing::ElementsAre(bodyLine));
    }
}

/// The tokens of a macro's value stand where it is defined, and are found where its name is used.
TEST(SourceTokens, FindsTheTokensOfAMacroWhereItsNameIsWritten) {
    const std::string text = "{$macro on}{$define Num := Integer}\nvar A: Num; B: Num; C: Num; D: Num; E: Num; F: Num;";
    const TSourceTokens tokens(text);
    for (const std::string_view name : {"A", "B", "C", "D", "E", "F"}) {
        // The name with its colon gives the offset of the declared variable, and from there the
        // macro's use is counted: the colon is one further, a blank follows, and Num takes offsets
        // 3 to 6.
        const int at = int(text.find(std::string(name) + ":"));
        const size_t token = tokens.TokenAt(at);
        // Guards the index two tokens on: the name, the colon and then the token that stands for
        // Num.
        ASSERT_LT(token + 2, tokens.Tokens().size());
        EXPECT_EQ(tokens.TextOf(tokens.Tokens()[token]), name);
        EXPECT_EQ(tokens.TextOf(tokens.Tokens()[token + 2]), "Integer");
        // The text of that token is Integer, taken from the definition, while WrittenAt gives the
        // three letters of Num where they are used. Six uses in a row check that tokens which
        // point back to the definition do not upset the search for later ones.
        EXPECT_EQ(tokens.WrittenAt(token + 2), std::pair(at + 3, at + 6));
    }
}

/// A token longer than its length can hold keeps its kind and start, and those after it stay where they are written.
TEST(SourceTokens, ATokenLongerThanSixteenMegabytesKeepsItsKindAndTheTokensAfterItTheirPlaces) {
    // 17 times 2^20 letters and two quotes make 17,825,794 characters, more than the 16,777,216 of
    // the test's name.
    const std::string literal = "'" + std::string(size_t{17} << 20, 'x') + "'";
    const std::string text = "const S = " + literal + "; T = 1;";
    const TSourceTokens tokens(text);
    const auto& all = tokens.Tokens();
    // const, S, =, the literal, ;, T, =, 1 and ; make nine, so the literal is token 3 and is cut
    // into neither more nor fewer tokens.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[3].Kind, tk::StringLiteral);
    EXPECT_EQ(all[3].Pos, 10);
    // The text read back is cut to LongestLength. The next token must still start at 10 plus the
    // literal's full size, so its place may not be worked out from the shortened length.
    EXPECT_EQ(tokens.TextOf(all[3]), std::string_view(literal).substr(0, size_t(TSourceToken::LongestLength)));
    EXPECT_EQ(all[4].Pos, int(10 + literal.size()));
    EXPECT_EQ(tokens.TextOf(all[4]), ";");
    EXPECT_EQ(tokens.TextOf(all[5]), "T");
    EXPECT_EQ(all[8].End(), int(text.size()));
}

/// The list packs the tokens of a run where they fit and keeps them whole where they do not: each reads back as it
/// was added, in runs of every kind and in the run still filling.
TEST(SourceTokens, EachTokenReadsBackAsItWasAddedWhetherItsRunIsPackedOrNot) {
    std::vector<TSourceToken> added;
    int pos = 0;
    for (int i = 0; i < 1000; ++i) {
        // Ordinary tokens are 1 to 7 characters long. The exceptions lie at 255 and 256, either
        // side of what one byte holds, and at 20,000,000, beyond 2^24, while the gap of 70,000 is
        // more than 16 bits hold. They are far apart, so plain stretches lie between them.
        const int length = i == 130 ? 255 : i == 200 ? 256 : i == 400 ? 20'000'000 : 1 + i % 7;
        const int gap = i == 300 ? 70'000 : i % 3;
        pos += gap;
        // A macro's tokens stand where its value is written, before the tokens around them.
        const int at = i == 600 ? 5 : pos;
        added.emplace_back(TToken(i % 200), at, at + length);
        // The position moves on by at most 1000, so the tokens after the very long one start
        // inside it. The list has to take tokens that overlap, and token 600, which jumps back to
        // 5, leaves the count of positions untouched.
        pos += std::min(length, 1000);
    }
    TTokenList list;
    for (size_t i = 0; i < added.size(); ++i) {
        list.push_back(added[i]);
        ASSERT_EQ(list.size(), i + 1);
        // back() is read after each addition, when the newest token is still in the run being
        // filled. The loop further down reads the same tokens once all runs behind it are
        // complete.
        EXPECT_EQ(list.back().Pos, added[i].Pos);
    }
    // Compares with the token that was added and not with the length asked for, since a token can
    // hold no more than its longest length.
    auto same = [](const TSourceToken& a, const TSourceToken& b) {
        return a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End();
    };
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_TRUE(same(list[i], added[i])) << "token " << i;
    // Goes through the iterators where the loop above used the index, and with both ends given it
    // also fails if the two ranges differ in length.
    EXPECT_TRUE(std::equal(list.begin(), list.end(), added.begin(), added.end(), same));
}

/// A piece of code that a scan cuts otherwise where it starts in its middle: reserved words after a dot and after an
/// unfinished line, strings joined with character codes, nested comments, ranges, control characters, an asm block,
/// generics and a directive that changes how comments nest.
std::string CodeCutOtherwiseInItsMiddle(int index) {
    // The number makes each heading unique, and the semicolon behind it keeps a search for P1 from
    // finding P10. The edit test relies on both, and on "X.Begin" standing once in each body.
    return Format(
        "procedure P%d;\nvar S: string; R: 1..9; C: Char;\nbegin\n  S := 'a'#13#10'b' + 'it''s';\n"
        "  { outer { inner } still a comment }\n  X.Begin := Y.End + Z.Type;\n  L.\nend;\n"
        "  R := 1..2; C := ^M; C := #$41; S := Self.&begin;\n  asm\n    mov eax, 1\n  end;\n"
        "  T := TList<Integer>.Create; T.Free; (* starred *) // line\nend;\n\n",
        index);
}

/// Tokens cut again when they are read are those of the scan of the whole text, read in any order, from any thread,
/// and found at their positions, with directives, conditions and macros among them; plain code keeps a fraction of
/// the memory.
TEST(SourceTokens, TokensCutAgainWhenReadAreThoseOfTheWholeScan) {
    std::string text = "unit U;\ninterface\nimplementation\n";
    for (int i = 0; i < 400; ++i)
        text += CodeCutOtherwiseInItsMiddle(i);
    // Everything up to here is free of directives apart from the comments in the pieces. This
    // length cuts out the plain text for the memory check at the end.
    const size_t plainEnd = text.size();
    for (int i = 400; i < 500; ++i) {
        // Each directive takes effect in the middle of the text: the mode from piece 420 on, a
        // condition before ten of the hundred pieces, and the macro from 470 on. A piece cut again
        // later must be read under the state that held at its place.
        if (i == 420)
            text += "{$mode tp}\n";
        if (i % 10 == 5)
            text += "{$ifdef NOTDEFINED} X := 1; {$else} Y := 2; {$endif}\n";
        // The value is three tokens, so each later use of Num adds three that stand at this
        // definition, far before their neighbours.
        if (i == 470)
            text += "{$macro on}{$define Num := Integer + 1}\n";
        text += CodeCutOtherwiseInItsMiddle(i) + (i > 470 ? "var V: Num;\n" : "");
    }
    text += "end.\n";
    // The same text twice: npos gives the list that keeps its tokens whole, which serves as the
    // reference, and 0 the one that cuts them again when they are read.
    const TSourceTokens whole(text, "u.pas", std::string::npos), cut(text, "u.pas", 0);
    const auto& expected = whole.Tokens();
    const auto& tokens = cut.Tokens();
    ASSERT_EQ(tokens.size(), expected.size());
    auto check = [&](size_t i) {
        const TSourceToken a = tokens[i], b = expected[i];
        return a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End();
    };
    for (size_t i = 0; i < tokens.size(); ++i)
        ASSERT_TRUE(check(i)) << "token " << i << " '" << whole.TextOf(expected[i]) << "'";
    // Backwards after forwards, so that a token cannot be right merely because the one before it
    // was read last. The test i-- > 0 lets an unsigned index end at 0 without wrapping round.
    for (size_t i = tokens.size(); i-- > 0;)
        ASSERT_TRUE(check(i)) << "token " << i;
    std::atomic<bool> same = true;
    // This thread walks from the end in steps of 7 while the main one jumps about, so both read
    // the same list at different places at once. Results go into a flag, and the check with its
    // message comes after the join.
    std::thread other([&] {
        for (size_t i = 0; i < tokens.size(); i += 7)
            same = same && check(tokens.size() - 1 - i);
    });
    for (size_t i = 0; i < tokens.size(); i += 5)
        same = same && check((i * 7919) % tokens.size());
    // The thread holds the lists and the flag by reference, so it has to end before the flag is
    // judged and before the test returns.
    other.join();
    EXPECT_TRUE(same);
    // Compared with the answer of the whole list and not with i, because the tokens of a macro
    // have positions inside its definition and need not be found again by them.
    for (size_t i = 0; i < tokens.size(); i += 13)
        ASSERT_EQ(cut.TokenAt(expected[i].Pos), whole.TokenAt(expected[i].Pos)) << "token " << i;
    // The edges: the first character, the middle of the first word, the place where directives
    // begin, the last character, the end of the text and an offset behind it.
    for (const int position : {0, 1, int(plainEnd), int(text.size()) - 1, int(text.size()), int(text.size()) + 5})
        EXPECT_EQ(cut.TokenAt(position), whole.TokenAt(position)) << "at " << position;

    // Memory is measured on the plain part only. There the list must take less than an eighth of
    // what the whole one takes.
    const TSourceTokens plainWhole(text.substr(0, plainEnd), "u.pas", std::string::npos);
    const TSourceTokens plainCut(text.substr(0, plainEnd), "u.pas", 0);
    EXPECT_LT(plainCut.Tokens().MemoryUsed() * 8, plainWhole.Tokens().MemoryUsed());
}

/// An edit inside a body of a text whose tokens are cut again when read gives the tokens that a scan of the new text
/// gives, before the edit, inside it and behind it, and around the directives behind it.
TEST(SourceTokens, AnEditOfTokensCutAgainGivesThoseOfTheNewText) {
    std::string text = "unit U;\ninterface\nimplementation\n";
    for (int i = 0; i < 300; ++i)
        text += CodeCutOtherwiseInItsMiddle(i) + (i == 200 ? "{$ifdef NOTDEFINED} X := 1; {$endif}\n" : "");
    text += "end.\n";
    // Shared, because the second half of the test starts its chain of edits from this same object.
    const auto previous = std::make_shared<TSourceTokens>(text, "u.pas", 0);
    // The first, a middle and the last body. The condition behind piece 200 lies after the first
    // two and before the third, so its place has to move with the edit in two cases and stay in
    // one.
    for (const int body : {0, 150, 299}) {
        const std::string heading = Format("procedure P%d;", body);
        // The first "\nend;" behind the BEGIN is the one below the unfinished "L.", since the END
        // of the asm block is indented. Adding 1 skips the line break, so the offset is that of
        // END itself.
        const size_t begin = text.find("begin", text.find(heading)), end = text.find("\nend;", begin) + 1;
        // Typed in front of "X.Begin", the Q melts into the X and leaves the number of tokens as
        // it was, "Q := 1; " adds four tokens, and the last text adds fourteen. The tokens behind
        // must shift in position, and in index where the count changes.
        for (const std::string_view typed : {"Q", "Q := 1; ", "if A.B then X.Y(1, 'z'); "}) {
            std::string edited = text;
            const size_t at = text.find("X.Begin", begin);
            edited.insert(at, typed);
            // Both are indices into the old list, looked up with offsets of the old text. The edit
            // lies between them, and its size is passed on as the shift for what follows.
            const size_t first = previous->TokenAt(int(begin)), last = previous->TokenAt(int(end));
            auto shared = std::make_shared<const std::string>(std::move(edited));
            auto after = TSourceTokens::AfterEdit(*previous, shared, first, last, ptrdiff_t(typed.size()));
            // AfterEdit can give nothing, so the result is checked before it is used.
            ASSERT_TRUE(after) << body << " " << typed;
            const TSourceTokens expected(after->Text(), "u.pas", std::string::npos);
            ASSERT_EQ(after->Tokens().size(), expected.Tokens().size());
            for (size_t i = 0; i < expected.Tokens().size(); ++i) {
                const TSourceToken a = after->Tokens()[i], b = expected.Tokens()[i];
                ASSERT_TRUE(a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End())
                    << body << " '" << typed << "' token " << i << " '" << expected.TextOf(b) << "'";
            }
            // The edited list must still be compact, under a quarter of the whole one. A result
            // with the right tokens that had unpacked them all would fail here.
            EXPECT_LT(after->Tokens().MemoryUsed() * 4, expected.Tokens().MemoryUsed());
        }
    }
    // Edit after edit, each taking the runs of the one before, until the list is made whole again.
    std::shared_ptr<const TSourceTokens> current = previous;
    size_t mostShort = 0;
    for (int edit = 0; edit < 110; ++edit) {
        const std::string& now = current->Text();
        // 37 and 300 share no factor, so the 110 edits hit 110 different bodies: P0, P37, P74 and
        // so on, with edit 9 coming round to P33. The edits are spread over the text and none
        // meets the traces of another in its own body.
        const std::string heading = Format("procedure P%d;", (edit * 37) % 300);
        const size_t begin = now.find("begin", now.find(heading)), end = now.find("\nend;", begin) + 1;
        const std::string typed = edit % 3 == 0 ? "Q := 1; " : edit % 3 == 1 ? "A.B(" : "Z";
        std::string edited = now;
        edited.insert(now.find("X.Begin", begin), typed);
        auto shared = std::make_shared<const std::string>(std::move(edited));
        auto after = TSourceTokens::AfterEdit(*current, shared, current->TokenAt(int(begin)),
                                              current->TokenAt(int(end)), ptrdiff_t(typed.size()));
        ASSERT_TRUE(after) << "edit " << edit;
        // Kept as a maximum, because the number of short runs grows with the edits and falls again
        // when the list is made whole.
        mostShort = std::max(mostShort, after->Tokens().ShortRuns());
        // A full scan follows only on each fourth edit and on every one from 90 on, which keeps
        // the test quick. The skipped edits still count, as the next one builds on their result
        // and carries any mistake along.
        if (edit % 4 != 0 && edit < 90) {
            current = std::move(after);
            continue;
        }
        const TSourceTokens expected(after->Text(), "u.pas", std::string::npos);
        const auto& tokens = after->Tokens();
        ASSERT_EQ(tokens.size(), expected.Tokens().size()) << "edit " << edit;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const TSourceToken a = tokens[i], b = expected.Tokens()[i];
            ASSERT_TRUE(a.Kind == b.Kind && a.Pos == b.Pos && a.End() == b.End())
                << "edit " << edit << " token " << i << " '" << expected.TextOf(b) << "'";
        }
        // Here the index itself is expected, since no macro is in this text and every token stands
        // where it is written.
        for (size_t i = 0; i < tokens.size(); i += 11)
            ASSERT_EQ(after->TokenAt(expected.Tokens()[i].Pos), i) << "edit " << edit;
        // The text ends with a line break behind the last token, so its end lies past all tokens
        // and gives their number.
        EXPECT_EQ(after->TokenAt(int(after->Text().size())), tokens.size());
        current = std::move(after);
    }
    // The two bounds belong together: at least 60 short runs at some point shows that edits did
    // pile up, and fewer than 40 at the end shows that the list was made whole in between.
    EXPECT_GE(mostShort, 60u);
    EXPECT_LT(current->Tokens().ShortRuns(), 40u);
}

/// Lines and columns of offsets, and offsets of lines and columns, as a count of the line breaks gives them, over the
/// strides of lines that the tokens keep the starts of: line ends of each kind, empty lines, a text with and without
/// a last line break, and places past the text's end.
TEST(SourceTokens, LinesAndColumnsAreThoseThatTheLineBreaksGive) {
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += i % 5 == 0 ? "\n" : i % 3 == 0 ? "x := 1;\r\n" : "  y := x + " + std::to_string(i) + ";\n";
    for (const std::string& text : {lines, lines + "end.", std::string("end."), std::string()}) {
        const TSourceTokens tokens(text);
        // Starts with 0, so the empty text has one line. A text that ends with a line break has a
        // last, empty line that starts at its end.
        std::vector<int> starts = {0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts.push_back(int(i + 1));
        for (int position = 0; position <= int(text.size()) + 2; ++position) {
            const int line = int(std::ranges::upper_bound(starts, position) - starts.begin());
            ASSERT_EQ(tokens.LineAndColumnOf(position), std::pair(line, position - starts[size_t(line - 1)] + 1))
                << "at " << position;
        }
        // Goes one line past the last, for which start and end are both the end of the text, so
        // that every column gives that place.
        for (int line = 1; line <= int(starts.size()) + 1; ++line) {
            const int start = line <= int(starts.size()) ? starts[size_t(line - 1)] : int(text.size());
            // The offset of the line break itself, or the end of the text in the last line. The
            // step below moves it before a CR, so a column too far to the right lands behind the
            // last visible character and not between CR and LF.
            int end = line < int(starts.size()) ? starts[size_t(line)] - 1 : int(text.size());
            if (end > start && text[size_t(end - 1)] == '\r')
                --end;
            // Column 0 counts as 1, and 200 is longer than any line. For "x := 1;" the four
            // columns give the line's start plus 0, 0, 2 and 7.
            for (const int column : {0, 1, 3, 200})
                ASSERT_EQ(tokens.PositionOf(line, column), std::clamp(start + std::max(column, 1) - 1, start, end))
                    << "line " << line << " column " << column;
        }
    }
}

}  // namespace
}  // namespace pellam::semantics
