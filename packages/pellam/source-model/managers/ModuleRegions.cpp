#include "pellam/source-model/managers/ModuleRegions.h"

#include "base/Paths.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/projects/code/Source.h"

namespace pellam {

TModuleRegions::TModuleRegions(const Ref<IModule>& module) : FManager(New<TUnitManager>(module)) {}

TOTARegions TModuleRegions::GetRegions(std::string_view fileName) {
    const auto lock = FManager->Lock();
    const auto& source = FManager->Source();
    return source && SameFileName(source->GetFileName(), fileName) ? FManager->GetRegions() : TOTARegions{};
}

void TModuleRegions::Modified() {
    FManager->Modified();
}

}  // namespace pellam
