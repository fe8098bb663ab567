#include <algorithm>

#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "bench/pellam/SampleUnit.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Undo.h"

namespace pellam {
namespace {

/// The list as the completion popup reads it: a code-insight compile of a 5,000-line unit that uses SysUtils, Classes
/// and project units, the list filled, sorted by name and filtered by what was typed, as the Pascal manager does for
/// each key that opens or narrows it.
struct TListOwner : ISymbolListOwner {
    TSymbolBrowser* BoundBrowser() override { return &Browser; }
    bool InInterface() const override { return false; }
    TKibitzKind KibitzKind() const override { return TKibitzKind::Field; }
    void SetHistoryPath(std::string) override {}

    TSymbolBrowser Browser;
};

/// The project of the semantic layer's figures, with the caret after "L." or at a statement's start.
struct TListProject {
    std::map<std::string, std::string> Files;
    TKibitzRequest Request{.Options = {}, .FileName = "/p/main.pas"};

    TListProject(int units, bool statement) {
        const std::string uses = ProjectUnits(units, [&](std::string name, const std::string& file, std::string text) {
            Files[file] = std::move(text);
            Request.Units.push_back({std::move(name), file});
        });
        std::string main = UnitOf(5000);
        main.replace(0, main.find(';'), "unit Main");
        main.replace(main.find("uses Classes"), 12, "uses Classes" + uses);
        const std::string probe = statement ? "procedure Probe(L: TItemU0_3);\nbegin\n  \nend;\n\n"
                                            : "procedure Probe(L: TItemU0_3);\nbegin\n  L.\nend;\n\n";
        const size_t at = main.rfind("end.");
        main.insert(at, probe);
        Request.StopLine = int(std::count(main.begin(), main.begin() + long(at), '\n')) + 3;
        Request.StopCol = statement ? 3 : 5;
        Files[Request.FileName] = main;
    }

    void Attach(TSymbolBrowser& browser) {
        browser.SetSourceReader([this](const std::string& file) -> std::optional<std::string> {
            auto it = Files.find(file);
            return it == Files.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
};

struct TSettings {
    TSettings() { tavrin::InitAppIniFile(); }
    THomeOfItsOwn Home;
};

double Percentile95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
}

/// One key that opens the list, then one that narrows it, with `units` project units already read.
void ListShown(benchmark::State& state, bool statement) {
    static TSettings settings;
    TListProject project(int(state.range(0)), statement);
    TListOwner owner;
    project.Attach(owner.Browser);
    const auto list = New<TSymbolList>(owner);
    size_t listed = 0;
    for (auto _ : state) {
        const auto result = owner.Browser.Kibitz(project.Request);
        list->GetValidSymbols(result);
        list->SetSortOrder(TOTASortOrder::Alpha);
        listed = size_t(list->GetCount());
        list->SetFilter("s");
        benchmark::DoNotOptimize(list->GetSymbolText(0));
        if (listed == 0)
            state.SkipWithError("nothing listed");
    }
    state.counters["listed"] = double(listed);
    state.counters["units"] = double(state.range(0));
}

void ListAfterDotWarm(benchmark::State& state) {
    ListShown(state, false);
}
void ListInStatementWarm(benchmark::State& state) {
    ListShown(state, true);
}

BENCHMARK(ListAfterDotWarm)
    ->Arg(3)
    ->Arg(10)
    ->Arg(100)
    ->Repetitions(20)
    ->ComputeStatistics("p95", Percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListInStatementWarm)->Arg(3)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
