// The IDE's start on a 3,000-line unit, against a bare Qt window that shows the same file. The start is to stay within
// 1.3 times the bare window's, and the memory held within 1.2 times a light editor's 41 MB.
//
// Last measured (release; 15 cores under a load of 13 to 22, so times vary; each the mean of 7 starts without splash,
// two runs interleaved), before and after the IDE's own packages stopped linking the form designer, which now loads
// with the first form (on a warm start no design package, design runtime, form designer, Tessel or Qt Qml is mapped):
//                 to the window (the bare window's, times)        at the window      settled
//     before      264, 243 ms (94, 109 ms; 2.81, 2.23)             66.4, 63.1 MB      86.0, 86.5 MB
//     after       277, 191 ms (109, 90 ms; 2.53, 2.12)             62.0, 61.1 MB      85.9, 86.5 MB
// From outside, side by side in one run (launch until a typed character is saved, 5 starts each; each start is
// killed, so the recovery folder that the kill leaves is removed before the next): ready 0.21 -> 0.19 s against the
// bare window's 0.07 s and Geany's 0.40 s (2.7 times; limit 1.3), peak memory 76 -> 75 MB against Geany's 41 MB (1.83
// times; limit 1.2).
// Resident at the window (offscreen, two seconds after the start, 65.3 MB): Tavrin's text 5.9 MB, which is all of it,
// and its read-only data 5.8 (symbols, relocations and the tables they fill); Pellam's 2.6 and 3.6; Qt's text 9.0 and
// data 5.2; other anonymous memory 7.3 and the heap 4.7. The form designer's and design runtime's libraries held 0.96 MB of it before. Grouping the libraries'
// static initializers apart (-z keep-text-section-prefix) left Tavrin's text as resident: its pages come in as large
// page-cache folios, not as the initializers touch them.
// Packed relative relocations would cut our relocation sections 6.24 -> 3.72 MB and settled memory by 4 MB, but the
// build keeps mold, which writes them without naming the C library's version that reads them (the loader refuses
// them), and linked by the system linker 8 of the 32 design package journeys failed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "bench/support/Screen.h"

namespace {

using bench::TScreen;
using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

/// About 3,000 lines of Pascal.
std::string SampleUnit() {
    std::string text = "unit Sample;\ninterface\nimplementation\nuses SysUtils;\n";
    for (int index = 0; index < 500; ++index)
        text += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n  Result := 'value ' + IntToStr(A * "
            "%d);\nend;\n\n",
            index, index, index);
    return text + "end.\n";
}

/// One program that edits a file, started again and again with the same home, so that its settings are warm.
class TEditor {
public:
    explicit TEditor(TStrings command) : FCommand(std::move(command)) {
        WriteFile(FHome / "Sample.pas", SampleUnit());
        FCommand.push_back(FHome / "Sample.pas");
        SecondsToShow();
    }

    /// From the start of the program until its main window shows with the file's name in its title. With `settle`,
    /// the program is left running a while longer, for what it reads behind once its window is up.
    double SecondsToShow(bool settle = false) {
        const auto start = TClock::now();
        TChildProcess editor(
            {.Arguments = FCommand, .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        Screen().WaitFor([&] { return Screen().ShowsTitle("Sample") || editor.Wait(TMilliseconds(0)); },
                         "the window of " + FCommand.front());
        const double seconds = TSeconds(TClock::now() - start).count();
        if (const auto exitCode = editor.Wait(TMilliseconds(0)))
            throw Exception(Format("%s ended with %d", FCommand.front(), *exitCode));
        FPeakMegabytes = PeakMegabytes(editor.Id());
        if (settle) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            FSettledMegabytes = Megabytes(editor.Id(), "VmRSS:");
        }
        editor.Kill();
        editor.Wait();
        Screen().WaitFor([] { return !Screen().ShowsTitle("Sample"); }, "the window's end");
        return seconds;
    }

    /// The most memory that the program held, up to the last time its window showed.
    double PeakMegabytes() const { return FPeakMegabytes; }
    /// The memory that it held a few seconds after its window showed, the last time it was left to settle.
    double SettledMegabytes() const { return FSettledMegabytes; }

private:
    static double Megabytes(int process, std::string_view field) {
        for (const std::string& line : Split(ReadFile(Format("/proc/%d/status", process)), "\n"))
            if (line.starts_with(field))
                return std::stod(line.substr(field.size())) / 1024;
        throw Exception("The kernel does not say how much memory the program held");
    }
    static double PeakMegabytes(int process) { return Megabytes(process, "VmHWM:"); }

    TTempDirectory FHome;
    TStrings FCommand;
    double FPeakMegabytes = 0, FSettledMegabytes = 0;
};

std::string BuildFile(std::string_view name) {
    return ExtractFilePath(ExtractFileDir(ExecutablePath())) + std::string(name);
}

/// The time to the IDE's main window, against that to a bare Qt window, which the counter "times" relates them by;
/// "memory_times" relates the memory that each held when its window showed.
void ShowTheMainWindow(benchmark::State& state, TStrings switches) {
    TEditor bare({BuildFile("bench/bare-window")});
    switches.insert(switches.begin(), BuildFile("bin/orvo"));
    TEditor ide(switches);
    double bareSeconds = 0, ideSeconds = 0;
    for (auto _ : state) {
        bareSeconds += bare.SecondsToShow();
        const double seconds = ide.SecondsToShow();
        ideSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["bare_ms"] = benchmark::Counter(1000 * bareSeconds / state.iterations());
    state.counters["times"] = benchmark::Counter(ideSeconds / bareSeconds);
    state.counters["bare_mb"] = benchmark::Counter(bare.PeakMegabytes());
    state.counters["mb"] = benchmark::Counter(ide.PeakMegabytes());
    state.counters["memory_times"] = benchmark::Counter(ide.PeakMegabytes() / bare.PeakMegabytes());
    // Once more, left to settle: what the IDE reads behind after its window shows (the compiled units that the file
    // needs, the packages that load later) counts here, and not in the time to the window.
    bare.SecondsToShow(true);
    ide.SecondsToShow(true);
    state.counters["settled_mb"] = benchmark::Counter(ide.SettledMegabytes());
    state.counters["settled_times"] = benchmark::Counter(ide.SettledMegabytes() / bare.SettledMegabytes());
}

BENCHMARK_CAPTURE(ShowTheMainWindow, WithSplash, TStrings{})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowTheMainWindow, WithoutSplash, TStrings{"-NS"})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
