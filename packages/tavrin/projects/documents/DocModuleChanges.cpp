/*
 * Spreads a change in a module's modified state to its plug-in listeners, the EvModuleModified
 * event and tavrin::SourceModified. A change held back in FDeferred goes out through Validated.
 */
#include "tavrin/projects/documents/DocModule.h"

#include <utility>

#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

void TModuleChanges::Modified() {
    // Read before SetModified, so that the display is refreshed only when the module was not
    // modified already.
    const bool wasModified = FModule.GetModified();
    FModule.FSaves.SetModified(true);
    FModule.IsDiscardable = false;
    FModule.GetModuleIntf()->NotifyModified();
    SendServiceEvent(&IModuleEvents::EvModuleModified, &FModule, FModule.GetFileName());
    if (!wasModified)
        UpdateModuleDisplay();
    tavrin::SourceModified(FModule.GetFileName());
}

void TModuleChanges::Unmodified() {
    const bool modified = FModule.GetModified();
    ResetSourceModified();
    SendServiceEvent(&IModuleEvents::EvModuleModified, &FModule, FModule.GetFileName());
    if (!modified)
        UpdateModuleDisplay();
    tavrin::SourceModified(FModule.GetFileName());
    FModule.GetModuleIntf()->NotifyModified();
}

void TModuleChanges::Validated() {
    // The flag is cleared before Modified runs, so one deferred change is reported once.
    if (std::exchange(FDeferred, false))
        FModule.Modified();
}

}  // namespace tavrin
