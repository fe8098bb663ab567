// The IDE's start on a 3,000-line unit, against a bare Qt window that shows the same file. The start is to stay within
// 1.3 times the bare window's, and the memory held within 1.2 times a light editor's 41 MB. A start with 20 design
// packages that the package cache answers for (400 components on the palette, none of them loaded) is to be as quick
// as one with none.
//
// Last measured (release; 15 cores, load 17 to 32; from outside on a private X server, each start typing as soon as the
// title names the unit until a character is saved; the build before, this one and the bare window in 40 interleaved
// rounds, medians): 73.0 -> 68.0 ms against the bare window's 47.3 (1.54 -> 1.44 times) at a load of 18, 127.6 -> 121.3
// against 84.4 (1.51 -> 1.44) at 25 to 32; the main thread's CPU 43.2 and 43.7 ms, 40.8 and 40.9, the bare
// window's 27.3 and 26.6. The limit is not reached. Counted (callgrind, the main thread from the launch to the saved
// character, three starts each): 176.9 to 178.9 -> 175.6 to 177.3 million instructions. The first frame showed the
// commands that cannot run yet enabled, and the first idle moment painted 39 toolbar buttons again as it disabled them:
// their states are settled as the frame is painted (the frame 20.56 -> 20.97 million, the paints after it 16.9 to 18.2
// -> 14.9 to 16.6, the pixels the same). Colours and keys named in the settings and the key map were looked for in
// lists, name by name: the comparisons without case 36,243 -> 31,535. Later, at a load of 19 to 22 in 12 interleaved
// rounds beside a light editor: the list of the functions that a start runs made again, the peak 46.0 -> 43.3 MB
// against the light editor's 41.3 (1.11 -> 1.05 times) and the bare window's 33.1, the start 81.4 -> 79.5 ms against
// the bare window's 54.4 (1.50 -> 1.46 times, within the noise); this bench, at a load of 20, 74.1 ms against the bare
// window's 49.3 to the title (1.50 times). The tool windows' making, layout and first paint taken off the way to the
// saved character (made only once the start is idle), raced beside the tree as it stands and the bare window in four
// runs of 25 to 30 interleaved rounds at loads of 4 to 13: 66.5, 76.9, 79.2 and 77.0 ms against 69.5, 75.4, 84.6 and
// 83.7 and the bare window's 50.5, 56.8, 57.9 and 57.5 (1.32 to 1.37 times against 1.33 to 1.46), slower in one run
// and the quartiles overlapping in the others; not kept. The list of the functions that a start runs made again once
// the IDE's memory options were set through one function, raced beside the tree before and the bare window in ten
// rounds at loads of 27 to 43 (medians of five starts each): ready 0.21 s against 0.22 and the bare window's 0.13, the
// peak 45 to 48 MB against 46 to 48; this bench, ShowTheMainWindow/WithoutSplash in turns with the build before at
// loads of 22 to 30, 1.32 to 2.23 times the bare window in six runs against 1.08 to 2.34 in five (medians 1.51 and
// 1.49), 40.1 to 42.6 MB against 40.5 to 44.2: no move beyond the noise. With the declared names read at batch
// priority and the pixels made ahead stopped at the first frame, raced beside the build before them and the bare
// window in four runs of 15 starts at loads of 24 to 29 (the race's medians, in steps of 10 ms): 0.11, 0.07, 0.08 and
// 0.07 s against 0.09, 0.09, 0.08 and 0.06 and the bare window's 0.05 to 0.06 (1.17 to 1.83 times against 1.00 to
// 1.80), the peak 48 MB in both; at a load of 8 to 9, once more 0.07 s against 0.07 and 0.05, and this bench's
// ShowTheMainWindow/WithoutSplash in turns, twice each, 56.7 and 67.3 ms against 57.6 and 58.0 (1.40 and 1.34 times
// the bare window against 1.43 and 1.39), 44.6 and 44.9 MB against 44.4 and 44.7: no move beyond the noise.
// The icon theme's listing kept between starts (release, from outside, 30 interleaved rounds at a load of 24 to 26,
// medians): the process's CPU to the saved character 80 -> 70 ms, the main thread's 56.0 -> 55.7 against the bare
// window's 38.2, ready 76.3 -> 76.1 ms against the bare window's 52.0 (1.46 times); in three more runs at loads of 26
// to 32, inside the noise either way. The race tool at a load of 24: 0.13 s against 0.07, 48 MB against 33; this
// bench's ShowTheMainWindow/WithoutSplash, three runs at a load of 22, 64.5, 61.2 and 101 ms against the bare window's
// 48.7, 44.0 and 66.3 (1.33, 1.39 and 1.52 times), 43.7 to 44.4 MB. Of the main thread's gap, some 4 ms and 400
// page faults are Tavrin's load before main (bench/README.md).
// The Structure window's fill of the unit's routines cast each node to its place in the source (2,860 instructions a
// node); each node class answers for its place itself now: the fill 3.82 -> 1.80 million instructions, the main
// thread to 3 s after the saved character 162.6 -> 158.7 million (callgrind, one start each). Interleaved rounds from
// outside, 30 each (release, copies of both builds): 69.2 ms against the build before's 69.5 and the bare window's 49.9
// at a load of 10 (1.39 times either way), the main thread's CPU 56.3 against 57.2 and 38.9; the list of the functions
// that a start runs made again after it, at a load of 8: 66.1 ms against 67.4 and 48.7 (1.36 times against 1.38), our
// libraries resident 10.0 -> 8.7 MB, the peak 45.4 to 45.9 -> 44.0 to 44.7 MB. The limit is still not reached.
// The services' look-up answered from what the services object found before (callgrind, one start each: 427
// look-ups 3.37 -> 2.97 million instructions, the start's casts 5.03 -> 4.23 million), with the list of the functions
// that a start runs made again, raced beside the build before and the bare window (release, copies of both builds,
// interleaved rounds, medians): 68.1, 66.6 and 66.5 ms against 70.1, 69.2 and 67.9 and the bare window's 50.4, 51.3 and
// 51.1 at loads of 10 to 13 (1.35, 1.30 and 1.30 times against 1.39, 1.35 and 1.33), inside the quartiles of each run;
// the peak 44.5 to 44.8 MB against 44.6; this bench at a load of 10, 63.4 ms against the bare window's 47.8 to the
// title (1.33 times), 44.3 MB. The limit is not shown met.
// Offering a service copies the extensions once where it copied them three times (the start's offers 1.15 -> 0.57
// million instructions): beside the build before both changes at loads of 27 to 38, 111.4, 166.5, 159.5 and 137.6 ms
// against 129.3, 157.4, 162.2 and 134.8 and the bare window's 83.4, 95.8, 99.9 and 91.1, inside the noise of those
// loads; the peak 44.0 to 44.1 MB against 44.5 to 44.6.
// Names compared without case folded eight ASCII letters at a time (the start's 30,900 comparisons 3.56 -> 2.91 million
// instructions): beside the build before in 30 interleaved rounds at a load of 34 to 38, 152.2 ms against 153.4 and
// the bare window's 93.9 (1.62 against 1.63 times), inside the noise; the peak 44.0 MB against 44.3.
// With the list of the start's functions made again, at a load of 9.5 to 8.7, 30 rounds: 66.3 ms against 66.1 without
// it, 66.5 for the build before both and the bare window's 49.7 (1.335, 1.331 and 1.340 times); the peak 44.0 MB
// against 45.2, 44.3 and 33.1.
// Measured again on 2027-01-04 (release, 15 cores, load 5.8 to 6.4, three runs of 7 interleaved rounds, medians):
// WithoutSplash 56.2, 58.9 and 59.5 ms against the bare window's 41.7, 43.8 and 42.2 to the title (1.35, 1.35 and 1.41
// times), 44.5 MB against 32.5; the race tool at 6.6 to 6.8, 15 runs each, 0.06 s against 0.05 to the saved
// character, 47 MB against 33. The limit is not met; before main the loader looks up 17,343 names against the bare
// window's 10,691 (27.7 against 15.4 million instructions, callgrind), each the import of a library from Qt or from
// another of ours; stopped once loaded and relocated, before any initializer of Qt or ours, the IDE has spent 15.2 ms
// and 1,216 page faults against the bare window's 8.6 ms and 710: besides the look-ups, the read-only data that
// relocation copies, 1.3 MB in Tavrin, half of it construction vtables (bench/README.md).
// The list of the functions that a start runs made again later that day (22 missing, 5 gone), beside the build
// before and the bare window (release, copies of both builds, interleaved rounds from outside, medians): 66.7 and 72.8
// ms against 71.4 and 76.0 and the bare window's 47.1 and 52.3 at loads of 10 to 16 (1.42 and 1.39 times against 1.52
// and 1.45), 95.9 against 94.5 and 59.9 at 21 (1.60 against 1.58), inside the quartiles of each run; our libraries
// resident 10.8 -> 10.3 MB. The race tool, 21 runs each: 0.06 s against the bare window's 0.06 at a load of 19
// to 20 and 0.06 against 0.04 at 13 to 11 (in steps of 10 ms), 47 and 48 MB against the light editor's 41. The limit
// is not shown met.
// bench/README.md keeps the accounting; the earlier notes of this head, what was tried and dropped among them, are
// in its history.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Settings.h"
#include "bench/support/PackageCache.h"
#include "bench/support/Screen.h"

namespace {

using bench::TScreen;
using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

/// About `lines` lines of Pascal, 3,000 by default.
std::string SampleUnit(int lines = 3'000) {
    std::string text = "unit Sample;\ninterface\nimplementation\nuses SysUtils;\n";
    for (int index = 0; index < lines / 6; ++index)
        text += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n  Result := 'value ' + IntToStr(A * "
            "%d);\nend;\n\n",
            index, index, index);
    return text + "end.\n";
}

/// One program that edits a file, started again and again with the same home, so that its settings are warm.
/// `prepare` is given the home before the first start.
class TEditor {
public:
    explicit TEditor(TStrings command, const std::function<void(const std::string&)>& prepare = {}, int lines = 3'000)
        : FCommand(std::move(command)) {
        if (prepare)
            prepare(FHome.Path());
        WriteFile(FHome / "Sample.pas", SampleUnit(lines));
        FCommand.push_back(FHome / "Sample.pas");
        SecondsToShow();
    }

    /// From the start of the program until its main window shows with the file's name in its title. With `settle`,
    /// the program is left running a while longer, for what it reads behind once its window is up. With `insight`,
    /// it is then asked for completion at the caret, and its peak is read once its main thread, where the editor's
    /// code insight makes its model of the unit on that first question, has been idle for a second.
    double SecondsToShow(bool settle = false, bool insight = false) {
        const auto start = TClock::now();
        TChildProcess editor(
            {.Arguments = FCommand, .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        Screen().WaitFor([&] { return Screen().ShowsTitle("Sample") || editor.Wait(TMilliseconds(0)); },
                         "the window of " + FCommand.front());
        const double seconds = TSeconds(TClock::now() - start).count();
        if (const auto exitCode = editor.Wait(TMilliseconds(0)))
            throw Exception(Format("%s ended with %d", FCommand.front(), *exitCode));
        if (insight)
            FInsightSeconds = AskForCompletion(editor);
        FPeakMegabytes = PeakMegabytes(editor.Id());
        FMappedFiles = ReadFile(Format("/proc/%d/maps", editor.Id()));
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
    /// From the question for completion until the main thread was idle, the last time it was asked.
    double InsightSeconds() const { return FInsightSeconds; }
    /// The longest that the main thread was busy without a break meanwhile, to the sampling's 50 ms.
    double LongestBusySeconds() const { return FLongestBusySeconds; }
    /// The memory that it held a few seconds after its window showed, the last time it was left to settle.
    double SettledMegabytes() const { return FSettledMegabytes; }
    /// Whether the program had a file of that name mapped when its window showed, the last time.
    bool Mapped(std::string_view fileName) const { return FMappedFiles.find(fileName) != std::string::npos; }

private:
    static double Megabytes(int process, std::string_view field) {
        for (const std::string& line : Split(ReadFile(Format("/proc/%d/status", process)), "\n"))
            if (line.starts_with(field))
                return std::stod(line.substr(field.size())) / 1024;
        throw Exception("The kernel does not say how much memory the program held");
    }
    static double PeakMegabytes(int process) { return Megabytes(process, "VmHWM:"); }

    /// The processor time that the main thread has used, in clock ticks.
    static long MainThreadTicks(int process) {
        const std::string stat = ReadFile(Format("/proc/%d/task/%d/stat", process, process));
        // The command's name, in parentheses, may hold spaces; the fields after it do not.
        const TStrings fields = Split(stat.substr(stat.rfind(')') + 2), " ");
        return std::stol(fields.at(11)) + std::stol(fields.at(12));  // utime and stime
    }

    /// Whether the program shows a window of its own that the window manager does not frame and that is as tall as
    /// a completion list, which shows some rows even when one matches; the hints and the description beside the
    /// list are lower.
    static bool ShowsCompletionList() {
        Display* display = Screen().Connection();
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        return std::any_of(children, children + count, [&](Window window) {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
                   attributes.override_redirect && attributes.height >= 150;
        });
    }

    /// Whether the keyboard's focus is in the window titled with the unit's name, so that keys sent reach it.
    static bool HasTheFocus() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(Screen().Connection(), &focus, &revert);
        const auto window = Screen().FindTitled("Sample");
        return window && focus == *window;
    }

    /// Has xdotool do what the arguments say on the program's screen, as a user's keys and pointer.
    void Act(TStrings arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        TChildProcess act(
            {.Arguments = std::move(arguments), .Environment = Screen().Environment(EnvironmentBlock(), FHome.Path())});
        if (const auto exitCode = act.Wait(); exitCode && *exitCode != 0)
            throw Exception(Format("xdotool ended with %d", *exitCode));
    }

    /// Once the window has the keyboard's focus, puts the caret at the end of a statement in the first routine's
    /// body, where a list of what may follow shows, and presses Ctrl+Space; waits until the completion list shows and
    /// answers the seconds from the key until then. Meanwhile it keeps the longest stretch over which the main thread
    /// was busy without a break, the window held as long.
    double AskForCompletion(TChildProcess& editor) {
        Screen().WaitFor([] { return HasTheFocus(); }, "the keyboard's focus in the window");
        // The pointer rests outside the window, where it brings up no hint of its own.
        Act({"mousemove", "0", "0"});
        Act({"key", "ctrl+Home", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "End"});
        Act({"key", "ctrl+space"});
        const auto start = TClock::now();
        FLongestBusySeconds = 0;
        const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
        double busy = 0;
        long ticks = MainThreadTicks(editor.Id());
        for (auto sampled = start; !ShowsCompletionList();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = TClock::now();
            // The kernel counts in ticks of 10 ms: the main thread's share is sampled each 50 ms, a sample over which
            // it ran most of the time counting to the stretch and one with a break ending it.
            if (const double slept = TSeconds(now - sampled).count(); slept >= 0.05) {
                const long used = MainThreadTicks(editor.Id());
                busy = double(used - ticks) * tick >= slept * 0.8 ? busy + slept : 0;
                FLongestBusySeconds = std::max(FLongestBusySeconds, busy);
                ticks = used;
                sampled = now;
            }
            if (now - start > bench::Patience)
                throw Exception(Format("No completion list within %d s of Ctrl+Space", bench::Patience.count()));
        }
        return TSeconds(TClock::now() - start).count();
    }

    TTempDirectory FHome;
    TStrings FCommand;
    double FPeakMegabytes = 0, FSettledMegabytes = 0, FInsightSeconds = 0, FLongestBusySeconds = 0;
    std::string FMappedFiles;
};

/// Starts the two once each, the one or the other first by the round, so that neither always starts right after the
/// other's end (the second of two starts tends to be the quicker); answers their times in the order given.
std::pair<double, double> StartInTurns(TEditor& one, TEditor& other, int round) {
    if (round % 2 == 0) {
        const double first = one.SecondsToShow();
        return {first, other.SecondsToShow()};
    }
    const double second = other.SecondsToShow();
    return {one.SecondsToShow(), second};
}

/// Starts the two in turns once an iteration, which takes the time of the start of `other`; answers the seconds that
/// the starts of each took in all, in the order given.
std::pair<double, double> TimeInTurns(benchmark::State& state, TEditor& one, TEditor& other) {
    double oneSeconds = 0, otherSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        const auto [oneTime, otherTime] = StartInTurns(one, other, round++);
        oneSeconds += oneTime;
        otherSeconds += otherTime;
        state.SetIterationTime(otherTime);
    }
    return {oneSeconds, otherSeconds};
}

std::string BuildFile(std::string_view name) {
    return ExtractFilePath(ExtractFileDir(ExecutablePath())) + std::string(name);
}

/// The time to the IDE's main window, against that to a bare Qt window, which the counter "times" relates them by;
/// "memory_times" relates the memory that each held when its window showed.
void ShowTheMainWindow(benchmark::State& state, TStrings switches) {
    TEditor bare({BuildFile("bench/bare-window")});
    switches.insert(switches.begin(), BuildFile("bin/orvo"));
    TEditor ide(switches);
    const auto [bareSeconds, ideSeconds] = TimeInTurns(state, bare, ide);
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

constexpr int CachedPackageCount = 20, CachedComponentCount = 20;

/// Twenty copies of a design package installed in the IDE's settings under `home`, each with a package cache entry
/// that says that it registers twenty components of its own, so that a start puts 400 components on the palette
/// without loading any of them.
void InstallCachedPackages(const std::string& home) {
    TSettingsStore store(JoinPath(home, ".config/Olvanta/settings.ini"));
    store.Load();
    TRegistryIniFile settings("Software\\Olvanta\\Orvo\\8.0", store);
    for (int package = 0; package < CachedPackageCount; ++package) {
        const std::string file = JoinPath(home, Format("Packages/Gauges%d.qpl", package));
        ForceDirectories(ExtractFileDir(file));
        CopyFile(BuildFile("tests/DesignGauges.qpl"), file);
        settings.WriteString("Known Packages", file, Format("Gauges %d", package));
        bench::WriteCachedPackage(settings, file, package, CachedComponentCount);
    }
    store.Flush();
}

/// The time to the IDE's main window with twenty cached design packages, against the same start with none, started
/// in turns; "times" relates the two, and is to stay at about 1.
///
/// Last measured (release; 15 cores under a load of 11 to 15; two runs of seven starts each, the build of before in
/// turn): 1.06 and 0.94 times the start with none, which took 74 and 79 ms; before, 1.04 and 0.98 times.
/// Again (release; 15 cores under a load of 11, 19 and 27; three runs of seven starts each): 1.16, 1.06 and 0.88
/// times the start with none, which took 99, 90 and 104 ms; 41 to 45 MB at their peaks with or without the packages.
/// Counted (callgrind, release, the main thread from the launch to the title, the second and third start of each in
/// turn): 106.27 and 106.20 million instructions with the packages, 106.18 and 106.23 without; all threads 223.2 and
/// 221.2 against 220.9 and 218.8 million. The cached packages cost the path to the window nothing: they are
/// registered from the cache in the first turn after it, 19 million instructions more in that turn (the 400 items'
/// places on the palette and their cache entries read), and the Tool Palette paints them after. The spread of the
/// figure is the load's: at a load of 11, six runs gave 1.03, 0.81, 1.04, 0.99, 1.01 and 1.12 times the start with
/// none (68 to 90 ms); with each item's entry read more cheaply, at a load of 17, 0.92, 1.07, 1.07, 0.94, 1.00 and
/// 0.98 times (67 to 89 ms).
/// Again (release; 15 cores under a load of 35 to 36; six runs of seven starts each, the build before in
/// turn): 1.02, 1.20, 0.99, 0.92, 0.99 and 1.03 times the start with none (1.005 the
/// median), which took 127 to 213 ms (174 the median); 40.4 to 40.9 MB at the peak with the packages, 40.2 to 40.8
/// without. The build before: 1.04, 0.89, 1.18, 0.93, 0.89 and 0.93 times (0.93), the start with none 164 to 255 ms
/// (193), 40.6 to 44.2 MB. Within the load's spread either way.
void ShowTheMainWindowWithCachedPackages(benchmark::State& state) {
    const TStrings command{BuildFile("bin/orvo"), "-NS"};
    TEditor none(command), cached(command, InstallCachedPackages);
    const auto [noneSeconds, cachedSeconds] = TimeInTurns(state, none, cached);
    // The cache answers for them until a form needs their components.
    if (cached.Mapped("/Packages/Gauges"))
        state.SkipWithError("The start loaded a cached design package");
    state.counters["none_ms"] = benchmark::Counter(1000 * noneSeconds / state.iterations());
    state.counters["times"] = benchmark::Counter(cachedSeconds / noneSeconds);
    state.counters["none_mb"] = benchmark::Counter(none.PeakMegabytes());
    state.counters["mb"] = benchmark::Counter(cached.PeakMegabytes());
}

/// The IDE on a unit of a million lines: "mb" is its peak when its window shows, as it is for the smaller unit,
/// "insight_mb" its peak once code insight has made its model of the unit, which it does when first asked, here by
/// Ctrl+Space in the first routine's body after the window shows, "insight_s" the time from the key until the
/// completion list shows, and "busy_s" the longest stretch of it over which the main thread ran without a break, which
/// holds the window as long.
///
/// Last measured (release; 15 cores under a load of 34 to 38; three runs, the second within the whole program): 64.0,
/// 64.6 and 64.6 MB at the window, which showed the unit's name 299, 124 and 263 ms after the launch; the completion
/// list 1.51, 1.34 and 1.55 s after Ctrl+Space, code insight reading the unit behind meanwhile, and 110.3, 109.3 and
/// 109.6 MB at the peak once it showed; "busy_s" 0 in each. Beside the two other editors (the race tool on the same
/// unit, three runs of three starts each, the same minutes under a load of 33 to 38): ready 0.24, 0.27 and 0.34 s
/// against the larger editor's 1.19, 1.28 and 1.55 s (0.20 to 0.22 times, the limit 0.3), a key to the screen 2.7,
/// 1.3 and 8.2 ms against 7.0, 10.6 and 15.7 ms (0.12 to 0.52 times, the limit 0.6), a peak of 65 MB against the light
/// editor's 288 (0.23 times, the limit 0.35): the three limits are met. A start that Ctrl+Space has had read the unit
/// holds 110 MB, 0.38 times the light editor's peak.
/// Before, "insight_s" timed the key to the main thread's last tick, asked before the unit's first word, where no list
/// comes: once the unit was read behind the main thread had next to nothing left to do after the key (0.60 and 0.10 s,
/// "busy_s" 0), and at last nothing, which stopped the program.
void ShowALargeUnitAndAskForCompletion(benchmark::State& state) {
    TEditor ide({BuildFile("bin/orvo"), "-NS"}, {}, 1'000'000);
    for (auto _ : state)
        state.SetIterationTime(ide.SecondsToShow());
    state.counters["mb"] = benchmark::Counter(ide.PeakMegabytes());
    ide.SecondsToShow(false, true);
    state.counters["insight_mb"] = benchmark::Counter(ide.PeakMegabytes());
    state.counters["insight_s"] = benchmark::Counter(ide.InsightSeconds());
    state.counters["busy_s"] = benchmark::Counter(ide.LongestBusySeconds());
}

BENCHMARK_CAPTURE(ShowTheMainWindow, WithSplash, TStrings{})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowTheMainWindow, WithoutSplash, TStrings{"-NS"})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ShowTheMainWindowWithCachedPackages)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowALargeUnitAndAskForCompletion)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
