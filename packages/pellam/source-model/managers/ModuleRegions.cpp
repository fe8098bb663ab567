#include "pellam/source-model/managers/ModuleRegions.h"

#include "base/Paths.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/services/parser/ParserThread.h"

namespace pellam {

TModuleRegions::TModuleRegions(const Ref<IModule>& module) : FManager(New<TUnitManager>(module)) {
    // A condition that asked what a used unit declares before that was read, or before the unit changed, may go
    // otherwise now. The handler goes with the manager.
    TUnitManager* manager = FManager.Get();
    if (const auto finder = Service<IUnitNamesFinder>())
        finder->Arrived.Add(manager, [manager] {
            if (!manager->AwaitsUnitNames() && !manager->UnitNamesOutdated())
                return;
            manager->Modified();
            if (ParseThread)
                ParseThread->Modified();
        });
}

bool TModuleRegions::IsModuleFile(std::string_view fileName) const {
    // Held for the look only: the parse that follows must not run inside a hold, which could not give way.
    const auto lock = FManager->Lock();
    const auto& source = FManager->Source();
    return source && SameFileName(source->GetFileName(), fileName);
}

TOTARegions TModuleRegions::GetRegions(std::string_view fileName) {
    return IsModuleFile(fileName) ? FManager->GetRegions() : TOTARegions{};
}

TOTAErrors TModuleRegions::GetErrors(std::string_view fileName) {
    return IsModuleFile(fileName) ? FManager->GetErrors() : TOTAErrors{};
}

void TModuleRegions::Modified() {
    FManager->Modified();
}

}  // namespace pellam
