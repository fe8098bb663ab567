#include "pellam/packages/designpackages/PascalPackages.h"

#include <algorithm>
#include <utility>

#include "base/Encodings.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Json.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/StringList.h"
#include "compiler/SourceSet.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/LibraryEditors.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

bool Loaded = false;
int UpdateDepth = 0;
bool UpdatePending = false, PendingRebuilt = false;
/// The holds under way, and whether the environment waits for their end.
int HoldDepth = 0;
bool EnvironmentHeld = false;
/// The units that left the design library's list with their packages, while the library in use may still hold them.
TStrings LeavingUnits;

bool SameUnits(const std::vector<ormic::TDesignUnit>& one, const std::vector<ormic::TDesignUnit>& other) {
    return std::ranges::equal(one, other, [](const auto& a, const auto& b) {
        return SameText(a.Name, b.Name) && a.Directory == b.Directory && a.Registers == b.Registers &&
               SameText(a.Package, b.Package);
    });
}

/// The installed Pascal packages, in the list's order.
std::vector<TIDEDesignPackage*> InstalledPascalPackages() {
    std::vector<TIDEDesignPackage*> packages;
    for (const auto& package : tavrin::Packages().Items())
        if (auto* own = dynamic_cast<TIDEDesignPackage*>(package.Get()); own && own->IsPascal() && own->GetInstalled())
            packages.push_back(own);
    return packages;
}

/// What the installed Pascal packages' units registered in the library that was loaded beside their components.
void RegisterPascalEditors(std::string_view registrations) {
    const TJsonValue document = registrations.empty() ? TJsonValue() : ParseJson(registrations);
    for (TIDEDesignPackage* package : InstalledPascalPackages()) {
        TLibraryRegistrations registered;
        for (const auto& table : document["packages"].Items())
            if (SameText(table["package"].Text(), package->Name()))
                for (const auto& unit : table["units"].Items())
                    ReadLibraryRegistrations(unit, registered);
        Guarded([&] { package->RegisterLibraryEditors(registered); });
    }
    // A wizard chosen while its package was registered from the cache runs now that its code is there.
    RunAwaitedWizard();
}

/// Each library that loads registered the Pascal packages' components and editors anew.
class TLibraryWatch : public IDesignNotification {
public:
    void ClassesChanged(const Ref<IDesignClasses>& classes) override {
        auto* library = tavrin::LoadedFormDesigner();
        const std::string registrations = library ? library->DesignLibraryRegistrations() : std::string();
        if (classes)
            RegisterPascalEditors(registrations);
        if (!classes || !tavrin::PackageCacheEnabled())
            return;
        RecordPascalPackages(registrations, classes.Get());
    }
};

int WatchIndex = -1;
TEventBase::THandlerId UnitsChangedId = 0;

/// What the default project options leave out: with no project loaded yet, the IDE's packages are those of a new
/// project, so that one unticked in Install Packages with no project open stays out at the next start.
TStrings DefaultExcludedPackages() {
    const auto personalities = PersonalityServices();
    const auto defaults =
        personalities ? personalities->FindTrait<tavrin::IDefaultOptionsTrait>(sSarvikPersonality) : nullptr;
    const auto options =
        defaults ? Supports<tavrin::ISetExcludedPackagesOptions>(defaults->GetDefaultProjectOptions()) : nullptr;
    return options ? options->GetExcludedPackageList() : TStrings();
}

}  // namespace

TComponentPaletteManager::TClassPackage PascalPackageOfClass(const TClassDescription& componentClass) {
    for (const TIDEDesignPackage* package : InstalledPascalPackages())
        if (IndexText(componentClass.UnitName, package->PascalUnits()) >= 0)
            return {package->GetDisplayName(), package->Info().Flags.Consumer()};
    return {.Gone = IndexText(componentClass.UnitName, LeavingUnits) >= 0};
}

void RecordPascalPackages(std::string_view registrations, IDesignClasses* classes) {
    TRegistryIniFile* cache = tavrin::ComponentPackageCache;
    if (!cache)
        return;
    const auto packages = InstalledPascalPackages();
    if (packages.empty())
        return;
    const TJsonValue document = registrations.empty() ? TJsonValue() : ParseJson(registrations);
    const auto tableOf = [&](const TIDEDesignPackage& package) -> const TJsonValue* {
        for (const auto& table : document["packages"].Items())
            if (SameText(table["package"].Text(), package.Name()))
                return &table["units"];
        return nullptr;
    };
    // A load of the design library is a load of every package in it: each entry is written once for it.
    IncrementPackageLoadCount();
    for (TIDEDesignPackage* package : packages)
        if (TProfileData* profile = package->Profile()) {
            profile->RecordDesignLibrary(tableOf(*package), classes);
            profile->SavePackageCache(*cache, true);
        }
}

void InitPascalPackages() {
    InitLibraryEditors();
    UnitsChangedId = tavrin::Packages().EvDesignUnitsChanged.Add([](bool rebuilt) { UpdateDesignLibrary(rebuilt); });
    if (auto* manager = ComponentPaletteManager()) {
        manager->SetClassPackageEvent(PascalPackageOfClass);
        if (auto designers = LoadedDesigners(); designers && designers->GetClasses())
            manager->RegisterClasses(designers->GetClasses()->GetClasses());
    }
    // After the palette's own watch, so that the components are on it when the cache is written.
    WatchIndex = RegisterDesignNotification(New<TLibraryWatch>());
}

void DonePascalPackages() {
    DoneLibraryEditors();
    tavrin::Packages().EvDesignUnitsChanged.Remove(std::exchange(UnitsChangedId, 0));
    UnregisterDesignNotification(WatchIndex);
    WatchIndex = -1;
    if (auto* manager = ComponentPaletteManager())
        manager->SetClassPackageEvent({});
}

std::vector<ormic::TDesignUnit> InstalledPascalUnits() {
    // The known packages but those that are in the list and not installed, such as the ones a project leaves out;
    // once the project's packages are loaded, one that is not in the list was released, or left out, or failed.
    // Then the Pascal packages installed but not known yet, while they are being installed.
    const tavrin::TOptionsPackageList& known = tavrin::EnvironmentOptions().KnownPackages();
    const TStrings excluded = Loaded ? TStrings() : DefaultExcludedPackages();
    TStrings files;
    for (int index = 0; index < known.GetCount(); ++index) {
        const std::string& file = known.GetFile(index);
        const auto package = tavrin::Packages().FindPackage(ExtractFileName(file));
        if (known.IsDisabled(index))
            continue;
        if (package ? package->GetInstalled() : !Loaded && std::ranges::find(excluded, file) == excluded.end())
            files.push_back(file);
    }
    for (const auto& package : tavrin::Packages().Items())
        if (const auto* own = dynamic_cast<const TIDEDesignPackage*>(package.Get());
            own && own->IsPascal() && own->GetInstalled() && std::ranges::find(files, own->FileName()) == files.end())
            files.push_back(own->FileName());
    std::vector<ormic::TDesignUnit> units;
    for (const auto& file : files) {
        try {
            if (!FileExists(file) || !IsPascalPackage(file))
                continue;
            for (auto& unit : PascalPackageUnits(file))
                if (std::ranges::none_of(units, [&](const auto& each) { return SameText(each.Name, unit.Name); }))
                    units.push_back(std::move(unit));
        } catch (const std::exception&) {
        }
    }
    // The units of the class libraries that design packages written in C++ bring along, package by package: those
    // that a loaded one registered, and those that the cache keeps for one registered from it, whose library is not
    // loaded before its code is needed.
    const auto add = [&](const TDesignUnit& unit) {
        if (std::ranges::none_of(units, [&](const auto& each) { return SameText(each.Name, unit.Name); }))
            units.push_back(unit);
    };
    const auto registered = RegisteredDesignUnits();
    for (const auto& package : tavrin::Packages().Items())
        if (const auto* own = dynamic_cast<const TIDEDesignPackage*>(package.Get()); own && !own->IsPascal()) {
            if (own->IsLoaded()) {
                for (const auto& unit : registered)
                    if (SameText(unit.Package, own->Name()))
                        add(unit);
            } else if (own->Pending && own->Profile() && own->Profile()->CacheRegistered()) {
                for (const auto& unit : own->Profile()->DesignUnits())
                    add(unit);
            }
        }
    for (const auto& unit : registered)
        add(unit);
    return units;
}

void ProjectPackagesLoaded() {
    Loaded = true;
}

void UpdateDesignLibrary(bool rebuilt) {
    // The system ends the session: the projects close and their packages go, but nothing will be designed again,
    // and a build would hold up the end by seconds.
    if (tavrin::SessionEnding)
        return;
    if (UpdateDepth > 0) {
        UpdatePending = true;
        PendingRebuilt = PendingRebuilt || rebuilt;
        return;
    }
    // Until the form designer loads there is no library to build anew: it is built of the units installed then.
    auto* environment = LoadedFormDesignEnvironment();
    if (!environment)
        return;
    auto units = InstalledPascalUnits();
    const auto listed = [&](const std::string& name) {
        return std::ranges::any_of(units, [&](const auto& unit) { return SameText(unit.Name, name); });
    };
    for (const auto& unit : environment->Units())
        if (!listed(unit.Name) && IndexText(unit.Name, LeavingUnits) < 0)
            LeavingUnits.push_back(unit.Name);
    std::erase_if(LeavingUnits, listed);
    const bool changed = rebuilt || !SameUnits(units, environment->Units());
    if (changed)
        environment->SetUnits(std::move(units));
    // The palette follows the packages at once: the components of those that went leave it now, rather than when
    // the library built without them is in use, seconds later.
    if (auto* manager = ComponentPaletteManager(); manager && changed)
        if (auto designers = LoadedDesigners(); designers && designers->GetClasses())
            manager->RegisterClasses(designers->GetClasses()->GetClasses());
}

TDesignLibraryUpdate::TDesignLibraryUpdate() {
    ++UpdateDepth;
}

TDesignLibraryUpdate::~TDesignLibraryUpdate() {
    if (--UpdateDepth > 0 || !UpdatePending)
        return;
    const bool rebuilt = PendingRebuilt;
    UpdatePending = PendingRebuilt = false;
    Guarded([&] { UpdateDesignLibrary(rebuilt); });
}

TDesignLibraryHold::TDesignLibraryHold() : FUpdate(std::in_place) {
    if (HoldDepth++ == 0)
        if (auto* environment = LoadedFormDesignEnvironment())
            HoldNewDesignEnvironment(*environment);
}

TDesignLibraryHold::~TDesignLibraryHold() {
    // The units that the loads left reach the environment before it goes on.
    FUpdate.reset();
    if (--HoldDepth > 0 || !std::exchange(EnvironmentHeld, false))
        return;
    if (auto* environment = LoadedFormDesignEnvironment())
        Guarded([&] { environment->Resume(); });
}

void HoldNewDesignEnvironment(designer::TDesignEnvironment& environment) {
    if (HoldDepth == 0 || EnvironmentHeld)
        return;
    environment.Hold();
    EnvironmentHeld = true;
}

}  // namespace pellam
