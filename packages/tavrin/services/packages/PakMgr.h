#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "tavrin/services/packages/PakLoad.h"

inline namespace tessel {
class TRegistryIniFile;
}

inline namespace dravel {
class TComponentClass;
struct ICustomModule;
}  // namespace dravel

/// The packages that the IDE has loaded or knows of, and which of them requires which. Main thread only.
namespace tavrin {

class TDesignPackage;
class TDesignPackages;

// clang-format off
/// A unit's registration routine failed.
struct EPackageRegistrationException : Exception { using Exception::Exception; };
/// The package is to be skipped without a message.
struct ESilentPackageLoadException : Exception { using Exception::Exception; };
// clang-format on

/// Runs the registration routine of a unit, and turns what it throws into EPackageRegistrationException.
void CallRegistrationProcedure(void (*procedure)(), std::string_view procedureName, std::string_view unitName,
                               std::string_view packageFileName);

/// A component class that a unit registered.
struct TRegClass {
    virtual ~TRegClass() = default;

    const TComponentClass* ClassRef = nullptr;
    std::string ClassName;
    /// The unit that declares the class, which need not be the one that registered it.
    std::string UnitName;
    /// Of the palette.
    std::string Page;
};

/// The classes that one unit of a package registered.
class TRegModule {
public:
    TRegModule(std::string_view name, TDesignPackage* package) : FName(name), FPackage(package) {}
    ~TRegModule() { Clear(); }

    const std::string& Name() const { return FName; }
    TDesignPackage* Package() const { return FPackage; }
    const std::vector<std::unique_ptr<TRegClass>>& Classes() const { return FClasses; }

    void AddClass(std::unique_ptr<TRegClass> regClass) { FClasses.push_back(std::move(regClass)); }
    void RemoveClass(const TRegClass& regClass);
    void Clear();
    TRegClass* FindComponentClass(std::string_view className, std::string_view unitName) const;

private:
    std::string FName;
    TDesignPackage* FPackage;
    std::vector<std::unique_ptr<TRegClass>> FClasses;
};

/// A package of a TDesignPackages, which makes and owns it. The personality that loads design-time packages
/// overrides what is left empty here.
class TDesignPackage : public TPackage {
public:
    TDesignPackage(std::string_view fileName, TDesignPackages& list) : TPackage(fileName), FList(list) {}

    void Load() override;
    virtual void DelayLoad() { Load(); }
    /// Has its library mapped aside for a load that is likely to come soon, such as the first use of a component that
    /// stands for it on the palette, so that the load asks the system's loader nothing; nothing for one that is loaded
    /// or loads no library here.
    virtual void MapAhead() {}
    void SetHandle(TLibraryModule* handle) override;
    /// Unloads it and takes it off the list. One that others require stays, implicitly, until the last of them goes.
    void Release();

    bool GetInstalled() const { return (IsLoaded() && !IsImplicit()) || Pending; }
    /// The names of the loaded packages that require it.
    const TStrings& RequiredBy() const { return FRequiredBy; }

    TRegModule& AddModule(std::string_view unitName);
    void RemoveModule(const TRegModule& module);
    const std::vector<std::unique_ptr<TRegModule>>& Modules() const { return FModules; }
    TRegModule* FindComponentModule(std::string_view className, std::string_view unitName) const;

    virtual const TComponentClass* GetComponentClass(std::string_view /*className*/) { return nullptr; }
    virtual bool LoadCustomModuleClass(std::string_view /*className*/, std::string_view /*designer*/) { return false; }
    virtual void CheckValid(const Ref<ICustomModule>&) {}

    bool Global = false;
    /// The active project wants it.
    bool OfProject = false;
    bool OfIDE = false;
    /// It counts as installed although it will be loaded only when first needed.
    bool Pending = false;
    /// The editor group of what it registered.
    int Group = -1;

protected:
    /// Adds a package of this one's kind to the list, for one that this requires.
    virtual Ref<TDesignPackage> CreateCustomPackage(std::string_view name, std::string_view searchPath) = 0;
    /// Undo the registrations, as it is uninstalled.
    virtual void FreeGroup() {}
    virtual void ClearModules();

    void InternalUnload(bool freeHandle) override;
    void Clear() override;
    /// Enters it in the RequiredBy of the packages that it requires. Those that are in memory join the list if need
    /// be, and with `createMissing` the others too.
    void AddToRequiredByLists(bool createMissing = false);
    /// Releases those that were there only for its sake.
    void RemoveFromRequiredByLists();

    TDesignPackages& List() const { return FList; }

private:
    friend TDesignPackages;

    TDesignPackages& FList;
    TStrings FRequiredBy;
    std::vector<std::unique_ptr<TRegModule>> FModules;
    bool FUnloading = false;
    bool FCompiling = false;
};

class TDesignPackages {
public:
    TDesignPackages() { GetHostPackages(); }
    ~TDesignPackages() { Clear(); }

    /// Appends a package that is not loaded yet.
    template <class T>
    Ref<T> Create(std::string_view fileName) {
        auto package = New<T>(fileName, *this);
        FPackages.push_back(package);
        return package;
    }
    /// Releases all, those of the IDE last.
    void Clear();

    /// In the order of their creation. It is a copy, since loading or releasing one may add or remove others.
    std::vector<Ref<TDesignPackage>> Items() const { return FPackages; }
    /// By file name without directory, or by symbol file name; case is ignored.
    Ref<TDesignPackage> FindPackage(std::string_view name) const;
    Ref<TDesignPackage> FindPackage(const TLibraryModule& instance) const;

    TRegModule* FindComponentModule(std::string_view className, std::string_view unitName) const;
    const TComponentClass* GetComponentClass(std::string_view className);
    bool LoadCustomModuleClass(std::string_view className, std::string_view designer);
    void LoadDelayLoadPackage(std::string_view name);

    /// Loads that go on over several turns of the event loop say here how to finish them at once: whoever asks for a
    /// component class or a package's code meanwhile has them all ended first, as though they had loaded together.
    /// Answers the number that RemovePendingLoads takes once they end; a finish that runs while one of its own loads
    /// is under way leaves the rest to the turns that follow.
    int AddPendingLoads(std::function<void()> finish);
    void RemovePendingLoads(int number);
    bool LoadsPending() const { return !FPendingLoads.empty(); }
    void FinishPendingLoads();

    /// Unloads the package and all that require it, until ReloadPackages.
    void UnloadForCompile(TDesignPackage& package);
    /// A package that fails is released. With `updateStateOnly` they are forgotten instead of loaded.
    void ReloadPackages(bool failSilently, bool updateStateOnly);

    /// Notes the file names of the executable and of all packages now in memory as those of the IDE itself.
    void GetHostPackages();
    const TStrings& HostPackages() const { return FHostPackages; }

    void BeginUpdate();
    void EndUpdate();

    TEvent<> EvBeginUpdate, EvEndUpdate;
    TEvent<TDesignPackage&> EvInstalled, EvUninstalling, EvUninstalled;
    /// Sent when the Pascal units that the installed packages bring to the design library may have changed, with
    /// whether one of those packages was built anew; the design library's side follows it.
    TEvent<bool> EvDesignUnitsChanged;

private:
    friend TDesignPackage;

    void CollectForCompile(TDesignPackage& package);

    std::vector<Ref<TDesignPackage>> FPackages;
    std::vector<Ref<TDesignPackage>> FUnloadedPackages;
    std::vector<std::pair<int, std::function<void()>>> FPendingLoads;
    int FPendingLoadsNumber = 0;
    bool FFinishingLoads = false;
    TStrings FHostPackages;
    int FUpdating = 0;
};

TDesignPackages& Packages();

/// Where the registrations of design-time packages are cached; null when the settings or -nocache forbid that.
extern TRegistryIniFile* ComponentPackageCache;
inline bool PackageCacheEnabled() {
    return ComponentPackageCache;
}
/// The switch -cachereport was given.
extern bool PackageCacheReport;

/// Installs and uninstalls design-time packages, for the personality that loads them, which offers it as
/// `Service<IDesignPackageInstaller>()` while it is registered. Without it no package is installed by name.
struct IDesignPackageInstaller : virtual IInterface {
    /// Whether the package was added to the installed ones.
    virtual bool InstallPackage(std::string_view fileName) = 0;
    /// Whether the package was taken out of the installed ones.
    virtual bool UninstallPackage(std::string_view fileName) = 0;
};

/// What a design package registers is learnt by loading it. For packages that the cache cannot answer for yet, the
/// IDE has its own program do that in a process that only loads them (`orvo --design-package-profile`), so that
/// neither their libraries nor what those map enter the IDE's memory; the IDE reads the cache it wrote.
struct TPackageProfileRequest {
    /// The settings file that the process writes the package cache into: under the same keys as the IDE's own.
    std::string CacheFile;
    /// The IDE's switches that choose its settings ("-rKey"), which the process takes as its command line.
    TStrings Switches;
    /// The packages to load, in order.
    TStrings Files;

    bool operator==(const TPackageProfileRequest&) const = default;
};

/// The arguments after the program's name that make the request:
/// "--design-package-profile FILE SWITCH... -- PACKAGE...".
TStrings PackageProfileArguments(const TPackageProfileRequest& request);
/// The request that the arguments make, or none when they make none. Throws EConvertError for a request without a
/// cache file or without packages.
std::optional<TPackageProfileRequest> ParsePackageProfileRequest(const TStrings& arguments);
/// Where the process writes, per package file, why its load failed: a key of its own beside the cache's.
inline constexpr char sPackageProfileFailuresKey[] = "Package Profile Failures";
/// Where it writes, under "Loading", the package that it loads now, before it loads it: a process that ends on the way
/// names the package that ended it.
inline constexpr char sPackageProfileProgressKey[] = "Package Profile Progress";

/// Loads design packages for a process that only profiles them, for the personality that loads design-time packages,
/// which offers it as `Service<IDesignPackageProfiler>()` while it is registered.
struct IDesignPackageProfiler : virtual IInterface {
    /// Loads the package as the IDE loads one that the cache does not answer for, with `cache` as the package cache.
    /// Throws what its load throws.
    virtual void ProfilePackage(const std::string& file, TRegistryIniFile& cache) = 0;
};

// For the personality that loads design-time packages.
extern TFlagSet<TPackageProducer> CompatiblePackages;
extern bool DisableUnloadPackages;
extern bool TemplatesLoaded;

void InitPakMgr();
void DonePakMgr();

}  // namespace tavrin
