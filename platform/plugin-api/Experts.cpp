/*
 * Hands a package's wizard to the hook in LibraryWizardProc; while that is null, registering does
 * nothing.
 */
#include "plugin-api/Experts.h"

inline namespace dravel {

bool (*LibraryWizardProc)(const Ref<IOTAWizard>& wizard) = nullptr;
bool (*LibraryExpertProc)(TIExpert* expert) = nullptr;

void RegisterPackageWizard(const Ref<IOTAWizard>& wizard) {
    if (LibraryWizardProc)
        LibraryWizardProc(wizard);
}

}  // namespace dravel
