#pragma once

#include "base/Event.h"
#include "base/Interfaces.h"
#include "pellam/Pellam.h"

inline namespace tessel {
class TCustomIniFile;
}

/// What the personality and the source model share. For the main thread.
namespace pellam {

class TPascalCodeManager;

/// What the source model tells, offered as `Service<IPascalSourceEvents>()` from InitPasMgr to DonePasMgr.
struct IPascalSourceEvents : virtual IInterface {
    /// The source of a project has been parsed.
    TEvent<TPascalCodeManager&> EvProjectParsed;
};
/// Whether the designer may change the class of a form.
extern bool AllowFormEdits;
/// If set, its section "Packages" gives the new name of each package that has been renamed.
extern Ref<TCustomIniFile> PackageUpgrade;

void InitPasMgr();
void DonePasMgr();

}  // namespace pellam
