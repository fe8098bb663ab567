#pragma once

#include <functional>
#include <optional>

#include "pellam/Pellam.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
struct IPackageOptions;
}

namespace pellam {

class TPackageList;

enum class TPackageListUpdate { All, InstalledList, InstalledState, BuildWithRuntimePackages, RuntimePackages };
enum class TReleaseMode { Simple, RequiredBy };

/// A package that the user may install, uninstall or build with. Installing and uninstalling load and release its
/// design package at once; the list remembers how it was, to put it back when the editing is cancelled.
class TPackageListItem : public virtual TObject {
public:
    TPackageListItem(const Ref<tavrin::TDesignPackage>& package, std::string_view name, TPackageList& list);

    /// May lack a directory when the library was not found.
    const std::string& FileName() const { return FFileName; }
    bool IsInstalled() const { return FIsInstalled; }
    bool IsIDEPackage() const { return FIsIDEPackage; }
    bool IsOriginallyInstalled() const { return FIsOriginallyInstalled; }
    bool IsTempInstalled() const { return FIsTempInstalled; }
    bool IsShownInList() const { return FIsShownInList; }
    bool CanBeInstalled() const { return FCanBeInstalled; }
    bool CouldNotLoad() const { return FCouldNotLoad; }
    const std::string& SymbolFileName() const { return FSymbolFileName; }
    tavrin::TPackageConsumer Consumer() const { return FConsumer; }
    tavrin::TPackageProducer Producer() const { return FProducer; }
    TPackageList& List() const { return FPackageList; }

    /// "(untitled)" when the package has none.
    std::string GetDescription();
    void SetDescription(std::string_view description) { FDescription = description; }
    /// The file name without directory, in lower case.
    const std::string& GetDisplayName();
    /// The design package of the IDE with this file, or null.
    Ref<tavrin::TDesignPackage> GetDesignPackage();
    Ref<tavrin::TDesignPackage> GetComponentPackage() { return GetDesignPackage(); }
    /// By file name without directory; a name without extension matches the name of the file.
    bool MatchName(std::string_view name);
    bool MatchSymbolName(std::string_view symbolName) const;
    void SetPackageFlags(const Ref<tavrin::TDesignPackage>& package);

    /// Loads or releases the design package. A load that fails throws ENonAIRException with its message.
    void SetIsInstalled(bool value);
    void ToggleIsInstalled() { SetIsInstalled(!FIsInstalled); }
    void SetIsShownInList(bool value);
    void LoadDesignPackage();
    /// With `RequiredBy` those that require it go first.
    void ReleaseDesignPackage(TReleaseMode mode);
    /// Whether the item, installed, requires this one at design time, directly or through others.
    bool IsDesigntimeRequiredBy(TPackageListItem& item);
    bool GetIsRequiredDesignPackage();
    /// '"Description" (file), file, ...' of the installed items that require this one.
    std::string GetRequiredByDesignPackages();
    /// When others require this one, asks with `question`, formatted with them, this one's description and file.
    bool PromptCanUninstallRequired(std::string_view question);
    /// Before an installed package is uninstalled: whether the packages that require it may go with it.
    bool PromptCanUninstall();
    /// Before the package is taken off the design package list: whether the user wants that, and the packages that
    /// require it may be uninstalled.
    bool PromptCanRemove();
    /// The package's source, looked for once; empty when none was found.
    const std::string& GetSPKFileName();
    /// The same search, to be made elsewhere, as a worker does for a list of many.
    TPackageSourceSearch SourceSearch() const;
    bool GetIsEditable() { return !GetSPKFileName().empty(); }
    /// Takes it out of the list, which keeps it until the editing ends.
    void Remove();

    // Run-time packages.

    bool GetIsUsed() const;
    void SetIsUsed(bool value);
    bool GetCanBeUsed() const { return FCanBeUsed || GetIsUsed(); }
    bool IsRuntimeRequiredBy(TPackageListItem& item);
    bool GetIsRuntimeRequiredByAnyInstalled();
    /// After this one was installed: uses the run-time packages that it requires.
    void AddRequiredRuntimePackages();

private:
    friend TPackageList;

    /// Loads the package, with the hourglass up.
    static void LoadWait(tavrin::TDesignPackage& package);

    std::string FFileName;
    bool FIsInstalled = false;
    bool FIsIDEPackage = false;
    bool FIsOriginallyInstalled = false;
    bool FIsTempInstalled = false;
    bool FIsShownInList = false;
    TPackageList& FPackageList;
    bool FCanBeUsed = false;
    bool FCanBeInstalled = false;
    std::string FDescription;
    bool FCouldNotLoad = false;
    bool FSearchedForSPKFile = false;
    std::string FSPKFileName;
    std::string FSymbolFileName;
    std::string FDisplayName;
    tavrin::TPackageConsumer FConsumer = tavrin::pcCompat;
    tavrin::TPackageProducer FProducer = tavrin::ppUndefined;
    Ref<tavrin::TDesignPackage> FDesignPackage;
};

using TPackageListItems = std::vector<Ref<TPackageListItem>>;

/// Every package that the IDE knows (loaded design packages, "Known Packages", the project's run-time packages) as
/// items to install, uninstall and build with, for as long as a screen edits them. Destroyed with ApplyChanges set,
/// it keeps the result in the environment; without, it puts back what was tried. Main thread only.
class TPackageList {
public:
    TPackageList();
    ~TPackageList();
    TPackageList(const TPackageList&) = delete;
    TPackageList& operator=(const TPackageList&) = delete;

    void Clear();
    /// Installs the package file. Throws when it cannot be read or loaded, or another of its name is loaded.
    Ref<TPackageListItem> AddPackage(std::string_view name);
    void AddItem(const Ref<TPackageListItem>& item) { FItems.push_back(item); }
    void RemoveItem(TPackageListItem& item);
    const TPackageListItems& Items() const { return FItems; }
    int GetCount() const { return static_cast<int>(FItems.size()); }
    Ref<TPackageListItem> FindPackageName(std::string_view name) const;
    Ref<TPackageListItem> FindPackageSymbolName(std::string_view symbolName) const;

    void FetchPackages();
    void FetchLoadedPackages();
    void FetchKnownPackages();
    void FetchRuntimePackages();
    /// After an install, for the packages that it loaded along.
    void FetchNewPackages();
    /// Null for an empty name, or when making it failed, which is shown.
    Ref<TPackageListItem> CreateItem(const Ref<tavrin::TDesignPackage>& package, std::string_view name, bool show);

    /// The shown items with their captions: the description, or the file where that says nothing more.
    std::vector<std::pair<std::string, Ref<TPackageListItem>>> GetDesignItems();
    std::string ListCaption(TPackageListItem& item);

    void UpdateEditor(TPackageListUpdate update);
    void ResolveChanges();
    void SaveToEnvironment();

    // Run-time packages.

    void SetPackageData(IPackageOptions& options);
    void GetPackageData(IPackageOptions& options);
    void SetCompilerPackages(std::string_view packages);
    std::string GetCompilerPackages() const { return Join(FRuntimePackages, ";"); }
    const TStrings& RuntimePackages() const { return FRuntimePackages; }
    const TStrings& AutoDeleteRuntimePackages() const { return FAutoDeleteRuntimePackages; }
    bool BuildWithRuntimePackages() const { return FBuildWithRuntimePackages; }
    void SetBuildWithRuntimePackages(bool value);
    void AddRuntimePackage(std::string_view name);
    void AddAutoRuntimePackage(std::string_view name) { AddRuntimePackageInternal(name, true); }
    void RemoveRuntimePackage(std::string_view name);
    std::string MakeRuntimePackageName(std::string_view name) const;
    /// The position of the package's run-time name in the list, or -1.
    int FindPackageString(std::string_view name, const TStrings& list) const;
    void AddAllRequiredRuntimePackages();
    /// After an uninstall: what was added along goes, and what the user had is offered for removal.
    void RemoveRequiredRuntimePackages();
    void SaveRequiredBy();
    /// The characters of the name, and its ";", in a text of run-time packages: start and length, or nothing.
    std::optional<std::pair<int, int>> FindRuntimePackageText(std::string_view name, std::string_view text) const;

    /// Set by the screen when the user confirms.
    bool ApplyChanges = false;
    bool DontUpdate = false;
    /// When not compatible, only packages of that consumer are added along.
    tavrin::TPackageConsumer Consumer = tavrin::pcCompat;
    /// The library search path.
    std::string SearchPath;
    std::function<void(TPackageList& sender, TPackageListUpdate update)> OnUpdateEditor;

private:
    friend TPackageListItem;

    void AddRuntimePackageInternal(std::string_view name, bool automatic);
    void ListPackagesString(std::string_view packages, TStrings& list);

    TPackageListItems FItems;
    TPackageListItems FRemovedItems;
    bool FFetchingNewPackages = false;
    TStrings FRuntimePackages, FAutoDeleteRuntimePackages, FRequiredRuntimePackages;
    bool FBuildWithRuntimePackages = false;
    std::string FStoredSearchPath;
    bool FAreItemsShownInList = false;
};

}  // namespace pellam
