/*
 * Parses a table of Pascal units, one for each construct under test, and demands that each parses
 * without errors and that a named routine is found together with its body. Every source is wrapped
 * in a TMarkedSource, whose Module feeds a new TUnitManager; the symbols can then be looked up by
 * class and method name. A second test takes one entry of the same table and looks closer at its
 * operator overloads.
 */
#include "MarkedSource.h"
#include "pellam/source-model/managers/UnitManager.h"

namespace pellam {
namespace {

/// Constructs of the syntax modes of Free Pascal, each in a unit that the compiler accepts. The check names a routine
/// or class that the parse must have found, as "Class.Method" or "Routine".
struct TConstruct {
    // The views point at string literals, which last for the whole run, so the table can be
    // constexpr and the tests can hold on to its entries.
    std::string_view Name, Source, Found;
};

// In several units the construct itself has no body, as with external functions or fields, and a
// plain routine such as Last or Done follows it. Finding that routine with its body shows that the
// parser got past the construct and was still in step afterwards. The order of entries matters:
// OperatorsOverloadWithoutSayingSo takes the operators of a unit by index 1, so new entries belong
// behind that one, or the index must change too.
constexpr TConstruct Constructs[] = {
    {"constref parameters", R"(unit U; interface
type TA = class function QueryInterface(constref IID: TGUID; out Obj): HResult; end;
procedure P(constref A: Integer; constref B, C: array of Byte);
implementation
function TA.QueryInterface(constref IID: TGUID; out Obj): HResult; begin end;
procedure P(constref A: Integer; constref B, C: array of Byte); begin end;
end.)",
     "TA.QueryInterface"},
    {"operators of a unit", R"(unit U; {$mode objfpc} interface
type T = record A: Integer; end;
operator := (const u: QWord): T; inline;
operator := (r: Real) z: T;
operator + (const a, b: T) r: T;
operator ** (const a: T; b: Integer): T;
operator in (const a: Integer; const b: array of Integer): Boolean;
var Operator: Integer;
implementation
operator := (const u: QWord): T; begin Result.A := u; end;
operator := (r: Real) z: T; begin z.A := Trunc(r); end;
operator + (const a, b: T) r: T; begin r.A := a.A + b.A; end;
operator ** (const a: T; b: Integer): T; begin end;
operator in (const a: Integer; const b: array of Integer): Boolean; begin end;
end.)",
     "+"},
    {"class operators of an advanced record", R"(unit U; {$mode objfpc}{$modeswitch advancedrecords} interface
type TRec = record
  A: Integer;
  class operator := (AColor: Integer): TRec; inline;
  class operator Add(const A, B: TRec): TRec;
  class operator Initialize(var aSelf: TRec);
  class operator Implicit(const A: TRec): Integer;
end;
implementation
class operator TRec.Add(const A, B: TRec): TRec; begin end;
class operator TRec.Initialize(var aSelf: TRec); begin end;
class operator TRec.Implicit(const A: TRec): Integer; begin end;
end.)",
     "TRec.Initialize"},
    {"methods of an objfpc generic", R"(unit U; {$mode objfpc} interface
type generic TG<T> = class
  FItem: T;
  function Get: T;
  generic class function Make<U>(A: U): T;
end;
TInts = specialize TG<Integer>;
implementation
function TG.Get: T; begin Result := FItem; end;
generic class function TG.Make<U>(A: U): T; begin end;
end.)",
     "TG<T>.Get"},
    {"generic routines", R"(unit U; {$mode objfpc} interface
generic function Max<T>(A, B: T): T;
implementation
generic function Max<T>(A, B: T): T; begin if A > B then Result := A else Result := B; end;
end.)",
     "Max<T>"},
    {"hints after a property", R"(unit U; interface
type TA = class
  FA: Boolean;
published
  property Lookup: Boolean read FA write FA stored False; deprecated;
  property Name: Boolean read FA; deprecated 'Use Lookup';
  property Other: Boolean read FA; platform; experimental;
  procedure Done;
end;
implementation
procedure TA.Done; begin end;
end.)",
     "TA.Done"},
    {"a specialized ancestor", R"(unit U; {$mode objfpc} interface
type TMyDict = class(specialize TDictionary<Integer, String>) procedure Clear; end;
  TMyQueue = class(specialize TQueue<String>);
implementation
procedure TMyDict.Clear; begin end;
end.)",
     "TMyDict.Clear"},
    {"published fields of set, file and procedural types", R"(unit U; interface
type TA = class
  Options: set of TOption;
  Log: file of Byte;
  OnDone: procedure(Sender: TObject; const S: string); cdecl;
  OnCheck: function(A: Integer): Boolean of object;
  Name: string;
  procedure Done;
end;
implementation
procedure TA.Done; begin end;
end.)",
     "TA.Done"},
    {"directives before the semicolon", R"(unit U; interface
function sqlite_version: PChar external 'sqlite' name 'sqlite_libversion';
function Open(Name: PChar): Integer; cdecl external 'c';
procedure Last;
implementation
procedure Last; begin end;
end.)",
     "Last"},
    {"a macro that stands for a calling convention", R"(unit U; {$macro on} {$define extdecl:=cdecl} interface
type TProc = procedure(i: Integer); extdecl;
  TFunc = function(const pointer: Pointer): Integer; extdecl;
procedure Last;
implementation
procedure Last; begin end;
end.)",
     "Last"},
    {"variable arguments and reserved words as names", R"(unit U; {$mode macpas} interface
function Format(fmt: PChar; ...): Integer; external name '_format';
procedure SetProperty(key: Pointer; property: Pointer; var class: Integer); external name '_set';
procedure Last;
implementation
procedure Last; begin end;
end.)",
     "Last"},
    {"reserved words of other modes as names, and case with otherwise", R"(unit U; {$mode fpc} interface
type
  TRec = record
    Class: Integer;
    IS: Boolean;
    Name: string;
  end;
procedure Pick(var R: TRec; N: Integer);
implementation
procedure Pick(var R: TRec; N: Integer);
begin
  case N of
    1: R.Class := 1;
    2: R.IS := True;
  otherwise
    R.Name := 'other';
  end;
  case N of 3: ; otherwise begin R.Name := ''; Exit; end; end;
  with R do
    Class := 2;
end;
end.)",
     "Pick"},
    {"statements that look like errors", R"(unit U; {$mode objfpc}{$H+} interface
implementation
uses SysUtils;
type generic TBox<T> = class F: T; end;
procedure Tricky(P: PInteger; var S: string);
label Again, 10;
var B: specialize TBox<Integer>; C: Char; I: Integer;
begin
  Again: B := specialize TBox<Integer>.Create;
  try
    if (P <> nil) and (P^ in [1..3, 5]) then Inc(P^) else P := @I;
    S := 'it''s' + #13#10'next'#9 + S[1];
    C := ^M;
    case S[1] of 'a'..'z', '_': I := Ord(C); else I := 0; end;
    for I := 10 downto 1 do with B do F := I;
    repeat Dec(I) until (I = 0) or not Assigned(B);
    while I < 3 do begin Inc(I); if I = 2 then Break; end;
    asm
      movl $0, %eax
    end;
    10: inherited;
    if I > 5 then goto Again;
  except
    on E: EConvertError do raise Exception.Create(E.Message) at nil;
    on Exception do Exit;
  end;
  try B.F := 1; finally B.Free; end;
end;
initialization
  begin Tricky(nil, PString(nil)^); end;
finalization
  if True then ;
end.)",
     "Tricky"},
};

TEST(SyntaxModes, EveryConstructParsesWithoutError) {
    for (const auto& [name, text, found] : Constructs) {
        // Adds the construct's name to each failure reported in this round, since the messages
        // below give only positions and symbol names.
        SCOPED_TRACE(name);
        const TMarkedSource source(text);
        auto manager = New<TUnitManager>(source.Module);
        // The parse has to be requested before the error state and the symbols are examined.
        manager->CheckParsed();
        EXPECT_FALSE(manager->HasError()) << manager->ErrorMessage() << " at " << manager->ErrorPos();
        // Syntax errors are kept in a list apart from the manager's single error, so both are
        // checked. Each one is reported with its own position, and the loop goes on to the lookup
        // even after a failure.
        for (const auto& error : manager->SyntaxErrors())
            ADD_FAILURE() << error.Message << " at " << error.Start;
        // Splits at the last dot. "TG<T>.Get" has it at index 5, giving class "TG<T>" and method
        // "Get". "+" has none, so the class name is empty, which looks among the unit's own
        // routines, and the whole string is the method name.
        const size_t dot = found.rfind('.');
        const std::string className(dot == std::string_view::npos ? "" : found.substr(0, dot));
        const std::string methodName(found.substr(dot == std::string_view::npos ? 0 : dot + 1));
        // A generic is found under its declared name with the type parameters, "TG<T>", although
        // the objfpc source writes the body's heading as "TG.Get".
        const TMethodSymbol* method = manager->FindMethodByName(className, methodName);
        if (!method) {
            ADD_FAILURE() << found << " was not found";
            // ADD_FAILURE does not leave the test, so this skips the use of the null pointer below
            // and still lets the remaining constructs run.
            continue;
        }
        // Looks at every overload, not just the first: each needs a code start above 0 and an
        // implementation that ends behind it. A routine that was only declared would not satisfy
        // this.
        EXPECT_TRUE(std::ranges::all_of(method->Signatures(), [](const TMethodSignature& each) {
            return each.CodeBegin > 0 && each.ImplEnd > each.CodeBegin;
        })) << "the body of " << found << " was not found";
    }
}

TEST(SyntaxModes, OperatorsOverloadWithoutSayingSo) {
    // Index 1 is the entry with the operators of a unit. It declares := twice, once from QWord and
    // once from Real, neither with an overload directive.
    const TMarkedSource source(Constructs[1].Source);
    auto manager = New<TUnitManager>(source.Module);
    const TMethodSymbol* assign = manager->FindMethodByName("", ":=");
    // A fatal check, because the next line dereferences the symbol.
    ASSERT_NE(assign, nullptr);
    // Both declarations must hang on one symbol. Two implementations follow them in the source, so
    // a count of 4 would mean that bodies were not matched to their declarations.
    EXPECT_EQ(std::ranges::distance(assign->Signatures()), 2);
    // The same unit declares a variable called Operator, so the word must still work as an
    // ordinary identifier after it has introduced operators.
    EXPECT_NE(manager->UnitSymbol()->Globals.FindSymbol("Operator"), nullptr);
}

}  // namespace
}  // namespace pellam
