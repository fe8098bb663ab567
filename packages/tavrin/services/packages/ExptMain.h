#pragma once

#include <QAction>
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/NotifierList.h"
#include "plugin-api/Experts.h"


inline namespace tessel {
class TCustomIniFile;
class TLibraryModule;
class TMenu;
}  // namespace tessel

namespace tavrin {

class TExpertServices;

/// A loaded expert library, and what it registered while its entry point ran.
class TExpertLib {
public:
    TExpertLib(TExpertServices& services, TLibraryModule& module);
    /// Undoes its registrations, calls its terminate routines and unloads it.
    ~TExpertLib();
    TExpertLib(const TExpertLib&) = delete;
    TExpertLib& operator=(const TExpertLib&) = delete;

    TLibraryModule& Module() const { return *FModule; }
    int GetExpertCount() const { return static_cast<int>(FExpertList.size()); }
    TIExpert* GetExpert(int index) const { return FExpertList.at(index); }
    int GetWizardCount() const { return FWizardList.SlotCount(); }
    Ref<IOTAWizard> GetWizard(int index) const { return FWizardList.At(index); }

private:
    friend class TExpertServices;

    TExpertServices& FServices;
    TWizardTerminateProc FWizardTerminate = nullptr;
    TLibraryModule* FModule;
    std::vector<TIExpert*> FExpertList;
    TNotifierList<IOTAWizard> FWizardList;
};

/// Every wizard and old-style expert of the IDE, the expert libraries listed in the settings, and the menu items
/// through which menu wizards and experts run. Main thread only.
class TExpertServices {
public:
    TExpertServices();
    /// Unloads the libraries, first loaded first.
    ~TExpertServices();
    TExpertServices(const TExpertServices&) = delete;
    TExpertServices& operator=(const TExpertServices&) = delete;

    /// Each library of the section "Experts" (after expanding its root macro) or "Wizards". A failure is shown and
    /// the next library loads.
    void LoadExperts(const TCustomIniFile& iniFile);
    void LoadWizards(const TCustomIniFile& iniFile);
    /// Null for an empty name, or when the library was quietly left out. Throws when it cannot be loaded.
    TExpertLib* LoadExpertLib(std::string_view libName);
    /// Does nothing unless the library is loaded here.
    void UnloadExpertLib(TExpertLib* lib);
    const std::vector<std::unique_ptr<TExpertLib>>& LibList() const { return FLibList; }

    /// Show what they refuse and answer false.
    bool RegisterWizard(const Ref<IOTAWizard>& wizard);
    bool RegisterExpert(TIExpert* expert);
    /// These throw. AddWizard answers the wizard's index, which stays valid.
    int AddWizard(const Ref<IOTAWizard>& wizard);
    void RemoveWizard(int index);
    void AddExpert(TIExpert* expert);
    void RemoveExpert(TIExpert* expert);

    int GetExpertCount() const { return static_cast<int>(FExpertList.size()); }
    /// Every registered wizard; a removed one leaves its slot empty, so that an index stays the wizard's for as long
    /// as the services exist.
    const TNotifierList<IOTAWizard>& WizardList() const { return FWizardList; }
    TNotifierList<IOTAWizard>& WizardList() { return FWizardList; }
    TIExpert* GetExpert(int index) const { return FExpertList.at(index); }
    /// Removed wizards count too.
    int GetWizardCount() const;
    /// Null for a removed wizard.
    Ref<IOTAWizard> GetWizard(int index) const;
    /// Null for what was registered outside a library's entry point.
    TExpertLib* ExpertLibFromExpert(const TIExpert* expert) const;
    TExpertLib* ExpertLibFromExpert(const Ref<IOTAWizard>& wizard) const;

    /// Puts an item for each menu wizard (Standard style only) and each expert of the style at the top of `menu`,
    /// or, with `after`, right below that item of it. The last one made comes first.
    void InsertIntoMenu(TMenu& menu, TExpertStyle style, QAction* after = nullptr);
    /// Removes the items made here from `menu`, then inserts them anew.
    void RebuildMenu(TMenu& menu, TExpertStyle style, QAction* after = nullptr);
    /// Refreshes the caption and state of the items of `menu` made here.
    void UpdateMenuItems(TMenu& menu);
    void DestroyExpertMenu(const TIExpert* expert);
    void DestroyWizardMenu(const Ref<IOTAWizard>& wizard);

private:
    friend class TExpertLib;

    struct TExpertItem {
        QPointer<QAction> Item;
        TIExpert* Expert;
    };
    struct TWizardItem {
        QPointer<QAction> Item;
        IOTAMenuWizard* Wizard;
    };

    void CheckUnique(std::string_view name, std::string_view idString, const void* object) const;
    QAction* MakeItem(TMenu& menu, std::string_view caption, std::string_view idString, TWizardState state);

    TNotifierList<IOTAWizard> FWizardList;
    std::vector<TIExpert*> FExpertList;
    std::vector<std::unique_ptr<TExpertLib>> FLibList;
    std::vector<TExpertItem> FMenuList;
    std::vector<TWizardItem> FWizardMenuList;
};

/// Null outside InitExpertInterface and DoneExpertInterface.
extern TExpertServices* ExpertServices;
/// The library whose entry point is running; its registrations are recorded in it too.
extern TExpertLib* LoadingExpertLib;

void InitExpertInterface();
void DoneExpertInterface();

}  // namespace tavrin
