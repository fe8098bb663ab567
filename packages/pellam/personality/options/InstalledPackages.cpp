#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Threads.h"
#include "controls/CategoryButtons.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "pellam/packages/designpackages/PascalPackageFiles.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProfileAside.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/dialogs/GalBrow.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

void SaveDisabledPackages() {
    if (TOptionsPackageList& disabled = EnvironmentOptions().DisabledPackages(); disabled.Modified())
        disabled.Save(AppIniFile(), "Disabled Packages");
}

/// Keeps the Tool Palette as it is while packages load under the menu whose opening released them: a context menu
/// may stand over the palette, and the components that came show once that menu has closed and no other menu or
/// caption of the palette is open (a refresh would drop the caption being edited), so that nothing moves beneath what
/// the user is about to click or type. What came meanwhile then shows at once, and what loads later as it comes.
class TPaletteStill : public QObject {
public:
    explicit TPaletteStill(QWidget& menu)
        : QObject(QCoreApplication::instance()), FServices(Service<IOTAPaletteServices>()) {
        if (FServices)
            FServices->BeginUpdate();
        Watch(menu);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            Done();
        }
        return false;
    }

private:
    /// Ends once the user is done with it; a menu freed while it shows is done with too.
    void Watch(QWidget& busy) {
        busy.installEventFilter(this);
        FWatched = Connect(&busy, &QObject::destroyed, this, [this] { Done(); });
    }

    void Done() {
        disconnect(std::exchange(FWatched, {}));
        // Once it is gone: another menu below it may still be open.
        Post(&FReceiver, [this] { Guarded([this] { End(); }); });
    }

    void End() {
        if (QWidget* busy = UserBusy())
            return Watch(*busy);
        if (const auto services = std::exchange(FServices, nullptr))
            services->EndUpdate();
        deleteLater();
    }

    static QWidget* UserBusy() {
        if (QWidget* menu = QApplication::activePopupWidget())
            return menu;
        const tavrin::TToolForm* palette = tavrin::ToolForm();
        return palette ? palette->Palette().CategoryEditor() : nullptr;
    }

    Ref<IOTAPaletteServices> FServices;
    QMetaObject::Connection FWatched;
    TObject FReceiver;
};

/// The default design packages that the package cache has no entry for: on a user's first start, or after a
/// package's library changed. Loaded only to learn what they register, they would map the form designer and what it
/// pulls in into an IDE that may never show a form; a package that needs nothing of the designer loads as before. So
/// what they register is learnt in a process of its own (`TProfileAside`) once the user opens a menu (the main menu,
/// where their commands and the gallery of their wizards are, or a context menu, as the Tool Palette's) or has left
/// the IDE alone for a while, and they are registered from the cache it wrote, which is written to the settings at
/// once, so that the next start registers them from it too. Those that something needs meanwhile (a component class,
/// a package's code, the form designer) load one in each turn of the event loop, as do those that the process could
/// not learn when something needs them, and those that the cache cannot stand in for (they add to the IDE's menus, say)
/// once they are learnt; without the program that learns them, they load so once it would have run.
class THeldPackages : public QObject {
public:
    explicit THeldPackages(TStrings files);
    ~THeldPackages() override;
    THeldPackages(const THeldPackages&) = delete;
    THeldPackages& operator=(const THeldPackages&) = delete;

    /// Whether the file is among those still to load.
    bool Holds(std::string_view file) const;
    /// Has what they register learnt in a process of its own, once.
    void Profile();
    /// Begins to load them over turns of the event loop.
    void Release();
    /// Loads the rest now.
    void Finish();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Registers from the cache those that the process learnt; the others wait until they are needed.
    void Profiled(const TProfileAsideResult& result);
    void PostTurn();
    /// Loads the next; answers whether any was left. The last turn ends the hold.
    bool LoadNext();

    /// How long the user leaves the IDE alone before they are learnt.
    static constexpr TMilliseconds Quiet{5000};

    TObject FReceiver;
    /// Those still to load, the next first.
    TStrings FFiles;
    TTimer FQuiet{[this] { Profile(); }};
    bool FReleased = false;
    int FLoadsBefore;
    /// The design library waits while they load in turns, so that a form opens with their editors.
    std::optional<TDesignLibraryHold> FLibraryHold;
    /// File > New > Other asked for while they are held or loading: it opens once they are all in, so that their
    /// wizards are there and nothing arrives beneath the user's click.
    std::function<void()> FOpenNewItems;
    int FPendingNumber;
    TEventBase::THandlerId FDesignerUse = 0;
    /// The process has run: what it could not learn loads here when it is needed.
    bool FProfiled = false;
    std::unique_ptr<TProfileAside> FProfile;
};

std::unique_ptr<THeldPackages> HeldPackages;

/// The default packages are loading: the held ones count as disabled meanwhile.
bool LoadingDefaults = false;

/// Whose list the design packages loaded last were: none yet, the default options', or a project's.
enum class TLoadedList { None, Defaults, Project };
TLoadedList LoadedList = TLoadedList::None;

std::optional<TObject> Listener;

/// Whether the main window has shown: a project that opens with the IDE, before the window's first paint, loads its
/// packages at once as it did before, since nobody is kept waiting by them yet.
bool WindowShown = false;

/// A package is loading in a turn of its own: finishing the loads from within it is left to the turns that follow.
bool LoadingInTurn = false;

/// Package loads that go on over turns of the event loop: the design library waits for them, and whoever asks for a
/// component class meanwhile has them finished at once.
class TLoadTurns {
public:
    TLoadTurns(std::function<void()> finish, int loadsBefore)
        : LoadsBefore(loadsBefore), FNumber(Packages().AddPendingLoads([finish = std::move(finish)] {
              if (!LoadingInTurn)
                  finish();
          })) {}
    ~TLoadTurns() { Packages().RemovePendingLoads(FNumber); }
    TLoadTurns(const TLoadTurns&) = delete;
    TLoadTurns& operator=(const TLoadTurns&) = delete;

    /// How many packages had loaded before the first turn: the package cache is written when more have since.
    const int LoadsBefore;

private:
    TDesignLibraryHold FHold;
    int FNumber;
};

/// Those of a new project, while no project is open.
std::optional<TLoadTurns> DefaultTurns;

/// The default options that the start's reading of them and the default packages' turns after it load from, read once
/// for all of them: each reading builds the options anew from the defaults, which only their save changes (the pages
/// that edit them write through options of their own), so they are read again once the defaults have been saved.
struct TTurnsDefaults {
    Ref<ICustomProjectOptions> Options;
    int Saves = 0;
};
std::optional<TTurnsDefaults> TurnsDefaults;

Ref<ICustomProjectOptions> DefaultsOfTheTurns() {
    if (!TurnsDefaults || TurnsDefaults->Saves != TProjOptsManager::DefaultSaves())
        TurnsDefaults = TTurnsDefaults{DefaultProject->GetPersonalityDefaultOptions(sSarvikPersonality),
                                       TProjOptsManager::DefaultSaves()};
    return TurnsDefaults->Options;
}

void EndDefaultTurns() {
    DefaultTurns.reset();
    TurnsDefaults.reset();
}

/// The design library waits for the turn after the command that opened a project whose packages loaded at once:
/// loading it for the project's form followed the command, which made the project, its form and its editor, in one
/// stretch. Its packages' turns hold it themselves.
std::optional<TDesignLibraryHold> CommandHold;

void HoldDesignLibraryForATurn() {
    if (CommandHold)
        return;
    CommandHold.emplace();
    QTimer::singleShot(1, QCoreApplication::instance(), [] { Guarded([] { CommandHold.reset(); }); });
}

void LoadDefaultPackages(bool inTurn = true);
void KeepPackageCache();

void FinishDefaultTurns() {
    while (DefaultTurns)
        LoadDefaultPackages(false);
}

/// With no project open the IDE has the packages of a new project: the known ones less what the default options
/// leave out. Nothing happens while a project is open or those are loaded already. The packages that load from
/// their files load one in each turn of the event loop, so that the window stays live however many there are; the
/// last turn loads the list as a whole, which finds them loaded and settles the palette and what is not needed.
void LoadDefaultPackages(bool inTurn) {
    if (MainProjectGroup().GetItemCount() > 0 || LoadedList == TLoadedList::Defaults || !DefaultProject ||
        !DefaultProject->SupportsDefaultOptions(sSarvikPersonality)) {
        EndDefaultTurns();
        return;
    }
    const TScopedValue loadingDefaults(LoadingDefaults, true);
    const auto options = DefaultsOfTheTurns();
    auto* defaults = dynamic_cast<TProjectOptions*>(options.Get());
    if (!defaults) {
        EndDefaultTurns();
        return;
    }
    const int loadsBefore = DefaultTurns ? DefaultTurns->LoadsBefore : PackageLoadCount();
    bool loaded = false;
    {
        const TScopedValue loadingInTurn(LoadingInTurn, true);
        loaded = defaults->Manager().LoadNextPackage(inTurn);
    }
    if (loaded) {
        if (!DefaultTurns)
            DefaultTurns.emplace(FinishDefaultTurns, loadsBefore);
        // The finish loads the rest itself, one after another on this thread: a mapping asked aside for the next one
        // would map, beside it, the library that this thread is about to load and hold the loader while it does.
        if (!inTurn)
            return;
        // On a timer rather than posted, so that the input that came meanwhile is served before the next one. The
        // library of the package that the turn loads is mapped aside first, as a project's turns have it.
        MapDesignPackageAside(defaults->Manager().NextPackage(), [] {
            QTimer::singleShot(1, QCoreApplication::instance(), [] {
                if (Listener)
                    Guarded([] { LoadDefaultPackages(); });
            });
        });
        return;
    }
    defaults->Manager().LoadPackages();
    EndDefaultTurns();
    // The last turn finds the packages of the turns before loaded already: what they registered is written here, so
    // that a start that ends soon after, as a kill ends it, does not leave the next one to load them again.
    if (PackageLoadCount() != loadsBefore && tavrin::ComponentPackageCache)
        KeepPackageCache();
}

/// What the packages that loaded registered is written at once, so that the next start registers them from the cache
/// even when this one ends soon after, as a crash or a kill ends it.
void KeepPackageCache() {
    // Written aside, without a word if it fails: a file that cannot be written was reported at start-up, and the
    // settings are tried again once the IDE is idle. While the settings' own write runs, this one follows it.
    tavrin::ComponentPackageCache->Store().FlushAside(nullptr, {});
}

THeldPackages::THeldPackages(TStrings files)
    : FFiles(std::move(files)), FLoadsBefore(PackageLoadCount()), FPendingNumber(Packages().AddPendingLoads([this] {
          if (!LoadingInTurn)
              Finish();
      })) {
    QCoreApplication::instance()->installEventFilter(this);
    FQuiet.StartOnce(Quiet);
    tavrin::SetNewItemsGate([this](std::function<void()> open) {
        FOpenNewItems = std::move(open);
        // The gallery opens once their wizards are in, from the cache or from their libraries.
        if (FProfiled)
            Release();
        else
            Profile();
    });
    FDesignerUse = tavrin::WhenFormDesignerLoads([this](designer::IFormDesignerLibrary&) {
        FDesignerUse = 0;
        // Not from within the library's own start.
        Post(&FReceiver, [this] { Guarded([this] { Release(); }); });
    });
}

THeldPackages::~THeldPackages() {
    tavrin::SetNewItemsGate(nullptr);
    // In a turn of its own: a modal dialog does not run from within the last package's turn.
    if (FOpenNewItems)
        Post(nullptr, [open = std::move(FOpenNewItems)] { open(); });
    tavrin::ForgetFormDesignerUse(FDesignerUse);
    Packages().RemovePendingLoads(FPendingNumber);
}

bool THeldPackages::Holds(std::string_view file) const {
    return std::ranges::any_of(FFiles, [&](const std::string& held) { return SameFileName(held, file); });
}

bool THeldPackages::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // A menu that opens may be looked over for a package's command, or lead to the gallery of their wizards:
            // they load over the next turns, which an open menu lets run.
            if (auto* menu = dynamic_cast<QMenu*>(watched); menu && !FReleased) {
                // It ends with the menu, on its own.
                new TPaletteStill(*menu);
                if (FProfiled)
                    Release();
                else
                    Profile();
            }
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (!FReleased && !FProfile && !FProfiled)
                FQuiet.StartOnce(Quiet);
            break;
        default: break;
    }
    return false;
}

void THeldPackages::Profile() {
    if (FReleased || FProfile || FProfiled)
        return;
    FQuiet.Stop();
    // One whose entry is up to date was learnt before and is to run here: it cannot be registered from the cache.
    TStrings unknown;
    if (TRegistryIniFile* cache = tavrin::ComponentPackageCache)
        std::ranges::copy_if(FFiles, std::back_inserter(unknown),
                             [&](const std::string& file) { return !CacheEntryUpToDate(*cache, file); });
    if (unknown.empty() || !TProfileAside::Available())
        return Release();
    FProfile = std::make_unique<TProfileAside>(std::move(unknown),
                                               [this](const TProfileAsideResult& result) { Profiled(result); });
}

void THeldPackages::Profiled(const TProfileAsideResult& result) {
    FProfiled = true;
    // Loading here meanwhile, they tell of their own failures.
    TRegistryIniFile* cache = tavrin::ComponentPackageCache;
    if (FReleased || !cache)
        return;
    // Told as their loads tell what fails; each loads here when it is needed.
    for (const auto& [file, message] : result.Failures)
        Guarded([&] { throw Exception(message); });
    TStrings left;
    bool runHere = false;
    {
        const TPaletteUpdate update;
        for (const std::string& file : FFiles) {
            if (Packages().FindPackage(ExtractFileName(file)))
                continue;
            if (!RegistersFromCache(*cache, file)) {
                runHere = runHere || CacheEntryUpToDate(*cache, file);
                left.push_back(file);
                continue;
            }
            const TScopedValue inTurn(LoadingInTurn, true);
            Guarded([&] { LoadDesignPackage(file); });
        }
    }
    FFiles = std::move(left);
    KeepPackageCache();
    if (FFiles.empty()) {
        // Freed last, since it is what runs.
        auto self = std::move(HeldPackages);
        return;
    }
    // What the gallery waits for, and a package that has to run in the IDE, load here now.
    if (FOpenNewItems || runHere)
        Release();
}

void THeldPackages::Release() {
    if (std::exchange(FReleased, true))
        return;
    FQuiet.Stop();
    QCoreApplication::instance()->removeEventFilter(this);
    FLibraryHold.emplace();
    PostTurn();
}

void THeldPackages::PostTurn() {
    // The next one's library is mapped first, off the main thread, which took as long as the rest of its load; its
    // turn loads it.
    MapDesignPackageAside(FFiles.empty() ? std::string() : FFiles.front(),
                          [receiver = TWeak<const TObject>(&FReceiver)] {
                              Guarded([&] {
                                  if (receiver && HeldPackages && HeldPackages->LoadNext())
                                      HeldPackages->PostTurn();
                              });
                          });
}

bool THeldPackages::LoadNext() {
    if (FFiles.empty()) {
        // Freed last, since it is what runs.
        auto self = std::move(HeldPackages);
        if (PackageLoadCount() != FLoadsBefore && tavrin::ComponentPackageCache)
            KeepPackageCache();
        return false;
    }
    const std::string file = FFiles.front();
    FFiles.erase(FFiles.begin());
    if (!Packages().FindPackage(ExtractFileName(file))) {
        const TScopedValue inTurn(LoadingInTurn, true);
        // One that fails is named; the others load all the same.
        Guarded([&] { LoadDesignPackage(file); });
    }
    return true;
}

void THeldPackages::Finish() {
    FReleased = true;
    FQuiet.Stop();
    while (HeldPackages.get() == this && LoadNext()) {
    }
}

/// Holds back the known packages that the cache cannot register, before the default packages load at start-up.
void HoldUncachedPackages() {
    TRegistryIniFile* cache = tavrin::ComponentPackageCache;
    if (!cache || HeldPackages)
        return;
    TStrings files;
    const TOptionsPackageList& known = EnvironmentOptions().KnownPackages();
    for (int index = 0; index < known.GetCount(); ++index)
        if (const std::string& file = known.GetFile(index);
            !Packages().FindPackage(ExtractFileName(file)) && FileExists(file) && !RegistersFromCache(*cache, file))
            try {
                if (!IsPascalPackage(file) && tavrin::LinksFormDesigner(file))
                    files.push_back(file);
            } catch (const Exception&) {
                // One that cannot be read is left to its load, which tells the user why.
            }
    if (!files.empty())
        HeldPackages = std::make_unique<THeldPackages>(std::move(files));
}

/// The start's loads, from the first paint of the main window until they begin: whoever asks for a component class
/// meanwhile has them done at once, and the design library waits for them.
std::optional<TLoadTurns> StartTurn;

void LoadStartPackages() {
    if (!StartTurn)
        return;
    StartTurn.reset();
    HoldUncachedPackages();
    LoadDefaultPackages();
}

/// The default options, read in a turn of their own once the files that describe their tasks are read; the packages
/// follow in a turn after it, on a timer, so that a key typed meanwhile is served between the two rather than behind
/// both.
void ReadDefaultOptions() {
    if (!StartTurn)
        return;
    if (MainProjectGroup().GetItemCount() == 0 && DefaultProject &&
        DefaultProject->SupportsDefaultOptions(sSarvikPersonality))
        DefaultsOfTheTurns();
    QTimer::singleShot(1, QCoreApplication::instance(), [] { Guarded(LoadStartPackages); });
}

/// The first idle turn after the first paint has the files that describe the options' tasks read and parsed on a
/// worker, and reads the default options once they are in. Whoever needs the options or the packages first has them
/// at once: the options are read as they are asked for, the tasks reading their files then, and the pending loads
/// finish as a component class is.
void ReadStartOptions() {
    if (!StartTurn)
        return;
    const auto options = Service<tavrin::TOptionManager>();
    if (!options)
        return ReadDefaultOptions();
    options->ReadPendingTasksAside([] {
        if (Listener)
            Guarded(ReadDefaultOptions);
    });
}

/// Loads the default packages once the main window has painted itself for the first time and the event loop is
/// idle, so that the start shows the window as soon as it did without them, and the first keys and clicks of the
/// user, which come as it shows, are served before them and the repaints that they bring.
class TStartupLoader : public QObject {
public:
    explicit TStartupLoader(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && Listener) {
            watched->removeEventFilter(this);
            StartTurn.emplace(
                [] {
                    LoadStartPackages();
                    FinishDefaultTurns();
                    // Those held back as the start's loads began are pending from then on, and asked for now too.
                    if (HeldPackages)
                        HeldPackages->Finish();
                },
                PackageLoadCount());
            static TEventBase::THandlerId once;
            once = Application().Idle.Add(&*Listener, [] {
                Application().Idle.Remove(once);
                Guarded(ReadStartOptions);
            });
            deleteLater();
        }
        return false;
    }
};

void WatchForStart() {
    if (QMainWindow* window = QuorvelIDE ? QuorvelIDE->GetMainForm() : nullptr)
        new TStartupLoader(*window);
}

/// The last project may not have left the group yet when the active one changes: the check comes afterwards.
void WatchForLastProject() {
    if (!MainProjectGroup().GetActiveProject() && LoadedList == TLoadedList::Project)
        Post(&*Listener, [] { Guarded([] { LoadDefaultPackages(); }); });
}

}  // namespace

void InitDefaultPackages() {
    Listener.emplace();
    MainFormCreated().Add(&*Listener, WatchForStart);
    MainFormShown().Add(&*Listener, [] { WindowShown = true; });
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvActiveProjectChanged.Add(&*Listener, WatchForLastProject);
}

void DoneDefaultPackages() {
    StartTurn.reset();
    CommandHold.reset();
    HeldPackages.reset();
    EndDefaultTurns();
    Listener.reset();
    LoadedList = TLoadedList::None;
    WindowShown = false;
}

bool TInstalledPackages::IsDisabled(int index) const {
    if (LoadingDefaults && HeldPackages && HeldPackages->Holds(GetFile(index)))
        return true;
    return EnvironmentOptions().DisabledPackages().Find(GetFile(index)) >= 0;
}

void TInstalledPackages::HandleError(const std::exception& error, int index) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return ShowError("Out of memory");
    const auto* own = dynamic_cast<const Exception*>(&error);
    const int helpContext = own ? own->HelpContext() : 0;
    std::string text = error.what();
    if (!ContainsText(text, ExtractFileStem(GetFile(index))))
        text = Format("Can't load package %s.\r\n%s", GetFile(index), text);
    if (!tavrin::AskToLoadAgain(text, "Do you want to attempt to load this package the next time a project is loaded?",
                                true, helpContext)) {
        EnvironmentOptions().DisabledPackages().Add(GetFile(index), GetDescription(index));
        SaveDisabledPackages();
    }
}

void TProjOptsManager::ListInstalledPackages() {
    InstalledPackages.Assign(EnvironmentOptions().KnownPackages());
    const bool othersOpen = GetProjectList().size() > 1;
    for (int index = 0; index < ExcludedPackages.GetCount(); ++index) {
        const std::string& file = ExcludedPackages.GetFile(index);
        if (!othersOpen || !Packages().FindPackage(ExtractFileName(file)))
            InstalledPackages.Remove(file);
    }
}

bool TProjOptsManager::LoadNextPackage(bool mapsAside) {
    if (DefaultProject && DefaultProject->GetProjectOptions()->GetLoadingDesktop())
        return false;
    ListInstalledPackages();
    return LoadNextProjectPackage(InstalledPackages, mapsAside);
}

std::string TProjOptsManager::NextPackage() {
    ListInstalledPackages();
    return NextProjectPackage(InstalledPackages);
}

/// Whether the package cache is to be written is told by the loads since the first turn.
struct TProjOptsManager::TPackageTurns : TLoadTurns {
    using TLoadTurns::TLoadTurns;
};

bool TProjOptsManager::LoadPackageInTurn() {
    const int loads = PackageLoadCount();
    {
        const TScopedValue inTurn(LoadingInTurn, true);
        if (!LoadNextPackage(true))
            return false;
    }
    if (!FPackageTurns) {
        FPackageTurns = std::make_shared<TPackageTurns>([this] { FinishPackageTurns(); }, loads);
        // Closed before the last turn, the project still leaves the packages of a new project behind it.
        LoadedList = TLoadedList::Project;
    }
    PostPackageTurn();
    return true;
}

bool TProjOptsManager::NextPackageWaits() {
    ListInstalledPackages();
    return HasNextProjectPackage(InstalledPackages);
}

void TProjOptsManager::BeginPackageTurns() {
    FPackageTurns = std::make_shared<TPackageTurns>([this] { FinishPackageTurns(); }, PackageLoadCount());
    LoadedList = TLoadedList::Project;
    PostPackageTurn();
}

void TProjOptsManager::PostPackageTurn() {
    // On a timer rather than posted, so that the input and the timers that came meanwhile are served before it, and a
    // load never follows the command before it, or the load before it, in one stretch without them. The library of
    // the package that the turn loads is mapped aside first, which took as long as the rest of its load.
    MapDesignPackageAside(NextPackage(), [self = TWeak(this)] {
        QTimer::singleShot(1, QCoreApplication::instance(), [self] {
            Guarded([&] {
                if (self && self->FPackageTurns)
                    self->LoadPackages();
            });
        });
    });
}

void TProjOptsManager::FinishPackageTurns() {
    while (FPackageTurns && LoadNextPackage()) {
    }
    if (FPackageTurns)
        LoadPackages();
}

void TProjOptsManager::LoadPackages() {
    if (DefaultProject && DefaultProject->GetProjectOptions()->GetLoadingDesktop())
        return;
    // A new project's first package, with its library mapped and its registration, made the command that created
    // the project, its form and its editor a good deal longer: it loads in a turn of its own too.
    if (Project() && WindowShown && !FPackageTurns && !LoadingInTurn && NextPackageWaits()) {
        BeginPackageTurns();
        return;
    }
    if (Project() && WindowShown && LoadPackageInTurn())
        return;
    if (Project() && WindowShown && !FPackageTurns && !LoadingInTurn)
        HoldDesignLibraryForATurn();
    ListInstalledPackages();
    LoadedList = Project() ? TLoadedList::Project : TLoadedList::Defaults;
    const int loads = FPackageTurns ? FPackageTurns->LoadsBefore : PackageLoadCount();
    LoadProjectPackages(InstalledPackages);
    FPackageTurns.reset();
    SaveDisabledPackages();
    if (PackageLoadCount() != loads && tavrin::ComponentPackageCache)
        KeepPackageCache();
}

void TProjOptsManager::InstallPackage(std::string_view fileName) {
    {
        // Loads it, with the packages it needs, and keeps it among the known packages.
        TPackageList list;
        list.AddPackage(fileName);
        list.ApplyChanges = true;
    }
    ExcludedPackages.Remove(fileName);
    ClearCaches(false, PackageListChanged);
    Modified = true;
}

}  // namespace pellam
