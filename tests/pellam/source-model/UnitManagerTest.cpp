/*
 * Runs a unit manager over small Pascal sources and checks the symbol tables, source positions,
 * regions, errors and kept parse that it holds afterwards. Many sources carry marks between ‹ and
 * ›; a test looks a mark up by name to get the offset it expects, so the numbers follow when the
 * text is edited. The usual path is module, manager, Validate, and then questions to the unit
 * symbol or to the manager. When a test changes the module's text in place it has to call
 * Modified, and the next check reads the new text. The last tests feed endless or damaged sources
 * and ask just that no exception comes out.
 */
#include <future>
#include <random>
#include <thread>

#include "MarkedSource.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

using testing::ElementsAre;

// Validate throws for a source with a syntax error, so a test that gets a manager from here knows
// that its source was read without one. Tests that go on working with a broken source make the
// manager themselves.
Ref<TUnitManager> Parsed(const TMarkedSource& source) {
    auto manager = New<TUnitManager>(source.Module);
    manager->Validate();
    return manager;
}

// A constant without a written type has nothing after the colon, as in "Max:".
TStrings Described(const TSymbolTable<TFieldSymbol>& fields) {
    TStrings described;
    for (const TFieldSymbol& field : fields.Symbols())
        described.push_back(field.GetIdent() + ":" + field.GetTypeIdent());
    return described;
}

// Shared by the two tests that follow and by the one that cuts the text at many positions, so a
// new declaration here also changes what those read. Names such as Operator, Public, Message and
// Name are words of the language used as plain identifiers. TForward and IForward are announced
// but not completed, which keeps them out of the expected tables.
constexpr std::string_view Declarations = R"(unit U; interface
const Max = 10; Origin: TPoint = (X: 0; Y: 0);
type
  TForward = class; IForward = interface;
  TMeta = class of TForward;
  TBytes = packed array[0..1] of record A, B: Byte; end;
  TCallback = procedure(A: Integer; B: Byte); cdecl;
  Name = (One, Two);
  EFailed = class(Exception);
  TVariant = packed record
    Operator, Public: Byte; Next: ^TVariant; Small: -1..1; Hook: function: Byte; stdcall;
    class operator Add(A, B: TVariant): TVariant; inline;
    case Byte of 0: (X: Byte); 1: (Y: record Z: Byte; end);
  end deprecated 'Old';
  TNode = object Link: ^TNode end;
  THelper = class helper(TBase) for Lib.TForward procedure Help; end;
  [Attribute] IFoo = interface(Lib.IBase) ['{1}'] function Get: Byte; property Value: Byte read Get; end;
  TMap<K; V: class> = class sealed(Lib.TBase<K>, IFoo, Lib.IList<V>)
  strict private
    type TEntry = record Key: K; end;
    const Size = 4;
    var ‹first›FA, ‹escaped›&End: array of Lib.TList<V> platform; FInline: record A: Byte; end;
  public
    function IFoo.Get = GetFoo;
    procedure Put(A: PChar); overload; virtual; abstract;
    procedure Put(B: PWideChar); overload;
    procedure Put(A: Byte); overload; override;
    procedure Paint(var M: TMessage); message WM_PAINT;
    property Items[I, J: Byte]: V index 1 read ‹read›FA.Get write Add stored False; default;
    class property Count: Byte read FCount;
    property Items: Byte;
  end;
var A, B: TMap<string, TObject>; Hook: procedure; cdecl; Message: string;
implementation
end.)";

TEST(UnitManager, ReadsEveryKindOfDeclaration) {
    const TMarkedSource source(Declarations);
    const auto unit = Parsed(source)->UnitSymbol();
    // Records and objects go to Classes along with the classes, while an array of records such as
    // TBytes stays among the plain types.
    EXPECT_THAT(unit->Types.Idents(), ElementsAre("TMeta", "TBytes", "TCallback", "Name"));
    EXPECT_THAT(unit->Classes.Idents(), ElementsAre("EFailed", "TVariant", "TNode", "THelper", "TMap<K, V>"));
    EXPECT_THAT(Described(unit->Globals), ElementsAre("Max:", "Origin:TPoint", "A:TMap<string, TObject>",
                                                      "B:TMap<string, TObject>", "Hook:procedure", "Message:string"));
    // The list is exact: Small with its subrange, Hook with its routine type and the fields of the
    // variant part are not in the table, although they are read without an error.
    EXPECT_THAT(Described(unit->Classes[1].Fields), ElementsAre("Operator:Byte", "Public:Byte", "Next:^TVariant"));
    EXPECT_TRUE(unit->Classes[1].IsRecord);

    // An assertion rather than an expectation, because the lines below index the first interface.
    ASSERT_THAT(unit->Interfaces.Idents(), ElementsAre("IFoo"));
    EXPECT_EQ(unit->Interfaces[0].GUID, "'{1}'");
    // An interface's method counts as abstract without any directive saying so.
    EXPECT_TRUE(unit->Interfaces[0].Methods[0].Signature().IsAbstract());
}

TEST(UnitManager, ReadsEveryKindOfMember) {
    const TMarkedSource source(Declarations);
    const auto unit = Parsed(source)->UnitSymbol();
    // The lookup ignores case: the text declares TMap. The type parameters are part of the name.
    const TClassSymbol& map = *unit->FindClass("tmap<K, V>");
    // The unit name is dropped from ancestors and interfaces, so Lib.TBase<K> becomes TBase<K>.
    // The types of fields further down keep theirs, as in Lib.TList<V>.
    EXPECT_EQ(map.Ancestor, "TBase<K>");
    EXPECT_THAT(map.Interfaces.Idents(), ElementsAre("IFoo", "IList<V>"));
    // The clause "function IFoo.Get = GetFoo" is kept with the interface it speaks of, under the
    // interface's own method name.
    EXPECT_EQ(map.Interfaces[0].Aliases.FindSymbol("Get")->MethodAliasName, "GetFoo");
    EXPECT_EQ(unit->FindClass("TMap<K, V>.TEntry")->FullName(), "TMap<K, V>.TEntry");

    // The ampersand that escapes End is not part of the stored name, and FInline, whose type is a
    // record written in place, is not listed.
    ASSERT_THAT(Described(map.Fields), ElementsAre("FA:array of Lib.TList<V>", "End:array of Lib.TList<V>"));
    const TFieldDecl& decl = *map.Fields[0].FieldDecl;
    EXPECT_EQ(decl.Access, TAccess::StrictPrivate);
    // FirstPos stands one character ahead of the name FA, right behind the word var. The position
    // of the escaped name, in contrast, is exactly at its mark, ahead of the ampersand.
    EXPECT_EQ(decl.FirstPos, source["first"] - 1);
    EXPECT_EQ(decl.Names.at(1).Pos, source["escaped"]);

    // Three declarations give two signatures, since PChar and PWideChar count as the same
    // parameter type here. The order is not that of the text: the override, declared last, comes
    // first.
    const auto overloads = map.Methods.FindSymbol("Put")->Signatures();
    ASSERT_EQ(overloads.size(), 2u);
    EXPECT_TRUE(overloads[0].IsOverride() && overloads[1].IsAbstract());

    // The second property called Items adds no entry and does not replace the first, whose type V
    // is checked below.
    ASSERT_THAT(map.Properties.Idents(), ElementsAre("Items", "Count"));
    const TPropertySymbol& items = map.Properties[0];
    EXPECT_THAT((TStrings{items.TypeIdent, items.ReadIdent, items.WriteIdent, items.StoredIdent}),
                ElementsAre("V", "FA.Get", "Add", "False"));
    EXPECT_EQ(items.ReadPos, source["read"]);
    EXPECT_TRUE(items.Indexed && items.Params.size() == 2 && map.Properties[1].IsClassProperty);
}

// Where a line end takes two characters, each line moves all offsets behind it by one more. The
// tests of this suite therefore compare with marks or with line numbers and not with written
// offsets.
WITH_BOTH_LINE_ENDS(UnitPositions);

TEST_P(UnitPositions, OfSections) {
    // The text behind "end." holds a parenthesis that is not closed; Parsed would throw if
    // anything after the end of the unit were read.
    const auto source = Marked(R"(unit U;
interface
‹uses›uses A, B.C in 'c.pas'‹add›;
var X: Integer;‹decl› { note }‹intfEnd›

implementation‹import›
‹statement›initialization‹init›
  Start;‹initEnd›
finalization‹final›
  if X then begin end;‹finalEnd›
end.‹end› garbage ( begin)");
    const auto manager = Parsed(source);
    const auto unit = manager->UnitSymbol();
    EXPECT_THAT(unit->IntfUses.Symbols.Idents(), ElementsAre("A", "B.C"));
    // The last section of the interface is the var section, which is where X is declared.
    EXPECT_EQ(unit->LastSection, TLastSection::Variable);
    // A new unit name goes before the semicolon of an existing uses clause, or right behind the
    // word implementation when there is no clause. DeclPos ends with the last declaration, ahead
    // of the comment, whereas InterfaceEndPos lies behind that comment. StatementPos is at the
    // word initialization, and the start positions are behind their keywords.
    const std::pair<int, const char*> positions[] = {
        {unit->IntfUses.InsertPos, "add"},       {unit->DeclPos, "decl"},
        {unit->InterfaceEndPos, "intfEnd"},      {unit->ImplUses.InsertPos, "import"},
        {unit->StatementPos, "statement"},       {unit->InitializationStartPos, "init"},
        {unit->InitializationEndPos, "initEnd"}, {unit->FinalizationStartPos, "final"},
        {unit->FinalizationEndPos, "finalEnd"},  {unit->UnitEndPos, "end"},
    };
    for (const auto& [position, mark] : positions)
        EXPECT_EQ(position, source[mark]) << mark;
    EXPECT_EQ(manager->FindSourcePositionType(source["uses"]), TSourcePositionType::InterfaceUses);
    EXPECT_EQ(manager->FindSourcePositionType(source["decl"]), TSourcePositionType::None);
    EXPECT_EQ(manager->GetSourcePositionLocation(TSourcePositionType::Finalization), source["final"]);
}

TEST(UnitManager, ReadsASourceWithoutHeaderAsAProgram) {
    // A program's uses clause lands in IntfUses, as a program has no interface of its own. The
    // mark is at the main block, so the begin of P must not be taken for it.
    const TMarkedSource source("uses A; procedure P; begin end; ‹main›begin P; end.");
    const auto manager = Parsed(source);
    EXPECT_EQ(manager->ModuleTarget(), TModuleTarget::Program);
    EXPECT_EQ(manager->UnitSymbol()->GetIdent(), "Unit1");
    EXPECT_THAT(manager->UnitSymbol()->IntfUses.Symbols.Idents(), ElementsAre("A"));
    EXPECT_EQ(manager->UnitSymbol()->StatementPos, source["main"]);
}

TEST_P(UnitPositions, OfImplementationsMatchTheirDeclarations) {
    // Marks declN and codeN with the same N belong to one routine; 7, 8, 9, 11 and 13 have code
    // alone. Get and Plain leave out their parameters in the implementation and still match.
    // Aliasing matches across LongInt and Int32, while the variant with one more parameter stays
    // apart. Freed(A: Word) comes first but must leave the declaration to Freed(A: Byte).
    const auto source = Marked(R"(unit U; interface
type
  TA = class
    type TInner<T> = class procedure ‹decl0›Go; end;
    procedure ‹decl1›Put(A: Byte); overload;
    procedure ‹decl2›Put(A: string); overload;
    function ‹decl3›Get(A: Byte): Byte;
  end;
  TB = class end;
procedure ‹decl4›Plain(A: Byte);
function ‹decl5›Both(A: Byte): Byte;
function ‹decl6›Both(A, B: Byte): Byte;
function ‹decl10›Aliasing(A: LongInt): LongInt;
procedure ‹decl12›Freed(A: Byte); overload;
implementation
{ TA }
procedure Outside; cdecl external 'lib' name 'x';
procedure Later; forward;
procedure TA.‹code2›Put(A: string); begin end;
procedure TA.‹code1›Put(A: Byte); begin { TB } end;
function TA.‹code3›Get; label L; const C = 1; begin L: end;
procedure TA.TInner<T>.‹code0›Go; asm end;
procedure TA.‹undeclared›Extra; begin end;
‹next›{ TB }
procedure ‹code4›Plain; begin end;
procedure Later; begin end;
function ‹code5›Both(A: Byte): Byte; begin end;
function ‹code6›Both(A, B: Byte): Byte; begin end;
procedure ‹code7›Inner(A: Byte); begin end;
procedure ‹code8›Inner(A, B: Byte); begin end;
function ‹code11›Aliasing(A: LongInt; B: Byte): LongInt; begin end;
function ‹code10›Aliasing(A: Int32): Int32; begin end;
procedure ‹code13›Freed(A: Word); overload; begin end;
procedure ‹code12›Freed(A: Byte); overload; begin end;
procedure Exported; [public, alias: 'exported'];
begin end;
procedure Imported; [external name 'imported'];
function Aliased: Byte; cdecl; public; alias: 'aliased'; nostackframe;
begin end;
procedure Called; syscall Base 30;
procedure ‹code9›After; begin end;
‹end›end.)");
    const auto manager = Parsed(source);
    // Both ways are checked: the declaration knows its code, and the code leads back to the very
    // same signature object.
    for (std::string n : {"0", "1", "2", "3", "4", "5", "6", "10", "12"}) {
        const TMethodSignature* method = manager->FindMethod(source["decl" + n]);
        ASSERT_TRUE(method) << n;
        EXPECT_EQ(method->HeaderNamePos, source["decl" + n]);
        EXPECT_EQ(method->CodeNamePos, source["code" + n]);
        EXPECT_EQ(manager->FindMethod(source["code" + n]), method);
    }
    EXPECT_EQ(manager->FindMethodAndOwner(source["code0"]).Owner, manager->FindClass("TA.TInner<T>"));
    // A method that its class does not declare is still found at its code, marked as undeclared.
    EXPECT_FALSE(manager->FindMethod(source["undeclared"])->IsDeclared());
    // The forward declaration and the later body make one complete routine.
    EXPECT_TRUE(manager->FindMethodByName("", "Later")->Signature().IsImplementationComplete());
    for (std::string n : {"7", "8", "11", "13"}) {
        const TMethodSignature* routine = manager->FindMethod(source["code" + n]);
        ASSERT_TRUE(routine) << n;
        EXPECT_EQ(routine->CodeNamePos, source["code" + n]);
    }
    // Exported and Aliased have directives between heading and body, which must not cut them off
    // from that body.
    for (const char* name : {"Exported", "Aliased", "After"})
        EXPECT_TRUE(manager->FindMethodByName("", name)->Signature().IsImplementationComplete()) << name;
    // Called, just before, has no body, so After must be read as a routine of its own and not as
    // something inside Called.
    EXPECT_EQ(manager->FindMethodByName("", "After")->Signature().CodeNamePos, source["code9"]);
    // New code for TA goes behind its last method, ahead of the comment that opens the next class.
    // TB has no methods, so its place is the end of the implementation; the comments naming it do
    // not count.
    EXPECT_EQ(manager->FindClass("TA")->MethodCodePos, source["next"]);
    EXPECT_EQ(manager->FindClass("TB")->MethodCodePos, source["end"]);
}

TEST(UnitManager, PutsANewMethodBesideItsNeighbours) {
    // The first two lists are in alphabetical order, so C goes between B and D, and E to the end.
    // The last two are not, and the new name goes beside the one it resembles: Button2Click behind
    // Button1Click, Edit1 ahead of Edit2.
    const struct {
        std::string_view methods, name;
    } cases[] = {
        {"A B ‹›D", "C"},
        {"A B D ‹›", "E"},
        {"Zoom Button1Click ‹›Edit Apply", "Button2Click"},
        {"Zoom Button ‹›Edit2 Apply", "Edit1"},
    };
    for (const auto& [methods, name] : cases) {
        std::string code;
        // The word "‹›D" puts the mark ahead of procedure D. A lone "‹›" has an empty ident and
        // adds just the mark, behind the last method.
        for (const std::string& method : SplitList(methods, ' ')) {
            const std::string ident = ReplaceStr(method, "‹›", "");
            code += (ident == method ? "" : "‹›") + (ident.empty() ? "" : "procedure TA." + ident + "; begin end;\n");
        }
        const TMarkedSource source("unit U; interface type TA = class end; implementation " + code + "end.");
        EXPECT_EQ(Parsed(source)->FindClass("TA")->MethodAddPos(name), source[""]) << methods;
    }
    // TA itself is complete, but the error behind it is enough: no position is given for a source
    // that cannot be read.
    const TMarkedSource unfinished("unit U; interface type TA = class end; I = interface ? end; implementation");
    EXPECT_THROW(Parsed(unfinished)->FindClass("TA")->MethodAddPos("P"), EParseError);
}

TEST_P(UnitPositions, OfRegions) {
    const auto source = Marked(R"({$REGION 'Bob''s'}
unit U;
{$ENDREGION}{$ENDREGION}
interface
type TA = class
  end;
implementation
procedure P;
  procedure Inner;
  begin end;
begin
end;
{$IFDEF X}{$REGION}{$ENDREGION}{$ENDIF}{$REGION 'open'}
end.)");
    using enum TOTARegionKind;
    using TLines = std::tuple<TOTARegionKind, int, int, std::string>;
    std::vector<TLines> regions;
    for (const TOTARegion& region : Parsed(source)->GetRegions())
        regions.emplace_back(region.RegionKind, region.Start.Line, region.Stop.Line, region.Name);
    // The doubled quote in the name is read as one. The second ENDREGION has nothing to close and
    // is ignored, the region under IFDEF X is skipped because X is not defined, and the region
    // called open has no end and gives nothing. Regions come in the order of their first lines.
    EXPECT_THAT(regions, ElementsAre(TLines{Region, 1, 3, "Bob's"}, TLines{Namespace, 2, 14, ""},
                                     TLines{Global, 4, 6, ""}, TLines{Type, 5, 6, ""}, TLines{Global, 7, 14, ""},
                                     TLines{Method, 8, 12, ""}, TLines{NestedMethod, 9, 10, ""}));
}

TEST_P(UnitPositions, OfCommentsOfMoreThanOneLine) {
    const auto source = Marked(R"(unit U;
interface
{ Two
  lines }
// One line
// and another
(* one *) {$IFDEF X
}{$ENDIF}
implementation
(*
*)end.)");
    using enum TOTARegionKind;
    using TLines = std::tuple<TOTARegionKind, int, int, int>;
    std::vector<TLines> comments;
    for (const TOTARegion& region : Parsed(source)->GetRegions())
        if (region.RegionKind == Comment)
            comments.emplace_back(region.RegionKind, region.Start.Line, region.Stop.Line, region.Stop.CharIndex);
    // Only comments that span lines by themselves count, so the two line comments, the one-line
    // block and the directive broken over two lines are left out. The last number is the column
    // just behind the comment: "  lines }" has 9 characters, "*)" has 2.
    EXPECT_THAT(comments, ElementsAre(TLines{Comment, 3, 4, 9}, TLines{Comment, 10, 11, 2}));
}

TEST(UnitManager, RefusesABrokenSourceButStillReadsTheRest) {
    // The mark is where the error is reported, at the token that was found instead of the expected
    // one. In the first case "C D" is wrong as well, but the first error is the one thrown.
    const struct {
        std::string_view declarations, message;
    } cases[] = {
        {"type TA = class type TB = class A ‹›B; C D; end; end;",
         "Expected ':' but an identifier found in class TA.TB"},
        {"type TA = class(TB ‹›private A: B; end;", "Expected ')' but PRIVATE found"},
        {"procedure ‹›P(A: 1); ", "Invalid procedure header"},
    };
    for (const auto& [declarations, message] : cases) {
        const TMarkedSource source(Concat({"unit U; interface ", declarations, "var Last: Byte; implementation end."}));
        auto manager = New<TUnitManager>(source.Module);
        EXPECT_THAT([&] { manager->Validate(); }, testing::ThrowsMessage<EModuleError>(std::string(message)));
        EXPECT_EQ(source.Module->ShownPos, source[""]);
        // Reading goes on after the error, so the variable declared behind it is still known.
        EXPECT_TRUE(manager->UnitSymbol()->Globals.Contains("Last"));
    }
}

TEST(UnitManager, KeepsTheOldUnitForItsHoldersAndWhenAParseFails) {
    const TMarkedSource source("unit Old; interface implementation end.");
    const auto manager = Parsed(source);
    const auto old = manager->UnitSymbol();
    source.Module->Text = "unit New; interface implementation end.";
    manager->Modified();

    // A handler that throws while the new unit is announced makes the whole parse fail, and the
    // manager then keeps the unit it had.
    const auto failing = manager->OnNewUnitSymbol.Add([] { throw Exception("Refused"); });
    EXPECT_FALSE(manager->SourceIsValid());
    EXPECT_EQ(manager->UnitSymbol(), old);
    manager->OnNewUnitSymbol.Remove(failing);
    // The failed parse did not count as done: this reads the text again without another call of
    // Modified.
    manager->Validate();
    EXPECT_EQ(manager->UnitSymbol()->GetIdent() + old->GetIdent(), "NewOld");
}

/// A text too large to keep once parsed still has its parse given to a reader of that text, and to no other.
TEST(UnitManager, KnowsALargeTextItNoLongerHolds) {
    std::string text = "unit Large;\ninterface\nvar A: Integer;\nimplementation\n";
    const std::string comment = "{" + std::string(size_t{1} << 20, 'c') + "}\n";
    // The filling is one long comment, repeated, so the text passes the limit while its parse
    // stays tiny.
    while (text.size() <= size_t(MaxBackgroundParseSize))
        text += comment;
    text += "end.\n";
    const TMarkedSource source(text);
    const auto manager = Parsed(source);
    const auto parse = manager->LastParseOf(text);
    ASSERT_TRUE(parse);
    EXPECT_EQ(parse->Header.Name, "Large");
    EXPECT_TRUE(manager->UnitSymbol()->Globals.Contains("A"));
    // The length stays the same and just the last character differs, so comparing sizes or
    // beginnings would not tell the two texts apart.
    text.back() = ' ';
    EXPECT_FALSE(manager->LastParseOf(text));
}

/// Another reader of the same text is given the last parse, and only where that read exactly its text: not after a
/// change that is still to be read, nor for another text, nor while another thread holds the manager.
TEST(UnitManager, GivesItsLastParseToAReaderOfTheSameText) {
    const TMarkedSource source("unit Shared; interface var A: Integer; implementation end.");
    const auto manager = Parsed(source);
    const std::string text = source.Module->Text;
    const auto parse = manager->LastParseOf(text);
    ASSERT_TRUE(parse);
    EXPECT_EQ(parse->Unit, manager->UnitSymbol());
    EXPECT_EQ(parse->Header.Name, "Shared");
    EXPECT_EQ(parse->Target, TModuleTarget::Unit);
    EXPECT_EQ(parse->ErrorMessage, "");
    EXPECT_FALSE(manager->LastParseOf(text + " "));

    // The promises fix the order of the threads: the question is asked once the lock is held, and
    // the lock is let go once the answer is there. If LastParseOf waited for the lock, both
    // threads would wait for each other.
    std::promise<void> held, asked;
    std::thread holder([&] {
        const auto lock = manager->Lock();
        held.set_value();
        asked.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(manager->LastParseOf(text));
    asked.set_value();
    holder.join();

    source.Module->Text = "unit Shared; interface var A: ; implementation end.";
    manager->Modified();
    EXPECT_FALSE(manager->LastParseOf(text));
    EXPECT_FALSE(manager->LastParseOf(source.Module->Text)) << "not parsed yet";
    manager->CheckParsed();
    const auto broken = manager->LastParseOf(source.Module->Text);
    ASSERT_TRUE(broken);
    // The search starts at 27, the name A, to pass the semicolon behind the unit's name; it finds
    // offset 30, where a type should stand.
    EXPECT_EQ(broken->ErrorPos, int(source.Module->Text.find(';', 27)));
    EXPECT_NE(broken->ErrorMessage, "");
}

// CheckParsed keeps a syntax error with the parse instead of throwing it, so any exception here is
// a failure of the reader. The text is read both as a unit and by the class manager.
void ParseBothWays(const std::string& text) {
    auto module = New<TTextModule>(text);
    EXPECT_NO_THROW(New<TUnitManager>(module)->CheckParsed()) << text;
    EXPECT_NO_THROW(New<TPascalClassManager>(module, TModuleTarget::Unit)->CheckParsed()) << text;
}

TEST(UnitManager, SurvivesEndlessNesting) {
    const std::pair<std::string, std::string> cases[] = {
        {"begin ", "begin "},
        {"const A = ", "("},
        {"var A: ", "^"},
        {"var A: ", "array of "},
        {"type ", "A = class type "},
        {"type A = class(", "B<"},
        {"type A = ", "record "},
        {"implementation ", "procedure P; "},
    };
    // The text is taken by value because it grows below. A reader that calls itself for each level
    // without a limit would run out of stack and end the whole test program.
    for (auto [text, repeated] : cases) {
        for (int i = 0; i < 30'000; ++i)
            text += repeated;
        ParseBothWays("unit U; interface " + text);
    }
}

TEST(UnitManager, SurvivesASourceThatIsBeingTyped) {
    const std::string whole = TMarkedSource(Declarations).Module->Text;
    // Without a seed the generator gives the same numbers in each run, so a failure can be
    // repeated.
    std::mt19937 random;
    // Each position gives two texts: one that stops there, as when typing at the end, and one with
    // 0 to 19 characters missing there, as after a deletion in the middle.
    for (size_t position = 0; position < whole.size(); position += 2) {
        ParseBothWays(whole.substr(0, position));
        ParseBothWays(std::string(whole).erase(position, random() % 20));
    }
}

}  // namespace
}  // namespace pellam
