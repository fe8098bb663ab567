/*
 * Offers the menu command that opens the package options, and supplies the trait that does so for
 * one personality. The command finds its trait through the personality services each time it runs
 * or is checked for being enabled. InitInstallPackages registers the trait and ties the command to
 * the creation and destruction of the main form; DoneInstallPackages takes the command and the
 * trait away again.
 */
#include "pellam/packages/packagelist/InstallPackages.h"

#include <QMenuBar>
#include <QPointer>

#include "plugin-api/Personalities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/InstallPackagesTrait.h"
#include "ui/Menus.h"

namespace pellam {
namespace {

/// The Pascal personality's: the project's options when it is a Pascal project, else the default ones.
class TInstallPackagesTrait : public IInstallPackagesTrait {
public:
    // Does nothing when neither source yields options, or when the options found do not support
    // IProjectOptions.
    void InstallPackages() override {
        Ref<ICustomProjectOptions> options;
        if (const auto project = MainProjectGroup().GetActiveProject();
            project && SameText(project->GetPersonality(), sSarvikPersonality))
            options = project->GetOptions();
        // Also reached when a matching project returns no options.
        if (!options && DefaultProject)
            options = DefaultProject->GetPersonalityDefaultOptions(sSarvikPersonality);
        if (const auto projectOptions = Supports<IProjectOptions>(options))
            projectOptions->EditPackages();
    }
};

/// The trait of the active project's personality, else of the first personality that has one.
Ref<IInstallPackagesTrait> FindInstallPackagesTrait() {
    const auto services = PersonalityServices();
    if (!services)
        return nullptr;
    if (const auto project = MainProjectGroup().GetActiveProject())
        if (auto trait = services->FindTrait<IInstallPackagesTrait>(project->GetPersonality()))
            return trait;
    // A project whose personality lacks the trait ends up here too, so the command can still act
    // through another personality.
    for (const std::string& personality : services->GetPersonalities())
        if (auto trait = services->FindTrait<IInstallPackagesTrait>(personality))
            return trait;
    return nullptr;
}

// Deleted either with the main form or in DoneInstallPackages, whichever comes first. The QPointer
// turns null with the action, so the later delete does nothing.
QPointer<TAction> Command;
std::optional<TObject> Listener;

void AddCommand() {
    Command = QuorvelIDE->GetActionList()->Add(
        {.Name = "ComponentInstallPackagesCommand",
         .Caption = "Install &Packages...",
         .Category = "Component",
         .Hint = "Install Packages",
         .Execute = [] {
             if (const auto trait = FindInstallPackagesTrait())
                 trait->InstallPackages();
         },
         .Enabled = [] {
             const bool project = MainProjectGroup().GetActiveProject() || DefaultProject;
             const bool debugging = DebugMgr && DebugMgr->GetProcessCount() > 0;
             // One debugged process or a running background compile is enough to disable the
             // command. The trait is looked up last, when the cheaper conditions have passed.
             return project && !debugging && !GetBackgroundCompileActive() && FindInstallPackagesTrait();
         }});
    SetMenuItemName(Command, "ComponentInstallPackagesItem");
    QWidget* menu = QuorvelIDE->GetMainMenu();
    // Without the ComponentN2 item to follow, the command goes to the end of the Component menu.
    if (!InsertMenuItem(menu, TMenuPlace::After, "ComponentN2", Command))
        InsertMenuItem(menu, TMenuPlace::LastChild, "ComponentMenu", Command);
}

}  // namespace

void InitInstallPackages() {
    // The personality services must exist by now; DoneInstallPackages, by contrast, copes with
    // their absence.
    PersonalityServices()->AddPersonalityTrait<IInstallPackagesTrait>(sSarvikPersonality,
                                                                     New<TInstallPackagesTrait>());
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddCommand);
    MainFormDestroyed().Add(&*Listener, [] { delete Command.data(); });
}

void DoneInstallPackages() {
    delete Command.data();
    Listener.reset();
    if (const auto services = PersonalityServices())
        Guarded([&] { services->RemovePersonalityTrait<IInstallPackagesTrait>(sSarvikPersonality); });
}

}  // namespace pellam
