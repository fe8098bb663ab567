#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "plugin-api/WizardFramework.h"

/// What the wizards' selection pages list when a new component is made: the packages it can go into, and the
/// component classes it can descend from.
namespace pellam {

class TPackageList;
class TPackageListItem;

/// What every manager does with its selection and its page.
class TSelectionManagerBase : public ISelectionManagerEx, public ISelectionList, public ISingleSelection {
public:
    std::string RemoveCaption() override { return {}; }
    bool EnableSearch() override { return true; }
    Ref<ISelectionPage> GetWizardPage() override { return FWizardPage.Lock(); }
    void SetWizardPage(const Ref<ISelectionPage>& page) override { FWizardPage = page; }
    TSelectionItem GetSelection() override { return FItem; }
    void SetSelection(const TSelectionItem& item) override { FItem = item; }
    bool OnRemove(const TSelectionItem&) override { return false; }

protected:
    TSelectionItem FItem;
    TWeak<ISelectionPage> FWizardPage;
};

/// The editable packages whose source has the manager's extension: name, description and source file.
class TWin32TesselPackageSelectionManager : public TSelectionManagerBase {
public:
    TWin32TesselPackageSelectionManager();
    ~TWin32TesselPackageSelectionManager() override;

    TColumns Columns() override { return {"Package Name", "Description", "Filename"}; }
    std::string AddCaption() override { return "B&rowse"; }
    /// Asks for a package file; nothing for a personality that has none.
    TSelectionItem OnAdd() override;
    int Count() override;
    TSelectionItem GetItems(int index) override;

    /// The package list is the IDE's, so it is read on the main thread, before the page reads from its own; the
    /// packages' sources are looked for on the page's thread, as it first counts them.
    void Initialize();

protected:
    std::string FExistingPackageSearchPath;
    std::string FProjectExt;

private:
    /// A package of the list with how to look for its source.
    struct TCandidate {
        std::string Name, Description;
        TPackageSourceSearch Source;
    };

    std::unique_ptr<TPackageList> FPackageList;
    std::vector<TCandidate> FCandidates;
    std::once_flag FSearched;
    std::vector<TSelectionItem> FPackages;
};

class TSarvikWin32TesselPackageSelectionManager : public TWin32TesselPackageSelectionManager {
public:
    TSarvikWin32TesselPackageSelectionManager();
};

class TCppWin32TesselPackageSelectionManager : public TWin32TesselPackageSelectionManager {
public:
    TCppWin32TesselPackageSelectionManager();
};

/// Component classes as "TClass [Unit]" entries.
class TBaseComponentSelectionManager : public TSelectionManagerBase {
public:
    TColumns Columns() override { return {"Component Name", "Unit Name"}; }
    std::string AddCaption() override { return {}; }
    TSelectionItem OnAdd() override { return {}; }
    int Count() override;
    /// The class before the first "[", and the unit between it and the first "]".
    TSelectionItem GetItems(int index) override;

    virtual void Initialize() = 0;

protected:
    std::optional<TStrings> FClasses;
};

/// The entries that the forms framework's component creator of a personality registered.
class TFrameworkComponentSelectionManager : public TBaseComponentSelectionManager {
public:
    explicit TFrameworkComponentSelectionManager(std::string personality) : FPersonality(std::move(personality)) {}
    void Initialize() override;

private:
    std::string FPersonality;
};

class TSarvikWin32TesselComponentSelectionManager : public TFrameworkComponentSelectionManager {
public:
    TSarvikWin32TesselComponentSelectionManager();
};

class TCppWin32TesselComponentSelectionManager : public TFrameworkComponentSelectionManager {
public:
    TCppWin32TesselComponentSelectionManager();
};

/// Lists no packages.
class TDotNetTesselPackageSelectionManager : public TSelectionManagerBase {
public:
    TColumns Columns() override { return {"Package Name", "Description", "Filename"}; }
    std::string AddCaption() override { return {}; }
    TSelectionItem OnAdd() override { return {}; }
    int Count() override { return 0; }
    TSelectionItem GetItems(int) override { return {"", "", ""}; }
};

/// The framework's registered classes, then the fixed ancestors of the forms library's managed units.
class TDotNetTesselComponentSelectionManager : public TSelectionManagerBase {
public:
    TDotNetTesselComponentSelectionManager();

    TColumns Columns() override { return {"Component Name", "Unit Name"}; }
    std::string AddCaption() override { return {}; }
    TSelectionItem OnAdd() override { return {}; }
    int Count() override;
    /// A class without a unit has its unit asked of the framework's creator.
    TSelectionItem GetItems(int index) override;

    void Initialize();
    void AddClassUnit(std::string className, std::string unitName);

private:
    std::optional<TStrings> FClasses;
    TStrings FUnits;
};

/// Registers the callbacks with the wizard services once the main window exists.
void InitExistingPackageWizard();
void DoneExistingPackageWizard();

}  // namespace pellam
