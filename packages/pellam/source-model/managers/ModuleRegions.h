#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/Notifier.h"
#include "plugin-api/Regions.h"

namespace tavrin {
struct IModule;
}

namespace pellam {

class TUnitManager;

/// The module handler that finds what can be folded in a Pascal source. It has a manager of its own, since the cache
/// of managers belongs to the main thread.
class TModuleRegions : public virtual IOTAModuleRegions, public virtual IOTANotifier {
public:
    explicit TModuleRegions(const Ref<IModule>& module);

    TOTARegions GetRegions(std::string_view fileName) override;
    void Modified() override;

private:
    const Ref<TUnitManager> FManager;
};

}  // namespace pellam
