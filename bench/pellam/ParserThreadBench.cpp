#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using TClock = std::chrono::steady_clock;

std::string UnitOfRoutines(int lines) {
    std::string text = "unit Unit1;\ninterface\nimplementation\n";
    for (int i = 0; i < lines / 6; ++i)
        text += "procedure P" + std::to_string(i) +
                "(A: Integer);\nvar B: Integer;\nbegin\n  B := A + 1;\n  Done(B);\nend;\n";
    return text + "end.\n";
}

/// Parses the unit again a moment after each pass, as the parser thread does while the user types.
struct TBusyParser : IParseThreadParser {
    TBusyParser(TParseThread& thread, Ref<TModuleRegions> handler, std::string fileName)
        : Thread(thread), Handler(std::move(handler)), FileName(std::move(fileName)) {}

    void ThreadParse() override {
        Handler->Modified();
        Thread.Modified();
        Handler->GetRegions(FileName);
        Handler->GetErrors(FileName);
        ++Passes;
    }

    TParseThread& Thread;
    Ref<TModuleRegions> Handler;
    std::string FileName;
    std::atomic<int> Passes = 0;
};

double Milliseconds(TClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

/// How long the main thread waits, at the worst and nearly so, to read what the parser thread parses: it stops the
/// thread with TParseLock, then locks the manager, while a unit of that many lines is parsed again and again.
void MainThreadWaitsForTheParser(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOfRoutines(static_cast<int>(state.range(0))));
    auto handler = New<TModuleRegions>(module);
    TParseThread thread;
    auto parser = New<TBusyParser>(thread, handler, module->FileName);
    thread.Add(parser);
    thread.SetDelay(TMilliseconds(20));
    thread.Resume();
    while (parser->Passes == 0)
        std::this_thread::yield();

    std::vector<double> waits;
    for (auto _ : state) {
        const auto start = TClock::now();
        {
            TParseLock parserStopped(&thread);
            const auto lock = handler->Manager().Lock();
            waits.push_back(Milliseconds(TClock::now() - start));
            benchmark::DoNotOptimize(handler->Manager().UnitSymbol());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::ranges::sort(waits);
    state.counters["worst ms"] = waits.back();
    state.counters["999th of 1000 ms"] = waits[waits.size() * 999 / 1000];
    state.counters["parses finished"] = parser->Passes.load();
    thread.Remove(parser);
}

BENCHMARK(MainThreadWaitsForTheParser)->ArgName("lines")->Arg(10'000)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace pellam
