#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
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

}  // namespace
