#pragma once

#include "pellam/source-model/managers/UnitManager.h"

namespace pellam {

/// The managers of the module that was asked for last. One that a caller holds outlives its place here.
/// Main thread only.
class TManagerCache {
public:
    /// The class manager, if that is what the cache holds.
    Ref<TPascalCodeManager> GetCodeManager(const Ref<IModule>& module);
    Ref<TPascalClassManager> GetClassManager(const Ref<IModule>& module);
    /// Its parse is done again where the units that its conditions asked about have come, or changed, since.
    Ref<TUnitManager> GetUnitManager(const Ref<IModule>& module);

    /// These two never make one.
    Ref<TPascalCodeManager> GetCurrentCodeManager(const Ref<IModule>& module) const;
    Ref<TUnitManager> GetCurrentUnitManager(const Ref<IModule>& module) const;

    void Clear();

private:
    void Select(const Ref<IModule>& module);

    TWeak<IModule> FModule;
    Ref<TPascalCodeManager> FCodeManager;
    Ref<TUnitManager> FUnitManager;
};

TManagerCache& ManagerCache();

}  // namespace pellam
