#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "compiler/ppu/PpuUnitSource.h"

namespace ormic::ppu {
namespace {

/// Resident memory in megabytes, after handing back to the system what the reading left free unless told not to.
double ResidentMegabytes(bool giveBack = true) {
    if (giveBack)
        malloc_trim(0);
    const std::string statm = ReadFile("/proc/self/statm");
    const long pages = std::stol(statm.substr(statm.find(' ') + 1));
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

/// The bytes that the program's allocations hold, without what the allocator keeps free.
double AllocatedMegabytes() {
    return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd) / (1 << 20);
}

/// The symbols of a scope with the members of the types that it declares.
size_t CountSymbols(const std::vector<insight::TCodeSymbol>& symbols) {
    size_t count = symbols.size();
    for (const insight::TCodeSymbol& symbol : symbols)
        if (symbol.Definition)
            count += CountSymbols(symbol.Definition->Members);
    return count;
}

/// The units of the run-time library and the free component library, by name.
TStrings RtlAndFclUnits() {
    TStrings units;
    for (const std::string& folder : AskCompilerUnitPath("fpc")) {
        const std::string name = ExtractFileName(folder);
        if (!StartsText(name, "rtl") && !StartsText(name, "fcl"))
            continue;
        for (const TFileInfo& file : ListDirectory(folder, "*.ppu"))
            units.push_back(ExtractFileStem(file.Name));
    }
    return units;
}

/// Reads every unit once, on one worker as code insight does and on three, and tells the memory that the cache holds
/// then.
void ReadAllRtlAndFcl(benchmark::State& state) {
    const TStrings units = RtlAndFclUnits();
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        const double allocatedBefore = AllocatedMegabytes();
        auto source = std::make_unique<TPpuUnitSource>();
        std::atomic<size_t> next = 0, read = 0;
        std::vector<std::thread> workers;
        for (int64_t i = 0; i < state.range(0); ++i)
            workers.emplace_back([&] {
                for (size_t unit = next++; unit < units.size(); unit = next++)
                    if (source->Find(units[unit], {}))
                        ++read;
            });
        for (auto& worker : workers)
            worker.join();
        state.counters["units"] = static_cast<double>(units.size());
        state.counters["read"] = static_cast<double>(read);
        state.counters["dumps"] = static_cast<double>(source->DumpCount());
        state.counters["extra MB"] = ResidentMegabytes() - before;
        state.counters["allocated MB"] = AllocatedMegabytes() - allocatedBefore;
        size_t symbols = 0;
        for (const std::string& unit : units)
            if (const auto found = source->Find(unit, {}))
                symbols += CountSymbols(found->Interface.Symbols);
        state.counters["symbols"] = static_cast<double>(symbols);
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ReadAllRtlAndFcl)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// What a project that uses SysUtils and Classes makes code insight read: those units and all that their
/// declarations refer to, with that many helpers dumping the units that one refers to.
void ReadWhatAProjectUses(benchmark::State& state) {
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        TPpuSourceOptions options;
        options.Helpers = static_cast<size_t>(state.range(0));
        auto source = std::make_unique<TPpuUnitSource>(options);
        std::thread([&] {
            for (const char* unit : {"System", "ObjPas", "SysUtils", "Classes"})
                source->Find(unit, {});
        }).join();
        state.counters["dumps"] = static_cast<double>(source->DumpCount());
        state.counters["extra MB"] = ResidentMegabytes() - before;
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ReadWhatAProjectUses)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same in a second session: the first one kept the units it read in the cache folder, in our own compact form.
void ReadWhatAProjectUsesInASecondSession(benchmark::State& state) {
    TTempDirectory cache;
    TPpuSourceOptions options;
    options.CacheFolder = cache / "compiled-units";
    const auto readAll = [&](TPpuUnitSource& source) {
        std::thread([&] {
            for (const char* unit : {"System", "ObjPas", "SysUtils", "Classes"})
                source.Find(unit, {});
        }).join();
    };
    {
        TPpuUnitSource first(options);
        readAll(first);
    }
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        auto source = std::make_unique<TPpuUnitSource>(options);
        readAll(*source);
        state.counters["dumps"] = static_cast<double>(source->DumpCount());
        // What the reading left free, which the workers no longer give back after units read from the cache folder.
        const double kept = ResidentMegabytes(false);
        state.counters["extra MB"] = ResidentMegabytes() - before;
        state.counters["given back MB"] = kept - ResidentMegabytes(false);
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ReadWhatAProjectUsesInASecondSession)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The names that a uses clause offers: every folder of the compiler's unit path listed once, off the main thread, as
/// the first request for the names has it done behind.
void ListTheUnitNames(benchmark::State& state) {
    const TStrings folders = AskCompilerUnitPath("fpc");
    size_t count = 0;
    for (auto _ : state) {
        TPpuUnitSource source;
        std::thread([&] { count = source.UnitNames(folders)->size(); }).join();
    }
    state.counters["units"] = static_cast<double>(count);
}
BENCHMARK(ListTheUnitNames)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A request for a unit that has been read: finding its file and seeing that it has not changed.
void WarmLookup(benchmark::State& state) {
    TPpuUnitSource source;
    std::thread([&] { source.Find("Classes", {}); }).join();
    for (auto _ : state)
        benchmark::DoNotOptimize(source.Find("Classes", {}));
}
BENCHMARK(WarmLookup)->Unit(benchmark::kMicrosecond);

/// What giving memory back costs the other threads: one frees and allocates blocks, as the main thread does while
/// it paints, and counts its longest wait, while another gives back every 10 ms (or never), over a heap that
/// holds many freed blocks and some pages of them, as the IDE's does after a dump was read.
void AllocateBesideAGiveBack(benchmark::State& state) {
    // Every other block freed, so that they stay apart.
    std::vector<void*> blocks(40'000);
    for (void*& block : blocks)
        block = std::malloc(200 + 64 * (&block - blocks.data()) % 4'000);
    for (size_t at = 0; at < blocks.size(); at += 2)
        std::free(std::exchange(blocks[at], nullptr));
    for (auto _ : state) {
        std::atomic<bool> done = false;
        size_t gaveBack = 0;
        std::thread giver([&] {
            while (!done) {
                if (state.range(0)) {
                    malloc_trim(0);
                    ++gaveBack;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        using TClock = std::chrono::steady_clock;
        TClock::duration longest{};
        const auto end = TClock::now() + std::chrono::seconds(2);
        // Blocks of up to two pages that live a while, so that the heap always holds pages freed since the last
        // give back.
        std::vector<void*> living(20'000);
        for (size_t round = 0; TClock::now() < end; ++round) {
            void*& slot = living[round % living.size()];
            const auto start = TClock::now();
            std::free(slot);
            slot = std::malloc(32 + round * 37 % 8'000);
            longest = std::max(longest, TClock::now() - start);
            benchmark::DoNotOptimize(slot);
        }
        for (void* block : living)
            std::free(block);
        done = true;
        giver.join();
        state.counters["longest ms"] = std::chrono::duration<double, std::milli>(longest).count();
        state.counters["give backs"] = static_cast<double>(gaveBack);
    }
    for (void* block : blocks)
        std::free(block);
}
BENCHMARK(AllocateBesideAGiveBack)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ormic::ppu
