/*
 * Sets up the View menu's commands for units, forms, toggling and help insight, and the search
 * dialog that lists units or forms. What is offered depends on traits, which are looked up by
 * personality: either the current one or the one that the active module belongs to. Once the main
 * form exists, the actions are made and then placed in menu and toolbar. The dialog and its
 * manager share a flag that says whether forms or units are wanted, and a setting that says
 * whether the whole project group is listed.
 */
#include "tavrin/workbench/modules/ViewCommands.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/workbench/search/FileInsightItems.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "tavrin/workbench/search/PopupSearchForm.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr char ViewUnitsSection[] = "ViewUnits";
constexpr char AllProjectsValue[] = "AllProjects";
constexpr char NoToggleCaption[] = "&Show Code/Designer";
constexpr int ViewUnitsHelp = 1641, ViewFormsHelp = 1642;

/// Units and forms alike are listed for the active project alone until the user asks for the whole group.
bool AllProjects() {
    return AppIniFile().ReadBool(ViewUnitsSection, AllProjectsValue, false);
}

// Answers null when there are no personality services, the name is empty or the personality is
// unknown, so callers can pass on whatever name they have and test just the result.
Ref<IInterface> FindTrait(const std::string& personality, TInterfaceId traitId) {
    const auto services = PersonalityServices();
    if (!services || personality.empty() || !services->PersonalityExists(personality))
        return nullptr;
    return services->FindTrait(personality, traitId);
}

std::string CurrentPersonality() {
    const auto services = PersonalityServices();
    return services ? services->GetCurrentPersonality() : std::string();
}

// Looks up the trait by the interface's own id and converts the result to that interface; null if
// the current personality lacks it.
template <class I>
Ref<I> CurrentTrait() {
    return Supports<I>(FindTrait(CurrentPersonality(), TInterfaceId::Of<I>()));
}

class TViewUnitActionManager : public TBaseIDEInsightManager {
public:
    // Has to be set before the items are loaded, since it decides both which trait is asked for
    // and which kind of item is made. ShowSearch sets it each time.
    bool ShowForms = false;

    std::string GetSettingsSection() override { return {}; }

    // Collects files from the projects' traits first and turns them into items at the end, so that
    // files from the settings' list go through the same step.
    void NotifyLoading() override {
        TViewFiles files;
        const auto add = [&](const Ref<IInterface>& found, ICustomProject& project) {
            if (!ShowForms) {
                if (const auto trait = Supports<IViewMenuUnitItemTrait>(found))
                    files.merge(trait->GetViewFiles(project));
            } else if (const auto trait = Supports<IViewMenuFormItemTrait>(found)) {
                files.merge(trait->GetViewForms(project));
            }
        };
        // Must name the same interface that the helper above converts to; with the other one the
        // conversion would find nothing to list.
        const TInterfaceId wanted =
            ShowForms ? TInterfaceId::Of<IViewMenuFormItemTrait>() : TInterfaceId::Of<IViewMenuUnitItemTrait>();
        if (AllProjects()) {
            // Each project is asked through its own personality, as a group may mix them. Members
            // that are not custom projects are passed over.
            for (TBaseProject* item : MainProjectGroup().GetItems())
                if (const auto project = Supports<ICustomProject>(item))
                    add(FindTrait(project->GetPersonality(), wanted), *project);
        } else if (const auto project = MainProjectGroup().GetActiveProject()) {
            add(FindTrait(CurrentPersonality(), wanted), *project);
        }
        // The extra files count as units and are left out when forms are listed.
        if (!ShowForms)
            AddListedFiles(files);
        for (const auto& [fileName, text] : files)
            if (ShowForms)
                AddItem(New<TFAIForm>(fileName, text), {});
            else
                AddItem(New<TFAIFile>(fileName), {});
    }

private:
    /// Lines name=path of the file that the settings name; the others are passed over.
    static void AddListedFiles(TViewFiles& files) {
        // Without the setting, or if the file it names does not exist, there is simply nothing to
        // add.
        const std::string listName = ExpandRootMacro(AppIniFile().ReadString("Globals", "AdditionalViewFiles", ""));
        if (listName.empty() || !FileExists(listName))
            return;
        for (const auto& line : SplitLines(ReadFile(listName))) {
            // Only the first equals sign splits the line, so a path may contain more of them: "
            // Notes = docs/a=b.txt " gives the name "Notes" and the path "docs/a=b.txt".
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string name = Trim(line.substr(0, equals));
            const std::string path = ExpandRootMacro(Trim(line.substr(equals + 1)));
            // A line with nothing on either side of the sign is skipped.
            if (!name.empty() && !path.empty())
                files.emplace(path, name);
        }
    }
};

TViewUnitActionManager& Manager() {
    // Made at first use and kept from then on, so every dialog works with the same manager.
    static TViewUnitActionManager manager;
    return manager;
}

// Adds to the search popup a check box that widens the list to the whole project group, and allows
// several entries to be selected.
class TViewFormUnitDialog : public TPopupSearchForm {
public:
    explicit TViewFormUnitDialog(TBaseIDEInsightManager& manager) : TPopupSearchForm(manager) {
        DrawTree().SetMultiSelect(true);
        SetLayout(ExtraPanel, Row{cbAllProjects, Stretch()}, TMargins::None);
    }

protected:
    void FormShow() override {
        // The base class goes first, since the test below looks at the selection that it leaves
        // behind.
        TPopupSearchForm::FormShow();
        // The first unit or form is chosen already: Enter opens it.
        if (DrawTree().SelectedCount() == 0)
            SelectNode(DrawTree().First(TWalk::Visible));
        cbAllProjects->setChecked(AllProjects());
        // With a single project both settings list the same, so the box is disabled. It still
        // shows the stored value.
        const bool several = MainProjectGroup().GetItemCount() > 1;
        cbAllProjects->setEnabled(several);
        // The form may be shown more than once. The flag keeps the handler from being connected
        // again, which would write the setting and refresh twice for one click.
        if (several && !FClickHandled) {
            FClickHandled = true;
            // The clicked signal comes from the user's action and not from setChecked, so setting
            // the box to the stored value above does not write it back.
            Connect(cbAllProjects, &QCheckBox::clicked, this, [this](bool checked) {
                // Written before the refresh, because loading the items reads the setting from
                // there.
                AppIniFile().WriteBool(ViewUnitsSection, AllProjectsValue, checked);
                Refresh();
            });
        }
    }

private:
    QCheckBox* cbAllProjects = CheckBox("cbAllProjects", "&All files in project group");
    bool FClickHandled = false;
};

void ShowSearch(bool forms) {
    // Set before the dialog is made, so that whatever it loads is already of the right kind.
    Manager().ShowForms = forms;
    TViewFormUnitDialog dialog(Manager());
    SetHelpContext(&dialog, forms ? ViewFormsHelp : ViewUnitsHelp);
    dialog.SetCaption(forms ? "Search for forms" : "Search for units");
    dialog.Execute();
}

// Creates the actions and their menu items in the constructor, and hands them to the main menu and
// toolbar in Install. The two are separate steps so that ProductStartup can hold the object before
// anything is placed.
class TViewCommands {
public:
    TViewCommands() {
        // The main form and the action list must exist by now, which is why this waits for the
        // main form's event.
        auto* owner = QuorvelIDE->GetMainForm();
        TActionList* actions = QuorvelIDE->GetActionList();
        ViewToggleFormCommand = actions->Add({.Name = "ViewToggleFormCommand",
                                              .Caption = "To&ggle Form/Unit",
                                              .Category = "View",
                                              .Icon = "view-toggle-form",
                                              .Hint = "Toggle Form/Unit",
                                              .Execute = [] {
                                                  // The trait is looked up again at each use, since
                                                  // the active module may have changed since the last
                                                  // update.
                                                  if (const auto trait = ToggleTrait())
                                                      trait->Toggle();
                                              },
                                              .Update = [this](TAction& action) { UpdateToggle(action); }});
        ViewUnitCommand = actions->Add({.Name = "ViewUnitCommand",
                                        .Caption = "&Units...",
                                        .Category = "View",
                                        .Icon = "view-units",
                                        .Hint = "View Unit",
                                        .Execute = [] {
                                            // The listing goes by the current personality, whereas
                                            // the Enabled test goes by the active module's, so the
                                            // trait is asked for once more here.
                                            if (CurrentTrait<IViewMenuUnitItemTrait>())
                                                ShowViewUnitsDialog();
                                        },
                                        .Enabled = [] {
                                            const auto trait = GetTraitFromActiveModule<IViewMenuUnitItemTrait>();
                                            return trait && trait->CanView();
                                        }});
        ViewFormCommand = actions->Add({.Name = "ViewFormCommand",
                                        .Caption = "&Forms...",
                                        .Category = "View",
                                        .Icon = "view-forms",
                                        .Hint = "View Form",
                                        .Execute = [] {
                                            if (CurrentTrait<IViewMenuFormItemTrait>())
                                                ShowViewFormsDialog();
                                        },
                                        .Enabled = [] {
                                            const auto trait = CurrentTrait<IViewMenuFormItemTrait>();
                                            return trait && trait->CanView();
                                        }});
        actnViewHelpInsight = actions->Add({.Name = "actnViewHelpInsight",
                                            .Caption = "&Help Insight",
                                            .Category = "View",
                                            .Execute =
                                                [] {
                                                    const auto helpInsight = Service<IEditorHelpInsight>();
                                                    // There may be no edit control yet or no such
                                                    // service; then the command does nothing.
                                                    if (TCustomEditControl* control = LastEditControl();
                                                        control && helpInsight)
                                                        helpInsight->ShowForControl(*control);
                                                },
                                            .Enabled = [] {
                                                const auto helpInsight = Service<IEditorHelpInsight>();
                                                // Needs the user's option as well as a service that
                                                // says it is available.
                                                return EnvironmentOptions().CodeInsightHelpInsight.Value() &&
                                                       helpInsight && helpInsight->Available();
                                            }});
        ViewSelectView = actions->Add({.Name = "ViewSelectView",
                                       .Caption = "Select View",
                                       .Category = "View",
                                       .Execute = [] { GetTopEditWindow().ModuleSelect(); },
                                       .Enabled = [] { return FindTopEditWindow() != nullptr; },
                                       .Visible = [] { return false; }});

        // Holds the items under names of their own until Install places each of them in the main
        // menu.
        PopupMenu1 = new TMenu("ViewCommandsPopup", {}, owner);
        ViewHelpInsight = PopupMenu1->Add(actnViewHelpInsight, "ViewHelpInsight");
        ViewFormItem = PopupMenu1->Add(ViewFormCommand, "ViewFormItem");
        ViewUnitItem = PopupMenu1->Add(ViewUnitCommand, "ViewUnitItem");
        ViewToggleFormItem = PopupMenu1->Add(ViewToggleFormCommand, "ViewToggleFormItem");
        SelectViewItem = PopupMenu1->Add(ViewSelectView, "SelectViewItem");
        ViewToggleSeparator = PopupMenu1->AddSeparator("ViewToggleSeparator");
    }

    void Install() {
        const auto services = Service<INTAServices>();
        RegisterMenu(PopupMenu1);
        // One personality that has a trait is enough for its command to be placed. Whether the
        // command can be used at a given moment is left to its Enabled or Update handler.
        bool toggle = false, forms = false, units = false;
        for (const auto& personality : PersonalityServices()->GetPersonalities()) {
            toggle = toggle || FindTrait(personality, TInterfaceId::Of<IViewMenuToggleFormUnitItemTrait>());
            forms = forms || FindTrait(personality, TInterfaceId::Of<IViewMenuFormItemTrait>());
            units = units || FindTrait(personality, TInterfaceId::Of<IViewMenuUnitItemTrait>());
            // Once all three are found, the remaining personalities cannot change the outcome.
            if (toggle && forms && units)
                break;
        }
        if (toggle || forms || units) {
            // The separator has to be in the menu first, since the items below are placed by its
            // name.
            services->AddActionMenu("ViewDesktopsMenu", nullptr, ViewToggleSeparator);
            QToolBar* toolbar = services->NewToolbar("ViewToolBar", "View", "StandardToolBar", TOTAToolbarPlace::Right);
            if (toggle) {
                services->AddActionMenu("ViewToggleSeparator", nullptr, ViewToggleFormItem);
                services->AddToolButton("ViewToolBar", "ViewToggleFormButton", ViewToggleFormCommand,
                                        "FileNewFormSep", true);
            }
            if (forms) {
                services->AddActionMenu("ViewToggleSeparator", nullptr, ViewFormItem);
                services->AddToolButton("ViewToolBar", "ViewFormButton", ViewFormCommand, "ViewToggleFormButton", true);
            }
            if (units) {
                services->AddActionMenu("ViewToggleSeparator", nullptr, ViewUnitItem);
                services->AddToolButton("ViewToolBar", "ViewModuleButton", ViewUnitCommand, "ViewFormButton", true);
            }
            // The toolbar may be null, so it is shown only if there is one.
            if (toolbar)
                toolbar->show();
            services->AddActionMenu("ViewToggleSeparator", nullptr, ViewHelpInsight);
        }
        // Placed whether or not any of the traits was found.
        services->AddActionMenu("ViewDesktopsMenu", nullptr, SelectViewItem);
        // Comes last, so that the accelerators are worked out with all the new items in the menu.
        services->UpdateMenuAccelerators(services->GetMainMenu());
    }

private:
    static Ref<IViewMenuToggleFormUnitItemTrait> ToggleTrait() {
        return GetTraitFromActiveModule<IViewMenuToggleFormUnitItemTrait>();
    }

    void UpdateToggle(TAction& action) {
        if (const auto trait = ToggleTrait()) {
            const std::string caption = trait->GetToggleCaption();
            // Read before setEnabled below, to notice the moment when the action goes from enabled
            // to disabled.
            const bool wasEnabled = action.isEnabled();
            action.SetCaption(caption);
            // The tool tip is the caption without its hotkey mark: "&Show Code/Designer" becomes
            // "Show Code/Designer".
            action.setToolTip(ToQt(StripHotkey(caption)));
            action.setEnabled(trait->CanToggle());
            // Stores a caption only while none is stored yet, and only when a trait that is
            // present has just turned the action off.
            if (FToggleCaption.empty() && wasEnabled && !action.isEnabled())
                FToggleCaption = caption;
        } else {
            // Without a trait the action is disabled but keeps a readable caption: the stored one,
            // or the general one if nothing has been stored.
            const std::string caption = FToggleCaption.empty() ? NoToggleCaption : FToggleCaption;
            action.setEnabled(false);
            action.SetCaption(caption);
            action.setToolTip(ToQt(StripHotkey(caption)));
        }
    }

    TAction *ViewToggleFormCommand, *ViewUnitCommand, *ViewFormCommand, *actnViewHelpInsight, *ViewSelectView;
    TMenu* PopupMenu1;
    QAction *ViewHelpInsight, *ViewFormItem, *ViewUnitItem, *ViewToggleFormItem, *SelectViewItem, *ViewToggleSeparator;
    /// The caption that the toggle showed when it last had a trait.
    std::string FToggleCaption;
};

std::unique_ptr<TViewCommands> ViewCommands;

void ProductStartup() {
    try {
        // The object is stored before Install runs. If Install throws, the reset below destroys
        // it, so no half-installed commands stay behind, and the exception still goes on to the
        // caller.
        ViewCommands = std::make_unique<TViewCommands>();
        ViewCommands->Install();
    } catch (...) {
        ViewCommands.reset();
        throw;
    }
}

}  // namespace

// Tries the personality of the module's first owner if that is a project, and otherwise the
// current one. Only a module without owners gets a second try, by the personality of its file
// name. With no active module the current personality alone decides.
Ref<IInterface> GetTraitFromActiveModule(TInterfaceId traitId) {
    TDocModule* module = ActiveModule();
    if (!module)
        return FindTrait(CurrentPersonality(), traitId);
    const TDocModules owners = module->Owners().List();
    // Stays in use if there is no owner or if the first one is not a custom project.
    std::string personality = CurrentPersonality();
    if (!owners.empty())
        if (const auto project = Supports<ICustomProject>(owners.front()))
            personality = project->GetPersonality();
    if (auto trait = FindTrait(personality, traitId))
        return trait;
    // For a module that has an owner, the owner's answer is final, even when it is null.
    if (owners.empty())
        if (const auto services = PersonalityServices())
            return FindTrait(services->GetFilePersonality(module->GetFileName()), traitId);
    return nullptr;
}

void ShowViewUnitsDialog() {
    ShowSearch(false);
}

void ShowViewFormsDialog() {
    ShowSearch(true);
}

void InitViewCommands() {
    // The commands need the main form and its action list, so making them is put off until the
    // form exists.
    MainFormCreated().Add(ProductStartup);
}

void DoneViewCommands() {
    // Does no harm if the main form was never created, as the pointer is then still empty.
    ViewCommands.reset();
}

}  // namespace tavrin
