// A pause after typing in a long unit: how soon the parse's folds and error marks are in the editor, counted from the
// moment the parser thread's delay ran out, and the longest time the main thread was kept from its events meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Format.h"
#include "bench/journeys/debugging/TickGaps.h"
#include "plugin-api/Regions.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/insight/errors/ErrorInsite.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

/// The parser thread's pause after the last change.
constexpr std::chrono::milliseconds ParseDelay{500};

/// About 10,000 lines of routines, in regions of a hundred, with a comment that the checker below finds wrong.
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
    return "unit Sample;\ninterface\nimplementation\n// !!\n" + body + "{$ENDREGION}\nend.\n";
}

/// Reports every "!!" as an error, as a language's syntax check would report its errors.
class TBangChecker : public IOTAModuleErrors {
public:
    TOTAErrors GetErrors(std::string_view fileName) override {
        const TLockedBuffer buffer = LockEditBuffer(fileName);
        TOTAErrors errors;
        const TStrings lines = buffer ? SplitLines(buffer->GetText()) : TStrings();
        for (size_t line = 0; line < lines.size(); ++line)
            if (const size_t at = lines[line].find("!!"); at != std::string::npos)
                errors.push_back({"Unexpected '!!'", {int(line) + 1, int(at)}, {int(line) + 1, int(at) + 2}});
        return errors;
    }
};

class TPauseJourney : Journey {
public:
    void TestBody() override {}

    struct TFigures {
        double AppliedMs, LongestGapMs;
    };

    TFigures Measure() {
        Write("Sample.pas", LongUnit());
        Run({"-NS"}, [&] {
            const auto id = EvModuleCreated.Add([](TDocModule* module) {
                module->AddModuleHandler(New<TBangChecker>());
            });
            ExpectFileDialog({Path("Sample.pas")});
            Menu("FileOpenItem");
            EvModuleCreated.Remove(id);
            auto& editor = *FindComponent<TEditControl>(&GetTopEditWindow(), "Editor");
            TEditBuffer& buffer = *editor.CurEditView()->GetEditBuffer();
            const auto marked = [&] { return buffer.LineMarks().GetMarkCount(4) > 0; };
            WaitFor(marked);

            Clock::time_point lastChange;
            const auto changes = EvEditBufferModified.Add([&] { lastChange = Clock::now(); });
            editor.GotoLine(5000);
            Type("x");
            EvEditBufferModified.Remove(changes);
            bench::TTickGaps gaps;
            WaitFor([&] { return marked(); });
            const double applied =
                std::chrono::duration<double, std::milli>(Clock::now() - lastChange - ParseDelay).count();
            const double longest = gaps.Read().first;
            Write("pause/result", Format("%s %s", FloatToStr(applied), FloatToStr(longest)));
            ExpectMessage("Save changes", "NoButton");
        });
        const TStrings figures = Split(Read("pause/result"), " ");
        return {TryStrToFloat(figures.at(0)).value_or(-1), TryStrToFloat(figures.at(1)).value_or(-1)};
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
BENCHMARK(PauseAfterTypingInALongUnit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
