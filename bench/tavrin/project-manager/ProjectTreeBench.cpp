#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Format.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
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
        SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        return new TLargeProject;
    }();
    fixture->List.Entries.clear();
    fixture->List.Nodes().RefreshProjectView();
    fixture->Fill(files);
    return fixture->List;
}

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

BENCHMARK(MakeAndPaintTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndSortTheTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTheWholeTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
