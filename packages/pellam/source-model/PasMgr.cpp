#include "pellam/source-model/PasMgr.h"

#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/updaters/ManagerCache.h"

namespace pellam {

TEvent<TPascalCodeManager&> PascalProjectParsed;
bool AllowFormEdits = true;
Ref<TCustomIniFile> PackageUpgrade;

void DonePasMgr() {
    ManagerCache().Clear();
    PascalProjectParsed.Clear();
    PackageUpgrade = nullptr;
    SetProjectDefinesFinder({});
}

}  // namespace pellam
