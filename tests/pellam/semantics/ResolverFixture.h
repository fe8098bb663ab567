#pragma once

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitModelParse.h"

// The units a resolver's tests look names up in, and the fixture that asks it about a marked position.
namespace pellam::semantics {

/// The names of the symbols, in their order.
inline std::vector<std::string> SymbolNames(const std::vector<const TCodeSymbol*>& symbols) {
    std::vector<std::string> names;
    for (const TCodeSymbol* symbol : symbols)
        names.push_back(symbol->Name);
    return names;
}

inline constexpr std::string_view SystemUnit = R"(unit System;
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

inline constexpr std::string_view ClassesUnit = R"(unit Classes;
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

inline constexpr std::string_view SysUtilsUnit = R"(unit SysUtils;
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

/// A call after a unit's head, with the line of the overload that it means (0 for none).
struct TOverloadCase {
    std::string_view Name, Call;
    int Line;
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
            EXPECT_THAT(names, testing::IsSupersetOf(c.Listed));
            for (const auto& name : c.NotListed)
                EXPECT_THAT(names, testing::Not(testing::Contains(name)));
        }
    }

    static std::vector<std::string> Names(const std::vector<const TCodeSymbol*>& symbols) {
        return SymbolNames(symbols);
    }

    /// Resolves the text, which has no mark, as the unit main.pas; FResolver answers for it then.
    void Resolve(const std::string& text) {
        FResolver = std::make_unique<TResolver>(ParseUnitModel(text, "main.pas"), Lookup());
    }

    /// Each call, alone in the body after the head, chooses the overload of its case among at least
    /// `least` of that name; asked in the name, as Find Declaration asks, it is the same as at the
    /// bracket, as the parameter hints ask.
    void ExpectOverloads(const std::string& head, std::span<const TOverloadCase> cases, size_t least) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            const std::string text = head + "  " + std::string(c.Call) + ";\nend;\nend.\n";
            Resolve(text);
            const int bracket = int(text.find(c.Call)) + int(c.Call.find('('));
            const auto overloads = FResolver->Find(c.Call.substr(0, c.Call.find('(')), bracket);
            ASSERT_GE(overloads.size(), least);
            const TCodeSymbol* chosen = FResolver->OverloadCalled(overloads, bracket);
            EXPECT_EQ(chosen ? chosen->Declared.Line : 0, c.Line);
            EXPECT_EQ(FResolver->OverloadCalled(overloads, bracket - 1), chosen);
        }
    }

    std::unique_ptr<TResolver> FResolver;
};

inline constexpr std::string_view Head = R"(unit Main;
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

inline constexpr std::string_view FeaturesHead = R"(unit Main;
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

}  // namespace pellam::semantics
