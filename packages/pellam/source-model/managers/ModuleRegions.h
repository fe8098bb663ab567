#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/Notifier.h"
#include "plugin-api/Regions.h"

namespace tavrin {
struct IModule;
}

namespace pellam {

class TUnitManager;

/// The module handler that finds what can be folded in a Pascal source, and its syntax errors, from one parse of the
/// text that the editor holds. It has a manager of its own, since the cache of managers belongs to the main thread;
/// the structure view's tree of the unit is made from the same parse. Any thread may ask; on the parser thread a
/// question throws EParseCancelled when that thread is asked to stop.
class TModuleRegions : public virtual IOTAModuleRegions, public virtual IOTAModuleErrors, public virtual IOTANotifier {
public:
    explicit TModuleRegions(const Ref<IModule>& module);

    /// Empty for another file than the module's.
    TOTARegions GetRegions(std::string_view fileName) override;
    TOTAErrors GetErrors(std::string_view fileName) override;
    void Modified() override;

    /// The manager whose parse these answer from. To read what it parsed (UnitSymbol) on the main thread, stop the
    /// parser thread with TParseLock, then lock the manager: a parse in progress ends within a few hundred tokens.
    TUnitManager& Manager() const { return *FManager; }

private:
    bool IsModuleFile(std::string_view fileName) const;

    const Ref<TUnitManager> FManager;
};

}  // namespace pellam
