/*
 * Defines the shared wizard service reference, empty until something assigns it.
 */
#include "plugin-api/WizardFramework.h"

inline namespace dravel {

Ref<IWizardService> QuorvelWizards;

}  // namespace dravel
