#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Threads.h"
#include "sarvik/DeclaredNames.h"

namespace {

using namespace sarvik;
using TClock = std::chrono::steady_clock;

/// How the reading thread is scheduled.
enum class TReaderPriority { Usual, BatchNice19, Idle, IdleUntilWaitedFor };

/// A read that has not ended by then counts as this long: an idle reader beside busy processors may not run at all.
constexpr auto GiveUpAfter = std::chrono::seconds(120);

/// Threads that keep the processors busy while they live, as a build in another terminal does.
class TBusyLoops {
public:
    explicit TBusyLoops(int count) {
        for (int i = 0; i < count; ++i)
            FLoops.emplace_back([this] {
                while (!FStop.load(std::memory_order_relaxed))
                    ;
            });
    }
    ~TBusyLoops() {
        FStop = true;
        for (auto& loop : FLoops)
            loop.join();
    }

private:
    std::atomic<bool> FStop = false;
    std::vector<std::thread> FLoops;
};

/// The wall time of reading the compiler's installed sources, nothing kept, beside the given number of busy loops;
/// with the reader at the usual priority, at batch priority and nice 19, at idle priority, and at idle priority until
/// a window asks for a name a second after the read began.
///
/// Last measured (debug build, 15 processors, load 25 to 41 from the rest of the machine, journeys running beside
/// it), wall seconds: with nothing beside it 20.9; beside 15 busy loops at the usual priority 61.3, at batch priority
/// and nice 19 over 120 (given up), at idle priority over 120 (given up), at idle priority until a window asks a second
/// in 63.3, where the reader that a window asked stayed idle (load 30 to 38) and gave up after 121. Batch priority with
/// nice 19 starves as idle priority does, and a thread that lowered its nice value may not raise it again without the
/// right to.
void ReadingTheInstalledNamesBesideBusyLoops(benchmark::State& state) {
    const std::string tree = InstalledSourceTree();
    if (tree.empty() || !DirectoryExists(tree)) {
        state.SkipWithError("no compiler sources here");
        return;
    }
    const auto priority = static_cast<TReaderPriority>(state.range(0));
    const int loops = static_cast<int>(state.range(1));
    bool gaveUp = false;
    for (auto _ : state) {
        const TBusyLoops busy(loops);
        const auto start = TClock::now();
        const auto late = [&] { return TClock::now() - start > GiveUpAfter; };
        if (priority == TReaderPriority::Idle || priority == TReaderPriority::IdleUntilWaitedFor) {
            // The reader as the IDE has it, with no kept copy to read.
            TSignal ended;
            TDeclaredNames names([&] { return tree; }, {}, [&] { ended.Set(); });
            if (priority == TReaderPriority::IdleUntilWaitedFor) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                names.Spelling("SYSUTILS.INTTOSTR");
            }
            gaveUp = !ended.Wait(std::chrono::duration_cast<TMilliseconds>(GiveUpAfter));
            // Its end is not waited for at idle priority: the destructor raises it.
        } else {
            std::thread reader([&] {
                if (priority == TReaderPriority::BatchNice19) {
                    const sched_param parameters{};
                    sched_setscheduler(0, SCHED_BATCH, &parameters);
                    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
                }
                ReadDeclaredSpellings(tree, late);
            });
            reader.join();
            gaveUp = late();
        }
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
    }
    state.counters["gave up after 120 s"] = gaveUp ? 1 : 0;
}

BENCHMARK(ReadingTheInstalledNamesBesideBusyLoops)
    ->ArgNames({"priority", "busy loops"})
    ->Args({int(TReaderPriority::Usual), 0})
    ->Args({int(TReaderPriority::Usual), 15})
    ->Args({int(TReaderPriority::BatchNice19), 15})
    ->Args({int(TReaderPriority::Idle), 15})
    ->Args({int(TReaderPriority::IdleUntilWaitedFor), 15})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
