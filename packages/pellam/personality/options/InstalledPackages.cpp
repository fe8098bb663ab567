#include <optional>

#include <QEvent>
#include <QMainWindow>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/packages/designpackages/DesignPackages.h"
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

/// With no project open the IDE has the packages of a new project: the known ones less what the default options
/// leave out. Nothing happens while a project is open or those are loaded already. The packages that load from
/// their files load one in each turn of the event loop, so that the window stays live however many there are; the
/// last turn loads the list as a whole, which finds them loaded and settles the palette and what is not needed.
void LoadDefaultPackages() {
    if (MainProjectGroup().GetItemCount() > 0 || LoadedList == TLoadedList::Defaults || !DefaultProject ||
        !DefaultProject->SupportsDefaultOptions(sSarvikPersonality))
        return;
    const auto options = DefaultProject->GetPersonalityDefaultOptions(sSarvikPersonality);
    auto* defaults = dynamic_cast<TProjectOptions*>(options.Get());
    if (!defaults)
        return;
    if (defaults->Manager().LoadNextPackage())
        Post(&*Listener, [] { Guarded(LoadDefaultPackages); });
    else
        defaults->Manager().LoadPackages();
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
    EvActiveProjectChanged.Add(&*Listener, WatchForLastProject);
}

void DoneDefaultPackages() {
    Listener.reset();
    LoadedList = TLoadedList::None;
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

void TProjOptsManager::LoadPackages() {
    if (DefaultProject && DefaultProject->GetProjectOptions()->GetLoadingDesktop())
        return;
    ListInstalledPackages();
    LoadedList = Project() ? TLoadedList::Project : TLoadedList::Defaults;
    const int loads = PackageLoadCount();
    LoadProjectPackages(InstalledPackages);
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
