/*
 * Times how long the IDE takes to open one large generated Pascal unit, how long its main thread
 * goes without a timer tick meanwhile, and how far its memory peaks above the level before. The
 * opener writes the unit once when constructed, and each benchmark iteration opens that same file
 * in a new run. The run's body hands its three numbers over through the text file "figures", which
 * is read back after the run in the order it was written.
 */
#include <benchmark/benchmark.h>

#include <QTimer>
#include <chrono>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tests/journeys/Journey.h"

namespace {

using Clock = std::chrono::steady_clock;

double Megabytes(std::string_view field) {
    const std::string status = ReadFile("/proc/self/status");
    const size_t at = status.find(field);
    // The kernel states these fields in kB, and stod skips the blanks and stops at the unit:
    // "VmRSS:  204800 kB" gives 200. An absent field gives 0.
    return at == std::string::npos ? 0 : std::stod(status.substr(at + field.size())) / 1024;
}

/// A unit of about that many bytes, of lines such as a program has.
std::string LargeUnit(int64_t bytes) {
    std::string text = "unit Large;\ninterface\nimplementation\n";
    // The spare 100 bytes hold the last procedure, which may cross the limit, and the closing
    // "end.".
    text.reserve(bytes + 100);
    for (int64_t index = 0; static_cast<int64_t>(text.size()) < bytes; ++index)
        text += Format("procedure P%d;\nbegin\n  Total := Total + %d; // step\nend;\n\n", index, index);
    return text + "end.\n";
}

/// The IDE opening a large unit from the File menu, while a timer notes the longest time between its ticks.
class TLargeFileOpener : Journey {
public:
    explicit TLargeFileOpener(int64_t bytes) : FSource(Write("Large.pas", LargeUnit(bytes))) {}

    /// Seconds to open, the longest stillness in seconds, and the megabytes beyond what the IDE held before.
    std::vector<double> Measure() {
        Run({"-NS"}, [&] {
            const double before = Megabytes("VmRSS:");
            Clock::time_point last = Clock::now();
            Clock::duration stillest{};
            QTimer ticks;
            // Even an idle main thread therefore shows a stillness of about 5 ms.
            ticks.setInterval(5);
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                stillest = std::max(stillest, Clock::now() - last);
                last = Clock::now();
            });
            ExpectFileDialog({FSource});
            Tolerate("LoadingDialog");
            // Resetting the last tick here keeps the preparation above out of the first gap.
            const Clock::time_point start = last = Clock::now();
            ticks.start();
            Menu("FileOpenItem");
            Settle();
            const double opened = std::chrono::duration<double>(Clock::now() - start).count();
            // Counts the gap still open since the last tick, which no later tick would record.
            stillest = std::max(stillest, Clock::now() - last);
            ticks.stop();
            if (!tavrin::FindTopEditView())
                throw Exception("The file did not open");
            Write("figures", Format("%s %s %s", FloatToStr(opened),
                                    FloatToStr(std::chrono::duration<double>(stillest).count()),
                                    FloatToStr(Megabytes("VmHWM:") - before)));
            tavrin::FindTopEditView()->GetEditBuffer()->SetModified(false);
        });
        std::vector<double> figures;
        for (const std::string& figure : Split(Read("figures"), " "))
            figures.push_back(TryStrToFloat(figure).value());
        return figures;
    }

private:
    void TestBody() override {}

    std::string FSource;
};

void OpenLargeUnit(benchmark::State& state) {
    // The argument is in megabytes: 200 becomes 209,715,200 bytes.
    TLargeFileOpener opener(state.range(0) << 20);
    for (auto _ : state) {
        const std::vector<double> figures = opener.Measure();
        state.SetIterationTime(figures[0]);
        state.counters["stillest_ms"] = figures[1] * 1000;
        state.counters["beyond_mb"] = figures[2];
        state.counters["beyond_x_size"] = figures[2] / static_cast<double>(state.range(0));
    }
}

BENCHMARK(OpenLargeUnit)->Arg(200)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
