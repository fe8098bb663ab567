#pragma once

#include "base/Event.h"
#include "pellam/Pellam.h"

inline namespace tessel {
class TCustomIniFile;
}

/// What the personality and the source model share. For the main thread.
namespace pellam {

class TPascalCodeManager;

/// The source of a project has been parsed.
extern TEvent<TPascalCodeManager&> PascalProjectParsed;
/// Whether the designer may change the class of a form.
extern bool AllowFormEdits;
/// If set, its section "Packages" gives the new name of each package that has been renamed.
extern Ref<TCustomIniFile> PackageUpgrade;

void DonePasMgr();

}  // namespace pellam
