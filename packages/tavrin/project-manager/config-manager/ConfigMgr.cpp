/*
 * Shows one row for each project of the main group that has configurations, in a dockable window,
 * and changes active configurations, platforms and dependencies from there. Rows hold weak
 * references to the projects and no texts, so a change of state needs only a repaint, while a
 * change of the group needs the rows rebuilt. A cell edit acts on the selected projects; the combo
 * box acts on them too, or on all when none is selected. Host events drive both kinds of update,
 * and the init and done functions tie the window, its menu item and its desktop registration to
 * the life of the main form.
 */
#include "tavrin/project-manager/config-manager/ConfigMgr.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/project-manager/config-manager/ConfigOperationDlg.h"
#include "tavrin/project-manager/config-manager/ConfigOperations.h"
#include "tavrin/project-manager/dialogs/ProjectDependencyForm.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {

namespace {

constexpr char DeskSectionName[] = "ConfigurationManager";
// Column widths go in a section of their own; the other name identifies the window itself and its
// desktop registration.
constexpr char ColumnsSection[] = "TConfigMgrDlg";

// The order must match the AddColumn calls in CreateTree, since these values are used as column
// indices. They also number the saved keys, Column0 to Column4, so a column inserted in the middle
// would take over the width stored for its neighbour.
enum TColumn { ProjectColumn, ConfigurationColumn, PlatformColumn, DependenciesColumn, OptionSetsColumn, ColumnCount };

/// Null once the project has closed.
Ref<ICustomProject> ProjectOf(TVirtualNode& row) {
    // The row stores a weak reference, which has to be tested before it is followed, because a
    // project can close while its row is still in the tree.
    const auto& project = row.As<TWeak<TBaseProject>>();
    return project ? project->GetProjectIntf() : nullptr;
}

// Computes the text from the project's present state each time the tree asks. Nothing is cached in
// the row, which is why Refresh can simply invalidate the tree.
std::string CellText(TVirtualNode& row, int column) {
    const auto project = ProjectOf(row);
    const auto configurations = ConfigurationsOf(project);
    if (!configurations)
        return {};
    switch (column) {
        case ProjectColumn: return ProjectNameOf(*project);
        case ConfigurationColumn: return MostActiveConfiguration({project});
        case PlatformColumn: return configurations->GetActivePlatform();
        case DependenciesColumn: return GetDependencyText(project);
        default: return OptionSetsText(*configurations);
    }
}

/// Those without such a configuration keep theirs.
void ActivateConfiguration(const TCustomProjects& projects, const std::string& name) {
    // Only the errors of the result are used here. A project that lacks the configuration is no
    // error, so with three projects of which two know the name, two switch and no message appears.
    const auto result = ForEachConfiguration(
        projects, name, [&](auto& configurations, auto&) { configurations.SetActiveConfiguration(name); });
    if (!result.Errors.empty())
        ShowError(result.Errors);
}

void EditOptionSet(const Ref<IOptionSet>& optionSet) {
    // An option set that does not offer the editing interface is passed over silently.
    if (const auto editor = Supports<IEditConfiguration>(optionSet))
        editor->EditConfiguration(optionSet);
}

void CreateOptionSet() {
    // Without a new option set, for instance after the user cancels, nothing is saved.
    if (const auto optionSet = NewOptionSet({}, {}, true))
        SaveNamedOptionSet(optionSet, true, "New Option Set Filename");
}

// The selection in the tree is the argument of nearly everything here: commands, cell edits and
// the combo box all read it at the moment they run, so none of them keeps its own list of
// projects.
class TConfigMgrDlg : public TDockableToolbarForm {
public:
    TConfigMgrDlg();
    ~TConfigMgrDlg() override { Expire(); }

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

private:
    void CreateTree();
    void CreateCommands();
    TAction* AddOperation(TActionInfo info, TConfigOperation operation);
    void ListOptionSets(TMenu& menu);

    void Initialize();
    void PopulateConfigCombo();
    void Refresh();
    TCustomProjects AllProjects() const;
    TCustomProjects SelectedProjects() const;
    /// The selected ones, or without a selection all.
    TCustomProjects GatherProjects() const;

    QWidget* CreateEditor(TVirtualNode& row, int column);
    void ValidateEdits(int column, const std::string& text);

    // Both controls exist before the constructor body runs, so CreateTree can set up the tree
    // before SetBody places it in the layout.
    TVirtualTree* FTree = new TVirtualTree("VST");
    QComboBox* FConfigBox = ComboBox("cbConfig");
};

TConfigMgrDlg::TConfigMgrDlg() : TDockableToolbarForm(DeskSectionName, "Configuration Manager") {
    SetHelpContext(this, 1674);
    CreateTree();
    CreateCommands();
    TLayoutItem bar = Row{"Change active configurations:", Stretch(FConfigBox)};
    bar.Layout->setContentsMargins(6, 4, 6, 4);
    SetBody(Tight(Column{bar, Stretch(FTree)}));
    resize(600, 308);

    // textActivated is emitted for a choice by the user and not when the program sets the index.
    // PopulateConfigCombo can therefore refill the box without activating a configuration.
    Connect(FConfigBox, &QComboBox::textActivated, this,
            [this](const QString& name) { ActivateConfiguration(GatherProjects(), FromQt(name)); });
    // The window also works without this service; it then just does not follow changes of the
    // group. Both events rebuild the rows, as the set of projects may differ.
    if (const auto changes = Service<IProjectGroupChanges>()) {
        changes->EvChanged.Add(this, &TConfigMgrDlg::Initialize);
        changes->EvProjectAddedToGroup.Add(this, &TConfigMgrDlg::Initialize);
    }
    // These events leave the set of projects alone, so a repaint and a new combo list are enough,
    // and the rows with their selection stay.
    if (const auto events = Service<IConfigurationEvents>()) {
        events->EvActiveConfigurationChanged.Add(this, &TConfigMgrDlg::Refresh);
        events->PlatformChangedEvent.Add(this, &TConfigMgrDlg::Refresh);
    }
    // Configurations may have been added or renamed elsewhere.
    Activated.Add(this, &TConfigMgrDlg::Refresh);
    // Comes last, because filling the rows needs the columns and callbacks from CreateTree and the
    // combo box already in place.
    Initialize();
}

void TConfigMgrDlg::CreateTree() {
    FTree->AddColumn("Project", 120);
    FTree->AddColumn("Active Configuration", 150);
    FTree->AddColumn("Active Platform", 120);
    FTree->AddColumn("Dependencies", 120);
    FTree->AddColumn("Option Sets", 140);
    // Hidden until the user turns it on from the header's menu or a saved desktop gives it a
    // width.
    FTree->hideColumn(PlatformColumn);
    FTree->setRootIsDecorated(false);
    FTree->SetMultiSelect(true);
    FTree->SetGridLines(true);

    FTree->OnGetText = CellText;
    // Project names and option sets are for display only. CreateEditor relies on this, as it
    // treats every column other than dependencies and platform as the configuration column.
    FTree->OnEditing = [](TVirtualNode&, int column) { return column != ProjectColumn && column != OptionSetsColumn; };
    FTree->OnCreateEditor = [this](TVirtualNode& row, int column) { return CreateEditor(row, column); };
    // The edited row is not passed on, because the new text applies to all selected projects.
    FTree->OnNewText = [this](TVirtualNode&, int column, const std::string& text) { ValidateEdits(column, text); };
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) { FTree->EditNode(hit.Node, hit.Column); });
    // The combo box lists the configurations of the selected projects, so its contents depend on
    // the selection.
    FTree->OnSelectionChanged.Add(this, &TConfigMgrDlg::PopulateConfigCombo);

    auto* columns = new TMenu("ColumnMenu", {}, this);
    columns->Add({.Name = "ShowPlatformColumn",
                  .Caption = "Active Platform",
                  .Execute = [this] { FTree->setColumnHidden(PlatformColumn, !FTree->isColumnHidden(PlatformColumn)); },
                  .Checked = [this] { return !FTree->isColumnHidden(PlatformColumn); }});
    SetPopupMenu(FTree->header(), columns);
}

// Commands

TAction* TConfigMgrDlg::AddOperation(TActionInfo info, TConfigOperation operation) {
    // Sets the two members that the config operations share; callers fill in only the names, icon
    // and hint. The selection is read when the command runs, not when it is created, and Refresh
    // follows once the modal dialog has closed.
    info.Enabled = [this] { return FTree->SelectedCount() > 0; };
    info.Execute = [this, operation] {
        PerformConfigOperation(SelectedProjects(), AllProjects(), operation);
        Refresh();
    };
    return ToolActionList->Add(std::move(info));
}

void TConfigMgrDlg::CreateCommands() {
    const auto info = [](const char* name, const char* caption, const char* icon, const char* hint,
                         std::function<void()> execute = {}) {
        return TActionInfo{.Name = name, .Caption = caption, .Icon = icon, .Hint = hint, .Execute = std::move(execute)};
    };
    TAction* newConfig =
        AddOperation(info("actnNewConfig", "New Co&nfiguration...", "list-add", "Add a new build configuration"),
                     TConfigOperation::Add);
    TAction* deleteConfig = AddOperation(
        info("actnDeleteConfig", "&Delete Configuration...", "list-remove", "Delete a build configuration"),
        TConfigOperation::Delete);
    TAction* addReference =
        AddOperation(info("actnAddOptionsetRef", "Add &Option Set...", "link", "Add a reference to an option set"),
                     TConfigOperation::AddOptionsetRef);
    TAction* removeReference = AddOperation(
        info("actnRemoveOptionset", "Remove O&ption Set...", "remove-link", "Remove reference to an option set"),
        TConfigOperation::RemoveOptionsetRef);
    // Goes to the action list directly instead of through AddOperation, so it stays enabled
    // without a selected project. The same holds for the edit command below.
    TAction* newOptionSet = ToolActionList->Add(
        info("actnNewOptionSet", "New Option Set...", "document-new", "Create a new option set", CreateOptionSet));
    TAction* editOptionSet =
        ToolActionList->Add(info("actnEditOptset", "&Edit Option Set...", "document-edit", "Edit an option set",
                                 [] { EditOptionSet(OpenNamedOptionSet({}, true, true)); }));

    Toolbar->addActions({newConfig, deleteConfig, NewSeparator(this), addReference, removeReference, NewSeparator(this),
                         newOptionSet, editOptionSet});
    auto* optionSets = new TMenu("pmOptionSetList", {}, this);
    optionSets->setToolTipsVisible(true);
    optionSets->Opening.Add(this, [this, optionSets] { ListOptionSets(*optionSets); });
    // The toolbar makes a button for an action when the action is added, so this lookup must come
    // after addActions. The cast holds because a plain action gets a QToolButton.
    auto* editButton = static_cast<QToolButton*>(Toolbar->widgetForAction(editOptionSet));
    editButton->setMenu(optionSets);
    // A click on the button itself asks for an option set to open, while its arrow drops down the
    // list of those the projects use.
    editButton->setPopupMode(QToolButton::MenuButtonPopup);

    auto* menu = new TMenu("ConfigMgrMenu", {}, this);
    menu->addActions(
        {newConfig, newOptionSet, NewSeparator(this), deleteConfig, removeReference, NewSeparator(this), ToolbarCmd});
    SetLocalMenu(menu);
}

void TConfigMgrDlg::ListOptionSets(TMenu& menu) {
    // The list is rebuilt at each opening, so entries from the previous time have to go first. It
    // covers all projects, whatever is selected. The hint gives the folder, which tells apart two
    // option sets with the same file name.
    menu.Clear();
    for (const auto& optionSet : GatherOptionSets(AllProjects()))
        menu.Add({.Caption = EscapeHotkeys(ExtractFileName(optionSet->GetFilename())),
                  .Hint = ExtractFileDir(optionSet->GetFilename()),
                  .Execute = [held = TWeak(optionSet)] { EditOptionSet(held.Lock()); }});
}

// The rows

void TConfigMgrDlg::Initialize() {
    TProjects projects = MainProjectGroup().GetItems();
    // Projects without configurations get no row. ValidateEdits counts on that when it uses the
    // configurations of a selected project directly.
    std::erase_if(projects, [](TBaseProject* project) { return !ConfigurationsOf(project->GetProjectIntf()); });
    // Must be read before the tree is cleared, since the selection lives in the rows. If A and B
    // were selected and B has left the group, A is selected again and B just drops out.
    const TCustomProjects selected = SelectedProjects();
    // Held to the end of the function, so that clearing and refilling count as one update of the
    // tree.
    auto update = Updating(*FTree);
    FTree->Clear();
    for (TBaseProject* project : projects) {
        TVirtualNode* row = FTree->AddChild(nullptr, TWeak(project));
        // The count is 1 for a project that was selected before and 0 for a new one, which
        // converts to the selection flag.
        FTree->SetSelected(row, std::ranges::count(selected, ProjectOf(*row)));
    }
    PopulateConfigCombo();
}

void TConfigMgrDlg::PopulateConfigCombo() {
    const TCustomProjects projects = GatherProjects();
    const TStrings names = GatherConfigurations(projects, {.Sorted = true});
    SetItems(FConfigBox, names);
    // When the most common active configuration is not among the names, the index is negative and
    // the first entry is shown instead. With an empty list, index 0 leaves the box without a
    // current item.
    FConfigBox->setCurrentIndex(std::max(IndexText(MostActiveConfiguration(projects), names), 0));
}

// Posted, because the change may come from the combo box, which must finish first.
void TConfigMgrDlg::Refresh() {
    FTree->Invalidate();
    Post(this, [this] { PopulateConfigCombo(); });
}

TCustomProjects TConfigMgrDlg::AllProjects() const {
    TCustomProjects projects;
    // Rows are siblings at the top level, so this walk meets them all, in display order. Rows
    // whose project has closed are skipped.
    for (TVirtualNode* row = FTree->First(); row; row = row->NextSibling())
        if (auto project = ProjectOf(*row))
            projects.push_back(project);
    return projects;
}

TCustomProjects TConfigMgrDlg::SelectedProjects() const {
    TCustomProjects projects;
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (auto project = ProjectOf(*row))
            projects.push_back(project);
    return projects;
}

TCustomProjects TConfigMgrDlg::GatherProjects() const {
    // With five projects and no selection the combo box acts on all five; with one row selected,
    // on that one alone. The test counts rows, so the result can still be empty if the selected
    // projects have closed.
    return FTree->SelectedCount() > 0 ? SelectedProjects() : AllProjects();
}

// Editing cells

QWidget* TConfigMgrDlg::CreateEditor(TVirtualNode& row, int column) {
    // ValidateEdits works on the selection, so the row being edited has to belong to it. Other
    // selected rows stay selected and receive the same value.
    FTree->SetSelected(&row, true);
    if (column == DependenciesColumn) {
        QLineEdit* names = Edit("DependenciesEdit");
        // The names are not typed; the button at the end of the field opens the dependencies
        // dialog instead.
        names->setReadOnly(true);
        QAction* browse = names->addAction(ThemeIcon("document-edit"), QLineEdit::TrailingPosition);
        SetComponentName(browse, "DependenciesButton");
        Connect(browse, &QAction::triggered, this, [this, project = row.As<TWeak<TBaseProject>>()] {
            // Deferred until the click has been handled, because the edit that owns this button is
            // cancelled first. The project is held weakly and tested again, as it may close in
            // between.
            Post(this, [this, project] {
                FTree->CancelEditNode();
                if (project && EditDependencies(project->GetProjectIntf()))
                    Refresh();
            });
        });
        return names;
    }
    QComboBox* box =
        ComboBox("CellEditor", column == PlatformColumn ? GatherPlatforms(SelectedProjects(), {.Sorted = true})
                                                        : GatherConfigurations(SelectedProjects(), {.Sorted = true}));
    // Choosing an item ends the edit at once, without a further key press. It is posted so that
    // the box finishes its own signal first.
    Connect(box, &QComboBox::activated, this, [this] { Post(this, [this] { FTree->EndEditNode(); }); });
    return box;
}

void TConfigMgrDlg::ValidateEdits(int column, const std::string& text) {
    // Text for the dependencies column is ignored, since its dialog has already made the change.
    // For platforms, each project is asked first: of three selected projects, one that does not
    // support the platform keeps its own.
    if (column == ConfigurationColumn)
        ActivateConfiguration(SelectedProjects(), text);
    else if (column == PlatformColumn)
        for (const auto& project : SelectedProjects())
            if (ConfigurationsOf(project)->GetPlatformSupported(text))
                ConfigurationsOf(project)->SetActivePlatform(text);
}

// The desktop. A hidden column has the width 0.

void TConfigMgrDlg::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableToolbarForm::SaveWindowState(desktop, isProject);
    for (int column = 0; column < ColumnCount; ++column)
        desktop.WriteInteger(ColumnsSection, Format("Column%d", column), FTree->columnWidth(column));
}

void TConfigMgrDlg::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableToolbarForm::LoadWindowState(desktop);
    for (int column = 0; column < ColumnCount; ++column) {
        // The present width is the default, so a desktop without the key changes nothing: the
        // platform column, hidden at first, reads 0 and stays hidden.
        const int width = desktop.ReadInteger(ColumnsSection, Format("Column%d", column), FTree->columnWidth(column));
        // Only the platform column may be hidden. A stored 0 for another column leaves it visible
        // at the width it has.
        FTree->setColumnHidden(column, column == PlatformColumn && width <= 0);
        if (width > 0)
            FTree->setColumnWidth(column, width);
    }
}

TUnitWindow<TConfigMgrDlg> FConfigMgrDlg;
/// Receives the host's events for as long as the unit is initialized.
std::optional<TObject> Listener;

TConfigMgrDlg& ConfigMgrDlg() {
    return FConfigMgrDlg.Get();
}

void AddViewMenuItem() {
    TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "actnViewConfigurationManager",
                                                         .Caption = "Configuration Manager",
                                                         .Category = "View",
                                                         .Icon = "run-build-configure",
                                                         .Execute = ShowConfigurationManager});
    SetMenuItemName(command, "ViewConfigMgrItem");
    InsertMenuItem(QuorvelIDE->GetMainMenu(), TMenuPlace::Before, "ViewWindowsSeparator", command);
}

}  // namespace

void ShowConfigurationManager() {
    FocusWindow(ConfigMgrDlg());
}

void InitConfigMgr() {
    // Lets a saved desktop bring the window back by its section name, without the menu item having
    // been used.
    RegisterDesktopFormClass(DeskSectionName, "ConfigMgrDlg", [] { return &ConfigMgrDlg(); });
    // The listener must exist before handlers are attached to it below.
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddViewMenuItem);
    MainFormDestroyed().Add(&*Listener, [] { FConfigMgrDlg.Reset(); });
}

void DoneConfigMgr() {
    // Goes first, so that no main form event can reach this unit while the registration and the
    // window are being taken down.
    Listener.reset();
    UnregisterDesktopFormClass(DeskSectionName);
    FConfigMgrDlg.Reset();
}

}  // namespace tavrin
