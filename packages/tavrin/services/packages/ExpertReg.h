#pragma once

#include <string_view>

#include "tavrin/services/IDEIntf.h"

/// What each package registered among wizards and old-style experts, handed on to the host and taken back when the
/// package goes. Main thread only.
namespace tavrin {

/// Connects the registry to the host, and offers IOTAWizardServices. Before it, registrations reach no host.
void InitExpertManager(Ref<IIDEExpert> expertManager);
void DoneExpertManager();

/// The targets of LibraryWizardProc and LibraryExpertProc. Throw what the host refuses.
bool RegisterLibraryWizard(const Ref<IOTAWizard>& wizard);
bool RegisterLibraryExpert(TIExpert* expert);

/// The host's index of the wizard, or -1 when an earlier wizard has its ID string or there is no host.
int InternalRegisterPackageWizard(const Ref<IOTAWizard>& wizard);
void UnregisterWizard(int index);
/// Every wizard of that ID string, ignoring case, whatever its package.
void UnregisterWizard(std::string_view idString);
/// Everything a package registered; the experts are freed.
void UnregisterExpertGroup(int group);
/// Old-style experts only.
int ExpertGroupCount(int group);
Ref<IOTAWizard> GetWizard(int index);
Ref<IOTAWizard> FindWizard(std::string_view idString);

}  // namespace tavrin
