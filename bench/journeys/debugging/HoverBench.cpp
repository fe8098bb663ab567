// Resting the mouse on a value of a stopped program, over and over: in a method of a class, on each kind of value
// that a program holds, the debug session must go on and the window must not freeze. The longest gap between two
// ticks of a timer on the main thread is what a user would feel.
//
// Last measured (release; 15 cores under a load of 8 to 12; three runs each, the debug kernel of before and after in
// turn): the whole journey, the IDE's start and the build with the 3,600 hovers, 7.1 to 8.1 s where it took 18.8 to
// 20.2 s, now that what gdb tells of a value and its types is kept for the stop and a hint costs a few commands; the
// longest gap 8.0 to 10.3 ms against 7.3 to 11.4 ms, the 99th percentile 2.1 to 4.7 ms against 2.0 to 2.9 ms.
#include <benchmark/benchmark.h>

#include <exception>
#include <tuple>

#include "base/Format.h"
#include "base/StringList.h"
#include "bench/journeys/debugging/TickGaps.h"
#include "drossel/engine/Debugger.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/inspector/Hovering.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Components.h"

namespace {

using bench::TTickGaps;

/// How often the mouse rests on each value.
constexpr int HoversPerValue = 200;

/// Where each kind of value stands, and its name there.
constexpr std::pair<std::string_view, std::string_view> Values[] = {
    {"FTotal := FTotal", "FTotal"},         {"FEntries[High(FEntries)]", "FEntries"},
    {"  Ledger: TLedger;", "Ledger"},       {"  Square: IShape;", "Square"},
    {"  Counter: TCounter;", "Counter"},    {"  Entry: TEntry;", "Entry"},
    {"  Entries: TEntryArray;", "Entries"}, {"  Colors: TColors;", "Colors"},
    {"  Color: TColor;", "Color"},          {"  Anything: Variant;", "Anything"},
    {"  Cursor: PInteger;", "Cursor"},      {"  Short: ShortString;", "Short"},
    {"  Wide: WideString;", "Wide"},        {"  Uni: UnicodeString;", "Uni"},
    {"  Chars: PChar;", "Chars"},           {"  Empty: string;", "Empty"},
    {"  Notify: TNotify;", "Notify"},       {"  Price: Double;", "Price"},
};

class THoverJourney : public Hovering {
public:
    void TestBody() override {}

    // Thousands of hovers take minutes on a machine under a heavy load.
    THoverJourney() { LimitRunsTo(900); }

    /// The hovers done with the session still stopped, the longest gap and the 99th percentile in milliseconds.
    std::tuple<double, double, double> Measure() {
        const std::string source = BooksProgram();
        const std::string program = Write("books/Books.spr", source);
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, "FTotal := FTotal + Amount").first);
            drossel::TDebugger& debugger = *drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
            debugger.Run();
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
            Settle();
            int hovers = 0;
            TTickGaps gaps;
            for (const auto& [place, name] : Values)
                for (int round = 0; round < HoversPerValue; ++round) {
                    HoverOver(editor, source, place, name);
                    hovers += debugger.GetProcessState() == TOTAProcessState::Stopped;
                    // The mouse moves on to the next name while the window goes on with its work.
                    const size_t ticks = gaps.Ticks();
                    WaitFor([&] { return gaps.Ticks() > ticks; });
                }
            const auto [longest, percentile] = gaps.Read();
            Write("books/result", Format("%d %s %s", hovers, FloatToStr(longest), FloatToStr(percentile)));
            tavrin::DebugMgr->Reset();
            WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        });
        const TStrings figures = Split(Read("books/result"), " ");
        const auto figure = [&](size_t index) { return TryStrToFloat(figures.at(index)).value_or(-1); };
        return {figure(0), figure(1), figure(2)};
    }
};

void HoverOverEveryKindOfValueInAMethod(benchmark::State& state) {
    THoverJourney journey;
    for (auto _ : state) {
        std::tuple<double, double, double> figures;
        // A run that fails ends this figure, not the others of the program.
        try {
            figures = journey.Measure();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        const auto [hovers, longest, percentile] = figures;
        state.counters["hovers"] = static_cast<double>(std::size(Values) * HoversPerValue);
        state.counters["hovers_with_session"] = hovers;
        state.counters["longest_gap_ms"] = longest;
        state.counters["p99_gap_ms"] = percentile;
    }
}
BENCHMARK(HoverOverEveryKindOfValueInAMethod)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
