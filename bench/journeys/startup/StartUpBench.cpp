// The IDE's start on a 3,000-line unit, against a bare Qt window that shows the same file. The start is to stay within
// 1.3 times the bare window's, and the memory held within 1.2 times a light editor's 41 MB.
//
// Last measured (release; a machine of 15 cores under a load of 19 to 34, so times vary; each the mean of 7 starts):
//                     to the window   the bare window   times       memory   the bare window's   settled
//     with splash     271 to 374 ms   99 to 114 ms      2.7-3.3     68-70 MB 32-33 MB            90 MB
//     without splash  261 to 448 ms   98 to 138 ms      2.7-3.2     72 MB    30-31 MB            89 MB
// Earlier, under a load of about 20: 105 to 119 ms with splash (1.93 times), 89 to 96 without, 56 to 58 MB.
// Of the main thread's work before its window shows (release, no file): the core package, the services and the work
// area 24 to 78 ms, the events of the main form's creation 35 to 60 ms, the menus 2 to 6 ms, the toolbars under 3 ms;
// the first frame then draws 47 icons from their pictures in 12 to 13 ms, of which the toolbars' are about a third.
// A debug build, on the same machine under a load of about 20, without splash: to the window 475 ms against the bare
// window's 101 ms (4.7 times), 86 MB at the window, 110 MB three seconds later (114 MB while the compiled units were
// read whole from their dumps' text at every start).
// Instructions that the main thread runs until the event loop is idle, which repeat from run to run: the IDE 227
// million, the bare window 99 million.
// From outside, side by side in one run (launch until a typed character is saved; a debug build on 15 cores under
// the load of other builds; 4 starts each), before and after the files of the start stopped waiting for their parse
// and the Class Structure window stopped being made at start:
//                     the IDE                the bare window        times (medians)   memory   the light editor's
//     before          0.31-0.34 s (0.325)    0.08-0.09 s (0.08)     4.1               108 MB   41 MB (2.6 times)
//     after           0.27-0.36 s (0.275)    0.06-0.09 s (0.075)    3.7               108 MB   41 MB (2.6 times)
// The IDE's own timing log, same build: showing the unit 34 to 36 ms before, 6 to 10 ms after (its first parse,
// 22 to 27 ms, runs on the parser thread once the window is up, and its folds arrive 80 ms later). At the window,
// the debug build's memory is mostly its own code: Tavrin 23 MB, Pellam 10 MB; the form designer 1.2 MB and the
// design runtime 0.25 MB; no design package, no Tessel library and no Qt Qml are mapped on a warm start.
// Release, one run each side by side (15 cores under a load of about 19; 7 starts each), before and after fpc's
// reference stopped being read at start:
//                     to the window (the bare window's, times)   memory (times)     settled (times)
//     before  splash  212 ms (82 ms, 2.57)                        67.8 MB (2.09)     95.1 MB (2.88)
//             none    164 ms (81 ms, 2.02)                        66.0 MB (2.05)     93.9 MB (2.85)
//     after   splash  234 ms (103 ms, 2.27); 173 ms (74 ms, 2.32)  65.9, 64.6 MB     88.6, 88.4 MB (2.68)
//             none    131 ms (73 ms, 1.79); 321 ms (86 ms, 3.73)   63.8, 63.1 MB     88.2, 88.3 MB (2.67)
// Where a settled release start's 76 MB lies (offscreen, eight seconds after the start): our libraries' text 11.8 MB
// and their data 12.4 (Tavrin's relocations and symbol tables alone some 4 MB), Qt's text 9.5 and data 6.0, the
// other system libraries 13.0, the main heap 4.7 and the other anonymous memory 15.7, of which 9.7 are there a second
// and a half after the start (70.5 MB in all) and the rest is the compiled units read behind. The worker threads'
// malloc arenas hold live data: with a single arena the start holds the same 76 MB. The form designer's library
// holds 0.8 MB and the design runtime's 0.1 MB.
// Release, one run each side by side (15 cores under a load of about 10; 7 starts each, without splash), linked as
// now and linked by the system linker with the relative relocations packed (Debian 12's mold packs them without
// naming the C library's version that reads them, and that loader refuses them): our libraries' and executables'
// relocation sections 6.24 MB against 3.72 MB (Tavrin's 2.49 against 1.30); to the window 139 ms (the bare window's
// 71, 1.95 times) against 130 ms (70, 1.85); at the window 66.5 against 63.9 MB; settled 88.5 against 84.4 MB; the
// loader's start, three starts each, 5.06 to 5.37 million cycles against 4.20 to 5.58. The build keeps mold: so
// linked, 8 of the 32 design package journeys failed (one could not make its package output folder).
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
