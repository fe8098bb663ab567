#pragma once

#include <vector>

#include "base/Interfaces.h"
#include "pellam/Pellam.h"

inline namespace tessel {
class TCustomIniFile;
}
inline namespace dravel {
struct IOTAOptionValues;
}

/// How other packages add options and pages to those of a Pascal project.
namespace pellam {

class TProjPageNames;

struct IProjectOptionsHandler : virtual IInterface {
    virtual void FilterPages(TProjPageNames& pages) = 0;
    virtual void SaveTo(TCustomIniFile& ini) = 0;
    virtual void LoadFrom(TCustomIniFile& ini) = 0;
    /// Its options by name, or nothing.
    virtual Ref<IOTAOptionValues> GetOptionObject() = 0;
};

/// Offered by a project. Its options also answer for whatever interfaces the handlers have.
struct IProjectOptionsModule : virtual IInterface {
    virtual void AddProjectOptionsHandler(Ref<IInterface> handler) = 0;
    virtual std::vector<Ref<IInterface>> GetProjectOptionsHandlers() = 0;
};

/// A personality trait, asked in the place of the handlers when there are none.
struct IDefaultProjectOptionsFilterTrait : virtual IInterface {
    virtual void FilterPages(TProjPageNames& pages) = 0;
};

}  // namespace pellam
