#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "pellam/packages/designpackages/CachedMenuItems.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/DeclaredClasses.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "plugin-api/DesignEditors.h"
#include "tavrin/services/packages/PakLoad.h"

inline namespace dravel {
struct IDesignClasses;
struct IOTAGalleryCategory;
struct IOTAWizard;
}

inline namespace tessel {
class TJsonValue;
class TRegistryIniFile;
}

namespace tavrin {
class TDesignPackage;
}

/// What a design package registered, kept in the settings so that a later start can put its components on the
/// palette without loading its library. Main thread only.
namespace pellam {

class TProfiledPackage;

/// "Package Cache": the key below which every package has its own.
inline constexpr char sPackageCacheKey[] = "Package Cache";

struct TComponentCacheItem {
    std::string UnitName, GroupName, ClassName, PageName;
    TPackageConsumer PackageConsumer = tavrin::pcCompat;

    bool operator==(const TComponentCacheItem&) const = default;
};

/// A component's answers, per kind of designer, to whether it may be placed there.
using TValidModules = std::vector<std::pair<std::string, bool>>;

struct TNoIconComponentItem {
    std::string GroupName, ClassName;
    /// Null while it is known from the cache only.
    TComponentClassRef ComponentClass;
    TValidModules ValidModules;
    bool Valid = false;
};

/// A value name of a package's "Components": page, unit, group, class and consumer, "|" between them. A page name may
/// hold "|" itself, so the last four fields are taken from the right. Empty fields stay empty; a consumer that is
/// not a number reads as 0.
TComponentCacheItem ParseComponentCacheName(std::string_view name);
std::string ComponentCacheName(const TComponentCacheItem& item);

/// The folders of the Pascal units that the package's last load linked into the design library, as the cache keeps
/// them: those its load goes over for the classes of its group.
TStrings CachedDesignUnitFolders(TRegistryIniFile& cache, std::string_view fileName);

/// Whether the cache can register the package without loading its library: its last load allowed that, and the
/// library has not changed since.
bool RegistersFromCache(TRegistryIniFile& cache, std::string_view fileName);
/// Whether the package's entry was written for its library as it is now, whether or not the cache can register it.
bool CacheEntryUpToDate(TRegistryIniFile& cache, std::string_view fileName);

/// The record of one package in the cache, and the watch over its registrations while it loads.
class TProfileData {
public:
    /// Reads the package's entry of the cache at once.
    TProfileData(TProfiledPackage& package, TRegistryIniFile& cache);
    ~TProfileData();

    void LoadPackageCache(TRegistryIniFile& iniFile);
    /// Writes once per completed load; with `doReport` also the report beside the library, when it is asked for.
    void SavePackageCache(TRegistryIniFile& iniFile, bool doReport);

    void BeginProfile();
    void EndProfile();
    /// For a Pascal package, whose units register inside the design library: records the components that the
    /// library in use put on the palette for it, and what each of its units registered there, found in the package's
    /// export table (`units`, null when the library holds none of the package) by the unit's registration symbol.
    /// Disqualifies it when one of its units raised there or it registered nothing. `classes` are the library's.
    void RecordDesignLibrary(const TJsonValue* units, IDesignClasses* classes);

    // What the package's registration routines do, as they reach the profile.
    void RegisterComponents(std::string_view page, const std::vector<TComponentClassRef>& classes);
    void RegisterNoIcon(const std::vector<TComponentClassRef>& classes);
    /// `unitName` declares the root class, where it is known.
    void RegisterCustomModule(std::string_view componentBaseClass, std::string_view customModuleClass,
                              const TValidModules& validModules, std::string_view unitName = {});
    /// Empty names are "any"; the editor's class name is for the report.
    void RegisterPropertyEditor(std::string_view propertyType, std::string_view componentClass,
                                std::string_view propertyName, std::string_view editorClass);
    void RegisterComponentEditor(std::string_view componentClass, std::string_view editorClass);
    void RegisterSelectionEditor(std::string_view componentClass, std::string_view editorClass);
    /// Units of the package's Pascal class library, which the design library links: the classes declared there
    /// are the group's, and a cached start links them without loading the package.
    void RegisterDesignUnits(std::string_view directory, const TStrings& units);
    /// Answers whether the IDE took the wizard. A cached one of the same identifier makes way for it.
    bool RegisterPackageWizard(const Ref<IOTAWizard>& wizard);
    void RegisterPropertyMapper();
    void RegisterActions(const TStrings& actionClasses);
    /// 0: left to the profile, 1: never demand-load, 2: always. Once set it cannot change; throws.
    void ForceDemandLoadState(int state);
    void EnableDemandLoadReport(bool detailed);

    bool GetCanDemandLoad() const { return FCanDemandLoad && !FOutOfDate; }
    bool OutOfDate() const { return FOutOfDate; }
    const TStrings& PackageGroup() const { return FPackageGroup; }
    const std::vector<TComponentCacheItem>& ComponentCache() const { return FComponentCache; }
    const std::vector<std::unique_ptr<TNoIconComponentItem>>& NoIconComponents() const { return FNoIconComponents; }
    const std::vector<std::unique_ptr<TWizardCacheItem>>& WizardCache() const { return FWizardCache; }
    const std::vector<std::unique_ptr<TGalleryCategoryCacheItem>>& GalleryCategoryCache() const {
        return FGalleryCategoryCache;
    }
    const std::vector<std::pair<std::string, TValidModules>>& CustomModules() const { return FCustomModules; }
    /// The items that its last load put into the main menu; while the package is registered from the cache, stand-ins
    /// of them offer its commands, and running one loads the package and runs its own.
    const std::vector<TMenuItemCacheItem>& MenuItemCache() const { return FMenuItemCache; }
    const TStrings& DisqualifiedReasons() const { return FDisqualifiedReasons; }
    /// What its last load linked into the design library, as the cache keeps it.
    const std::vector<TDesignUnit>& DesignUnits() const { return FDesignUnits; }
    const TGalleryCategoryCacheItem* GetGalleryCategoryCacheItem(std::string_view ident) const;
    const TWizardCacheItem* FindWizardCacheItem(std::string_view idString) const;

    /// Puts the cached components on the palette without their classes; the first use loads the package.
    void RegisterComponentCache();
    void UnregisterComponentCache();
    bool CacheRegistered() const { return FCacheRegistered; }
    /// After a load: the pending packages whose groups share a member with this one's load, which load too.
    std::vector<Ref<tavrin::TDesignPackage>> IntersectingPackageGroups() const;

    /// The profile recording registrations, null outside a package's load.
    static TProfileData* Active();

private:
    /// What a profile and a record of the design library begin with: demand loading allowed, nothing registered or
    /// disqualified yet, and the report asked for by the cache or the IDE.
    void BeginRecord();
    std::string Section() const;
    /// Whether the class is declared in a unit of the package group: one that its packages contain, or one of the
    /// Pascal sources that they link into the design library. `unitName` is the class's unit where it is known.
    bool InGroup(std::string_view className, std::string_view unitName = {});
    /// Disqualifies with the reason unless one of the classes (with its unit where it is known) is the group's:
    /// asked once the package has registered everything, when the design units that it links are all known.
    void RequireInGroup(std::vector<std::pair<std::string, std::string>> classes, std::string reason);
    void CheckGroup();
    /// Whether a Pascal source of the group's folders declares the class, for a class that no library describes.
    bool DeclaredInGroupFolders(std::string_view className);
    void ReadGroupFolders();
    void Disqualify(std::string reason);
    /// What a Pascal unit's entry of the export table registered beside its components.
    void RecordLibraryItems(const TJsonValue& unit);
    void AddGroupMember(tavrin::TDesignPackage& package);
    void SaveCategory(TRegistryIniFile& iniFile, const TGalleryCategoryCacheItem& item);
    /// The gallery category and the ones above it, parents first; the item of the category itself.
    const TGalleryCategoryCacheItem* RecordCategory(const Ref<IOTAGalleryCategory>& category);
    void RecordWizard(const Ref<IOTAWizard>& wizard);
    /// Drops the cached wizards that the package's last load did not register again.
    void DropStaleWizards();
    void LoadCategories(TRegistryIniFile& iniFile, const std::string& key, const TGalleryCategoryCacheItem* parent);
    void WriteReport();
    void LoadMenuItems(TRegistryIniFile& iniFile, const std::string& key);
    void SaveMenuItems(TRegistryIniFile& iniFile, const std::string& key) const;
    void RunCachedMenuItem(const std::string& name);

    TProfiledPackage& FDesignPackage;
    bool FCanDemandLoad = false;
    bool FOutOfDate = true;
    bool FSomethingWasRegistered = false;
    bool FReportEnable = false;
    bool FDetailedReport = false;
    bool FCacheRegistered = false;
    int FDemandLoadState = 0;
    int FSaveCounter = -1;
    /// The IDE's actions and menu items when the load began: a package that adds some must run at start-up.
    int FActionCount = 0, FMenuCount = 0;
    /// The hook that was in place before the profile's own.
    bool (*FRegisterWizardProc)(const Ref<IOTAWizard>& wizard) = nullptr;
    /// The profile of the package whose registration loads this one, and the old-style experts it had counted.
    TProfileData* FOuterProfile = nullptr;
    int FOuterExpertsRegistered = 0;
    TStrings FPackageGroup;
    /// The units of the group's packages, and the folders of the Pascal units they link, while a load is profiled.
    TStrings FGroupUnits, FGroupFolders;
    /// The units whose sources or compiled units lie in the group folders, in lower case, listed once per load; and
    /// those files, with whether each is a compiled unit.
    std::unordered_set<std::string> FGroupFolderUnits;
    std::vector<std::pair<std::string, bool>> FGroupFolderFiles;
    bool FGroupSourcesRead = false;
    /// What the group folders' Pascal sources and compiled units declare, read once per load.
    TDeclaredClasses FGroupDeclared;
    bool FGroupFilesRead = false;
    std::vector<TDesignUnit> FDesignUnits;
    std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> FGroupChecks;
    std::vector<TComponentCacheItem> FComponentCache;
    std::vector<std::unique_ptr<TNoIconComponentItem>> FNoIconComponents;
    std::vector<std::unique_ptr<TWizardCacheItem>> FWizardCache;
    std::vector<std::unique_ptr<TGalleryCategoryCacheItem>> FGalleryCategoryCache;
    std::vector<std::pair<std::string, TValidModules>> FCustomModules;
    /// The main menu's items when the load began, and what the load added to it.
    TMenuSnapshot FMenuItemsBefore;
    std::vector<TMenuItemCacheItem> FMenuItemCache;
    std::unique_ptr<TMenuStandIns> FMenuStandIns;
    TStrings FPackageContents;
    TStrings FComponentIconReport;
    TStrings FDisqualifiedReasons;
};

}  // namespace pellam
