// A design package's first load asks its group's folder of 200 Pascal units (the compiled units of the build's
// Pagewell and Datavell libraries, and the sources that they have, under new names) about classes that no library
// describes yet: one that a unit in the middle declares, and one that none declares, which has every file read.
// Their peer is the next load, which finds what the files declare kept.
// Last measured (release, load 21 to 25 on 8 processors, interleaved): every file read 52 to 83 ms before the scan
// went by runs of identifier characters and stopped at the first unit that declares the class, 31 to 40 ms after;
// the class of the middle unit 51 to 83 ms before, 15 to 18 ms after; the next load 0.7 to 0.9 ms both times. With
// the identifier characters told apart 16 bytes at a time (load 27 to 32): every file 24 to 36 ms, the middle unit 12
// to 14 ms. With the starts of the names found from the bits of the bytes, the short ones after a byte of their length,
// and the names kept by their hashes in a table rather than as strings in a set, the units of the build alone (69
// files, 4.7 MB, held in memory, interleaved, load 16 to 40): every one gone over in 4.3 ms rather than 5.7, and in
// 24.5 ms rather than 51 in a debug build.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "pellam/packages/designpackages/DeclaredClasses.h"

namespace pellam {
namespace {

constexpr int UnitCount = 200;

/// The group folder, with its files in the order that the load goes over them.
struct TGroupFolder {
    TGroupFolder() {
        std::vector<std::pair<std::string, std::string>> units;  // the compiled unit, and its source or nothing
        for (const char* library : {"lib/pagewell", "lib/datavell"}) {
            const std::string folder = JoinPath(InstallDirectory(), library);
            auto files = ListDirectory(folder, "*.ppu");
            std::ranges::sort(files, {}, &TFileInfo::Name);
            for (const auto& file : files) {
                const std::string source = JoinPath(folder, ExtractFileStem(file.Name) + ".pas");
                units.emplace_back(JoinPath(folder, file.Name), FileExists(source) ? source : std::string());
            }
        }
        if (units.empty())
            return;
        for (int unit = 0; unit < UnitCount; ++unit) {
            const auto& [compiled, source] = units[unit % units.size()];
            const std::string name = Format("Unit%03d", unit);
            Add(compiled, name + ".ppu", true);
            if (unit == UnitCount / 2)
                Add({}, name + ".pas", false,
                    "unit Middle; interface type TMiddleEditor = class end; implementation end.");
            else if (!source.empty())
                Add(source, name + ".pas", false);
        }
    }

    void Add(const std::string& from, const std::string& name, bool compiled, std::string_view text = {}) {
        const std::string path = Folder / name;
        from.empty() ? WriteFile(path, text) : CopyFile(from, path);
        Files.emplace_back(path, compiled);
    }

    /// A new time for every file, as after a build: what was read of them no longer holds.
    void Touch() {
        ++Generation;
        for (const auto& [path, compiled] : Files)
            FileSetAge(path, Start + Generation);
    }

    TTempDirectory Folder;
    std::vector<std::pair<std::string, bool>> Files;
    TTimeStamp Start = Now() - 3600 * NanosecondsPerSecond;
    int64_t Generation = 0;
};

TGroupFolder& Group() {
    static TGroupFolder group;
    return group;
}

/// A load that asks about the class; on a first load the files have changed since any load before.
void Ask(benchmark::State& state, std::string_view className, bool declared, bool first) {
    TGroupFolder& group = Group();
    if (group.Files.empty()) {
        state.SkipWithError("The build has no Pagewell or Datavell units");
        return;
    }
    group.Touch();
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            group.Touch();
            state.ResumeTiming();
        }
        TDeclaredClasses classes;
        for (const auto& [path, compiled] : group.Files)
            classes.AddFile(path, compiled);
        if (classes.Declares(className) != declared) {
            state.SkipWithError(Format("%s is answered wrongly", className).c_str());
            break;
        }
    }
    state.counters["files"] = static_cast<double>(group.Files.size());
}

void BM_FirstLoadFindsTheClassOfTheMiddleUnit(benchmark::State& state) {
    Ask(state, "TMiddleEditor", true, true);
}
void BM_FirstLoadReadsEveryFileForAClassThatNoneDeclares(benchmark::State& state) {
    Ask(state, "TDeclaredNowhere", false, true);
}
void BM_NextLoadFindsThatNoneDeclaresIt(benchmark::State& state) {
    Ask(state, "TDeclaredNowhere", false, false);
}
BENCHMARK(BM_FirstLoadFindsTheClassOfTheMiddleUnit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoadReadsEveryFileForAClassThatNoneDeclares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextLoadFindsThatNoneDeclaresIt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
