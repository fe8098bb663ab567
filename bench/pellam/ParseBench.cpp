#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

constexpr std::string_view Declaration = R"(  TItem%0:d = class(TPersistent)
  private
    FName, FPath: string;
    procedure SetName(const Value: string);
  public
    function Sum(const Values: array of Integer): Integer; virtual;
    property Name: string read FName write SetName;
  end;
)";

constexpr std::string_view Implementation = R"({ TItem%0:d }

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

std::string UnitOf(int64_t lines) {
    const auto linesPerClass = std::ranges::count(Declaration, '\n') + std::ranges::count(Implementation, '\n');
    std::string types, code;
    for (int i = 0; i < lines / linesPerClass; ++i) {
        types += Format(Declaration, i);
        code += Format(Implementation, i);
    }
    return "unit Unit1;\ninterface\nuses Classes;\ntype\n" + types + "implementation\n" + code + "end.\n";
}

void ParseRepeatedly(benchmark::State& state, TPascalClassManager& manager) {
    for (auto _ : state) {
        manager.Modified();
        manager.CheckParsed();
    }
    if (manager.HasError())
        state.SkipWithError(manager.ErrorMessage().c_str());
}

void ParseUnit(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    ParseRepeatedly(state, *New<TUnitManager>(module));
}

void ParseClasses(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    ParseRepeatedly(state, *New<TPascalClassManager>(module, TModuleTarget::Unit));
}

BENCHMARK(ParseUnit)->ArgName("lines")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseClasses)->ArgName("lines")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
