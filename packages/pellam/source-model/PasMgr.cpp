/*
 * Offers the source model's events from InitPasMgr to DonePasMgr, which also empties the manager
 * cache, lets go of PackageUpgrade and resets the project defines finder.
 */
#include "pellam/source-model/PasMgr.h"

#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tavrin/services/IDEServices.h"

namespace pellam {

namespace {

TEventsSlot<IPascalSourceEvents> Events;

}  // namespace

bool AllowFormEdits = true;
Ref<TCustomIniFile> PackageUpgrade;

void InitPasMgr() {
    Events.Add();
}

void DonePasMgr() {
    ManagerCache().Clear();
    Events.Remove();
    PackageUpgrade = nullptr;
    SetProjectDefinesFinder({});
}

}  // namespace pellam
