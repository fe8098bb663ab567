#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "bench/support/Allocations.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

using namespace tavrin;

namespace {

/// What the IDE does to a project file between opening and saving it. Ten times the items may take twelve times as
/// long.
void ReadAndWriteProjectFile(benchmark::State& state) {
    xml::InitMSBNodes();
    TTempDirectory folder;
    std::string fileName = folder / "Large.sproj";
    auto created = ProjectCreate(fileName, "Sarvik.Personality", "Application");
    for (int64_t index = 0; index < state.range(); ++index) {
        created->BeginWriteItem("OrmicReference", Format("source\\Unit%d.pas", index));
        created->WriteMetadata("Form", Format("Form%d", index));
    }
    created->SaveToFile(fileName);

    for (auto _ : state) {
        auto project = ProjectOpen(fileName);
        auto items = project->ReadItems();
        project->ClearItemGroups();
        for (const TMSItem& item : items) {
            project->BeginWriteItem(item.Name, item.Include);
            for (const auto& [name, value] : item.Metadata)
                project->WriteMetadata(name, value);
        }
        project->SaveToFile(fileName);
    }
    state.SetItemsProcessed(state.iterations() * state.range());
    xml::DoneMSBNodes();
}

BENCHMARK(ReadAndWriteProjectFile)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

/// Opening a project file one of whose attributes holds that many megabytes, and saving it: time and memory grow with
/// the attribute, no faster, so "peak_x_size" stays put from one size to the next.
//
// Last measured (release, 15 cores under a load of 38): 23, 93 and 506 ms of CPU at 2, 8 and 32 MB, against 41, 167
// and 808 ms when the text checked for what XML allows was decoded and encoded again a letter at a time. Past 8 MB
// the blocks come fresh from the system at each run, as in the form streams' bench.
void OpenProjectFileWithALargeAttribute(benchmark::State& state) {
    xml::InitMSBNodes();
    TTempDirectory folder;
    const std::string fileName = folder / "Large.sproj";
    auto created = ProjectCreate(fileName, "Sarvik.Personality", "Application");
    created->SaveToFile(fileName);
    std::string value;
    value.reserve(size_t(state.range()) << 20);
    for (int index = 0; value.size() < size_t(state.range()) << 20; ++index)
        value += Format("source\\Unit%d.pas;", index);
    std::string text = ReadFile(fileName);
    text.insert(text.rfind("</Project>"),
                Format("<ItemGroup><None Include=\"Notes.txt\" Note=\"%s\"/></ItemGroup>", value));
    WriteFile(fileName, text);
    bench::ResetAllocationPeak();
    for (auto _ : state) {
        auto project = ProjectOpen(fileName);
        benchmark::DoNotOptimize(project->ReadItems());
        project->SaveToFile(fileName);
    }
    state.counters["peak_mb"] = double(bench::AllocationPeak()) / (1 << 20);
    state.counters["peak_x_size"] = double(bench::AllocationPeak()) / double(text.size());
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
    xml::DoneMSBNodes();
}

BENCHMARK(OpenProjectFileWithALargeAttribute)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
