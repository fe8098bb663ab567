#pragma once

#include <algorithm>
#include <string>
#include <string_view>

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

}  // namespace pellam
