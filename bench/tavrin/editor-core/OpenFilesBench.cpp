#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "edit-engine/Engine.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

using TClock = std::chrono::steady_clock;

constexpr char Corpus[] = "/usr/share/fpcsrc/3.2.2";

void AddSources(const std::string& folder, TStrings& files) {
    for (const TFileInfo& entry : ListDirectory(folder)) {
        const std::string path = JoinPath(folder, entry.Name);
        if (entry.IsDirectory && !entry.IsLink)
            AddSources(path, files);
        else if (entry.IsRegular && IndexText(ExtractFileExt(entry.Name), {".pp", ".pas", ".inc", ".lpr", ".dpr"}) >= 0)
            files.push_back(path);
    }
}

const TStrings& Sources() {
    static const TStrings files = [] {
        TStrings found;
        AddSources(Corpus, found);
        return found;
    }();
    return files;
}

/// Each file as the editor opens it: its filter chosen, its text decoded, the engine's buffer filled.
void OpenAll(TDefaultFileSystem& files, qvreditu::TEkView& view, qvreditu::TEkInstance& engine) {
    for (const std::string& file : Sources()) {
        const auto stream = files.GetFileStream(file, TOpenMode::Read);
        qvreditu::TEkReadProc read = [&](char* buffer, size_t size) { return stream->Read(buffer, size); };
        engine.EkEval(view, {qvreditu::TReadBufferArgs{&read}});
    }
}

/// "vs_cat" is our time over that of cat on the same files, which it writes to /dev/null. Last measured (release; 15
/// cores under a load of 8 to 10, five runs each): 1.27 to 1.66 times cat before the text store found line ends
/// sixteen bytes at a time, 1.13 to 1.55 after, 31 to 40 us a file; cat's own time varies more than ours. Under a
/// load of 26 to 31, the builds before and after the chunks came to share their bytes, interleaved: 1.25 to 1.34 and
/// 1.30 to 1.39 times cat, 26 to 28 us a file each; with a text read in one go left where it lies, 1.26 to 1.35 and
/// 26 us a file. The ratio follows the load, which slows cat's start more than our steady CPU time. Again, under a
/// load of 15 to 21 (three runs, among the other figures of the same round): 0.94 to 1.02 times cat, 39 to 47 us a
/// file.
/// Again (among the other figures of a round): 1.05 times cat under a load of 27, 40 us a file; 1.64 under a load of
/// 32; 4.1 and 5.2 under a load of 58 to 69, where our processor time stayed at 31 us a file and both waited for a
/// core.
/// Again (release; 15 cores under a load of 12 to 20; three runs among the other figures of a round): 0.81, 0.89 and
/// 0.89 times cat, 19 to 21 us a file.
/// Again on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 38 to 50; three runs
/// among the other figures of a round): 1.01, 1.03 and 1.07 times cat, 36 to 38 us a file.
void OpenTheFpcSourcesAgainstCat(benchmark::State& state) {
    if (Sources().empty())
        return state.SkipWithError("The fpc sources are not installed");
    InitPersonalityServices();
    InitFileFilters();
    TDefaultFileSystem files;
    qvreditu::TEkInstance engine;
    qvreditu::TEkView view;
    engine.EkNew(view);
    TStrings cat = {"/bin/sh", "-c", "exec cat \"$@\" > /dev/null", "sh"};
    cat.insert(cat.end(), Sources().begin(), Sources().end());
    OpenAll(files, view, engine);  // Warms the page cache.
    std::chrono::duration<double> ours{}, theirs{};
    for (auto _ : state) {
        const auto start = TClock::now();
        RunProcess({cat});
        const auto middle = TClock::now();
        OpenAll(files, view, engine);
        const std::chrono::duration<double> time = TClock::now() - middle;
        state.SetIterationTime(time.count());
        ours += time;
        theirs += middle - start;
    }
    state.counters["files"] = static_cast<double>(Sources().size());
    state.counters["us_per_file"] = ours.count() * 1e6 / static_cast<double>(Sources().size() * state.iterations());
    state.counters["vs_cat"] = ours / theirs;
    DoneFileFilters();
    DonePersonalityServices();
}

BENCHMARK(OpenTheFpcSourcesAgainstCat)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
