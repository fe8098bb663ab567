// F9 after an edit: the key builds the program and runs it under the debugger, with the build's progress dialog
// shown as a user has it. Measured from the key to the program's first line in the Console, beside the build's own
// time; what lies between the build's end and the first line is what running adds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Format.h"
#include "base/StringList.h"
#include "bench/journeys/Figures.h"
#include "drossel/engine/ProgramConsole.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class TRunAfterEditJourney : public PascalProjects {
public:
    void TestBody() override {}

    struct TFigures {
        double BuildMs, KeyToFirstLineMs;
    };

    TFigures Measure() {
        const std::string program = WriteProgram("run/Run.spr", "  Writeln('first');");
        SetCompiling("Show Compiler Progress", false);
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
        });
        SetCompiling("Show Compiler Progress", true);
        Run({"-NS", program}, [&] {
            Tolerate("ProgressForm");
            TypeBefore("Writeln('first')", "Writeln('edited');\n  ");
            Settle();
            std::optional<Clock::time_point> built, firstLine;
            const auto buildEnds = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
                [&](TCompileResult, const TBuildControl&) { built = Clock::now(); });
            drossel::TProgramConsole& console = *Service<drossel::TProgramConsole>();
            const auto prints = console.EvChanged.Add(nullptr, [&] {
                if (!firstLine && console.Text().find('\n') != std::string::npos)
                    firstLine = Clock::now();
            });
            const auto key = Clock::now();
            Press("F9");
            WaitFor([&] { return firstLine.has_value(); });
            Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(buildEnds);
            console.EvChanged.Remove(prints);
            WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
            Menu("FileSaveAllItem");
            Write("run/result", Format("%s %s", FloatToStr(MillisecondsBetween(key, built.value_or(key))),
                                       FloatToStr(MillisecondsBetween(key, *firstLine))));
        });
        const auto figures = bench::FiguresIn(Path("run/result"), 2);
        return {figures[0], figures[1]};
    }
};

void RunAfterAnEdit(benchmark::State& state) {
    TRunAfterEditJourney journey;
    for (auto _ : state) {
        const auto [build, firstLine] = journey.Measure();
        state.counters["build_ms"] = build;
        state.counters["key_to_first_line_ms"] = firstLine;
        state.counters["beyond_build_ms"] = firstLine - build;
    }
}
JOURNEY_BENCHMARK(RunAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
