/*
 * Keeps one ordered list of what packages registered, each entry tagged with the package group
 * current at the time, so a package's wizards and experts can be withdrawn together. Registrations
 * arrive through the two library procs and go to the host first, then into the list. When a group
 * goes, the change handler walks the list, withdraws its entries from the host and drops them.
 * Init must run before registrations can reach a host.
 */
#include "tavrin/services/packages/ExpertReg.h"

#include <vector>

#include "base/Text.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

// An entry holds either an expert or a wizard, never both. Index is the host's number for a wizard
// and stays -1 when no host took it.
struct TExpertGroupEntry {
    int Group;
    TIExpert* Expert = nullptr;
    Ref<IOTAWizard> Wizard;
    int Index = -1;
};

std::vector<TExpertGroupEntry> ExpertGroups;
Ref<IIDEExpert> ExpertManager;
TEventBase::THandlerId GroupHandler;
TOTAExtensionSlot ServicesSlot;

class TWizardServices : public IOTAWizardServices {
public:
    int AddWizard(const Ref<IOTAWizard>& wizard) override { return InternalRegisterPackageWizard(wizard); }
    void RemoveWizard(int index) override { UnregisterWizard(index); }
};

}  // namespace

void InitExpertManager(Ref<IIDEExpert> expertManager) {
    ExpertManager = std::move(expertManager);
    LibraryWizardProc = RegisterLibraryWizard;
    LibraryExpertProc = RegisterLibraryExpert;
    GroupHandler = NotifyGroupChange().Add(UnregisterExpertGroup);
    ServicesSlot.Add(New<TWizardServices>());
}

void DoneExpertManager() {
    ServicesSlot.Remove();
    NotifyGroupChange().Remove(GroupHandler);
    LibraryWizardProc = nullptr;
    LibraryExpertProc = nullptr;
    ExpertManager = nullptr;
    ExpertGroups.clear();
}

bool RegisterLibraryWizard(const Ref<IOTAWizard>& wizard) {
    TExpertGroupEntry entry{.Group = CurrentGroup, .Wizard = wizard};
    // The host is asked before the entry is stored, so a wizard it refuses by throwing leaves no
    // trace here.
    if (ExpertManager)
        entry.Index = ExpertManager->AddWizard(wizard);
    ExpertGroups.push_back(std::move(entry));
    return true;
}

bool RegisterLibraryExpert(TIExpert* expert) {
    if (ExpertManager)
        ExpertManager->AddExpert(expert);
    ExpertGroups.push_back({.Group = CurrentGroup, .Expert = expert});
    return true;
}

int InternalRegisterPackageWizard(const Ref<IOTAWizard>& wizard) {
    RegisterPackageWizard(wizard);
    const std::string idString = wizard->GetIDString();
    // The first entry with the ID string decides: if an earlier wizard already has it, that one is
    // found instead of the new one and the answer is -1.
    for (const auto& entry : ExpertGroups)
        if (entry.Wizard && SameText(entry.Wizard->GetIDString(), idString))
            return entry.Wizard == wizard ? entry.Index : -1;
    return -1;
}

void UnregisterWizard(std::string_view idString) {
    // Walks backwards because erasing shifts only the later entries, which have been visited
    // already.
    for (auto index = std::ssize(ExpertGroups) - 1; index >= 0; --index) {
        const auto entry = ExpertGroups.begin() + index;
        if (!entry->Wizard || !SameText(entry->Wizard->GetIDString(), idString))
            continue;
        if (entry->Index >= 0 && ExpertManager)
            ExpertManager->RemoveWizard(entry->Index);
        ExpertGroups.erase(entry);
    }
}

void UnregisterWizard(int index) {
    // The local reference keeps the wizard alive while its own entry is erased.
    if (const auto wizard = GetWizard(index))
        UnregisterWizard(wizard->GetIDString());
}

void UnregisterExpertGroup(int group) {
    for (auto index = std::ssize(ExpertGroups) - 1; index >= 0; --index) {
        const auto entry = ExpertGroups.begin() + index;
        if (entry->Group != group)
            continue;
        if (entry->Expert) {
            // The host lets go of the expert before it is deleted, so it is not left with a
            // dangling pointer.
            if (ExpertManager)
                ExpertManager->RemoveExpert(entry->Expert);
            delete entry->Expert;
        } else if (entry->Index >= 0 && ExpertManager) {
            ExpertManager->RemoveWizard(entry->Index);
        }
        ExpertGroups.erase(entry);
    }
}

int ExpertGroupCount(int group) {
    return static_cast<int>(
        std::ranges::count_if(ExpertGroups, [&](const auto& entry) { return entry.Group == group && entry.Expert; }));
}

Ref<IOTAWizard> GetWizard(int index) {
    for (const auto& entry : ExpertGroups)
        if (entry.Index == index && entry.Wizard)
            return entry.Wizard;
    return nullptr;
}

Ref<IOTAWizard> FindWizard(std::string_view idString) {
    for (const auto& entry : ExpertGroups)
        if (entry.Wizard && SameText(entry.Wizard->GetIDString(), idString))
            return entry.Wizard;
    return nullptr;
}

}  // namespace tavrin
