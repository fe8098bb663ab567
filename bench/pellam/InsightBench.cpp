#include <algorithm>
#include <map>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "bench/pellam/SampleUnit.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "edit-engine/text/TextStore.h"
#include "pellam/personality/compiler/SymbolBrowser.h"
#include "pellam/source-model/semantics/UnitModelParse.h"

namespace pellam {
namespace {

/// SysUtils and Classes as compiled units of 3,000 lines each, each read once, as the provider of compiled units
/// keeps them while the IDE runs.
class TCompiledUnits : public ormic::insight::ICompiledUnitSource {
public:
    TCompiledUnits() {
        std::string sysUtils = UnitOf(3000);
        sysUtils.replace(0, sysUtils.find(';'), "unit SysUtils");
        sysUtils.replace(sysUtils.find("uses Classes;\n"), 13, "");
        Rename(sysUtils, "TItem", "TSysItem");
        std::string classes = UnitOf(3000);
        classes.replace(0, classes.find(';'), "unit Classes");
        classes.replace(classes.find("uses Classes;"), 13, "uses SysUtils;");
        classes.replace(classes.find("type\n") + 5, 0, "  TPersistent = class\n  end;\n");
        Rename(classes, "TItem", "TClassItem");
        for (const auto& text : {sysUtils, classes}) {
            auto unit = semantics::ParseUnitModel(text, "/usr/lib/fpc/units/" + text.substr(5, text.find(';') - 5));
            FUnits[ormic::insight::IdentKey(unit.Unit->Name)] = unit.Unit;
        }
    }

    std::shared_ptr<const ormic::insight::TCodeUnit> Find(std::string_view unitName,
                                                          const std::vector<std::string>&) override {
        auto it = FUnits.find(ormic::insight::IdentKey(unitName));
        return it == FUnits.end() ? nullptr : it->second;
    }

    static void Rename(std::string& text, std::string_view from, std::string_view to) {
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    }

private:
    std::map<std::string, std::shared_ptr<const ormic::insight::TCodeUnit>> FUnits;
};

/// A project in memory: a main unit of so many lines that uses `units` project units of 1,000 lines each, the last
/// searched of which declares the type completed on.
struct TProject {
    std::map<std::string, std::string> Files;
    TKibitzRequest Request{.Options = {}, .FileName = "/p/main.pas"};

    TProject(int64_t mainLines, int units) {
        const std::string uses = ProjectUnits(units, [&](std::string name, const std::string& file, std::string text) {
            Files[file] = std::move(text);
            Request.Units.push_back({std::move(name), file});
        });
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
        static const auto compiled = std::make_shared<TCompiledUnits>();
        browser.SetCompiledUnits(compiled);
        browser.SetSourceReader([this](const std::string& file) -> std::optional<std::string> {
            auto it = Files.find(file);
            return it == Files.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
};

void Complete(benchmark::State& state, TSymbolBrowser& browser, const TKibitzRequest& request) {
    const auto result = browser.Kibitz(request);
    const auto symbols = browser.GetValidSymbols(result);
    if (result.Kind != TKibitzKind::Field || symbols.empty())
        state.SkipWithError("nothing listed after the dot");
    benchmark::DoNotOptimize(symbols.data());
}

double Percentile(const std::vector<double>& values, double fraction) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * fraction))];
}
double Percentile90(const std::vector<double>& values) {
    return Percentile(values, 0.90);
}
double Percentile95(const std::vector<double>& values) {
    return Percentile(values, 0.95);
}

/// The list after "." in a main unit of so many lines, with every unit already read: the cost of each key that opens
/// it. Each repetition is one request, so that the statistics over them are those of single requests.
///
/// Last measured at 76,000 lines (release; 15 cores under a load of about 40): warm, 0.57 ms at the median and 0.89 ms
/// at the 90th percentile; after typing a dot in a routine, 5.6 ms and 9.8 ms; the first list after opening, 7.4 ms.
/// The limits are 30 ms warm at the 90th percentile and 60 ms for the first list. Again (a load of 15 to 21, three
/// runs): warm, 0.63 to 0.88 ms at the 90th percentile; the first list after opening, 6.6 to 12.6 ms.
///
/// Again (release; 15 cores under a load of 12 to 20; two runs, the build of before in turn): warm, 0.52 ms at the
/// 90th percentile in both builds; the first list after opening 3.9 ms against 3.8 and 4.0 ms before.
///
/// Again (release; 15 cores): warm, 0.52 ms at the 90th percentile under a load of 22; under a load of 71, 0.52 ms at
/// the median and 44 ms of wall time at the 90th percentile, where the processor's was 0.80 ms; the first list after
/// opening 5.6 ms.
///
/// Again (release; 15 cores under a load of 12 to 20; three runs among the other figures of a round): warm, 0.30 to
/// 0.32 ms at the median and 0.33 to 0.35 ms at the 90th percentile; the first list after opening 2.4 to 2.5 ms.
///
/// Again on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 37 to 48; three runs
/// among the other figures of a round): warm, 0.51 to 0.53 ms at the median and 0.52 to 0.56 ms at the 90th
/// percentile; the first list after opening 3.9 to 4.1 ms, of which the processor's 3.7 ms.
void CompleteWarm(benchmark::State& state) {
    static std::map<int64_t, std::pair<std::unique_ptr<TProject>, std::unique_ptr<TSymbolBrowser>>> projects;
    auto& [project, browser] = projects[state.range(0)];
    if (!project) {
        project = std::make_unique<TProject>(state.range(0), 3);
        browser = std::make_unique<TSymbolBrowser>();
        project->Attach(*browser);
        Complete(state, *browser, project->Request);
    }
    for (auto _ : state)
        Complete(state, *browser, project->Request);
    state.counters["lines"] = double(state.range(0));
}

/// The list at the start of a statement, warm: every name in scope, those of SysUtils and Classes among them.
void CompleteStatementWarm(benchmark::State& state) {
    TProject project(5000, 3);
    auto& main = project.Files[project.Request.FileName];
    main.replace(main.find("  L.\n"), 5, "  \n");
    TKibitzRequest request = project.Request;
    request.StopCol = 3;
    TSymbolBrowser browser;
    project.Attach(browser);
    size_t listed = 0;
    for (auto _ : state) {
        const auto result = browser.Kibitz(request);
        listed = browser.GetValidSymbols(result).size();
        if (result.Kind != TKibitzKind::Stmt || listed == 0)
            state.SkipWithError("nothing listed in a statement");
    }
    state.counters["listed"] = double(listed);
}

/// A "." typed in a routine of the main unit, on a line of its own, before each request: only that routine's
/// statements changed. Each repetition is one request.
void CompleteAfterTypingADot(benchmark::State& state) {
    static std::map<int64_t, std::pair<std::unique_ptr<TProject>, std::unique_ptr<TSymbolBrowser>>> projects;
    auto& [project, browser] = projects[state.range(0)];
    if (!project) {
        project = std::make_unique<TProject>(state.range(0), 3);
        browser = std::make_unique<TSymbolBrowser>();
        project->Attach(*browser);
        Complete(state, *browser, project->Request);
    }
    auto& main = project->Files[project->Request.FileName];
    const size_t probe = main.rfind("  L.\n");
    for (auto _ : state) {
        main.insert(probe, "  L.\n");
        Complete(state, *browser, project->Request);
    }
    state.counters["lines"] = double(state.range(0));
}

/// The main unit edited before each request where its declarations start, which has it read again whole; the used
/// units are not.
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

/// The very first request after the IDE starts: every unit read, the main one of so many lines.
void CompleteCold(benchmark::State& state) {
    TProject project(state.range(1), int(state.range(0)));
    for (auto _ : state) {
        TSymbolBrowser browser;
        project.Attach(browser);
        Complete(state, browser, project.Request);
    }
    state.counters["units"] = double(state.range(0));
    state.counters["lines"] = double(state.range(1));
}

/// The first request after the main unit of so many lines opens, which has its declarations read behind meanwhile,
/// as a user takes more time to reach the place than that takes.
void CompleteFirstAfterOpening(benchmark::State& state) {
    TProject project(state.range(0), 3);
    for (auto _ : state) {
        state.PauseTiming();
        auto browser = std::make_unique<TSymbolBrowser>();
        project.Attach(*browser);
        browser->ReadAhead(project.Request);
        while (browser->ReadingAhead())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        Complete(state, *browser, project.Request);
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(state.range(0));
}

/// The very first request after the IDE starts, with the compiler's own SysUtils and Classes, read through their dumps,
/// asked from a worker as code insight does; with that many helpers dumping the units that one refers to.
void CompleteColdWithTheCompilersUnits(benchmark::State& state) {
    TProject project(5000, 3);
    for (auto _ : state) {
        TSymbolBrowser browser;
        project.Attach(browser);
        ormic::ppu::TPpuSourceOptions options;
        options.Helpers = size_t(state.range(0));
        browser.SetCompiledUnits(std::make_shared<ormic::ppu::TPpuUnitSource>(options));
        size_t listed = 0;
        std::thread([&] { listed = browser.GetValidSymbols(browser.Kibitz(project.Request)).size(); }).join();
        if (listed == 0)
            state.SkipWithError("nothing listed after the dot");
    }
}

/// The same in a second session, which finds the dumps that the first one kept.
void CompleteInASecondSessionWithTheCompilersUnits(benchmark::State& state) {
    TProject project(5000, 3);
    TTempDirectory cache;
    ormic::ppu::TPpuSourceOptions options;
    options.CacheFolder = cache / "compiled-units";
    const auto firstRequest = [&] {
        TSymbolBrowser browser;
        project.Attach(browser);
        browser.SetCompiledUnits(std::make_shared<ormic::ppu::TPpuUnitSource>(options));
        size_t listed = 0;
        std::thread([&] { listed = browser.GetValidSymbols(browser.Kibitz(project.Request)).size(); }).join();
        return listed;
    };
    firstRequest();
    for (auto _ : state)
        if (firstRequest() == 0)
            state.SkipWithError("nothing listed after the dot");
}

/// The first request after opening, as the IDE makes it: with an empty cache folder, the compiler's own SysUtils and
/// Classes, named by the main unit, are read ahead meanwhile by the ahead reader in a process of its own, and the
/// request reads what it kept.
void CompleteFirstAfterOpeningWithTheCompilersUnitsReadAside(benchmark::State& state) {
    TProject project(5000, 3);
    for (auto _ : state) {
        state.PauseTiming();
        TTempDirectory cache;
        ormic::ppu::TPpuSourceOptions options;
        options.CacheFolder = cache / "compiled-units";
        options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
        const auto units = std::make_shared<ormic::ppu::TPpuUnitSource>(options);
        TSymbolBrowser browser;
        project.Attach(browser);
        browser.SetCompiledUnits(units);
        browser.ReadAhead(project.Request);
        const auto kept = [&](std::string_view unit) {
            return std::ranges::any_of(ListDirectory(options.CacheFolder), [&](const TFileInfo& file) {
                return file.Name.starts_with(Concat({unit, "-"}));
            }) && !units->Reading(unit);
        };
        while (!kept("sysutils") || !kept("classes"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        size_t listed = 0;
        std::thread([&] { listed = browser.GetValidSymbols(browser.Kibitz(project.Request)).size(); }).join();
        if (listed == 0 || units->DumpCount() != 0)
            state.SkipWithError("nothing listed after the dot, or a unit dumped in this process");
    }
}

/// A key typed between the brackets of a call in a routine of the main unit, with the parameter hints showing: each
/// repetition is the request that they make again after it, and what they keep of its answer for plug-ins, a copy of
/// each overload's declaration and parameters. With the second argument 1 they hold the symbols of their answer
/// until the next one is there instead, as they once did, which has the unit read again whole at each key.
///
/// Last measured at 76,000 lines (release; 15 cores under a load of about 43, two runs): copying, 7.1 to 11 ms at the
/// median and 11 to 13 ms at the 90th percentile; holding, 100 to 116 ms and 115 to 180 ms.
void ParameterHintsWhileTyping(benchmark::State& state) {
    struct TSession {
        std::unique_ptr<TProject> Project;
        std::unique_ptr<TSymbolBrowser> Browser;
        TKibitzRequest Request;
        size_t Caret = 0;
        std::shared_ptr<const void> Held;
    };
    static std::map<std::pair<int64_t, int64_t>, TSession> sessions;
    auto& session = sessions[{state.range(0), state.range(1)}];
    const bool holding = state.range(1) != 0;
    const auto ask = [&] {
        const auto result = session.Browser->Kibitz(session.Request);
        const auto overloads = session.Browser->KibitzGetOverloads(result);
        if (result.Kind != TKibitzKind::Argument || overloads.empty())
            state.SkipWithError("no hints inside the brackets");
        for (const PSymbol proc : overloads) {
            benchmark::DoNotOptimize(session.Browser->GetSymbolText(proc, symtext::Declaration));
            benchmark::DoNotOptimize(ormic::insight::ParamsOf(*proc->Routine, proc->Unit).size());
        }
        if (holding)
            session.Held = session.Browser->HoldSymbols();
    };
    if (!session.Project) {
        session.Project = std::make_unique<TProject>(state.range(0), 3);
        auto& main = session.Project->Files[session.Project->Request.FileName];
        const size_t line = main.find("  L.\n");
        main.replace(line, 5, "  L.Sum();\n");
        session.Caret = line + 8;
        session.Request = session.Project->Request;
        session.Request.StopCol = 9;
        session.Browser = std::make_unique<TSymbolBrowser>();
        session.Project->Attach(*session.Browser);
        ask();
    }
    auto& main = session.Project->Files[session.Project->Request.FileName];
    for (auto _ : state) {
        main.insert(session.Caret, "1");
        ++session.Caret;
        ++session.Request.StopCol;
        ask();
    }
    state.counters["lines"] = double(state.range(0));
}

/// Parameters of a call and the declaration of a name, warm, in a main unit of so many lines: what a hover's hint and
/// Find Declaration compile.
///
/// Last measured (release; 15 cores under a load of about 42): 0.16 ms at 5,000 lines and 1.1 ms at 76,000, of which
/// the CPU's 0.15 and 1.1 ms.
void HintAndDeclaration(benchmark::State& state) {
    TProject project(state.range(0), 3);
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
        if (browser.KibitzGetOverloads(result).empty())
            state.SkipWithError("no overloads");
        if (!browser.FindSymbolAt(name))
            state.SkipWithError("no declaration");
    }
}

/// What Help Insight reads of the editor's text to find the hovered name, in a main unit of so many lines: with 0 the
/// whole text split into lines, as a hover read it before; with 1 the hovered line alone, as it reads it now.
///
/// Last measured at 76,000 lines (release; a load of about 57): the whole text 4.1 ms at the median, of which the
/// CPU's 2.8 ms; the line alone 0.04 us.
void HoverLineRead(benchmark::State& state) {
    const TProject project(state.range(0), 3);
    const auto main = std::make_shared<const std::string>(project.Files.at(project.Request.FileName));
    const auto text = qvreditu::TTextStore::Adopt(main);
    const int line = project.Request.StopLine;
    for (auto _ : state) {
        std::string hovered;
        if (state.range(1) == 0)
            hovered = SplitLines(text.Bytes(0, text.Size()))[size_t(line - 1)];
        else
            hovered = std::string(text.Line(line));
        if (hovered != "  L.")
            state.SkipWithError("not the hovered line");
        benchmark::DoNotOptimize(hovered.data());
    }
}

BENCHMARK(CompleteWarm)
    ->Arg(5000)
    ->Arg(76'000)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p90", Percentile90)
    ->ComputeStatistics("p95", Percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteStatementWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteAfterTypingADot)
    ->Arg(5000)
    ->Arg(76'000)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p90", Percentile90)
    ->ComputeStatistics("p95", Percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteAfterAnEdit)->Arg(5000)->Arg(76'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteCold)
    ->Args({3, 5000})
    ->Args({10, 5000})
    ->Args({100, 5000})
    ->Args({3, 76'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteFirstAfterOpening)->Arg(76'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteColdWithTheCompilersUnits)->Arg(0)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteInASecondSessionWithTheCompilersUnits)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CompleteFirstAfterOpeningWithTheCompilersUnitsReadAside)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ParameterHintsWhileTyping)
    ->Args({76'000, 0})
    ->Args({76'000, 1})
    ->Iterations(1)
    ->Repetitions(100)
    ->ComputeStatistics("p90", Percentile90)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HintAndDeclaration)->Arg(5000)->Arg(76'000)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverLineRead)->Args({76'000, 0})->Args({76'000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
