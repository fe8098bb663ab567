#include "pellam/source-model/PasMgr.h"

#include "pellam/source-model/scanner/Conditionals.h"

namespace pellam {

TEvent<TPascalCodeManager&> PascalProjectParsed;
bool AllowFormEdits = true;
Ref<TCustomIniFile> PackageUpgrade;

void DonePasMgr() {
    PascalProjectParsed.Clear();
    PackageUpgrade = nullptr;
    SetProjectDefinesFinder({});
}

}  // namespace pellam
