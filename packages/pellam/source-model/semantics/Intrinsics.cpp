/*
 * Supplies a unit model of routines such as `WriteLn` and `SizeOf`, whose headings are kept as
 * Pascal source. The text goes through ParseUnitModel on the first request, and each later request
 * gets the same result. The headings thus become ordinary routine symbols, and adding one means
 * adding a line to the text.
 */
#include "pellam/source-model/semantics/Intrinsics.h"

#include "pellam/source-model/semantics/UnitModelParse.h"

namespace pellam::semantics {

namespace {

// The text must stay a complete unit that the parser accepts. Types such as `TOrdinal` are
// declared nowhere in it; they are only names shown in the headings. A routine with several forms
// has one heading for each.
constexpr char IntrinsicDeclarations[] = R"(unit System;

interface

procedure Write(Args: Arguments); overload;
procedure Write(var F: Text; Args: Arguments); overload;
procedure WriteLn(Args: Arguments); overload;
procedure WriteLn(var F: Text; Args: Arguments); overload;
procedure Read(var Args: Arguments); overload;
procedure Read(var F: Text; var Args: Arguments); overload;
procedure ReadLn(var Args: Arguments); overload;
procedure ReadLn(var F: Text; var Args: Arguments); overload;
procedure Inc(var X: TOrdinal); overload;
procedure Inc(var X: TOrdinal; Increment: TOrdinal); overload;
procedure Dec(var X: TOrdinal); overload;
procedure Dec(var X: TOrdinal; Decrement: TOrdinal); overload;
function Succ(X: TOrdinal): TOrdinal;
function Pred(X: TOrdinal): TOrdinal;
function Ord(X: TOrdinal): LongInt;
function Low(X: TypeOrVariable): TOrdinal;
function High(X: TypeOrVariable): TOrdinal;
function SizeOf(X: TypeOrVariable): SizeInt;
function Length(S: AStringType): SizeInt; overload;
function Length(A: DynArrayType): SizeInt; overload;
procedure SetLength(var S: AStringType; Len: SizeInt); overload;
procedure SetLength(var A: DynArrayType; Len: SizeInt); overload;
function Copy(S: AStringType; Index: SizeInt; Count: SizeInt): AStringType; overload;
function Copy(A: DynArrayType; Index: SizeInt; Count: SizeInt): DynArrayType; overload;
function Concat(S1: AStringType; S2: AStringType): AStringType;
procedure Insert(const Source: AStringType; var S: AStringType; Index: SizeInt);
procedure Delete(var S: AStringType; Index: SizeInt; Count: SizeInt);
function Assigned(P: Pointer): Boolean;
procedure Dispose(P: Pointer);
procedure Include(var S: TSetType; E: TSetElement);
procedure Exclude(var S: TSetType; E: TSetElement);
procedure Exit; overload;
procedure Exit(const X: TAnyType); overload;
procedure Break;
procedure Continue;
procedure Assert(Expr: Boolean); overload;
procedure Assert(Expr: Boolean; const Msg: string); overload;
function Default(T: TypeIdentifier): T;
procedure Initialize(var X: TAnyType);
procedure Finalize(var X: TAnyType);
function TypeOf(X: TypeOrVariable): Pointer;

implementation

end.
)";

}  // namespace

// The reference stays valid until the program ends, and initialisation of the statics is
// thread-safe. If parsing yields no unit, the caller gets an empty one and need not test for null.
const ormic::insight::TCodeUnit& IntrinsicRoutines() {
    static const TParsedUnit parsed = ParseUnitModel(IntrinsicDeclarations, {});
    static const ormic::insight::TCodeUnit none;
    return parsed.Unit ? *parsed.Unit : none;
}

}  // namespace pellam::semantics
