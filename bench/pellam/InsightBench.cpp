#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "bench/pellam/SampleUnit.h"
#include "pellam/personality/compiler/SymbolBrowser.h"

namespace pellam {
namespace {

/// A project in memory: a main unit of so many lines that uses `units` project units of 1,000 lines each, the last
/// searched of which declares the type completed on.
struct TProject {
    std::map<std::string, std::string> Files;
    TKibitzRequest Request{.Options = {}, .FileName = "/p/main.pas"};

    TProject(int64_t mainLines, int units) {
        std::string uses;
        for (int i = 0; i < units; ++i) {
            std::string text = UnitOf(1000);
            text.replace(0, text.find(';'), Format("unit P%0:d", i));
            // Each unit's classes get names of their own.
            for (size_t at = 0; (at = text.find("TItem", at)) != std::string::npos; at += 5)
                text.insert(at + 5, Format("U%0:d_", i));
            const std::string file = Format("/p/p%0:d.pas", i);
            Files[file] = text;
            Request.Units.push_back({Format("P%0:d", i), file});
            uses += Format(", P%0:d", i);
        }
        std::string main = UnitOf(mainLines);
        main.replace(0, main.find(';'), "unit Main");
        main.replace(main.find("uses Classes"), 12, "uses Classes, SysUtils" + uses);
        const std::string probe = "procedure Probe(L: TItemU0_3);\nbegin\n  L.\nend;\n\n";
        const size_t at = main.rfind("end.");
        main.insert(at, probe);
        Request.StopLine = int(std::count(main.begin(), main.begin() + long(at), '\n')) + 3;
        Request.StopCol = 5;
        Files[Request.FileName] = main;
    }

    void Attach(TSymbolBrowser& browser) {
        browser.SetSourceReader([this](const std::string& file) -> std::optional<std::string> {
            auto it = Files.find(file);
            return it == Files.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
};

void Complete(benchmark::State& state, TSymbolBrowser& browser, const TKibitzRequest& request) {
    const auto result = browser.Kibitz(request);
    const auto symbols = browser.GetValidSymbols(result);
    if (result.Kind != TKibitzKind::Field || symbols.empty()) state.SkipWithError("nothing listed after the dot");
    benchmark::DoNotOptimize(symbols.data());
}

/// The list after "." with every unit already read: the cost of each key that opens it.
void CompleteWarm(benchmark::State& state) {
    TProject project(state.range(0), 3);
    TSymbolBrowser browser;
    project.Attach(browser);
    Complete(state, browser, project.Request);
    for (auto _ : state) Complete(state, browser, project.Request);
}

/// The main unit edited before each request: it is read again, the used units are not.
void CompleteAfterAnEdit(benchmark::State& state) {
    TProject project(state.range(0), 3);
    TSymbolBrowser browser;
    project.Attach(browser);
    Complete(state, browser, project.Request);
    auto& main = project.Files[project.Request.FileName];
    for (auto _ : state) {
        main.insert(0, " ");
        Complete(state, browser, project.Request);
    }
}

/// The very first request of a session: every unit read.
void CompleteCold(benchmark::State& state) {
    TProject project(5000, int(state.range(0)));
    for (auto _ : state) {
        TSymbolBrowser browser;
        project.Attach(browser);
        Complete(state, browser, project.Request);
    }
    state.counters["units"] = double(state.range(0));
}

/// Parameters of a call and the declaration of a name, warm.
void HintAndDeclaration(benchmark::State& state) {
    TProject project(5000, 3);
    auto& main = project.Files[project.Request.FileName];
    main.replace(main.find("  L.\n"), 5, "  L.Sum(\n");
    TKibitzRequest call = project.Request;
    call.StopCol = 9;
    TKibitzRequest name = project.Request;
    name.StopCol = 6;
    TSymbolBrowser browser;
    project.Attach(browser);
    for (auto _ : state) {
        const auto result = browser.Kibitz(call);
        if (browser.KibitzGetOverloads(result).empty()) state.SkipWithError("no overloads");
        if (!browser.FindSymbolAt(name)) state.SkipWithError("no declaration");
    }
}

BENCHMARK(CompleteWarm)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteAfterAnEdit)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteCold)->Arg(3)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(HintAndDeclaration)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
