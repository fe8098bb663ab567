#include "pellam/source-model/managers/ModuleRegions.h"

#include "base/Paths.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/projects/code/Source.h"

namespace pellam {

TModuleRegions::TModuleRegions(const Ref<IModule>& module) : FManager(New<TUnitManager>(module)) {}

bool TModuleRegions::IsModuleFile(std::string_view fileName) const {
    const auto& source = FManager->Source();
    return source && SameFileName(source->GetFileName(), fileName);
}

TOTARegions TModuleRegions::GetRegions(std::string_view fileName) {
    const auto lock = FManager->Lock();
    return IsModuleFile(fileName) ? FManager->GetRegions() : TOTARegions{};
}

TOTAErrors TModuleRegions::GetErrors(std::string_view fileName) {
    const auto lock = FManager->Lock();
    return IsModuleFile(fileName) ? FManager->GetErrors() : TOTAErrors{};
}

void TModuleRegions::Modified() {
    FManager->Modified();
}

}  // namespace pellam
