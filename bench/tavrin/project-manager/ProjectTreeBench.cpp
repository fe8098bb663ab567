#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tests/tavrin/project-manager/ProjectRows.h"
#include "tests/tavrin/project-manager/Projects.h"

namespace tavrin {
namespace {

/// One project, with its files spread over fifty directories.
struct TLargeProject : TProjectManagerTest {
    void TestBody() override {}
    void Fill(int64_t files) {
        while (std::ssize(List.Entries) < files)
            List.Add(Format("src/d%d/Unit%d.pas", List.Entries.size() % 50, List.Entries.size() * 7919 % 100003));
    }

    TFileListProject& List = Project("Large");
};

TFileListProject& ProjectWith(int64_t files) {
    static auto* fixture = [] {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        return new TLargeProject;
    }();
    fixture->List.Entries.clear();
    fixture->List.Nodes().RefreshProjectView();
    fixture->Fill(files);
    return fixture->List;
}

/// The nodes of a project whose files lie in fifty directories in turn, made anew and sorted.
// Measured (release, processor time; the build before at a load of 10 to 19 and the one after at 30 to 32 on 15
// processors, ten minutes apart): 11.1 and 56.3 ms at 2,000 and 10,000 files where each file's icon asked the IDE's
// services for the project images, only the last parent's cast was kept and a failed query cast the object twice;
// 8.9 to 9.0 and 45.4 to 45.8 ms since.
void BuildAndSortTheTree(benchmark::State& state) {
    TFileListProject& project = ProjectWith(state.range(0));
    for (auto _ : state) {
        project.Nodes().RefreshProjectView();
        benchmark::DoNotOptimize(ProjectManager->FindContainer("/missing"));
    }
}

void SearchTheWholeTree(benchmark::State& state) {
    ProjectWith(state.range(0));
    ProjectManager->FindContainer("/missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectManager->FindContainer("/missing"));
}

/// It is a part of every start.
void MakeAndPaintTheWindow(benchmark::State& state) {
    ProjectWith(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(TProjectManagerForm().grab());
}

/// A user who opens a directory of that many files in the window: what the opening holds the window for, its rows
/// made, laid out and painted; beside it the longest of the later turns that make the rest of the rows, and the time
/// until all are there.
// Measured (release, a load of 13 to 17 on 15 processors, the builds before and after interleaved): 12.5 and 55 ms at
// 2,500 and 10,000 files where the opening made every row in one pass and each file's description for the sort failed
// a cast to a directory; 7.1 and 33.9 ms with the description asked once for each class of node; 5.2 and 11.0 ms with
// the rows past the first slice made in later turns, none of them over 5.2 ms, all rows there after 7.2 and 31 ms.
void ExpandADirectoryOfThousandsOfFiles(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    using TMs = std::chrono::duration<double, std::milli>;
    TFileListProject& project = ProjectWith(0);
    for (int64_t file = 0; file < state.range(0); ++file)
        project.Add(Format("src/Unit%d.pas", file * 7919 % 100003));
    TProjectManagerForm form;
    form.resize(400, 800);
    form.show();
    TProjectTree& tree = form.Tree();
    double longestLater = 0, whole = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New nodes for the whole project, and with them new rows, the directory's closed.
        tree.SetExpanded(FindRow(tree, "src"), false);
        project.Nodes().RefreshProjectView();
        ProcessPostedCalls();
        TVirtualNode* directory = FindRow(tree, "src");
        tree.viewport()->repaint();
        state.ResumeTiming();
        const auto start = TClock::now();
        tree.SetExpanded(directory, true);
        tree.viewport()->repaint();
        state.PauseTiming();
        for (int turn = 0; directory->ChildCount() < state.range(0) && turn < 10'000; ++turn) {
            const auto turnStart = TClock::now();
            ProcessPostedCalls();
            tree.viewport()->repaint();
            longestLater = std::max(longestLater, TMs(TClock::now() - turnStart).count());
        }
        whole = TMs(TClock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["longest later turn ms"] = longestLater;
    state.counters["all rows ms"] = whole;
    if (FindRow(tree, "src")->ChildCount() != state.range(0))
        state.SkipWithError("The directory does not show every file");
}

BENCHMARK(MakeAndPaintTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndSortTheTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTheWholeTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpandADirectoryOfThousandsOfFiles)->Arg(2'500)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
