// A pause after typing in a long unit: how soon the parse's folds and error marks are in the editor, counted from the
// moment the parser thread's delay ran out, and the longest time the main thread was kept from its events meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Format.h"
#include "bench/journeys/Figures.h"
#include "bench/journeys/debugging/TickGaps.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

/// The parser thread's pause after the last change.
constexpr std::chrono::milliseconds ParseDelay{500};

/// Where the parse finds the ";" missing after the declaration above it. The error comes from the language's own check,
/// as a user sees it: a checker added beside the language's module handler would never be asked, since that handler
/// answers for the module's errors first.
constexpr int ErrorLine = 8;

/// About 10,000 lines of routines, in regions of a hundred, after a declaration that lacks its ";".

std::string LongUnit() {
    std::string body;
    for (int index = 0; index < 1666; ++index) {
        if (index % 16 == 0)
            body += Format("{$REGION 'Part %d'}\n", index / 16);
        body += Format("function F%d(A: Integer): Integer;\nbegin\n  // step %d\n  Result := A * %d;\nend;\n\n",
                       index, index, index);
        if (index % 16 == 15)
            body += "{$ENDREGION}\n";
    }
    return "unit Sample;\n\ninterface\n\nvar\n  A: Integer\n\nimplementation\n" + body + "{$ENDREGION}\nend.\n";
}

class TPauseJourney : Journey {
public:
    void TestBody() override {}

    struct TFigures {
        double AppliedMs, LongestGapMs;
    };

    TFigures Measure() {
        Write("Sample.pas", LongUnit());
        Run({"-NS"}, [&] {
            ExpectFileDialog({Path("Sample.pas")});
            Menu("FileOpenItem");
            auto& editor = *FindComponent<TEditControl>(&GetTopEditWindow(), "Editor");
            TEditBuffer& buffer = *editor.CurEditView()->GetEditBuffer();
            const auto marked = [&] { return buffer.LineMarks().GetMarkCount(ErrorLine) > 0; };
            WaitFor(marked);

            Clock::time_point lastChange;
            auto& modified = Service<IEditBufferEvents>()->EvEditBufferModified;
            const auto changes = modified.Add([&] { lastChange = Clock::now(); });
            editor.Navigation().GotoLine(5000);
            Type("x");
            modified.Remove(changes);
            bench::TTickGaps gaps;
            WaitFor([&] { return marked(); });
            const double applied =
                std::chrono::duration<double, std::milli>(Clock::now() - lastChange - ParseDelay).count();
            const double longest = gaps.Read().first;
            Write("pause/result", Format("%s %s", FloatToStr(applied), FloatToStr(longest)));
            ExpectMessage("Save changes", "NoButton");
        });
        const auto figures = bench::FiguresIn(Path("pause/result"), 2);
        return {figures[0], figures[1]};
    }
};

void PauseAfterTypingInALongUnit(benchmark::State& state) {
    TPauseJourney journey;
    for (auto _ : state) {
        const auto figures = journey.Measure();
        state.counters["applied_after_parse_start_ms"] = figures.AppliedMs;
        state.counters["longest_main_thread_gap_ms"] = figures.LongestGapMs;
    }
}
JOURNEY_BENCHMARK(PauseAfterTypingInALongUnit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
