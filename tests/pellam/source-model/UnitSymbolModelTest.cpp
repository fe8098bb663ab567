#include <gmock/gmock.h>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/DeclarationParser.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"
#include "tests/pellam/source-model/DeclarationModel.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using namespace ormic::insight;
using testing::ElementsAre;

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
    if (!symbol)
        return {"no structure"};
    const TCodeUnit model = semantics::ModelOfUnitSymbol(*symbol, true, text, "u.pas");
    TStrings lines;
    auto scope = [&](std::string_view part, const TCodeScope& scope) {
        for (const TCodeSymbol& s : scope.Symbols) {
            if (s.Kind != TSymbolKind::Constant && s.Kind != TSymbolKind::Variable)
                continue;
            const std::string type = s.Type.Inline         ? "(" + s.Type.Inline->Text + ") "
                                     : s.Type.Name.empty() ? std::string()
                                                           : s.Type.Name + " ";
            lines.push_back(Format("%s %s %s %d:%d %s= %s%s", part, s.Kind == TSymbolKind::Constant ? "const" : "var",
                                   s.Name, s.Declared.Line, s.Declared.Column, type, s.Value,
                                   s.ResourceString ? " resourcestring" : ""));
        }
    };
    scope("interface", model.Interface);
    scope("implementation", model.Implementation);
    return lines;
}

TEST(UnitSymbolModel, ConstantsAndVariablesKeepTheirTypesAndValuesAsWritten) {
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

TEST(UnitSymbolModel, AValueIsTheTextThatAMacroStandsIn) {
    EXPECT_THAT(Globals("unit U;\n"
                        "{$macro on}{$define Threads := 2}\n"
                        "interface\n"
                        "const Count = Threads + 1;\n"
                        "implementation\n"
                        "end.\n"),
                ElementsAre("interface const Count 4:7 = Threads + 1"));
}

TEST(UnitSymbolModel, TypesAndTheirMembersAreThoseThatTheDeclarationReaderReads) {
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
    const TCodeUnit model = ModelOf(text);
    const auto parsed = semantics::ParseDeclarations(text, "u.pas");
    ASSERT_EQ(parsed.Unit->Error, "");
    for (const auto lines : {TypeModelLines, MethodImplementationLines}) {
        const auto expected = lines(*parsed.Unit), actual = lines(model);
        for (const std::string& line : expected)
            EXPECT_THAT(actual, testing::Contains(line));
        for (const std::string& line : actual)
            EXPECT_THAT(expected, testing::Contains(line));
    }
}

/// Where the declaration reader stopped on valid code, the unit's own parse reads on: the types after such a
/// declaration are in the model.
TEST(UnitSymbolModel, TypesAfterDeclarationsThatStoppedTheDeclarationReaderAreRead) {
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
    TStrings types;
    for (const TCodeSymbol& symbol : model.Interface.Symbols)
        if (symbol.IsType())
            for (const TCodeSymbol& member : symbol.Definition->Members)
                types.push_back(symbol.Name + "." + member.Name);
    EXPECT_THAT(types, ElementsAre("TValue.:=", "TEngine.Run"));
}

}  // namespace
}  // namespace pellam
