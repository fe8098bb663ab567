#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/LibraryEditors.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/designpackages/PascalPackageFiles.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace pellam {
namespace {

using tavrin::TDesignPackage;
using tavrin::TRegModule;

/// The unit whose registration routine runs.
TRegModule* RegistrationModule = nullptr;
TEventBase::THandlerId BeforeDesignUse = 0;
/// The last group handed to a package: what it registers goes with it when it unloads.
int LastGroup = NoPackageGroup;

/// The component classes that registered packages own, by name: one name, one class.
struct TStreamingClass {
    std::string ClassName, PackageName;
    int Count = 0;
};
std::vector<TStreamingClass> StreamingClasses;

void RegisterStreamingClass(const std::string& className, const std::string& packageName) {
    auto found =
        std::ranges::find_if(StreamingClasses, [&](auto& each) { return SameText(each.ClassName, className); });
    if (found == StreamingClasses.end())
        return StreamingClasses.push_back({className, packageName, 1});
    if (TComponentPaletteManager::SamePackageName(found->PackageName, packageName)) {
        ++found->Count;
        return;
    }
    // The palette knows which package placed the class; its items are found by the class's name.
    if (auto services = Service<IOTAPaletteServices>())
        if (auto item = Supports<IOTAComponentPaletteItem>(services->GetBaseGroup()->FindItemByName(className, true)))
            if (const std::string owner = item->GetPackageName();
                !owner.empty() && !TComponentPaletteManager::SamePackageName(owner, packageName))
                throw EFilerError(
                    Format("Component %s can't be registered by package %s because it has already been registered by "
                           "package %s",
                           className, packageName, owner));
    throw EFilerError(Format("A class named %s already exists", className));
}

void UnregisterStreamingClass(const std::string& className) {
    auto found =
        std::ranges::find_if(StreamingClasses, [&](auto& each) { return SameText(each.ClassName, className); });
    if (found != StreamingClasses.end() && --found->Count <= 0)
        StreamingClasses.erase(found);
}

/// One component class that one unit registered, on the palette while it lives.
class TIDERegClass : public tavrin::TRegClass {
public:
    TIDERegClass(TComponentClassRef componentClass, std::string_view page, TRegModule& module)
        : FClass(std::move(componentClass)), FPackageName(module.Package()->GetDisplayName()) {
        RegisterStreamingClass(FClass->Name, FPackageName);
        ClassName = FClass->Name;
        UnitName = FClass->UnitName;
        Page = page;
        if (auto manager = ComponentPaletteManager())
            manager->ComponentRegistered(page, FClass, FPackageName, module.Package()->Info().Flags.Consumer());
    }
    ~TIDERegClass() override {
        UnregisterStreamingClass(ClassName);
        if (auto manager = ComponentPaletteManager())
            Guarded([&] {
                manager->ComponentUnregistered(ClassName, GetComponentClassGroupName(FClass.get()), FPackageName);
            });
    }

private:
    TComponentClassRef FClass;
    std::string FPackageName;
};

/// The unit's registration routine: exported under its symbol, or in the package's table of units.
void (*FindRegistrationProcedure(const TLibraryModule& library, std::string_view unitName))() {
    const std::string symbol = RegistrationSymbol(unitName);
    if (void* address = library.FindSymbol(symbol))
        return reinterpret_cast<void (*)()>(address);
    for (const TUnit& unit : library.Units())
        if (unit.Register && RegistrationSymbol(unit.Name) == symbol)
            return unit.Register;
    return nullptr;
}

/// The name that a package's registrations are kept under: its file's, as the package cache keys it.
std::string RegistrationKey(const TDesignPackage& package) {
    return ExtractFileName(package.FileName());
}

/// The classes by name, as the design library describes them; one it does not describe yet goes by its name.
std::vector<TComponentClassRef> ClassesNamed(const TStrings& classNames) {
    const auto designers = LoadedDesigners();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    std::vector<TComponentClassRef> result;
    for (const auto& name : classNames) {
        if (!IsValidIdent(name))
            throw EInvalidOperation(Format("%s is no class name", name));
        const TClassDescription* description = classes ? classes->FindClass(name) : nullptr;
        result.push_back(MakeComponentClass(description ? *description : TClassDescription{.Name = name}));
    }
    return result;
}

/// What the plug-in registries ask of the package loader.
class TDesignRegistrationHost : public IDesignRegistrationHost {
public:
    std::string RegisteringPackage() override {
        return RegistrationModule && RegistrationModule->Package() ? RegistrationKey(*RegistrationModule->Package())
                                                                   : std::string();
    }

    void RegisterComponents(std::string_view page, const TStrings& classNames) override {
        CheckLoading();
        pellam::RegisterComponents(page, ClassesNamed(classNames));
    }

    void RegisterNoIcon(const TStrings& classNames) override {
        CheckLoading();
        pellam::RegisterNoIcon(ClassesNamed(classNames));
    }

    void Registered(const TDesignRegistration& registration) override {
        auto* profile = TProfileData::Active();
        if (!profile)
            return;
        switch (registration.Kind) {
            case TDesignRegistrationKind::PropertyEditor:
                profile->RegisterPropertyEditor(registration.TypeName, registration.ClassName,
                                                registration.PropertyName, registration.EditorName);
                break;
            case TDesignRegistrationKind::ComponentEditor:
                profile->RegisterComponentEditor(registration.ClassName, registration.EditorName);
                break;
            case TDesignRegistrationKind::SelectionEditor:
                profile->RegisterSelectionEditor(registration.ClassName, registration.EditorName);
                break;
            case TDesignRegistrationKind::CustomModule:
                profile->RegisterCustomModule(registration.ClassName, registration.EditorName, ValidModules());
                break;
            case TDesignRegistrationKind::DesignUnits:
                profile->RegisterDesignUnits(registration.TypeName, registration.Names);
                break;
            default:
                // Components reach the profile through RegisterComponents; the rest is kept by the registries.
                break;
        }
    }

    void DesignUnitsChanged() override { tavrin::Packages().EvDesignUnitsChanged.Send(false); }

private:
    static void CheckLoading() {
        if (!RegistrationModule)
            throw EInvalidOperation("Components can be registered only while a design package loads");
    }
    /// Every designer designs a root of any class.
    static TValidModules ValidModules() {
        TValidModules modules;
        for (const auto& extension : DesignerExtensions())
            modules.emplace_back(extension, true);
        return modules;
    }
};

/// The mapping of design packages ahead of their loads, one after the other, on a kept worker, and the receiver of what
/// follows each, which outlives it. A kept worker is one that waits already: a thread made in a user's step would
/// wait there for the loader, which another thread's mapping holds.
class TMappingAside {
public:
    TMappingAside() = default;
    ~TMappingAside() {
        {
            const std::lock_guard lock(FMutex);
            // What was not mapped yet is left to the loads themselves.
            FJobs.clear();
        }
        // Before what it uses.
        FRunning.reset();
    }
    TMappingAside(const TMappingAside&) = delete;
    TMappingAside& operator=(const TMappingAside&) = delete;

    /// The job is handed whether the piece that runs it is asked to stop, as it is when the unit ends: a long one
    /// looks at it between its steps, so that the end waits for no more than one step.
    void Add(std::function<void(const std::function<bool()>& stopped)> job) {
        std::unique_ptr<TKeptJob> ended;
        const std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(job));
        if (std::exchange(FMapping, true))
            return;
        // The piece before has let go of the lock for good: its handle waits for no more than its return.
        ended = std::exchange(FRunning, SharedWorkers().Run("Package mapping", [this](const TKeptJob& piece) {
            const std::function<bool()> stopped = [&piece] { return piece.Terminated(); };
            while (auto next = Next(piece))
                next(stopped);
        }));
    }

    TObject Receiver;

private:
    /// The next job; null once none waits, or the unit ends.
    std::function<void(const std::function<bool()>&)> Next(const TKeptJob& piece) {
        const std::lock_guard lock(FMutex);
        if (FJobs.empty() || piece.Terminated()) {
            FMapping = false;
            return nullptr;
        }
        auto job = std::move(FJobs.front());
        FJobs.pop_front();
        return job;
    }

    std::mutex FMutex;
    std::deque<std::function<void(const std::function<bool()>&)>> FJobs;
    /// Whether a piece maps the jobs now; it takes those that come meanwhile.
    bool FMapping = false;
    std::unique_ptr<TKeptJob> FRunning;
};
std::unique_ptr<TMappingAside> MappingAside;

/// The design packages written in C++ that were registered from the cache and wait to be loaded.
std::vector<Ref<TIDEDesignPackage>> PendingPackages() {
    std::vector<Ref<TIDEDesignPackage>> pending;
    for (const auto& package : tavrin::Packages().Items())
        if (auto* own = dynamic_cast<TIDEDesignPackage*>(package.Get());
            own && !own->IsPascal() && own->Pending && !own->IsLoaded() && !own->FailedAsItStands())
            pending.emplace_back(own);
    return pending;
}

void LoadPending(TIDEDesignPackage& package) {
    // One removed from the list since it was handed to the turns stays as it is.
    if (package.Pending && !package.IsLoaded() &&
        tavrin::Packages().FindPackage(ExtractFileName(package.FileName())) == &package)
        // One that fails is named; the form opens with the others.
        Guarded([&] { package.Load(); });
}

/// Whether the file is a library of the IDE's own that is not mapped yet; one that cannot be read is left to its load.
bool MapsAside(const std::string& fileName) {
    try {
        return !fileName.empty() && !FindLoadedPackage(fileName) && FileExists(fileName) && !IsPascalPackage(fileName);
    } catch (const std::exception&) {
        return false;
    }
}

/// Has the libraries of the packages mapped aside in their order, so that a load that is asked for before their turns
/// finds them mapped and asks the system's loader nothing.
void MapLibrariesAhead(const std::vector<Ref<TIDEDesignPackage>>& packages) {
    if (!MappingAside)
        return;
    for (const auto& package : packages)
        if (const std::string fileName = package->FileName(); MapsAside(fileName))
            MappingAside->Add([fileName](const std::function<bool()>& /*stopped*/) {
                // Work done ahead only: what fails here is met, and told, by the load.
                try {
                    MapLibraryAhead(fileName);
                } catch (const std::exception&) {
                }
            });
}

/// Loads pending packages one in each turn of the event loop, each library mapped aside before its turn: those that a
/// package's load brings along, and, for a form that waits for the design library anyway, all of them, as the library
/// waits for them so that the form opens with their editors. Whoever asks for a component class meanwhile has the rest
/// loaded at once.
class TPendingTurns {
public:
    /// Holds the environment until the last has loaded.
    static void Start(designer::TDesignEnvironment& environment);
    /// Loads these too, after those that wait already.
    static void Add(const std::vector<Ref<TIDEDesignPackage>>& packages);
    /// Loads the rest now.
    static void Finish();
    static void Stop() { Current.reset(); }

    TPendingTurns()
        : FNumber(tavrin::Packages().AddPendingLoads([] {
              if (!LoadingInTurn)
                  Finish();
          })) {}
    ~TPendingTurns() {
        tavrin::Packages().RemovePendingLoads(FNumber);
        // The library that the waiting form asked for loads now, with what the packages registered.
        if (FEnvironment && LoadedFormDesignEnvironment() == FEnvironment)
            Guarded([&] { FEnvironment->Resume(); });
    }
    TPendingTurns(const TPendingTurns&) = delete;
    TPendingTurns& operator=(const TPendingTurns&) = delete;

private:
    static void Turn(int serial);
    static void PostTurn();
    void Hold(designer::TDesignEnvironment& environment) {
        FEnvironment = &environment;
        environment.Hold();
    }
    /// The first turn's library is mapped first, and those of the turns after it behind it.
    void StartTurns(const std::vector<Ref<TIDEDesignPackage>>& packages) {
        FPackages.assign(packages.rbegin(), packages.rend());
        PostTurn();
        MapLibrariesAhead({packages.begin() + 1, packages.end()});
    }
    /// Puts them before the next, so that they load after those that wait already.
    void Queue(const std::vector<Ref<TIDEDesignPackage>>& packages) {
        std::vector<Ref<TIDEDesignPackage>> added;
        for (const auto& package : packages)
            if (std::ranges::find(FPackages, package) == FPackages.end())
                added.push_back(package);
        FPackages.insert(FPackages.begin(), added.rbegin(), added.rend());
        MapLibrariesAhead(added);
    }

    /// A package is loading in a turn of its own: the rest is left to the turns that follow.
    static inline bool LoadingInTurn = false;
    static inline std::unique_ptr<TPendingTurns> Current;
    static inline int LastSerial = 0;

    /// A turn mapped aside for turns that ended since is not theirs to take.
    int FSerial = ++LastSerial;
    /// Those still to load, the next last.
    std::vector<Ref<TIDEDesignPackage>> FPackages;
    int FNumber;
    /// The one whose library waits for them; null while they only follow another package's load.
    designer::TDesignEnvironment* FEnvironment = nullptr;
};

void TPendingTurns::Start(designer::TDesignEnvironment& environment) {
    if (Current && Current->FEnvironment)
        return;
    auto pending = PendingPackages();
    if (Current) {
        // Those that follow a load already go on in turns: the rest join them, and the library waits for all.
        Current->Queue(pending);
        Current->Hold(environment);
        return;
    }
    if (pending.empty())
        return;
    Current = std::make_unique<TPendingTurns>();
    Current->Hold(environment);
    Current->StartTurns(pending);
}

void TPendingTurns::Add(const std::vector<Ref<TIDEDesignPackage>>& packages) {
    if (packages.empty())
        return;
    if (Current)
        return Current->Queue(packages);
    Current = std::make_unique<TPendingTurns>();
    Current->StartTurns(packages);
}

void TPendingTurns::PostTurn() {
    // The next package's library is mapped first, off the main thread; its turn starts its units.
    MapDesignPackageAside(Current->FPackages.back()->FileName(),
                          [serial = Current->FSerial] { Guarded([&] { Turn(serial); }); });
}

void TPendingTurns::Turn(int serial) {
    if (!Current || Current->FSerial != serial)
        return;
    const Ref<TIDEDesignPackage> next = std::move(Current->FPackages.back());
    Current->FPackages.pop_back();
    {
        const TScopedValue inTurn(LoadingInTurn, true);
        LoadPending(*next);
    }
    if (!Current)
        return;
    if (Current->FPackages.empty())
        return Stop();
    PostTurn();
}

void TPendingTurns::Finish() {
    // A load may bring more along: they load now too.
    while (Current && !Current->FPackages.empty()) {
        const Ref<TIDEDesignPackage> next = std::move(Current->FPackages.back());
        Current->FPackages.pop_back();
        LoadPending(*next);
    }
    Stop();
}

/// Whether the package's load is profiled and its profile may have to ask the form designer which units declare
/// the classes it names: a library kept from before is described, and the form designer's library is not mapped yet.
bool ProfileWaitsForTheFormDesigner(const std::string& fileName) {
    try {
        return !fileName.empty() && tavrin::PackageCacheEnabled() && !tavrin::FormDesignerMapped() &&
               !RegistersFromCache(*tavrin::ComponentPackageCache, fileName) && !FindLoadedPackage(fileName) &&
               FileExists(fileName) && !IsPascalPackage(fileName) && KeptDesignLibraryDescribed();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void MapDesignPackageAside(const std::string& fileName, std::function<void()> then) {
    // Its turn begins once the form designer's library is mapped too, as a form that opens waits for it, so that the
    // profile only starts the library, where reading it held the window.
    if (ProfileWaitsForTheFormDesigner(fileName))
        then = [then = std::move(then)] { tavrin::WhenFormDesignerMapped(then); };
    // What follows comes in a later turn all the same, as the turns that load packages one at a time count on.
    if (!MappingAside)
        return Post(nullptr, std::move(then));
    // The load's profile asks which units declare the classes it registers: before any library is in use, a kept
    // library's classes answer, read here rather than in the load's turn.
    auto* environment = LoadedFormDesignEnvironment();
    auto classesAhead = environment ? environment->KnownClassesAhead() : nullptr;
    const bool maps = MapsAside(fileName);
    if (!maps && !classesAhead)
        return Post(&MappingAside->Receiver, std::move(then));
    // Its load goes over the Pascal units of its group's folders for the classes its registration names: those of
    // its last load, and those that the packages loaded before it registered, are read with the library.
    TStrings folders;
    if (maps) {
        folders = NotedDesignUnitFolders();
        if (tavrin::PackageCacheEnabled())
            for (std::string& folder : CachedDesignUnitFolders(*tavrin::ComponentPackageCache, fileName))
                if (std::ranges::find(folders, folder) == folders.end())
                    folders.push_back(std::move(folder));
    }
    MappingAside->Add([receiver = &MappingAside->Receiver, fileName = maps ? fileName : std::string(),
                       folders = std::move(folders), classesAhead = std::move(classesAhead),
                       then = std::move(then)](const std::function<bool()>& stopped) {
        // Work done ahead only: what fails here is met, and told, by the load that follows. The IDE that ends waits
        // for the file being read, not for the folders.
        try {
            if (!fileName.empty()) {
                MapLibraryAhead(fileName);
                ReadDeclarationsAhead(folders, stopped);
            }
        } catch (const std::exception&) {
        }
        std::function<void()> keepClasses;
        try {
            if (classesAhead && !stopped())
                keepClasses = classesAhead();
        } catch (const std::exception&) {
        }
        Post(receiver, [keepClasses = std::move(keepClasses), then] {
            if (keepClasses)
                keepClasses();
            then();
        });
    });
}

bool LoadMapsOnTheMainThread(const std::string& fileName) {
    if (!MapsAside(fileName) || MappedAhead(fileName))
        return false;
    const bool answered = tavrin::ComponentPackageCache && RegistersFromCache(*tavrin::ComponentPackageCache, fileName);
    auto* library = tavrin::LoadedFormDesigner();
    return !answered || (library && !library->OpenDesigners().empty());
}

void InitDesignPackages() {
    MappingAside = std::make_unique<TMappingAside>();
    InstallDesignRegistrationHost(New<TDesignRegistrationHost>());
    ForceDemandLoadStateProc = [](int state) {
        if (auto* profile = TProfileData::Active())
            profile->ForceDemandLoadState(state);
    };
    EnableDemandLoadReportProc = [](bool detailed) {
        if (auto* profile = TProfileData::Active())
            profile->EnableDemandLoadReport(detailed);
    };
    BeforeDesignUse = tavrin::WhenFormDesignerLoads(
        [](designer::IFormDesignerLibrary& library) { library.SetBeforeDesign(LoadPendingDesignPackages); });
}

void DoneDesignPackages() {
    TPendingTurns::Stop();
    MappingAside.reset();
    tavrin::ForgetFormDesignerUse(std::exchange(BeforeDesignUse, 0));
    if (auto* library = tavrin::LoadedFormDesigner())
        library->SetBeforeDesign(nullptr);
    ForceDemandLoadStateProc = nullptr;
    EnableDemandLoadReportProc = nullptr;
    InstallDesignRegistrationHost(nullptr);
}

void LoadPendingDesignPackages() {
    // A form that opens while the design library is still to load waits for it: the packages load over turns of the
    // event loop meanwhile, and the library after them. One that opens with the library in use needs them now.
    if (auto* environment = LoadedFormDesignEnvironment(); environment && !environment->Ready())
        return TPendingTurns::Start(*environment);
    TPendingTurns::Finish();
    for (const auto& package : PendingPackages())
        LoadPending(*package);
}

TIDEDesignPackage::TIDEDesignPackage(std::string_view fileName, tavrin::TDesignPackages& list)
    : TProfiledPackage(fileName, list) {
    if (tavrin::PackageCacheEnabled())
        FProfileData = std::make_unique<TProfileData>(*this, *tavrin::ComponentPackageCache);
}

TIDEDesignPackage::~TIDEDesignPackage() = default;

void TIDEDesignPackage::CheckInstallable(const tavrin::TPackageInfo& info) const {
    if (info.Flags.RuntimeOnly())
        throw EPackageError(
            Format("Package %s can't be installed because it is not a design time package", FileName()));
    // A package with this IDE's start-up table and no flags in its information is one of the IDE's own packages or
    // plug-ins, built against this IDE: it names no producer.
    const bool builtForThisIDE = !info.FlagsNamed && HasPackageTable(FileName());
    if (!tavrin::CompatiblePackages.Has(info.Flags.Producer()) && !builtForThisIDE)
        throw EPackageError(
            Format("Package %s can't be installed because it was created with a different version of Sarvik or Halvery",
                   FileName()));
}

void TIDEDesignPackage::JoinDesignLibrary() {
    const auto info = tavrin::TPackageInfo::Read(FileName());
    CheckInstallable(info);
    // Refuses a package whose units cannot be found before the library is rebuilt without them.
    const auto units = PascalPackageUnits(FileName());
    SetFlags(info.Flags);
    SetSymbolFileName(info.SymbolFileName);
    SetRequires(info.Requires);
    FPascalUnits = info.Contains;
    // Its components' bitmaps lie beside its sources or its library, whether the components come from the cache or
    // from the design library.
    for (const auto& unit : units)
        AddPaletteIconFolder(unit.Directory);
    AddPaletteIconFolder(ExtractFilePath(FileName()));
    // Joined again after it was unloaded for a build: the library is rebuilt on its new code.
    const bool rebuilt = FPascal;
    FPascal = true;
    // Installed, though never loaded here: its code runs in the design library.
    Pending = true;
    List().EvInstalled.Send(*this);
    OfProject = true;
    OfIDE = IndexText(Name(), List().HostPackages()) >= 0;
    // What its units register reaches the package cache once the design library has loaded (RecordPascalPackages).
    List().EvDesignUnitsChanged.Send(rebuilt);
}

bool TIDEDesignPackage::IsPascalFile() const {
    return FPascal || (!IsLoaded() && FileExists(FileName()) && IsPascalPackage(FileName()));
}

void TIDEDesignPackage::Load() {
    if (IsLoaded() && GetInstalled())
        return;
    if (IsPascalFile()) {
        if (!Pending)
            return JoinDesignLibrary();
        // Registered from the cache: what is used of it needs its code, which the design library holds. It is on its
        // way; the cache answers for the package until it is in use, and the forms open when it is.
        if (auto* environment = FormDesignEnvironment())
            environment->Require();
        return;
    }
    // Told of once already: until its file changes or it is installed again, the cache goes on answering for it.
    if (FailedAsItStands())
        return;
    try {
        LoadLibrary();
    } catch (...) {
        FFailedAge = FileAge(FileName());
        throw;
    }
}

void TIDEDesignPackage::LoadThen(std::function<void()> then) {
    const auto loadThen = [](TIDEDesignPackage& package, const std::function<void()>& then) {
        package.Load();
        // The load of one that failed before, from a file that is as it was then, returns without loading it: what
        // needs its code is told so, where a stand-in's command ran the stand-in again and again.
        if (!package.IsLoaded())
            throw Exception(Format("The package %s could not be loaded", package.GetDisplayName()));
        then();
    };
    if (IsLoaded() || !MapsAside(FileName()))
        return loadThen(*this, then);
    MapDesignPackageAside(FileName(), [self = Ref<TIDEDesignPackage>(this), then = std::move(then), loadThen] {
        Guarded([&] {
            // One removed meanwhile is not loaded again.
            if (tavrin::Packages().FindPackage(ExtractFileName(self->FileName())).Get() == self.Get())
                loadThen(*self, then);
        });
    });
}

void TIDEDesignPackage::MapAhead() {
    if (Pending && !IsLoaded() && !FailedAsItStands())
        MapLibrariesAhead({Ref<TIDEDesignPackage>(this)});
}

bool TIDEDesignPackage::FailedAsItStands() const {
    return FFailedAge && *FFailedAge == FileAge(FileName());
}

void TIDEDesignPackage::LoadLibrary() {
    // The palette's views fill the palette once, after the whole load. The tool that the user picked is picked again
    // once the registration routines have run: an item of this package that the cache stood for is back by then.
    const TPaletteUpdate update;
    TKeptTool picked;
    TFinally repick([&] { picked.Restore(); });
    const TScopedValue loading(FLoading, true);
    TDesignPackage::Load();
    try {
        CheckInstallable(Info());
    } catch (...) {
        Unload();
        throw;
    }
    try {
        LoadRequiredDesignPackages();
    } catch (...) {
        Unload();
        throw;
    }
    Pending = false;
    {
        if (Group == NoPackageGroup)
            Group = ++LastGroup;
        const TScopedValue group(CurrentGroup, Group);
        // A package loaded by another's registration routine hands the registering back to the other.
        const TScopedValue registering(RegistrationModule, RegistrationModule);
        if (FProfileData)
            FProfileData->BeginProfile();
        TFinally endProfile([&] {
            if (FProfileData)
                FProfileData->EndProfile();
        });
        const TStrings& units = Info().Contains;
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
            RegistrationModule = &AddModule(*unit);
            if (auto procedure = FindRegistrationProcedure(*Handle(), *unit))
                tavrin::CallRegistrationProcedure(procedure, "Register", CapitalizedUnitName(*unit), FileName());
        }
        List().EvInstalled.Send(*this);
        OfProject = true;
        OfIDE = IndexText(Name(), List().HostPackages()) >= 0;
    }
    IncrementPackageLoadCount();
    if (FProfileData) {
        FProfileData->SavePackageCache(*tavrin::ComponentPackageCache, true);
        // Each maps its library in a turn of its own, aside, which took as long as the rest of its load: this load
        // returns first, and a caller that needs their classes meanwhile has them loaded at once.
        std::vector<Ref<TIDEDesignPackage>> intersecting;
        for (const auto& package : FProfileData->IntersectingPackageGroups())
            if (auto* own = dynamic_cast<TIDEDesignPackage*>(package.Get()))
                intersecting.emplace_back(own);
        TPendingTurns::Add(intersecting);
    }
}

void TIDEDesignPackage::DelayLoad() {
    if (GetInstalled())
        return;
    if (!FProfileData || !FProfileData->GetCanDemandLoad())
        return Load();
    // While a form is designed its editors are needed at once. Whether it is a Pascal package is read from its file,
    // once.
    const bool pascal = IsPascalFile();
    if (auto* library = tavrin::LoadedFormDesigner(); !pascal && library && !library->OpenDesigners().empty())
        return Load();
    FProfileData->RegisterComponentCache();
    if (pascal) {
        // Its components are on the palette before the design library that holds them has loaded; they get their
        // classes when it does.
        try {
            JoinDesignLibrary();
        } catch (...) {
            FProfileData->UnregisterComponentCache();
            throw;
        }
        return;
    }
    Pending = true;
    // What it requires learns of it as if it were loaded, so that it is not released from under it.
    AddToRequiredByLists();
    List().EvInstalled.Send(*this);
    OfProject = true;
    OfIDE = IndexText(Name(), List().HostPackages()) >= 0;
}

void TIDEDesignPackage::LoadRequiredDesignPackages() {
    for (const std::string& requirement : Info().Requires) {
        const std::string name = HasExtension(requirement, ".qpl") ? requirement : requirement + ".qpl";
        if (auto known = List().FindPackage(name)) {
            if (!known->Info().Flags.RuntimeOnly())
                known->Load();
            continue;
        }
        // A package beside this one, else one of the IDE's.
        const std::string beside = FileSearch(name, ExtractFilePath(FileName()));
        bool runtimeOnly = true;
        try {
            runtimeOnly = tavrin::TPackageInfo::Read(beside.empty() ? name : beside).Flags.RuntimeOnly();
        } catch (const std::exception&) {
        }
        if (!runtimeOnly)
            try {
                LoadDesignPackage(beside.empty() ? name : beside);
            } catch (const std::exception&) {
            }
    }
}

Ref<TDesignPackage> TIDEDesignPackage::CreateCustomPackage(std::string_view fileName, std::string_view searchPath) {
    std::string path(fileName);
    if (ExtractFilePath(fileName).empty())
        if (std::string found = FileSearch(fileName, searchPath); !found.empty())
            path = ExpandFileName(found);
    return List().Create<TIDEDesignPackage>(path);
}

void TIDEDesignPackage::RegisterLibraryEditors(const TLibraryRegistrations& registrations) {
    UnregisterDesignPackage(RegistrationKey(*this));
    // The wizards of the library before go with it.
    for (const auto& idString : std::exchange(FLibraryWizards, {}))
        tavrin::UnregisterWizard(idString);
    if (registrations.Empty())
        return;
    // They belong to this package, as if its registration routines ran here.
    tavrin::TRegModule module(Name(), this);
    const TScopedValue registering(RegistrationModule, &module);
    if (Group == NoPackageGroup)
        Group = ++LastGroup;
    const TScopedValue group(CurrentGroup, Group);
    RegisterLibraryItems(registrations, ExtractFilePath(FileName()));
    for (const auto& wizard : registrations.Wizards)
        FLibraryWizards.push_back(wizard.IDString);
}

void TIDEDesignPackage::UnregisterDesignItems() {
    for (const auto& idString : std::exchange(FLibraryWizards, {}))
        tavrin::UnregisterWizard(idString);
    // Its Pascal units leave the design library with it.
    if (UnregisterDesignPackage(RegistrationKey(*this)))
        List().EvDesignUnitsChanged.Send(false);
}

void TIDEDesignPackage::FreeGroup() {
    if (Group == NoPackageGroup)
        return;
    // Wizards, key bindings and whatever else the registries keep of its registration go.
    NotifyGroupChange().Send(std::exchange(Group, NoPackageGroup));
}

void TIDEDesignPackage::ClearModules() {
    const TPaletteUpdate update;
    // The tool that the user picked goes only with its item: one of another package stays picked. A load sees to it
    // itself, once its registration routines have put back what they register.
    std::optional<TKeptTool> picked;
    if (!FLoading)
        picked.emplace();
    TDesignPackage::ClearModules();
    UnregisterDesignItems();
    UnregisterComponentCache();
    if (picked)
        picked->Restore();
}

void TIDEDesignPackage::UnregisterComponentCache() {
    // Without the package cache there is no profile, and so nothing registered from it.
    if (!FProfileData)
        return;
    const bool linkedFromCache = FProfileData->CacheRegistered() && !IsLoaded() && !FProfileData->DesignUnits().empty();
    FProfileData->UnregisterComponentCache();
    // The units that the cache had the design library link for it leave with it.
    if (linkedFromCache)
        List().EvDesignUnitsChanged.Send(false);
}

Ref<TDesignPackage> LoadDesignPackage(std::string_view fileName) {
    auto update = Updating(tavrin::Packages());
    Ref<TDesignPackage> package = tavrin::Packages().FindPackage(ExtractFileName(fileName));
    if (!package) {
        tavrin::TScopedTimer timer(fileName, "Design Package Load");
        package = tavrin::Packages().Create<TIDEDesignPackage>(fileName);
        try {
            package->DelayLoad();
        } catch (...) {
            Guarded([&] { package->Release(); });
            throw;
        }
    } else if (!package->GetInstalled()) {
        package->DelayLoad();
    }
    return package;
}

void RegisterComponents(std::string_view page, const std::vector<TComponentClassRef>& classes) {
    const TPaletteUpdate update;
    if (RegistrationModule)
        for (const auto& componentClass : classes)
            if (componentClass)
                RegistrationModule->AddClass(std::make_unique<TIDERegClass>(componentClass, page, *RegistrationModule));
    if (auto profile = TProfileData::Active())
        profile->RegisterComponents(page, classes);
}

void RegisterNoIcon(const std::vector<TComponentClassRef>& classes) {
    if (auto profile = TProfileData::Active())
        profile->RegisterNoIcon(classes);
    RegisterComponents("", classes);
}

}  // namespace pellam
