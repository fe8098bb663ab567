#pragma once

#include "base/NotifierList.h"
#include "plugin-api/Wizards.h"

namespace tavrin {

/// The wizards of all packages and expert libraries.
TNotifierList<IOTAWizard>& WizardList();
void DoneWizardList();

}  // namespace tavrin
