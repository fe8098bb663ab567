#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/Format.h"

/// A unit of about so many lines, of classes that all look alike: TItem0, TItem1 and so on.
namespace pellam {

inline constexpr std::string_view Declaration = R"(  TItem%0:d = class(TPersistent)
  private
    FName, FPath: string;
    procedure SetName(const Value: string);
  public
    function Sum(const Values: array of Integer): Integer; virtual;
    property Name: string read FName write SetName;
  end;
)";

inline constexpr std::string_view Implementation = R"({ TItem%0:d }

procedure TItem%0:d.SetName(const Value: string);
begin
  if FName <> Value then  // Only a change counts.
    FName := Value + ' (copy)';
end;

function TItem%0:d.Sum(const Values: array of Integer): Integer;
var
  I: Integer;
begin
  for I := Low(Values) to High(Values) do begin
    Result := Result + Values[I];
  end;
end;

)";

inline std::string UnitOf(int64_t lines) {
    const auto linesPerClass = std::ranges::count(Declaration, '\n') + std::ranges::count(Implementation, '\n');
    std::string types, code;
    for (int i = 0; i < lines / linesPerClass; ++i) {
        types += Format(Declaration, i);
        code += Format(Implementation, i);
    }
    return "unit Unit1;\ninterface\nuses Classes;\ntype\n" + types + "implementation\n" + code + "end.\n";
}

/// The units of a project: P0, P1 and so on, of 1,000 lines each in /p/p0.pas, /p/p1.pas..., whose classes have names
/// of their own (TItemU0_0, TItemU1_0). Each unit's name, file and text go to `add`; what the main unit's uses clause
/// lists of them, ", P0, P1...", comes back.
template <class TAdd>
std::string ProjectUnits(int count, TAdd add) {
    std::string uses;
    for (int i = 0; i < count; ++i) {
        std::string text = UnitOf(1000);
        text.replace(0, text.find(';'), Format("unit P%0:d", i));
        for (size_t at = 0; (at = text.find("TItem", at)) != std::string::npos; at += 5)
            text.insert(at + 5, Format("U%0:d_", i));
        add(Format("P%0:d", i), Format("/p/p%0:d.pas", i), std::move(text));
        uses += Format(", P%0:d", i);
    }
    return uses;
}

}  // namespace pellam
