#include <benchmark/benchmark.h>

#include <ranges>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/editor/search/FileSearchPool.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

using TPlaces = std::set<std::string>;
using TClock = std::chrono::steady_clock;

constexpr int Units = 2'000, UnitsPerFolder = 50, RoutinesPerUnit = 800, RoutinesPerMatch = 401;
constexpr char Needle[] = "RecalculateTotals";

/// About 200 MB, with two matches in each unit.
const std::string& Sources() {
    static const TTempDirectory root;
    if (!ListDirectory(root.Path()).empty())
        return root.Path();
    for (int unit = 0, serial = 0; unit < Units; ++unit) {
        std::string text = Format("unit Unit%d;\r\n", unit);
        for (int routine = 0; routine < RoutinesPerUnit; ++routine)
            text += Format(
                "function TReport%d.Row%d(Index: Integer): Currency;\r\nbegin\r\n  Result := %s(FRows[Index]) * "
                "%d;\r\nend;\r\n\r\n",
                unit, routine, ++serial % RoutinesPerMatch == 0 ? Needle : "RecalculateTax", routine);
        const std::string fileName = root / Format("folder%d/Unit%d.pas", unit / UnitsPerFolder, unit);
        ForceDirectories(ExtractFileDir(fileName));
        WriteFile(fileName, text);
    }
    return root.Path();
}

/// Up to the last line in the results.
void Search(std::string_view text, qvreditu::TEdSearchFlags flags, const std::string& folder) {
    DoFindInFiles({std::string(text), flags, asFileMask, asfIncludeSubDirs, "*.*", folder});
    while (SearchingInFiles())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Search(bool matchCase) {
    qvreditu::TEdSearchFlags flags;
    flags.Set(qvreditu::sfCase, matchCase);
    Search(Needle, flags, Sources());
}

void StartApplication() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    InitAppIniFile();
    InitFileFind();
}

/// Grouped by file or not.
TPlaces PlacesInResults() {
    TPlaces places;
    const auto add = [&](const TLine& line) {
        if (auto* found = dynamic_cast<const TFileFindLine*>(&line))
            places.insert(Format("%s:%d", line.GetFileName(), found->GetLine()));
    };
    for (const auto& line : LineBufferList().Items().back()->GetLines()) {
        add(*line);
        for (const auto& child : line->Children())
            add(*child);
    }
    return places;
}

TPlaces PlacesIn(std::string_view grepOutput) {
    TPlaces places;
    for (const std::string& line : SplitLines(grepOutput))
        places.insert(line.substr(0, line.find(':', line.find(':') + 1)));
    return places;
}

/// Runs both in turn. "vs_grep" is our time over grep's.
void FindInFilesAgainstGrep(benchmark::State& state, bool matchCase) {
    StartApplication();
    Search(matchCase);
    std::chrono::duration<double> ours{}, theirs{};
    for (auto _ : state) {
        const auto start = TClock::now();
        const std::string listed = RunProcess({{"grep", matchCase ? "-rn" : "-rni", Needle, Sources()}}).Output;
        const auto middle = TClock::now();
        Search(matchCase);
        const std::chrono::duration<double> time = TClock::now() - middle;
        state.SetIterationTime(time.count());
        ours += time;
        theirs += middle - start;
        if (PlacesInResults() != PlacesIn(listed))
            state.SkipWithError("The lines differ from grep's");
    }
    state.counters["lines"] = static_cast<double>(PlacesInResults().size());
    state.counters["vs_grep"] = ours / theirs;
    DoneFileFind();
    DoneMsgLines();
}
BENCHMARK_CAPTURE(FindInFilesAgainstGrep, MatchCase, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindInFilesAgainstGrep, AnyCase, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Over the sources of fpc's own library, as installed, against grep and rg on the same files. Both read every file
// but the binary ones, as we do; grep on one core, rg on as many threads as ours. "vs_grep" and "vs_rg" are our times
// over theirs.
//
// Last measured (release; 15 cores under a load of 8 to 44; five searches each, the peers in the same run, six runs):
// a literal 1.18 to 1.56 times rg (39 to 197 ms), a word without case 0.92 to 1.08 times, the regular expression 1.01
// to 2.01 times, 1.4 in the three runs under the lightest load; 0.09 to 0.64 times grep. Our workers spent about the
// processor time that rg's did, most of it in the system's reads for both; a search over one file costs 2.7 ms.
// Since a group of files wakes only the workers it can keep busy (15 cores under a load of 32; the builds before and
// after in turn, three runs each): a literal 83 to 110 ms, 1.19 to 1.30 times rg, against 103 to 142 ms, 1.07 to 1.70
// times; the word 1.03 to 1.34 times against 1.20 to 1.37; the regular expression 1.47 to 1.60 against 1.41 to 1.65;
// over one file 5.2 to 7.0 ms against 5.3 to 8.4 ms, 2.4 ms of it the main thread's.
// Since the walk takes every finished file in one turn of the pool's lock and adds its next files first, the
// matches go to the window without the search waiting for it, and two workers at most list folders ahead (the builds
// before and after interleaved, one search each in turn): under a load of 7 to 21, a literal 23 to 31 ms, 0.98 to
// 1.13 times rg, against 1.09 to 1.50 before; the word 0.76 to 0.92 times; the regular expression 23 to 30 ms, 0.96
// to 1.15 times, against 1.13 to 1.27. Under a load of 33 to 35, where rg slows as much: a literal 0.94 to 1.25
// times rg (one run of seven above 1.2), the word 0.66 to 0.96, the regular expression 0.89 to 1.00, against 1.01 to
// 1.11, 0.99 to 1.09 and 0.97 to 1.12 before. Of a search, the workers now search files from its 3rd millisecond,
// where all fifteen listed folders until the 9th.
// Again (release; 15 cores under a load of 27 to 35; two runs of five searches, the peers in the same run): a literal
// 0.93 and 1.13 times rg, the word 0.77 and 0.75, the regular expression 0.85 and 0.86; 0.19 to 0.57 times grep.
// Again (a load of 15 to 21, three runs among the other figures of the round; five searches each, 111 to 211 ms):
// a literal 1.11, 1.32 and 1.22 times rg, the word 0.78 to 0.89, the regular expression 1.24, 0.87 and 1.05; 0.21 to
// 0.55 times grep.
// Since a search runs on threads kept from one search to the next, begins before its progress window is made, ends
// its workers on its own thread, clears no buffer, and looks for a literal's two bytes in a loop that calls nothing
// (a load of 22 to 30; the builds before and after interleaved, five searches each, the peers in the same runs): over
// one file 1.4 to 1.7 ms, 0.6 to 0.7 ms of it the main thread's, against 6.5 to 9.1 ms and 2.5 to 2.9 ms, for the
// threads that each search started had waited 3 to 4 ms for a processor. Over fpc's sources one run differs from the
// next by 0.1 to 0.15 times rg at that load, so the figures are of many: with the start of a line also found without
// the library's search for a set of bytes, in ten runs a literal 1.11 times rg on average (0.13 from run to run,
// three above 1.2) against 1.24 (0.15, six above 1.2); in eight the word 0.86 against 0.92, the regular expression
// 1.02 (none above 1.2) against 1.12 (one). The literal's filter took 1.5% of the samples of a run in place of 3.0%;
// our workers spent 0.80 to 0.90 times the processor time of rg's threads over the literal and the word, 0.95 to 1.0
// over the literal and the regular expression, the walk and the main thread 0.16 more; both ran on fewer than two
// cores on average, so a search takes as long as the processor time the system gives it.
// Since ending a search or starting the next waits for no thread (a load of 34 to 40; the builds before and after
// interleaved, four runs each of five searches): a literal 1.44 to 1.76 times rg against 1.62 to 1.88, over one file
// 1.21 to 1.32 ms against 1.10 to 1.23. At that load our threads spent 0.9 times the processor time of rg's, three
// quarters of it in the system's reads as rg's, yet took 1.4 to 1.8 times as long: they wait for a processor, not
// work. The search threads at the niceness of the IDE's others in place of 2 below made it 1.36 to 1.55 times rg
// against 1.46 to 1.54, within what one run differs from the next.
// The walk wakes only the workers that the waiting files need beyond those awake, and a directory to list wakes one
// only when none lists: over six searches for the literal (the first and the five timed), our threads went off their
// processor 2,202 times in place of 3,094, the workers' waits 1,375 in place of 1,857 and their preemptions 337 in
// place of 613 (rg's threads, five runs beside each: 1,570 and 3,344). At a load of 42 to 43 (the builds before and
// after interleaved, three runs each) the literal took 0.80 to 1.17 times rg against 0.93 to 1.06, 246 to 357 ms
// against 225 to 350: within what one run differs from the next at that load.
// Again (release; 15 cores under a load of 12 to 20; the build of before in turn, five searches each, the peers in
// the same runs): a literal in seven runs 0.93 to 1.24 times rg, 1.04 at the median, against 0.91 to 1.03 and 0.99
// before, three of the first four above 1.1 and none of the last three; in four runs the word 0.70 to 0.82 against
// 0.67 to 0.73, the regular expression 0.88 to 0.99 against 0.86 to 0.94; the main thread's time the same in both.
// Profiled (release, a load of 22): per search our workers spent 138 ms of processor time against rg's 170 ms, most
// of both in the system's reads, the literal's filter 6% of ours; but the walk stood still 10 to 45 ms at a time, a
// few times a search, with 3,840 files waiting for the hand-over, none left unsearched, and 7 to 14 of the 15 workers
// idle: the worker of the first file had no processor. Since the walk may run four times as far ahead (the build
// before in turn, five searches each, the peers in the same runs), under a load of 23 to 26 a literal in eight runs
// 0.93 to 1.13 times rg, 1.02 at the median, against 0.92 to 1.38 and 1.18, three above 1.2; under 23 to 37, in seven
// runs 0.70 to 1.11, 0.90 at the median, against 0.78 to 1.20 and 0.88; 0.43 to 0.63 times grep. The word 0.79 to
// 1.02 against 0.82 to 0.95 and the regular expression 0.80 to 1.01 against 0.75 to 1.03, in four runs each.
// Again (release; 15 cores; five searches each, the peers in the same runs; three runs among the other figures of a
// round under a load of 11 to 20, three more under 24 to 28): a literal 1.04, 1.45 and 1.02 times rg, then 1.41, 1.10
// and 1.39 (32 to 105 ms); the word 0.80 to 1.14, the regular expression 1.02 to 1.28; 0.12 to 0.55 times grep.
// Sampled over a seventh run (a load of 29; the literal 1.20 times rg): our threads took 0.90 times the samples of
// rg's a search, most of both in the system's reads, the literal's filter 6 % of our workers'. The literal's runs
// above 1.2 are waits for a processor, not work.
// Again (release; 15 cores under a load of 42 to 52; two rounds of five runs, five searches each, the peers in the
// same runs): a literal 0.84 to 1.20 times rg, 0.94 at the median, then 0.78 to 1.09, 0.97 at the median; the word
// 0.65 to 0.73, the regular expression 0.76 to 1.06, 0.97 at the median; 0.20 to 0.60 times grep.
// Again on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 38 to 51; three runs of
// five searches each, the peers in the same runs): a literal 1.12, 1.10 and 1.36 times rg (137 to 154 ms), the word
// 0.84, 1.23 and 1.04, the regular expression 1.03, 1.15 and 1.06; 0.27 to 0.57 times grep.

constexpr char FpcSources[] = "/usr/share/fpcsrc/3.2.2";

struct TQuery {
    std::string Text;
    qvreditu::TEdSearchFlags Flags;
    /// The same for grep and for rg.
    TStrings GrepOptions, RgOptions;
};

/// Without a match of ours, a file that they take for text and we for binary makes no difference to the places.
TPlaces Run(const TStrings& command) {
    return PlacesIn(RunProcess({command}).Output);
}

std::chrono::duration<double> Timed(const std::function<void()>& run) {
    const auto start = TClock::now();
    run();
    return TClock::now() - start;
}

void FindInFpcSources(benchmark::State& state, const TQuery& query) {
    if (!DirectoryExists(FpcSources))
        return state.SkipWithError("The fpc sources are not installed");
    const bool hasRg = !FindProgram("rg").empty();
    StartApplication();
    // Both read from the page cache, as a second search does.
    Search(query.Text, query.Flags, FpcSources);
    const auto command = [&](std::string program, const TStrings& options) {
        TStrings arguments{std::move(program)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (arguments.front() == "rg")
            arguments.insert(arguments.end(), {"--no-heading", "--no-ignore", "--hidden", "-j",
                                               std::to_string(TFileSearchPool::DefaultThreads())});
        arguments.insert(arguments.end(), {"--", query.Text, FpcSources});
        return arguments;
    };
    std::chrono::duration<double> ours{}, grep{}, rg{};
    TPlaces grepPlaces, rgPlaces;
    for (auto _ : state) {
        grep += Timed([&] { grepPlaces = Run(command("grep", query.GrepOptions)); });
        if (hasRg)
            rg += Timed([&] { rgPlaces = Run(command("rg", query.RgOptions)); });
        const auto time = Timed([&] { Search(query.Text, query.Flags, FpcSources); });
        state.SetIterationTime(time.count());
        ours += time;
    }
    const TPlaces places = PlacesInResults();
    if (places != grepPlaces || (hasRg && places != rgPlaces)) {
        const auto show = [](std::string_view what, const TPlaces& more, const TPlaces& than) {
            std::vector<std::string> extra;
            std::ranges::set_difference(more, than, std::back_inserter(extra));
            for (const std::string& place : extra | std::views::take(5))
                std::fprintf(stderr, "only %s: %s\n", what.data(), place.c_str());
        };
        show("ours", places, grepPlaces);
        show("grep's", grepPlaces, places);
        show("rg's", rgPlaces, places);
        state.SkipWithError(Format("The lines differ: %d of ours, %d of grep's, %d of rg's", places.size(),
                                   grepPlaces.size(), rgPlaces.size())
                                .c_str());
    }
    state.counters["lines"] = static_cast<double>(places.size());
    state.counters["vs_grep"] = ours / grep;
    if (hasRg)
        state.counters["vs_rg"] = ours / rg;
    DoneFileFind();
    DoneMsgLines();
}

BENCHMARK_CAPTURE(FindInFpcSources, Literal, TQuery{"Result := nil", qvreditu::sfCase, {"-rnIF"}, {"-nF"}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindInFpcSources, WordAnyCase, TQuery{"freeandnil", qvreditu::sfWord, {"-rnIiw"}, {"-niw"}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindInFpcSources, RegularExpression,
                  TQuery{"^ *(procedure|constructor) +T[A-Za-z0-9_]+\\.Create",
                         {qvreditu::sfRegExp, qvreditu::sfCase},
                         {"-rnIE"},
                         {"-n"}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// What a search costs beyond its files: over a folder of one file, of one line that matches.
void FindInAFolderOfOneFile(benchmark::State& state) {
    StartApplication();
    const TTempDirectory folder;
    WriteFile(folder / "Unit1.pas", "RecalculateTotals");
    for (auto _ : state)
        Search("RecalculateTotals", {}, folder.Path());
    DoneFileFind();
    DoneMsgLines();
}
BENCHMARK(FindInAFolderOfOneFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
