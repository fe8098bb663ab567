#include <functional>
#include <memory>
#include <optional>

#include <QEvent>
#include <QMainWindow>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

void SaveDisabledPackages() {
    if (TOptionsPackageList& disabled = EnvironmentOptions().DisabledPackages(); disabled.Modified())
        disabled.Save(AppIniFile(), "Disabled Packages");
}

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
    explicit TLoadTurns(std::function<void()> finish)
        : FNumber(Packages().AddPendingLoads([finish = std::move(finish)] {
              if (!LoadingInTurn)
                  finish();
          })) {}
    ~TLoadTurns() { Packages().RemovePendingLoads(FNumber); }
    TLoadTurns(const TLoadTurns&) = delete;
    TLoadTurns& operator=(const TLoadTurns&) = delete;

private:
    TDesignLibraryHold FHold;
    int FNumber;
};

/// Those of a new project, while no project is open.
std::optional<TLoadTurns> DefaultTurns;

void LoadDefaultPackages();

void FinishDefaultTurns() {
    while (DefaultTurns)
        LoadDefaultPackages();
}

/// With no project open the IDE has the packages of a new project: the known ones less what the default options
/// leave out. Nothing happens while a project is open or those are loaded already. The packages that load from
/// their files load one in each turn of the event loop, so that the window stays live however many there are; the
/// last turn loads the list as a whole, which finds them loaded and settles the palette and what is not needed.
void LoadDefaultPackages() {
    if (MainProjectGroup().GetItemCount() > 0 || LoadedList == TLoadedList::Defaults || !DefaultProject ||
        !DefaultProject->SupportsDefaultOptions(sSarvikPersonality)) {
        DefaultTurns.reset();
        return;
    }
    const auto options = DefaultProject->GetPersonalityDefaultOptions(sSarvikPersonality);
    auto* defaults = dynamic_cast<TProjectOptions*>(options.Get());
    if (!defaults) {
        DefaultTurns.reset();
        return;
    }
    bool loaded = false;
    {
        const TScopedValue inTurn(LoadingInTurn, true);
        loaded = defaults->Manager().LoadNextPackage();
    }
    if (loaded) {
        if (!DefaultTurns)
            DefaultTurns.emplace(FinishDefaultTurns);
        Post(&*Listener, [] { Guarded(LoadDefaultPackages); });
        return;
    }
    defaults->Manager().LoadPackages();
    DefaultTurns.reset();
}

/// What the packages that loaded registered is written at once, so that the next start registers them from the cache
/// even when this one ends soon after, as a crash or a kill ends it.
void KeepPackageCache() {
    try {
        tavrin::ComponentPackageCache->UpdateFile();
    } catch (const Exception&) {
        // A file that cannot be written was reported at start-up; the settings are tried again once the IDE is idle.
    }
}

/// Loads the default packages once the main window has painted itself for the first time, so that the start shows
/// the window as soon as it did without them.
class TStartupLoader : public QObject {
public:
    explicit TStartupLoader(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && Listener) {
            watched->removeEventFilter(this);
            // Posted, so that it runs once the paint is done.
            Post(&*Listener, [] { Guarded(LoadDefaultPackages); });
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
        Post(&*Listener, [] { Guarded(LoadDefaultPackages); });
}

}  // namespace

void InitDefaultPackages() {
    Listener.emplace();
    MainFormCreated().Add(&*Listener, WatchForStart);
    MainFormShown().Add(&*Listener, [] { WindowShown = true; });
    EvActiveProjectChanged.Add(&*Listener, WatchForLastProject);
}

void DoneDefaultPackages() {
    DefaultTurns.reset();
    Listener.reset();
    LoadedList = TLoadedList::None;
    WindowShown = false;
}

bool TInstalledPackages::IsDisabled(int index) const {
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
    text += "\r\nDo you want to attempt to load this package the next time a project is loaded?";
    if (MessageDlg(text, TMsgDlgType::Error, helpContext ? Yes | No | Help : Yes | No, helpContext) == No) {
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

bool TProjOptsManager::LoadNextPackage() {
    if (DefaultProject && DefaultProject->GetProjectOptions()->GetLoadingDesktop())
        return false;
    ListInstalledPackages();
    return LoadNextProjectPackage(InstalledPackages);
}

struct TProjOptsManager::TPackageTurns : TLoadTurns {
    TPackageTurns(std::function<void()> finish, int loadsBefore)
        : TLoadTurns(std::move(finish)), LoadsBefore(loadsBefore) {}
    /// Whether the package cache is to be written is told by the loads since the first turn.
    int LoadsBefore;
};

bool TProjOptsManager::LoadPackageInTurn() {
    const int loads = PackageLoadCount();
    {
        const TScopedValue inTurn(LoadingInTurn, true);
        if (!LoadNextPackage())
            return false;
    }
    if (!FPackageTurns) {
        FPackageTurns = std::make_shared<TPackageTurns>([this] { FinishPackageTurns(); }, loads);
        // Closed before the last turn, the project still leaves the packages of a new project behind it.
        LoadedList = TLoadedList::Project;
    }
    Post(this, [this] {
        Guarded([this] {
            if (FPackageTurns)
                LoadPackages();
        });
    });
    return true;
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
    if (Project() && WindowShown && LoadPackageInTurn())
        return;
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
