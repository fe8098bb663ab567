#include "tavrin/project-manager/window/BuildGroupManager.h"

#include <QToolBar>

#include "base/Format.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Services.h"
#include "tavrin/build/groups/BuildGroups.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/project-manager/window/SelectConfiguration.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

enum { ProjectColumn, ConfigurationsColumn, PlatformsColumn };

constexpr int BuildGroupsHelp = 15050;

TBaseProject* ProjectOfRow(TVirtualNode& row) {
    return row.As<TWeak<TBaseProject>>().Get();
}

/// Nothing when the user cancels.
std::optional<std::string> AskGroupName() {
    const auto name = InputQuery("New Build Group", "Enter a name for the new Build Group:");
    if (name && TrimView(*name).empty())
        throw Exception("A build group needs a name.");
    return name ? std::optional(Trim(*name)) : std::nullopt;
}

/// A new group, or the one of that name if the user will have it replaced.
TBuildGroup* CreateNewGroup(const std::string& name) {
    const auto groups = MainBuildGroups();
    if (groups->HasGroup(name) && MessageDlg(Format("A group with name \"%s\" already exists. Replace it?", name),
                                             TMsgDlgType::Confirmation, Yes | No, 0, No) != Yes)
        return nullptr;
    return groups->GetGroup(name);
}

void InitializeNewGroup(TBuildGroup& group) {
    for (TBaseProject* project : MainProjectGroup().GetItems()) {
        const auto configurations = ConfigurationsOf(project->GetProjectIntf());
        if (!configurations)
            continue;
        TBuildGroupItem& item = group.GetItem(project->GetProjectGUID());
        item.SetConfigurations(configurations->GetActiveConfiguration()->GetName());
        item.SetPlatforms(configurations->GetActivePlatform());
        item.SetEnabled(true);
    }
}

}  // namespace

TBuildGroupFrame::TBuildGroupFrame() : FGroupName(ComboBox("cbGroupName")), FTree(new TVirtualTree("VST")) {
    SetHelpContext(this, BuildGroupsHelp);
    setMinimumSize(100, 120);
    BuildTree();
    QLabel* caption = Label("Panel2", "Build Groups");
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    QWidget* chooser = Panel(Column{caption, Row{"Active Group: ", Stretch(FGroupName)}});
    chooser->layout()->setContentsMargins(4, 2, 4, 2);
    SetBody(Tight(Column{chooser, BuildToolbar(), Stretch(FTree)}));

    Connect(FGroupName, &QComboBox::currentIndexChanged, this, [this] { Initialize(Text(FGroupName)); });
    if (const auto groups = Service<IBuildGroupEvents>())
        groups->EvModified.Add(this, &TBuildGroupFrame::UpdateCheckedStates);
    // Posted: a group that is opening reads its build groups after its projects.
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvChanged.Add(this, [this](TGroupChange change, TBaseProject*) {
            if (change != TGroupChange::BeginUpdate && change != TGroupChange::EndUpdate)
                Post(this, [this] { Initialize(Text(FGroupName)); });
        });
    Initialize({});
}

QWidget* TBuildGroupFrame::BuildToolbar() {
    auto* actions = new TActionList(this, "GroupActionList");
    auto add = [&](const char* name, const char* caption, const char* hint, const char* icon,
                   std::function<void()> execute, std::function<bool()> enabled) -> QAction* {
        return actions->Add(
            {.Name = name, .Caption = caption, .Icon = icon, .Hint = hint, .Execute = execute, .Enabled = enabled});
    };
    auto hasGroup = [this] { return CurrentGroup() != nullptr; };
    auto hasRows = [this] { return CurrentGroup() && FTree->RootNodeCount() > 0; };
    using enum TCompileMode;

    const QList<QAction*> commands = {
        add(
            "actnNewGroup", "&New Group...", "Create a new build group", "list-add", [this] { NewGroup(); },
            [] { return MainBuildGroups() != nullptr; }),
        add(
            "actnCopyGroup", "&Copy Group...", "Make a copy of the current build group", "edit-copy",
            [this] { CopyGroup(); }, hasGroup),
        add(
            "actnDeleteGroup", "&Delete Group", "Delete the current build group", "edit-delete",
            [this] { DeleteGroup(); }, hasGroup),
        NewSeparator(this),
        add(
            "actnCompile", "Compile", "Compile the current build group", "run-build-file", [this] { BuildGroup(Make); },
            hasRows),
        add(
            "actnBuild", "Build", "Build the current build group", "run-build", [this] { BuildGroup(Build); }, hasRows),
        add(
            "actnClean", "Clean", "Clean the current build group", "run-build-clean", [this] { BuildGroup(Clean); },
            hasRows),
    };
    auto* menu = new TMenu("PopupMenu1", {}, this);
    menu->addActions(commands);
    SetPopupMenu(this, menu);

    QToolBar* toolbar = ToolBar("GroupToolbar");
    toolbar->addActions(commands);
    toolbar->addSeparator();
    toolbar->addActions(
        {add(
             "actnCheckAll", "Check all", "Check all", "edit-select-all", [this] { CheckAll(true); }, hasRows),
         add(
             "actnUncheckAll", "Uncheck all", "Uncheck all", "edit-select-none", [this] { CheckAll(false); },
             hasRows)});
    return toolbar;
}

void TBuildGroupFrame::BuildTree() {
    FTree->AddColumn("Project", 90);
    FTree->AddColumn("Configurations", 105);
    FTree->AddColumn("Platforms", 70);
    FTree->setRootIsDecorated(false);
    FTree->setFrameShape(QFrame::NoFrame);
    FTree->SetMultiSelect(true);
    FTree->SetGridLines(true);

    FTree->OnGetText = [this](TVirtualNode& row, int column) -> std::string {
        const TBuildGroupItem* item = GetGroupItem(row);
        if (!item)
            return {};
        if (column == ProjectColumn)
            return ExtractModuleName(ProjectOfRow(row)->GetFileName());
        return column == ConfigurationsColumn ? item->GetConfigurations() : item->GetPlatforms();
    };
    FTree->OnChecked.Add(this, [this](TVirtualNode& row) {
        if (TBuildGroupItem* item = GetGroupItem(row))
            item->SetEnabled(row.CheckState() == TCheckState::Checked);
    });

    FTree->OnEditing = [](TVirtualNode&, int column) { return column != ProjectColumn; };
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) { FTree->EditNode(hit.Node, hit.Column); });
    FTree->OnCreateEditor = [this](TVirtualNode&, int column) {
        QLineEdit* editor = Edit("ListEdit");
        // Posted: the dialog ends the editor.
        auto choose = [=, this] { Post(this, [=, this, list = Text(editor)] { ChooseList(column, list); }); };
        editor->addAction(
            new TAction(editor, {.Name = "ChooseFromList", .Icon = "view-more-horizontal-symbolic", .Execute = choose}),
            QLineEdit::TrailingPosition);
        return editor;
    };
    FTree->OnNewText = [this](TVirtualNode& row, int column, const std::string& list) {
        FTree->SetSelected(&row, true);
        SetList(column, list);
    };
}

// What it shows

void TBuildGroupFrame::Initialize(std::string groupName) {
    const auto groups = MainBuildGroups();
    const TStrings names = groups ? groups->GetGroupNames() : TStrings();
    const QSignalBlocker quiet(FGroupName);
    SetItems(FGroupName, names);
    FGroupName->setCurrentIndex(std::max(IndexText(groupName, names), 0));
    FGroupName->setEnabled(!names.empty());

    const TProjects projects = names.empty() ? TProjects() : MainProjectGroup().GetItems();
    FTree->SetRootNodeCount(static_cast<int>(projects.size()));
    for (int index = 0; TBaseProject * project : projects)
        FTree->Child(nullptr, index++)->Data = TWeak(project);
    UpdateCheckedStates();
}

void TBuildGroupFrame::UpdateCheckedStates() {
    for (TVirtualNode* row = FTree->First(); row; row = row->NextSibling()) {
        const TBuildGroupItem* item = GetGroupItem(*row);
        FTree->SetChecked(row, item && item->GetEnabled());
    }
}

TBuildGroup* TBuildGroupFrame::CurrentGroup() const {
    const auto groups = MainBuildGroups();
    return groups && groups->HasGroup(Text(FGroupName)) ? groups->GetGroup(Text(FGroupName)) : nullptr;
}

TBuildGroupItem* TBuildGroupFrame::GetGroupItem(TVirtualNode& row) const {
    TBuildGroup* group = CurrentGroup();
    TBaseProject* project = ProjectOfRow(row);
    if (!group || !project || !group->HasItem(project->GetProjectGUID()))
        return nullptr;
    return &group->GetItem(project->GetProjectGUID());
}

// Commands

void TBuildGroupFrame::NewGroup() {
    const auto name = AskGroupName();
    if (TBuildGroup* group = name ? CreateNewGroup(*name) : nullptr) {
        InitializeNewGroup(*group);
        Initialize(*name);
    }
}

void TBuildGroupFrame::CopyGroup() {
    const auto name = AskGroupName();
    if (TBuildGroup* group = name && !SameText(*name, Text(FGroupName)) ? CreateNewGroup(*name) : nullptr) {
        group->Assign(*Ref(CurrentGroup()));
        Initialize(*name);
    }
}

void TBuildGroupFrame::DeleteGroup() {
    const int index = FGroupName->currentIndex();
    if (!Confirm(Format("Delete group \"%s\"?", Text(FGroupName))))
        return;
    MainBuildGroups()->RemoveGroup(Text(FGroupName));
    Initialize(FromQt(FGroupName->itemText(index + 1 < FGroupName->count() ? index + 1 : index - 1)));
}

void TBuildGroupFrame::BuildGroup(TCompileMode mode) {
    FTree->EndEditNode();
    CompileBuildGroup(Text(FGroupName), {.Mode = mode, .Wait = !EnvironmentOptions().AutoCloseProgressDlg.Value()});
}

void TBuildGroupFrame::CheckAll(bool checked) {
    for (TVirtualNode* row = FTree->First(); row; row = row->NextSibling())
        if (TBuildGroupItem* item = GetGroupItem(*row))
            item->SetEnabled(checked);
}

void TBuildGroupFrame::SetList(int column, const std::string& list) {
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (TBuildGroupItem* item = GetGroupItem(*row))
            column == ConfigurationsColumn ? item->SetConfigurations(list) : item->SetPlatforms(list);
}

void TBuildGroupFrame::ChooseList(int column, const std::string& current) {
    FTree->CancelEditNode();
    FTree->SetSelected(FTree->FocusedNode(), true);
    TCustomProjects projects;
    for (TVirtualNode* row : FTree->SelectedNodes())
        if (TBaseProject* project = ProjectOfRow(*row))
            projects.push_back(project->GetProjectIntf());
    const auto select = column == ConfigurationsColumn ? SelectConfigurations : SelectPlatforms;
    if (const auto chosen = select(SplitList(current), projects))
        SetList(column, Join(*chosen, ";"));
}

}  // namespace tavrin
