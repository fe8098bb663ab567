#include "tavrin/services/packages/WizardList.h"

namespace tavrin {

// The expert services place the wizards of packages and expert libraries here.
TNotifierList<IOTAWizard>& WizardList() {
    static TNotifierList<IOTAWizard> wizards;
    return wizards;
}

void DoneWizardList() {
    WizardList().Clear();
}

}  // namespace tavrin
