/*
 * Adds the Sarvik commands to the main menu, sets the images of the Pascal file types, and works
 * out which project units a module can still use. The Use Unit command finds the active project
 * and module afresh each time, both to decide whether it is enabled and to run. The items placed
 * are remembered in one list, which lets the commands be removed or set up again.
 */
#include "pellam/personality/registration/SarvikCmds.h"

#include <QPointer>

#include "base/Format.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/insight/useunit/UseUnitDlg.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/ShellUtils.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

// What the command needs to run. UseUnitContext hands one out only when both references are set.
struct TCommandContext {
    Ref<IProject> Project;
    Ref<IModuleUpdater> Module;
    std::string ModuleName;
};

/// A source of the active project's, or nothing: a project does not use units of its own.
std::optional<TCommandContext> UseUnitContext() {
    TDocModule* module = ActiveModule();
    const auto project = Supports<IProject>(MainProjectGroup().GetActiveProject());
    if (!project || !module || module->GetIsProject())
        return std::nullopt;
    // A module whose interface cannot update a uses list is turned away here, which also disables
    // the command for it.
    const auto updater = Supports<IModuleUpdater>(module->GetModuleIntf());
    if (!updater)
        return std::nullopt;
    return TCommandContext{project, updater, module->GetModuleName()};
}

void UseUnit() {
    // The context is taken again because the active module can have changed since the command was
    // last enabled.
    const auto context = UseUnitContext();
    if (!context)
        return;
    const TFileEntries units = UnitsToUse(*context->Project, *context->Module, context->ModuleName);
    // With nothing to choose from, a message takes the place of an empty dialog.
    if (units.empty())
        return ShowMessage(Format("Unit '%s' already uses all the units in the project.", context->ModuleName));
    ShowUseUnitDialog(units, ActiveModule());
}

// Read from the settings on each call. An empty address hides the command.
std::string HomePage() {
    return AppIniFile().ReadString("Globals", "ProductURL", "");
}

/// The items placed, which the main menu owns.
std::vector<QPointer<QAction>> Placed;

// The tracked pointer turns null if the menu deletes the item first, so removing the commands
// later does not delete it twice.
void Place(INTAServices& services, std::string_view after, QAction* item, TAction* action = nullptr) {
    services.AddActionMenu(after, action, item);
    Placed.emplace_back(item);
}

// The item name is what other placements refer to when they ask to stand after this item.
TAction* NewCommand(TActionInfo info, std::string_view itemName) {
    auto* action = new TAction(nullptr, std::move(info));
    SetMenuItemName(action, itemName);
    return action;
}

}  // namespace

// Keeps the project's order. For module "Main" with the entries Main, Utils, UTILS and Data, where
// Data is imported already, only Utils is left.
TFileEntries UnitsToUse(IProject& project, IModuleUpdater& module, std::string_view moduleName) {
    using enum TUsesFormType;
    TFileEntries units;
    TStrings names;
    for (const auto& entry : project.GetUsesList()) {
        const auto* uses = dynamic_cast<const TUsesEntry*>(entry.Get());
        if (!uses || !TUsesFormTypes{Form, DataModule, ProjUnit, Unit, Custom}.Has(uses->UsesFormType))
            continue;
        const std::string name = uses->ModuleName();
        // `names` holds what has been taken so far, so two entries for one module give one choice.
        // The comparisons ignore case, as Pascal does.
        if (!name.empty() && !SameText(name, moduleName) && !module.Imports(name) && IndexText(name, names) < 0) {
            names.push_back(name);
            units.push_back(entry);
        }
    }
    return units;
}

void InitSarvikCommands() {
    const std::pair<const char*, int> images[] = {{".pas", piPascalFile},
                                                  {".sfm", piForm},
                                                  {".cfm", piForm},
                                                  {".mfm", piForm},
                                                  {".spr", piProject},
                                                  {".spk", piPackageProject},
                                                  {".spkw", piPackageProject},
                                                  {".spkl", piPackageProject}};
    // The images are set before the menu service is asked for, so they are there even if no menu
    // is.
    for (const auto& [extension, image] : images)
        RegisterDefaultImageIndex(extension, image);
    const auto services = Service<INTAServices>();
    if (!services)
        return;
    // Clears the items of an earlier call, so that setting up twice does not double them.
    RemoveSarvikCommands();
    // The separator has to go in first, because the Use Unit item is placed after it by name.
    Place(*services, "FileCloseAllItem", NewSeparator(nullptr, "FileMenuSeparator"));
    TAction* useUnit = NewCommand({.Name = "FileUseUnitCommand",
                                   .Caption = "&Use Unit...",
                                   .Category = "File",
                                   .Hint = "Use Unit",
                                   .Execute = UseUnit,
                                   .Enabled = [] { return UseUnitContext().has_value(); }},
                                  "FileUseUnitItem");
    Place(*services, "FileMenuSeparator", useUnit, useUnit);
    TAction* homePage = NewCommand({.Name = "HelpSarvikPageCommand",
                                    .Caption = "Sarvik Home &Page",
                                    .Category = "Help",
                                    .Hint = "Sarvik Home Page",
                                    .Execute = [] { ShowWebPage(HomePage()); },
                                    .Visible = [] { return !HomePage().empty(); }},
                                   "HelpSarvikPage");
    Place(*services, "HelpProgGuideSeparater", homePage, homePage);
    // Runs after the last item is in place, so the new captions are taken into account.
    services->UpdateMenuAccelerators(nullptr);
}

void RemoveSarvikCommands() {
    // The list is emptied before the first item is deleted, so a second call finds nothing to do.
    // Items that are gone already are null, and deleting null has no effect.
    for (auto& item : std::exchange(Placed, {}))
        delete item.data();
}

}  // namespace pellam
