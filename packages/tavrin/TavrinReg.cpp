/*
 * Runs the closing phase of the core's start-up and undoes it at shut-down. Start-up first
 * registers what loaded packages may rely on, then settles the projects directory, publishes the
 * environment variables and loads the packages, and last sets up handlers, containers and splash
 * entries. Shut-down starts by clearing the packages and then takes the registrations back. The
 * two desktop hook ids and the extension slot are kept at namespace scope because one function
 * fills them and the other needs them to unregister.
 */
#include "tavrin/TavrinReg.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tavrin/insight/options/CodeInsightOptions.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/modules/DefaultFileHandlers.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tavrin/services/startup/ThirdParty.h"

namespace tavrin {
namespace {

// Zero stands for "not hooked"; the ids are what the events need to find the handlers again on
// removal.
TEventBase::THandlerId DesktopLoadedHook = 0, DesktopSavingHook = 0;

// Sets StartupDir from the user's setting, with root macros expanded, or from the default
// directory when the result is empty. It must run before DefineEnvironmentVariables, which reads
// StartupDir.
void InitProjectsDirectory() {
    std::string directory = ExpandRootMacro(AppIniFile().ReadString("Globals", "DefaultProjectsDirectory"));
    if (directory.empty())
        directory = GetDefaultProjectCreatorDir();
    // StartupDir carries a trailing delimiter, so "/home/u/Projects" is kept as
    // "/home/u/Projects/". The environment variable made from it has the delimiter taken off
    // again.
    StartupDir = IncludeTrailingPathDelimiter(directory);
    // Creating the directory comes after StartupDir is set and runs inside Guarded, so the
    // assignment stands whatever becomes of the creation.
    Guarded([&] { ForceDirectories(directory); });
}

// The values are worked out once, when the local array is built. A later change of StartupDir does
// not alter the text already passed on as ORVOPROJECTSDIR.
void DefineEnvironmentVariables() {
    // The third member tells the environment list how to treat a variable that it already knows,
    // and it differs by row, so a new variable needs a deliberate choice here.
    const struct {
        const char* Name;
        std::string Value;
        TVariableUpdateType Update;
    } variables[] = {
        {"ORVOPROJECTSDIR", ExcludeTrailingPathDelimiter(StartupDir), vutNoUpdate},
        {"ORVOUSERDIR", fnBaseDocumentsDir(true), vutNoUpdate},
        {"ORVOCOMMONDIR", fnBaseCommonDocumentsDir(true), vutUpdateIfNoUserOveride},
        {"ORVOLIB", fnOrvoLibDir(), vutUpdateIfNoUserOveride},
        {"ORVOINCLUDE", fnOrvoIncludeDir(), vutUpdateIfNoUserOveride},
        {"Platform", cLinux64Platform, vutUpdateIfNoUserOveride},
        {"ProductVersion", rkBaseVersion, vutUpdate},
    };
    const auto environment = As<TEnvironmentList>(QuorvelIDEServices);
    for (const auto& [name, value, update] : variables)
        environment->AddVariable(name, value, update, true);
}

/// The Object Inspector's hidden categories live in the user's settings.
class THiddenCategoriesStore : public IHiddenCategoriesStore {
public:
    // Section and key must stay the same as in SaveHiddenCategories, or saved categories are not
    // found again. The text passes through unparsed in both directions.
    std::string LoadHiddenCategories() override {
        return AppIniFile().ReadString("PropertyInspector", "HiddenCategories");
    }
    void SaveHiddenCategories(const std::string& names) override {
        AppIniFile().WriteString("PropertyInspector", "HiddenCategories", names);
    }
};

// Holds the registration of the store from RegisterStartupServices until UnregisterStartupServices
// removes it.
TOTAExtensionSlot HiddenCategoriesSlot;

}  // namespace

// The order matters: the directory feeds the variables, and the variables must be defined before
// packages load, since a package may read them as it starts.
void LoadIDEPackages() {
    InitProjectsDirectory();
    DefineEnvironmentVariables();
    RegisterProjectGroupPersonalityTrait();
    // Taken before loading, so that NoteStartPackages can tell the packages that were there
    // already from those that this call brings in.
    const auto before = LoadedPackages();
    TIDEPackageList list;
    // This is the overload that takes a list and a filter, not a recursive call.
    LoadIDEPackages(list, GetPackageFilter());
    NoteStartPackages(before);
}

// What stands before LoadIDEPackages is in place when the packages start; what stands after it
// runs with them loaded. Keep a new step on the side that matches its needs.
void RegisterStartupServices() {
    HiddenCategoriesSlot.Add(New<THiddenCategoriesStore>());
    RegisterDefaultFileTraits();
    RegisterCodeInsightOptionsPage();
    // A group's desktop keeps the project manager's active project.
    if (const auto desktops = Service<IProjectDesktops>()) {
        // Hooked before the packages load, so a desktop loaded from then on also restores the
        // project manager's state. Without the desktop service both ids stay zero.
        DesktopLoadedHook = desktops->EvDesktopLoaded.Add(LoadProjectManagerStates);
        DesktopSavingHook = desktops->EvDesktopSaving.Add(SaveProjectManagerStates);
    }
    LoadIDEPackages();
    RegisterDefaultOpenHandlers();
    ContainerManager().InitializeContainerCreators();
    InitDirectoryServices();
    AddThirdPartySplashEntries();
    // Deferred to the main form's creation event, whereas the splash entries above are added at
    // once.
    MainFormCreated().Add(AddThirdPartyAboutEntries);
}

// Must run while the units above this one in the package table are still alive, because packages
// end in here and the registrations are taken back from those units' services.
void UnregisterStartupServices() {
    // The other packages end while all that they stand on is still there.
    ForgetIDEPackagesWhenNeeded();
    // Comes before the removals below, so that a package can still use the handlers and directory
    // services while it ends.
    Packages().Clear();
    HiddenCategoriesSlot.Remove();
    DoneDirectoryServices();
    UnregisterDefaultOpenHandlers();
    UnregisterCodeInsightOptionsPage();
    if (const auto desktops = Service<IProjectDesktops>()) {
        // The exchange passes the old id to Remove and leaves zero behind, so a stale id is not
        // used a second time.
        desktops->EvDesktopLoaded.Remove(std::exchange(DesktopLoadedHook, 0));
        desktops->EvDesktopSaving.Remove(std::exchange(DesktopSavingHook, 0));
    }
}

}  // namespace tavrin
