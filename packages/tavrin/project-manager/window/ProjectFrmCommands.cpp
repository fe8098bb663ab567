/*
 * Fills the window's toolbar, its views and sort menus and its local menu, mostly with actions
 * registered in ToolActionList. The actions carry lambdas that read the tree, the settings or the
 * project group at the time of the call, so no selection is remembered between calls. The projects
 * list and the local menu depend on the current state and are cleared and filled anew each time
 * they open; the other menus are built once. BuildToolbar hangs FViewsMenu on a button and
 * BuildViewCommands puts the styles into the same menu, so that menu and the tree have to exist
 * before either runs.
 */
#include <QToolBar>
#include <QToolButton>

#include "base/Paths.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Keys.h"

namespace tavrin {
namespace {

constexpr auto& Section = ProjectManagerSection;
constexpr int LocalMenuHelp = 4720;

// The order here is the order in the views menu. BuildViewCommands keeps references to these
// entries in its lambdas, so the table has to live as long as the program does.
constexpr struct {
    const char *Name, *Caption;
    TProjectManagerViewStyle Style;
} ViewStyles[] = {
    {"ViewNestedCmd", "Directory (&Nested)", TProjectManagerViewStyle::NestedDirs},
    {"ViewFlatCmd", "Directory (&Flat)", TProjectManagerViewStyle::FlatDirs},
    {"ViewListCmd", "&List", TProjectManagerViewStyle::List},
};

// Name also becomes part of the commands' names: "Path" gives "SortAllByPathCmd" and
// "SortDefaultPathCmd", so a change here renames both.
constexpr struct {
    const char *Name, *Caption;
    TSortType Type;
} SortTypes[] = {
    {"Name", "Name", TSortType::Name},
    {"Modified", "Modified Date", TSortType::Modified},
    {"Path", "Path", TSortType::Path},
    {"Type", "Type", TSortType::Type},
};

// The style is stored as the number of its enum value. Renumbering TProjectManagerViewStyle would
// give settings already written another meaning.
void SetViewStyle(TProjectManagerViewStyle style) {
    ProjectManager->SetViewStyle(style);
    AppIniFile().WriteInteger(Section, "ViewStyle", static_cast<int>(style));
}

Ref<IInteractionHandler> Interaction() {
    return As<IInteractionHandler>(ProjectManager);
}

// The toolbar makes the button as the action is added, so it can only be asked for afterwards. The
// cast holds for plain actions, for which QToolBar makes a QToolButton; a QWidgetAction would
// bring a widget of its own.
QToolButton& AddButton(QToolBar& toolbar, std::string_view name, QAction* action) {
    toolbar.addAction(action);
    auto& button = static_cast<QToolButton&>(*toolbar.widgetForAction(action));
    SetComponentName(&button, name);
    return button;
}

// With MenuButtonPopup the button still runs its action and an arrow beside it opens the menu.
// With InstantPopup a press opens the menu and the button's own action is not triggered.
void AddDropDown(QToolButton& button, QMenu* menu, QToolButton::ToolButtonPopupMode mode) {
    button.setMenu(menu);
    button.setPopupMode(mode);
}

}  // namespace

// The buttons stand in the order of the calls here. Those with InstantPopup have no Execute, as
// they do nothing but open their menus.
void TProjectManagerForm::BuildToolbar() {
    // Registers the action, puts its button at the end of the toolbar and answers the button, so
    // that a menu can be hung on it in the same expression.
    auto add = [this](const char* name, TActionInfo info) -> QToolButton& {
        return AddButton(*Toolbar, name, ToolActionList->Add(std::move(info)));
    };
    auto hasSelection = [this] { return FTree->SelectedCount() > 0; };

    auto* projects = new TMenu("PopupProjectsList", {}, this);
    // Filled only as it opens, since projects come, go and change their names while the toolbar
    // stays.
    projects->Opening.Add(this, [=, this] { FillProjectsList(*projects); });
    AddDropDown(add("tbProjectList",
                    {.Name = "ActivateTargetCmd",
                     .Caption = "&Activate",
                     .Icon = "node-project",
                     .Hint = "Activate selected project",
                     .Execute = [this] { ProjectManager->ViewActivateTarget(FTree->GetSelectedGraphLocation()); },
                     .Enabled = [] { return MainProjectGroup().GetActiveProjectObject() != nullptr; }}),
                projects, QToolButton::MenuButtonPopup);
    add("tbNew", {.Name = "NewTargetCmd",
                  .Caption = "&New",
                  .Category = "Project",
                  .Icon = "list-add",
                  .Hint = "Add new project...",
                  .Execute = [] { ProjectManager->ViewAddTarget(); },
                  .Enabled = [] { return !ProjectsAreBusy(); }});
    // Goes the same way as the Delete key in the tree, with the whole selection, so that the
    // button and the key have the same effect.
    add("tbRemove", {.Name = "RemoveTargetCmd",
                     .Caption = "&Remove",
                     .Category = "Project",
                     .Icon = "list-remove",
                     .Hint = "Remove selected file or project",
                     .Execute = [this] { Interaction()->HandleKeypress(vkDelete, FTree->GetSelectedGraphLocations()); },
                     .Enabled = [this] { return CanRemoveSelected(); }});
    // The local menu offers this same menu through its menuAction, so the styles are listed in one
    // place.
    AddDropDown(
        add("tbViews",
            {.Name = "ViewsCmd", .Caption = "&Views", .Icon = "view-list-tree", .Hint = "Select project view style"}),
        FViewsMenu, QToolButton::InstantPopup);

    // These are registered whatever the setting below says; only their buttons depend on it. Sync
    // uses the active module without a test of its own and relies on Enabled, which holds only
    // while that module is a TSourceModule.
    TAction* const navigation[] = {
        ToolActionList->Add(
            {.Name = "SynchronizeCmd",
             .Caption = "&Sync",
             .Category = "Show",
             .Shortcut = "Ctrl+Enter",
             .Icon = "crosshairs",
             .Hint = "Synchronize selection with editor",
             .Execute =
                 [this] { FTree->SetSelectedGraphLocation(Supports<IGraphLocation>(ActiveModule()->Owners().Container())); },
             .Enabled = [] { return dynamic_cast<TSourceModule*>(ActiveModule()) != nullptr; }}),
        ToolActionList->Add({.Name = "ExpandAllCmd",
                             .Caption = "E&xpand",
                             .Shortcut = "Alt+Right",
                             .Icon = "expand-all",
                             .Hint = "Expand selected nodes",
                             .Execute = [this] { FTree->ExpandSelected(); },
                             .Enabled = hasSelection}),
        ToolActionList->Add({.Name = "CollapseAllCmd",
                             .Caption = "Co&llapse",
                             .Shortcut = "Alt+Left",
                             .Icon = "collapse-all",
                             .Hint = "Collapse selected nodes",
                             .Execute = [this] { FTree->CollapseSelected(); },
                             .Enabled = hasSelection}),
    };
    // Read once, as the toolbar is built, and taken as true when the setting is absent. A later
    // change does not reach a toolbar that is already there.
    if (AppIniFile().ReadBool("Globals", "PMSync", true)) {
        Toolbar->addSeparator();
        AddButton(*Toolbar, "tbSync", navigation[0]);
        AddButton(*Toolbar, "tbExpandAll", navigation[1]);
        AddButton(*Toolbar, "tbCollapseAll", navigation[2]);
    }

    Toolbar->addSeparator();
    AddDropDown(
        add("tbSort", {.Name = "SortCmd", .Caption = "Sorting", .Icon = "view-sort", .Hint = "Sort all projects"}),
        BuildSortMenu(), QToolButton::InstantPopup);
    // Execute turns round what Checked reports. Both ask ShowsBuildGroups, so the button keeps no
    // state that could differ from the pane's.
    add("tbBuildGroups", {.Name = "ViewBuildGroupsCmd",
                          .Caption = "Show Build Groups",
                          .Icon = "run-build-configure",
                          .Hint = "Show Build Groups pane",
                          .Execute = [this] { ShowBuildGroups(!ShowsBuildGroups()); },
                          .Checked = [this] { return ShowsBuildGroups(); }});
}

// The node's supervisor has the last word, but it is asked only when an IProjectItemStatus is
// found upwards from the node and no projects are busy. A node without a supervisor cannot be
// removed.
bool TProjectManagerForm::CanRemoveSelected() const {
    const auto selected = FTree->GetSelectedGraphLocation();
    auto supervisor = Supports<IItemSupervisor>(selected);
    return supervisor && FindUpwards<IProjectItemStatus>(selected) && !ProjectsAreBusy() &&
           supervisor->CanHandleCommand(TProjectEditCommand::Delete, selected, false);
}

void TProjectManagerForm::FillProjectsList(TMenu& menu) {
    menu.Clear();
    const TProjectGroupWrapper& group = MainProjectGroup();
    // The group's own projects are listed before the unbound ones.
    for (const TProjects& projects : {group.GetItems(), group.GetUnboundProjects()}) {
        for (TBaseProject* project : projects) {
            // Held weakly, because the entries stay in the menu until it opens again and the node
            // may go before that.
            const TWeak node = ProjectManager->FindProjectContainer(project);
            // The file name is escaped because a menu takes an ampersand as the mark of a shortcut
            // letter: one in a file's name would vanish and underline the letter after it.
            TAction* item =
                menu.Add({.Caption = EscapeHotkeys(ExtractFileName(project->GetFileName())), .Execute = [=, this] {
                              // Selecting comes first and makes the project's row if the tree has
                              // none yet, so the project is in view when it is activated.
                              FTree->SetSelectedGraphLocation(node.Lock());
                              ProjectManager->ViewActivateTarget(node.Lock());
                          }});
            // The default entry, which menus usually show in bold, marks the active project.
            if (project == group.GetActiveProjectObject())
                menu.setDefaultAction(item);
        }
    }
}

// Builds two submenus from the same table. An entry of the first is a command to the projects
// there are and shows no check; an entry of the second sets the default order and is checked while
// it is the current one.
TMenu* TProjectManagerForm::BuildSortMenu() {
    auto* menu = new TMenu("SortMenu", {}, this);
    TMenu* all = menu->AddSubMenu("SortProjectsBy", "Sort Projects By");
    TMenu* defaults = menu->AddSubMenu("DefaultSortOrder", "Default Sort Order");
    for (const auto& sort : SortTypes) {
        // The lambdas outlive the loop although they capture by reference. That works only because
        // sort refers to an entry of the static table; were the loop variable a copy, they would
        // be left with a dead reference.
        all->Add(ToolActionList->Add({.Name = Concat({"SortAllBy", sort.Name, "Cmd"}),
                                      .Caption = sort.Caption,
                                      .Execute = [&] { ProjectSortOrderManager()->SetAllSortType(sort.Type); }}));
        defaults->Add(
            ToolActionList->Add({.Name = Concat({"SortDefault", sort.Name, "Cmd"}),
                                 .Caption = sort.Caption,
                                 .Execute = [&] { ProjectSortOrderManager()->SetSortType(sort.Type); },
                                 .Checked = [&] { return ProjectSortOrderManager()->GetSortType() == sort.Type; }}));
    }

    all->AddSeparator();
    TMenu* automatic = all->AddSubMenu("SortAllAuto", "Auto Sort");
    // Here the loop variable is a value of its own, so the lambda has to copy it.
    for (const bool on : {true, false})
        automatic->Add(ToolActionList->Add({.Name = on ? "SortAllAutoOnCmd" : "SortAllAutoOffCmd",
                                            .Caption = on ? "On" : "Off",
                                            .Execute = [on] { ProjectSortOrderManager()->SetAllAutoSort(on); }}));

    defaults->AddSeparator();
    // The check mark and the switch use the same test, so that choosing the entry sets the
    // opposite of what it shows.
    auto isAutomatic = [] { return ProjectSortOrderManager()->GetAutoSort(); };
    defaults->Add(ToolActionList->Add({.Name = "SortDefaultAutoCmd",
                                       .Caption = "Auto Sort",
                                       .Execute = [=] { ProjectSortOrderManager()->SetAutoSort(!isAutomatic()); },
                                       .Checked = isAutomatic}));
    return menu;
}

// The local menu

void TProjectManagerForm::BuildViewCommands() {
    // As with the sort types, the lambdas may refer to view because the table outlives them.
    for (const auto& view : ViewStyles)
        FViewsMenu->Add(ToolActionList->Add({.Name = view.Name,
                                             .Caption = view.Caption,
                                             .Category = "View",
                                             .Execute = [&] { SetViewStyle(view.Style); },
                                             .Checked = [&] { return CurrentViewStyle() == view.Style; }}));

    // Makes a command that sets the opposite of what get answers: while get says true, choosing it
    // calls set(false) and the check goes. The state stays where get reads it, and the command
    // holds none.
    auto toggle = [this](const char* name, const char* caption, std::function<bool()> get, auto set) {
        return ToolActionList->Add(
            {.Name = name, .Caption = caption, .Category = "Show", .Execute = [=] { set(!get()); }, .Checked = get});
    };
    // A toggle over a plain variable. The assignment within the call changes the variable and
    // stores the new value in one step. The variable is held by reference and must live as long as
    // the action.
    auto setting = [&](const char* name, const char* caption, const char* key, bool& value) {
        return toggle(
            name, caption, [&value] { return value; },
            [&value, key](bool on) { AppIniFile().WriteBool(Section, key, value = on); });
    };
    // The order is that of the menu. The list is kept because FillLocalMenu adds the same actions
    // again at each opening. "Auto Collapse" is stored under the key "AutoExpand"; with another
    // key, settings already written would no longer be found.
    FViewCommands = {
        toggle(
            "ShowPathCmd", "S&how Path", [this] { return !FTree->isColumnHidden(TProjectTree::PathColumn); },
            [this](bool show) { SetShowPath(show); }),
        setting("AutoTrackCmd", "Auto Trac&k", "AutoTrack", FAutoTrack),
        setting("AutoExpandCmd", "Auto &Collapse", "AutoExpand", FTree->AutoCollapse),
        FViewsMenu->menuAction(),
        NewSeparator(this),
        StayOnTopCmd,
        DockableCmd,
        ToolbarCmd,
        toggle(
            "StatusBarCmd", "Stat&us Bar", [this] { return !FStatusBar->isHidden(); },
            [this](bool show) {
                // The check above asks isHidden and not isVisible, since isVisible is false also
                // while the window around the bar is not shown.
                FStatusBar->setVisible(show);
                AppIniFile().WriteBool(Section, "StatusBar", show);
            }),
    };

    // Stays empty until it opens; FillLocalMenu then fills it for the selection of that moment.
    auto* menu = new TMenu("FormPopupMenu", {}, this);
    SetHelpContext(menu, LocalMenuHelp);
    SetLocalMenu(menu);
    menu->Opening.Add(this, &TProjectManagerForm::FillLocalMenu);
}

void TProjectManagerForm::FillLocalMenu() {
    TMenu& menu = *LocalMenu();
    menu.Clear();
    const TInterfaceArray selection = FTree->GetSelectedGraphLocations();
    // Two or more nodes get the menu for a multiple selection; one node or none goes to
    // HandlePopup.
    if (selection.size() > 1)
        Interaction()->HandleMultiSelectPopup(menu, selection);
    else
        Interaction()->HandlePopup(menu, FTree->GetSelectedGraphLocation());
    // A right click beside the rows clears the selection in the tree's contextMenuEvent, and that
    // is how a user comes to these commands.
    if (selection.empty()) {
        menu.AddSeparator();
        menu.addActions(FViewCommands);
    }
    // Comes last, so that the entries added above are all in the menu by then.
    if (MainKBD)
        MainKBD->SetMenuAccelText(&menu);
}

}  // namespace tavrin
