#include "tavrin/services/packages/WizardList.h"

namespace tavrin {

// TODO(services): the expert services, which put the wizards of plug-ins here.
TNotifierList<IOTAWizard>& WizardList() {
    static TNotifierList<IOTAWizard> wizards;
    return wizards;
}

void DoneWizardList() {
    WizardList().Clear();
}

}  // namespace tavrin
