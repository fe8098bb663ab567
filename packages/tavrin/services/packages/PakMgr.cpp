/*
 * Keeps the design packages, the component classes they registered and the record of which package
 * requires which, and unloads in keeping with that record. A package's FRequiredBy names its
 * users; AddToRequiredByLists and RemoveFromRequiredByLists maintain it, and a package that loses
 * its last user is released unless it is still wanted for itself. TDesignPackages also finishes
 * loads that were put off before it answers for classes, and takes packages out and back in around
 * a compile. InitPakMgr must run before the cache pointer is used, and DonePakMgr unloads
 * everything explicitly.
 */
#include "tavrin/services/packages/PakMgr.h"

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

// Null while caching is switched off. It points at AppIniFile() and owns nothing.
TRegistryIniFile* ComponentPackageCache = nullptr;
bool PackageCacheReport = false;
TFlagSet<TPackageProducer> CompatiblePackages = {ppTosk4, ppSarvik4};
bool DisableUnloadPackages = false;
bool TemplatesLoaded = false;

namespace {

/// A package may name one that it requires with or without the extension.
std::string RequiredFileName(const std::string& name) {
    // "core" becomes "core.qpl", and "core.qpl" stays as it is.
    return HasExtension(name, ".qpl") ? name : name + ".qpl";
}

}  // namespace

void CallRegistrationProcedure(void (*procedure)(), std::string_view procedureName, std::string_view unitName,
                               std::string_view packageFileName) {
    const auto failure = [&](std::string_view errorClass, std::string_view message) {
        return EPackageRegistrationException(
            Format("Registration procedure, %s.%s in package %s raised exception class %s: %s", unitName, procedureName,
                   packageFileName, errorClass, message));
    };
    try {
        procedure();
    } catch (const std::exception& error) {
        // typeid of the reference gives the class that was really thrown, not std::exception.
        throw failure(ClassName(typeid(error)), error.what());
    } catch (...) {
        throw failure("(unknown)", "<No Message>");
    }
}

void TRegModule::RemoveClass(const TRegClass& regClass) {
    // Compared by address, so another class of the same name stays. The reference is dead
    // afterwards.
    std::erase_if(FClasses, [&](const auto& own) { return own.get() == &regClass; });
}

void TRegModule::Clear() {
    const TPaletteUpdate paletteUpdate;
    // Takes the classes from last to first, each leaving the list singly. The palette update above
    // spans the whole loop.
    while (!FClasses.empty())
        FClasses.pop_back();
}

TRegClass* TRegModule::FindComponentClass(std::string_view className, std::string_view unitName) const {
    for (const auto& regClass : FClasses)
        if (SameText(regClass->ClassName, className) && SameText(regClass->UnitName, unitName))
            return regClass.get();
    return nullptr;
}

void TDesignPackage::Load() {
    if (SplashScreen)
        SplashScreen->StatusMessage(Format("Loading package %s", FileName()));
    TPackage::Load();
}

void TDesignPackage::SetHandle(TLibraryModule* handle) {
    // The base call may adopt, drop or refuse the handle, so only comparing the state before and
    // after tells whether the lists need a change. It also refreshes Info().Requires, which
    // AddToRequiredByLists walks.
    const bool wasLoaded = IsLoaded();
    TPackage::SetHandle(handle);
    if (IsLoaded() && !wasLoaded)
        AddToRequiredByLists();
    else if (!IsLoaded() && wasLoaded)
        RemoveFromRequiredByLists();
}

void TDesignPackage::AddToRequiredByLists(bool createMissing) {
    for (const std::string& requirement : Info().Requires) {
        const std::string name = RequiredFileName(requirement);
        TLibraryModule* module = FindLoadedPackage(name);
        Ref<TDesignPackage> required = FList.FindPackage(name);
        // A requirement that is neither listed nor in memory is passed over unless createMissing
        // asks for an entry.
        if (!required && (module || createMissing))
            required = CreateCustomPackage(name, GetEnvironmentVariable("PATH"));
        if (!required)
            continue;
        // Adopting the module enters the requirement in the lists of its own requirements in turn,
        // so a whole chain gets recorded.
        if (!required->IsLoaded())
            required->SetHandle(module);
        if (IndexText(Name(), required->FRequiredBy) < 0)
            required->FRequiredBy.push_back(Name());
        if (required->IsLoaded())
            required->Pending = false;
    }
}

void TDesignPackage::RemoveFromRequiredByLists() {
    for (const std::string& requirement : Info().Requires) {
        Ref<TDesignPackage> required = FList.FindPackage(RequiredFileName(requirement));
        // Nothing erased means that this package was taken off before, so a second call is
        // harmless.
        if (!required || !std::erase_if(required->FRequiredBy, [&](auto& name) { return SameText(name, Name()); }))
            continue;
        // An installed package outlives its last user, except while everything is being unloaded
        // or it is being compiled.
        const bool wanted = required->GetInstalled() && !required->FUnloading && !required->FCompiling;
        if (required->FRequiredBy.empty() && !wanted)
            required->Release();
    }
}

void TDesignPackage::InternalUnload(bool freeHandle) {
    // A pending package has no module yet but may be installed, so it still has to go through the
    // steps below.
    if (!IsLoaded() && !Pending)
        return;
    // While others still require it, it keeps its claims on its own requirements, which those
    // users need too; Release drops them later.
    if (FRequiredBy.empty())
        RemoveFromRequiredByLists();
    if (GetInstalled()) {
        // Sent while the registered modules still exist. They are cleared before the base call,
        // which may take the package's code out of memory.
        FList.EvUninstalling.Send(*this);
        FreeGroup();
        ClearModules();
    }
    Pending = false;
    TPackage::InternalUnload(freeHandle);
    FList.EvUninstalled.Send(*this);
}

void TDesignPackage::Release() {
    // Still in use: it gives up its own load and stays implicit for as long as the module is in
    // memory.
    if (!FRequiredBy.empty())
        return InternalUnload(false);
    // It has to stay listed, since ReloadPackages will load it again.
    if (FCompiling)
        return;
    // The two lists may hold the last references, so this one keeps the object alive until the
    // function ends.
    const Ref self = this;
    Unload();
    RemoveFromRequiredByLists();  // Not done yet if it was unloaded while others still required it.
    std::erase(FList.FUnloadedPackages, self);
    std::erase(FList.FPackages, self);
}

// TPackage::Load calls this before it loads a module afresh, so nothing registered by an earlier
// load lingers.
void TDesignPackage::Clear() {
    TPackage::Clear();
    FRequiredBy.clear();
    ClearModules();
}

TRegModule& TDesignPackage::AddModule(std::string_view unitName) {
    // The module lives on the heap, so the returned reference stays good as the list grows, until
    // the module is removed.
    return *FModules.emplace_back(std::make_unique<TRegModule>(unitName, this));
}

void TDesignPackage::RemoveModule(const TRegModule& module) {
    std::erase_if(FModules, [&](const auto& own) { return own.get() == &module; });
}

void TDesignPackage::ClearModules() {
    while (!FModules.empty())
        FModules.pop_back();
}

TRegModule* TDesignPackage::FindComponentModule(std::string_view className, std::string_view unitName) const {
    for (const auto& module : FModules)
        if (module->FindComponentClass(className, unitName))
            return module.get();
    return nullptr;
}

void TDesignPackages::Clear() {
    std::vector<Ref<TDesignPackage>> roots;
    // All packages must be marked before the first release, or installed ones would count as
    // wanted and stay. Only those that nobody requires are collected, later ones first: if B
    // requires A, just B is a root, and releasing B empties A's list and releases A as well.
    for (const auto& package : FPackages) {
        package->FUnloading = true;
        if (package->FRequiredBy.empty())
            roots.insert(roots.begin(), package);
    }
    // Packages that are not the IDE's go first. The loop walks roots because Release takes
    // packages out of FPackages.
    for (const bool ofIDE : {false, true})
        for (const auto& package : roots)
            if (package->OfIDE == ofIDE)
                Guarded([&] { package->Release(); });
}

Ref<TDesignPackage> TDesignPackages::FindPackage(std::string_view name) const {
    // The symbol file name falls back on the file's stem, so both "core.qpl" and "core" can find
    // core.qpl. The first match in list order wins.
    for (const auto& package : FPackages)
        if (SameText(package->Name(), name) || SameText(package->GetSymbolFileName(), name))
            return package;
    return nullptr;
}

Ref<TDesignPackage> TDesignPackages::FindPackage(const TLibraryModule& instance) const {
    auto found = std::ranges::find(FPackages, &instance, [](const auto& package) { return package->Handle(); });
    return found == FPackages.end() ? nullptr : *found;
}

TRegModule* TDesignPackages::FindComponentModule(std::string_view className, std::string_view unitName) const {
    for (const auto& package : FPackages)
        if (TRegModule* module = package->FindComponentModule(className, unitName))
            return module;
    return nullptr;
}

const TComponentClass* TDesignPackages::GetComponentClass(std::string_view className) {
    // The class may be in a package whose load was put off, so the search would miss it without
    // this.
    FinishPendingLoads();
    for (const auto& package : Items())
        if (const TComponentClass* componentClass = package->GetComponentClass(className))
            return componentClass;
    return nullptr;
}

bool TDesignPackages::LoadCustomModuleClass(std::string_view className, std::string_view designer) {
    FinishPendingLoads();
    return std::ranges::any_of(
        Items(), [&](const auto& package) { return package->LoadCustomModuleClass(className, designer); });
}

void TDesignPackages::LoadDelayLoadPackage(std::string_view name) {
    FinishPendingLoads();
    // A pending package is installed already, so DelayLoad would leave it as it is: what is used needs its code.
    if (auto package = FindPackage(name))
        package->Load();
}

int TDesignPackages::AddPendingLoads(std::function<void()> finish) {
    // The number is the handle for RemovePendingLoads, as std::function objects cannot be compared
    // with each other.
    FPendingLoads.emplace_back(++FPendingLoadsNumber, std::move(finish));
    return FPendingLoadsNumber;
}

void TDesignPackages::RemovePendingLoads(int number) {
    std::erase_if(FPendingLoads, [&](const auto& pending) { return pending.first == number; });
}

void TDesignPackages::FinishPendingLoads() {
    // What they load may ask for classes too; each takes itself off as its loads end, so they are run from a copy.
    if (FFinishingLoads || FPendingLoads.empty())
        return;
    // Makes a nested call return at once, and is reset even if one of the functions throws.
    const TScopedValue finishing(FFinishingLoads, true);
    for (const auto& [number, finish] : std::vector(FPendingLoads))
        finish();
}

void TDesignPackages::CollectForCompile(TDesignPackage& package) {
    const bool collected = std::ranges::count(FUnloadedPackages, Ref(&package)) > 0;
    // A package that is only there because others require it is not recorded, but its dependants
    // are still followed. A package stands before the dependants it leads to: with B requiring A,
    // the list is A, B.
    if (!collected && (package.GetInstalled() || package.FRequiredBy.empty()))
        FUnloadedPackages.push_back(&package);
    for (const std::string& name : package.FRequiredBy)
        if (auto dependent = FindPackage(name))
            CollectForCompile(*dependent);
}

void TDesignPackages::UnloadForCompile(TDesignPackage& package) {
    CollectForCompile(package);
    // A copy, since a Release set off by the unloading may erase from FUnloadedPackages.
    const auto unloading = FUnloadedPackages;
    const auto markCompiling = [&](bool compiling) {
        for (const auto& each : unloading)
            each->FCompiling = compiling;
    };
    // Must come before the first Unload. When B goes and leaves its requirement A without users, A
    // is released, and only the mark makes Release return early and keep A listed.
    markCompiling(true);
    // Takes the marks off even if an Unload throws.
    TFinally unmark([&] { markCompiling(false); });
    for (const auto& each : unloading)
        each->Unload();
}

void TDesignPackages::ReloadPackages(bool failSilently, bool updateStateOnly) {
    auto update = Updating(*this);
    // Emptied first, so a Release below erases from the member and not from the list being walked.
    // With updateStateOnly the packages are merely forgotten here and none is loaded.
    const auto unloaded = std::exchange(FUnloadedPackages, {});
    if (updateStateOnly)
        return;
    for (const auto& package : unloaded) {
        try {
            package->Load();
        } catch (...) {
            package->Release();
            if (!failSilently)
                HandleException();
        }
    }
    // One notice after all the loads, given even if some of them failed.
    if (!unloaded.empty())
        if (auto palette = Service<IOTAPaletteServices>())
            palette->Modified();
}

void TDesignPackages::GetHostPackages() {
    // The executable comes first, then the packages loaded at this moment; later loads are not
    // added.
    FHostPackages = {ExtractFileName(ExecutablePath())};
    for (const TLibraryModule* module : LoadedPackages())
        FHostPackages.push_back(ExtractFileName(module->FileName()));
}

void TDesignPackages::BeginUpdate() {
    // Only the outermost of nested updates sends: two begins and two ends give one event each.
    if (FUpdating++ == 0)
        EvBeginUpdate.Send();
}

void TDesignPackages::EndUpdate() {
    // A surplus end is ignored, so the count never falls below 0.
    if (FUpdating > 0 && --FUpdating == 0)
        EvEndUpdate.Send();
}

/// Never destroyed: the end of the process is too late to run the done routines of packages.
TDesignPackages& Packages() {
    static auto& packages = *new TDesignPackages;
    return packages;
}

namespace {

constexpr char ProfileSwitch[] = "--design-package-profile";
constexpr char FilesFollow[] = "--";

}  // namespace

TStrings PackageProfileArguments(const TPackageProfileRequest& request) {
    // The order is the switch, the cache file, the extra switches, "--" and the files.
    // ParsePackageProfileRequest reads the same order, so the two must change together.
    TStrings arguments{ProfileSwitch, request.CacheFile};
    arguments.insert(arguments.end(), request.Switches.begin(), request.Switches.end());
    arguments.push_back(FilesFollow);
    arguments.insert(arguments.end(), request.Files.begin(), request.Files.end());
    return arguments;
}

std::optional<TPackageProfileRequest> ParsePackageProfileRequest(const TStrings& arguments) {
    // Other command lines are no error and give nullopt; once the switch is there, a missing part
    // throws.
    if (arguments.empty() || arguments.front() != ProfileSwitch)
        return std::nullopt;
    TPackageProfileRequest request;
    if (arguments.size() < 2 || arguments[1].empty() || arguments[1] == FilesFollow)
        throw EConvertError(Format("%s needs the file to write the package cache into", ProfileSwitch));
    request.CacheFile = arguments[1];
    auto argument = arguments.begin() + 2;
    // Stops at the first "--", so a later one would count as a file. Without any, all the rest are
    // switches and the check for files below throws.
    for (; argument != arguments.end() && *argument != FilesFollow; ++argument)
        request.Switches.push_back(*argument);
    if (argument != arguments.end())
        request.Files.assign(argument + 1, arguments.end());
    if (request.Files.empty())
        throw EConvertError(Format("%s needs the design packages to load, after \"%s\"", ProfileSwitch, FilesFollow));
    return request;
}

void InitPakMgr() {
    const bool cacheDisabled = AppIniFile().ReadBool("Package Cache", "DisableAll") || FindCmdLineSwitch("nocache");
    ComponentPackageCache = cacheDisabled ? nullptr : &AppIniFile();
    PackageCacheReport = FindCmdLineSwitch("cachereport");

    Packages().EvInstalled.Add(
        [](TDesignPackage& package) { FileNotification(TOTAFileNotification::PackageInstalled, package.FileName()); });
    Packages().EvUninstalled.Add([](TDesignPackage& package) {
        FileNotification(TOTAFileNotification::PackageUninstalled, package.FileName());
    });
}

void DonePakMgr() {
    // Runs before the events are cleared, so the uninstalls that it causes are still announced.
    Packages().Clear();
    Packages().EvInstalled.Clear();
    Packages().EvUninstalled.Clear();
    ComponentPackageCache = nullptr;
}

}  // namespace tavrin
