/*
 * Brings a document to the front of the module list and announces it, or marks a closed one as
 * open again.
 */
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

void TModuleViews::Activate(bool isExternalViewer) {
    const TListPlace place = BringModuleToFront(FModule);
    if (place == TListPlace::None)
        return;
    FExternalViewerActive = isExternalViewer;
    ProjectChanged();
    // A module already in front still refreshes the project display, but is not announced as
    // activated again.
    if (place == TListPlace::Front)
        return;
    SendServiceEvent(&IModuleEvents::EvModuleActivated, &FModule);
}

void TModuleViews::Reopen() {
    FModule.IsClosed = false;
    FModule.FClosing.Reopened();
}

}  // namespace tavrin
