#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tavrin/editor/search/FileFind.h"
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
void Search(bool matchCase) {
    qvreditu::TEdSearchFlags flags;
    flags.Set(qvreditu::sfCase, matchCase);
    DoFindInFiles({Needle, flags, asFileMask, asfIncludeSubDirs, "*.*", Sources()});
    while (SearchingInFiles())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TPlaces PlacesInResults() {
    TPlaces places;
    for (const auto& line : LineBufferList().Items().back()->GetLines())
        places.insert(Format("%s:%d", line->GetFileName(), dynamic_cast<TFileFindLine&>(*line).GetLine()));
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
    SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    InitAppIniFile();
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

}  // namespace
}  // namespace tavrin
