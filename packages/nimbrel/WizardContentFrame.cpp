/*
 * Supplies a wizard page's default captions and runs its first activation once, whether Prepare is
 * reached from the container before the page shows or from Activate afterwards.
 */
#include "nimbrel/WizardContentFrame.h"

#include "nimbrel/DeployResStrs.h"

namespace nimbrel {

TfmWizardContent::TfmWizardContent(QWidget* parent) : TFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

std::string TfmWizardContent::FinishButtonCaption() {
    return sFinish;
}

std::string TfmWizardContent::MainInstruction() {
    return sMainInstruction;
}

void TfmWizardContent::Prepare() {
    if (FFirstActivation) {
        // Cleared before the call, so a Prepare reached from inside FirstActivation cannot run it
        // again.
        FFirstActivation = false;
        FirstActivation();
    }
}

void TfmWizardContent::Activate() {
    Prepare();
    if (QWidget* control = FocusControl())
        control->setFocus();
}

}  // namespace nimbrel
