#include "pellam/source-model/updaters/ManagerCache.h"

#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

Ref<TPascalCodeManager> TManagerCache::GetCodeManager(const Ref<IModule>& module) {
    Select(module);
    if (!FCodeManager)
        FCodeManager = New<TPascalCodeManager>(module, TModuleTarget::Unit);
    return FCodeManager;
}

Ref<TPascalClassManager> TManagerCache::GetClassManager(const Ref<IModule>& module) {
    Select(module);
    if (!Supports<TPascalClassManager>(FCodeManager))
        FCodeManager = New<TPascalClassManager>(module, TModuleTarget::Unit);
    return Supports<TPascalClassManager>(FCodeManager);
}

Ref<TUnitManager> TManagerCache::GetUnitManager(const Ref<IModule>& module) {
    Select(module);
    if (!FUnitManager)
        FUnitManager = New<TUnitManager>(module);
    // A parse whose conditions were told otherwise than the used units declare now, as one that came before they
    // had been read was, is done again before it is read from.
    else if (FUnitManager->UnitNamesOutdated())
        FUnitManager->Modified();
    return FUnitManager;
}

Ref<TPascalCodeManager> TManagerCache::GetCurrentCodeManager(const Ref<IModule>& module) const {
    return FModule == module.Get() ? FCodeManager : nullptr;
}

Ref<TUnitManager> TManagerCache::GetCurrentUnitManager(const Ref<IModule>& module) const {
    return FModule == module.Get() ? FUnitManager : nullptr;
}

void TManagerCache::Clear() {
    *this = {};
}

void TManagerCache::Select(const Ref<IModule>& module) {
    if (FModule != module.Get())
        Clear();
    FModule = module;
}

TManagerCache& ManagerCache() {
    static TManagerCache cache;
    return cache;
}

}  // namespace pellam
