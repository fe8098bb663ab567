/*
 * Runs the project manager window: the project tree, a build groups pane made on demand and a
 * status line. Tree changes pass through RefreshDisplay to the inspector, while module activations
 * pass through ModuleActivated, which selects the module's row or leaves a flag for
 * TrackPendingModule to act on at a later tree change. Layout is kept in the application's ini
 * file; expanded rows, the focused row and the active project go to the desktop file. The free
 * functions reach the one window through ProjectMgrForm and manage without it when there is none.
 * InitProjectFrm connects all this to the host, and DoneProjectFrm undoes it.
 */
#include "tavrin/project-manager/window/ProjectFrm.h"

#include <utility>

#include <QHeaderView>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/IDEInsight.h"
#include "plugin-api/Services.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/PropInsp.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/project-manager/model/HiddenRoot.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/project-manager/window/BuildGroupManager.h"
#include "tavrin/project-manager/window/ContainerSelection.h"
#include "tavrin/project-manager/window/DroppedFiles.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

constexpr auto& Section = ProjectManagerSection;
constexpr char Title[] = "Project Manager";
constexpr char ActiveProjectKey[] = "ActiveProject";
// The numbered keys count from 0: two expanded rows are written as ExpandedCount=2, Expanded0 and
// Expanded1.
constexpr char ExpandedCountKey[] = "ExpandedCount", ExpandedKey[] = "Expanded%d", FocusedKey[] = "Focused";
constexpr int ProjectManagerHelp = 1360;

// Code that wants only a window that exists already tests this first instead of calling Get.
TUnitWindow<TProjectManagerForm> ProjectMgrForm;
/// Receives the host's events for as long as the unit is initialized.
std::optional<TObject> Listener;

/// Shortens its text to the room it gets, rather than ask for more.
class TStatusLine : public QLabel {
public:
    TStatusLine() {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setContentsMargins(4, 3, 4, 3);
    }

private:
    void paintEvent(QPaintEvent*) override {
        // Eliding in the middle leaves a long path both its beginning and its file name.
        QPainter(this).drawText(contentsRect(), Qt::AlignVCenter,
                                fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

// True for a source module with more than one buffer, or with one buffer and a form. Any other
// kind of module counts as a single file.
bool HasSeveralFiles(TDocModule& module) {
    auto* source = dynamic_cast<TSourceModule*>(&module);
    return source && (source->GetSourceBuffers().size() > 1 || source->HasForm());
}

void LoadColumnWidth(TVirtualTree& tree, int column, std::string_view key) {
    // A stored width of 0 or less is ignored, so the column keeps the width it has.
    if (const int width = AppIniFile().ReadInteger(Section, key); width > 0)
        tree.setColumnWidth(column, width);
}

// Column 2 gives "Column2Width". SaveBuildGroupsLayout writes under the keys that ShowBuildGroups
// reads, so both must build them here.
std::string PaneColumnKey(int column) {
    return Format("Column%dWidth", column);
}

void AddViewMenuItem() {
    auto* command = new TAction(nullptr, {.Name = "ViewPrjMgrCommand",
                                          .Caption = "&Project Manager",
                                          .Category = "View",
                                          .Icon = "view-list-tree",
                                          .Hint = "View Project Manager",
                                          .Execute = [] { FocusWindow(ProjectMgrForm.Get()); }});
    SetMenuItemName(command, "ViewPrjMgrItem");
    Service<INTAServices>()->AddActionMenu("ViewsMenu", command, command, TOTAMenuPlace::FirstChild);
}

}  // namespace

TProjectManagerForm::TProjectManagerForm()
    : TDockableToolbarForm(Section, Title),
      FTree(new TProjectTree),
      FSplitter(Splitter("Splitter1", Qt::Vertical, {Stretch(FTree)})),
      FStatusBar(Named<TStatusLine>("StatusBar1")),
      FViewsMenu(new TMenu("ViewItem", "&Views", this)),
      FAutoTrack(AppIniFile().ReadBool(Section, "AutoTrack", true)) {
    DefaultEdge = TDockEdge::Right;
    SetHelpContext(this, ProjectManagerHelp);
    SetBody(Tight(Column{Stretch(FSplitter), FStatusBar}));
    setFocusProxy(FTree);
    SetKeyMapName(*this, "projectMgr");
    BuildViewCommands();
    BuildToolbar();
    if (const auto insight = Service<INTAIDEInsightService>())
        FInsightCommands = insight->AddActionList(ToolActionList, "", Title);
    // A version-control system that leaves takes its commands with it.
    if (const auto systems = Service<IEditorVersionControl>())
        systems->SystemRemoved().Add(this, ClearLocalMenu);

    LoadColumnWidth(*FTree, TProjectTree::FileColumn, "Header0");
    LoadColumnWidth(*FTree, TProjectTree::PathColumn, "Header1");
    FTree->setColumnHidden(TProjectTree::PathColumn, !AppIniFile().ReadBool(Section, "ShowProjectPath"));
    // The setting is stored under "AutoExpand" although it drives AutoCollapse. Changing the key
    // would lose what users have saved.
    FTree->AutoCollapse = AppIniFile().ReadBool(Section, "AutoExpand");
    FStatusBar->setVisible(AppIniFile().ReadBool(Section, "StatusBar", true));
    // Called only to show the pane, so that the pane is not made before it is first wanted.
    if (AppIniFile().ReadBool(Section, "BuildGroupsPane"))
        ShowBuildGroups(true);

    FTree->OnStartDrag = std::bind_front(&TProjectManagerForm::StartDrag, this);
    FTree->OnDragOver = std::bind_front(&TProjectManagerForm::DragOver, this);
    FTree->OnDragDrop = std::bind_front(&TProjectManagerForm::DragDrop, this);
    FTree->OnContextMenu.Add(LocalMenu(), &TMenu::Popup);
    // The typed text is kept because RefreshDisplay shows it in place of the selected node's path.
    // Once it is empty again, the path returns.
    FTree->OnSearchTextChanged.Add(this, [this](const std::string& typed) {
        FSearchText = typed;
        RefreshDisplay();
    });
    FTree->Changed.Add(this, &TProjectManagerForm::RefreshDisplay);
    FTree->Changed.Add(this, &TProjectManagerForm::TrackPendingModule);
    FTree->FocusGained.Add(this, [this] {
        SendServiceEvent(&IProjectManagerSelection::EvProjectFormFocusGained, *this);
        ShowInInspector();
    });
    // The model is set after the handlers are connected, so that they hear of the changes it
    // brings.
    FTree->SetModel(HiddenGraphModel());
    if (const auto events = Service<IModuleEvents>())
        events->EvModuleActivated.Add(this, &TProjectManagerForm::ModuleActivated);
}

TProjectManagerForm::~TProjectManagerForm() {
    if (const auto insight = Service<INTAIDEInsightService>())
        insight->RemoveActionList(FInsightCommands);
    Expire();
}

void TProjectManagerForm::RefreshDisplay() {
    SetText(FStatusBar,
            FSearchText.empty() ? PathOfNode(FTree->GetSelectedGraphLocation()) : "Searching for: " + FSearchText);
    TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
    // With an active project file Alpha.prj the caption reads "Alpha.prj - Project Manager".
    SetCaption(active ? Concat({ExtractFileName(active->GetFileName()), " - ", Title}) : Title);
    ShowInInspector();
}

void TProjectManagerForm::ShowInInspector() {
    const auto inspector = Service<INTAPropInspServices>();
    // The inspector is touched only while this window has the focus or the inspector still shows
    // what this window gave it. Otherwise a mere change in the tree would take it away from, say,
    // a form being designed.
    if (!inspector || !(ContainsFocus(this) || (FInspected && inspector->ObjectsSelected({FInspected}))))
        return;
    const auto node = Supports<IContainerSelection>(FTree->GetSelectedGraphLocation());
    auto object = node ? InspectorObjectOf(node->CreateContainerSelection()) : nullptr;
    // A row with nothing to inspect, or no row, empties the inspector of what an earlier row showed, such as a file
    // since removed from the project.
    if (!object) {
        // Empties the inspector only if this window had filled it, and only once, since the
        // exchange forgets the object. What others have selected there stays.
        if (std::exchange(FInspected, nullptr))
            inspector->SelectObjects({});
        return;
    }
    // Kept because a new object is made on each call: the next call can recognise its own
    // selection only by this reference.
    FInspected = std::move(object);
    inspector->SelectObjects({FInspected});
}

void TProjectManagerForm::ModuleActivated(TDocModule* module) {
    // Each activation replaces an earlier wait, so a module that was pending is not selected after
    // another has come to the front.
    FTrackPending = false;
    if (!IsOpen() || !FAutoTrack)
        return;
    const auto own = Supports<IGraphLocation>(module->Owners().Container());
    // A new unit is in front before the project lists it: its row is selected when the tree shows it.
    if (ProjectManager->Updating() || !own) {
        FTrackPending = true;
        return;
    }
    const auto selected = FTree->GetSelectedGraphLocation();
    // The selected row is one of the module's own files, such as the form beneath its unit. Moving
    // up to the module's row would take the user's choice away.
    if ((selected && selected->GetParent() == own && HasSeveralFiles(*module)))
        return;
    // The same file may be listed in several places. If the selected row already names it, the
    // selection stays and the module is told that this row is its container.
    if (selected && SameFileName(PathOfNode(selected), PathOfNode(own)))
        return module->Owners().SetContainer(selected);

    // Of a file that several projects list, the active project's node.
    const auto active = ProjectManager->FindProjectContainer(MainProjectGroup().GetActiveProjectObject());
    // Falls back to the module's own node when there is no active project or when its node for the
    // file cannot be selected.
    if (!active || !FTree->SetSelectedGraphLocation(ProjectManager->FindContainer(module->GetFileName(), active)))
        FTree->SetSelectedGraphLocation(own);
}

void TProjectManagerForm::TrackPendingModule() {
    if (!FTrackPending)
        return;
    // The flag stays set while the active module has no container, so the next tree change tries
    // again. Otherwise ModuleActivated clears it, or sets it anew if the project manager is still
    // updating.
    if (TDocModule* module = ActiveModule(); module && module->Owners().Container())
        ModuleActivated(module);
}

TEditState TProjectManagerForm::GetEditState() {
    // Copy is offered whatever is selected; EditAction does nothing with a node that has no path.
    TEditState state = TEditAbility::CanCopy;
    state.Set(TEditAbility::CanPaste, ClipboardOffersText());
    return state;
}

// Copy puts the node's path on the clipboard as text, and paste takes text that names a file, so a
// row copied in one project can be pasted on another. The result is true for both even when there
// was nothing to do, and false for other actions.
bool TProjectManagerForm::EditAction(TEditAction action) {
    const auto selected = FTree->GetSelectedGraphLocation();
    if (action == TEditAction::Paste)
        // Another program's text comes later: a node no longer selected by then takes none of it.
        ReadClipboard("", this, [this, selected](TClipboardRead read, const std::string& text) {
            if (read == TClipboardRead::Read && FTree->GetSelectedGraphLocation() == selected)
                PasteFileOn(selected, text);
        });
    else if (action != TEditAction::Copy)
        return false;
    else if (const std::string path = PathOfNode(selected); !path.empty())
        SetClipboardText(path);
    return true;
}

// Its layout

void TProjectManagerForm::SetShowPath(bool show) {
    FTree->setColumnHidden(TProjectTree::PathColumn, !show);
    if (show) {
        // The first column had the whole width. The last stretches from the least that it is given.
        FTree->header()->setStretchLastSection(false);
        // In a viewport 500 wide the first column gets 300 and the path column 100, which then
        // stretches over the remaining 200.
        FTree->setColumnWidth(TProjectTree::FileColumn, FTree->viewport()->width() * 3 / 5);
        FTree->setColumnWidth(TProjectTree::PathColumn, FTree->viewport()->width() / 5);
        FTree->header()->setStretchLastSection(true);
    }
    AppIniFile().WriteBool(Section, "ShowProjectPath", show);
}

bool TProjectManagerForm::ShowsBuildGroups() const {
    // Asks isHidden rather than isVisible, so that the pane still counts as shown while the whole
    // window is closed.
    return FBuildGroupsPane && !FBuildGroupsPane->isHidden();
}

void TProjectManagerForm::ShowBuildGroups(bool show) {
    // Saved before anything changes: when the pane is about to be hidden, this is the last moment
    // at which its height and widths can be read.
    SaveBuildGroupsLayout();
    if (!FBuildGroupsPane) {
        FBuildGroupsPane = Named<TBuildGroupFrame>("BuildGroupsFrame");
        FSplitter->addWidget(FBuildGroupsPane);
        FSplitter->setChildrenCollapsible(false);
        for (int column = 0; column < FBuildGroupsPane->Tree().header()->count(); ++column)
            LoadColumnWidth(FBuildGroupsPane->Tree(), column, PaneColumnKey(column));
        const int height = AppIniFile().ReadInteger(Section, "BuildGroupsPaneHeight", 188);
        // With a splitter 600 high, a handle of 5 and the default 188, the tree gets 407. The
        // lower limit of 1 serves a splitter smaller than the pane, as it may be while the window
        // is still being built.
        FSplitter->setSizes({std::max(FSplitter->height() - FSplitter->handleWidth() - height, 1), height});
    }
    FBuildGroupsPane->setVisible(show);
    AppIniFile().WriteBool(Section, "BuildGroupsPane", show);
}

void TProjectManagerForm::SaveBuildGroupsLayout() {
    // A pane that is not on screen may have no real size, so the last saved layout is kept
    // instead.
    if (!FBuildGroupsPane || !FBuildGroupsPane->isVisible())
        return;
    AppIniFile().WriteInteger(Section, "BuildGroupsPaneHeight", FBuildGroupsPane->height());
    const TVirtualTree& tree = FBuildGroupsPane->Tree();
    for (int column = 0; column < tree.header()->count(); ++column)
        AppIniFile().WriteInteger(Section, PaneColumnKey(column), tree.columnWidth(column));
}

void TProjectManagerForm::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableToolbarForm::SaveWindowState(desktop, isProject);
    SaveBuildGroupsLayout();
    // With the path column hidden the first has the whole width, and saving that would spoil the
    // widths for when both are shown.
    if (FTree->isColumnHidden(TProjectTree::PathColumn))
        return;
    AppIniFile().WriteInteger(Section, "Header0", FTree->columnWidth(TProjectTree::FileColumn));
    AppIniFile().WriteInteger(Section, "Header1", FTree->columnWidth(TProjectTree::PathColumn));
}

// The unit

namespace {

/// A desktop names the group by the step "." at the head of a trail, and in a group's desktop a file in the group's
/// folder or below it by its path from there after "./", so that the rows come back whatever the group is called and
/// wherever its folder is opened from. The trails of an older desktop name them by their paths.
class TDesktopTrails {
public:
    TDesktopTrails(const TProjectTree& tree, bool isGroup) : FGroup(TProjectTree::TrailOf(tree.GroupLocation())) {
        // FFolder stays empty for a desktop that is not a group's, or when the group's trail is no
        // absolute path. Steps are then stored and read without rebasing.
        if (isGroup && IsAbsolutePath(FGroup))
            FFolder = IncludeTrailingPathDelimiter(ExtractFileDir(FGroup));
    }

    std::string Stored(std::string_view trail) const {
        // With the group /w/All.grp, the steps /w/All.grp and /w/a/App.prj are stored as "." and
        // "./a/App.prj". The group's step must be replaced first: rebasing would turn it into
        // "./All.grp", which no longer matches FGroup.
        std::string stored =
            HeadsGroup(trail, FGroup) ? GroupStep + std::string(trail.substr(FGroup.size())) : std::string(trail);
        return FFolder.empty() ? stored : StepsRebased(stored, FFolder, FolderStep);
    }
    std::string Read(std::string_view stored) const {
        // Undoes Stored in the opposite order. The step "." is left alone by the rebasing, as it
        // does not begin with "./".
        const std::string trail = FFolder.empty() ? std::string(stored) : StepsRebased(stored, FolderStep, FFolder);
        // std::size counts the closing null of the literal, hence the 1 taken off.
        return HeadsGroup(trail, GroupStep) ? FGroup + trail.substr(std::size(GroupStep) - 1) : trail;
    }

private:
    static constexpr char GroupStep[] = ".", FolderStep[] = "./";

    static bool HeadsGroup(std::string_view trail, std::string_view group) {
        // The group must fill the whole first step: /w/All does not head a trail that starts with
        // /w/All2. An empty group heads nothing, or its empty text would match the start of any
        // trail.
        return !group.empty() && trail.starts_with(group) &&
               (trail.size() == group.size() || trail[group.size()] == TProjectTree::TrailSeparator);
    }
    /// Each step that begins with `from` begins with `to` instead.
    static std::string StepsRebased(std::string_view trail, std::string_view from, std::string_view to) {
        std::string rebased;
        for (size_t start = 0;;) {
            // Tested only where a step starts, so the same text further inside a step is left as
            // it is.
            if (trail.substr(start).starts_with(from)) {
                rebased += to;
                start += from.size();
            }
            const size_t end = trail.find(TProjectTree::TrailSeparator, start);
            // Copies the rest of the step together with its separator: with the separator at index
            // 4 and start at 0, five characters are taken and the next step starts at 5. The last
            // step has no separator and is copied to the end.
            rebased += trail.substr(start, end == std::string_view::npos ? end : end + 1 - start);
            if (end == std::string_view::npos)
                return rebased;
            start = end + 1;
        }
    }

    std::string FGroup, FFolder;
};

void SaveNodeStates(TProjectTree& tree, TCustomIniFile& desktop, bool isGroup) {
    const TDesktopTrails trails(tree, isGroup);
    const TStrings expanded = tree.ExpandedTrails();
    // Nothing here erases the keys of a longer list saved earlier. If 5 rows were saved and now 3,
    // Expanded3 and Expanded4 may remain, and the count keeps LoadNodeStates from reading them.
    desktop.WriteInteger(Section, ExpandedCountKey, std::ssize(expanded));
    for (int index = 0; index < std::ssize(expanded); ++index)
        desktop.WriteString(Section, Format(ExpandedKey, index), trails.Stored(expanded[index]));
    desktop.WriteString(Section, FocusedKey, trails.Stored(TProjectTree::TrailOf(tree.GetSelectedGraphLocation())));
}

/// Whether the trail leads to a project open now, or to a node below one.
bool ReachesAProject(const TProjectTree& tree, std::string_view trail) {
    // The node needs two levels above it. The group's own row does not count, as its stored step
    // "." would fit whichever group is open.
    const Ref<IGraphLocation> node = tree.FindTrail(trail);
    return node && node->GetParent() && node->GetParent()->GetParent();
}

/// A desktop written before it kept them leaves the tree as it is, and so does one that speaks of no project open now,
/// such as the default desktop kept while another project was open.
void LoadNodeStates(TProjectTree& tree, const TCustomIniFile& desktop, bool isGroup) {
    if (!desktop.ValueExists(Section, ExpandedCountKey))
        return;
    const TDesktopTrails trails(tree, isGroup);
    TStrings expanded;
    // A count that says more than the file holds ends at the first key missing.
    for (int index = 0, count = desktop.ReadInteger(Section, ExpandedCountKey); index < count; ++index)
        if (auto trail = desktop.Find(Section, Format(ExpandedKey, index)))
            expanded.push_back(trails.Read(*trail));
        else
            break;
    const std::string focused = trails.Read(desktop.ReadString(Section, FocusedKey));
    if (!ReachesAProject(tree, focused) &&
        std::ranges::none_of(expanded, [&](const auto& trail) { return ReachesAProject(tree, trail); }))
        return;
    // Rows are expanded first and the focused one selected last, so that the selection is made in
    // the tree as restored.
    tree.RestoreExpanded(expanded);
    if (auto location = tree.FindTrail(focused))
        tree.SetSelectedGraphLocation(location);
}

}  // namespace

// A desktop counts the group's projects from 1 upwards, and those outside it from -2 downwards.

void SaveProjectManagerStates(TCustomIniFile& desktop, bool isGroup) {
    if (ProjectMgrForm)
        SaveNodeStates(ProjectMgrForm->Tree(), desktop, isGroup);
    // The active project is saved even when there is no window, but only in a group's desktop.
    if (!isGroup)
        return;
    const TProjects unbound = MainProjectGroup().GetUnboundProjects();
    TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
    const auto outside = std::ranges::find(unbound, active);
    // The third project of the group, at index 2, is stored as 3; the first project outside it as
    // -2 and the second as -3. The one name serves as both section and key.
    desktop.WriteInteger(
        ActiveProjectKey, ActiveProjectKey,
        outside == unbound.end() ? MainProjectGroup().GetProjectIndex(active) + 1 : -2 - (outside - unbound.begin()));
}

void LoadProjectManagerStates(const TCustomIniFile& desktop, bool isGroup) {
    const int code = isGroup ? desktop.ReadInteger(ActiveProjectKey, ActiveProjectKey) : 0;
    const TProjects projects = code > 0 ? MainProjectGroup().GetItems() : MainProjectGroup().GetUnboundProjects();
    // Reverses the numbering: 3 gives index 2 of the group, and -3 gives index 1 of the projects
    // outside it. Codes 0 and -1 give negative indexes and activate nothing, and neither does a
    // code beyond a list that has since become shorter.
    if (const int index = code > 0 ? code - 1 : -2 - code; index >= 0 && index < std::ssize(projects))
        MainProjectGroup().ActivateProject(projects[index]);
    if (ProjectMgrForm)
        LoadNodeStates(ProjectMgrForm->Tree(), desktop, isGroup);
}

Ref<IGraphLocation> GetActiveContainer() {
    return ProjectMgrForm ? ProjectMgrForm->Tree().GetSelectedGraphLocation() : nullptr;
}

void SetActiveContainer(const Ref<IGraphLocation>& location) {
    SetNodeStates(location, TNodeState::Focused);
}

void SetNodeStates(const Ref<IGraphLocation>& location, TNodeStates states) {
    // Without a window the request is dropped, not kept for one made later.
    if (ProjectMgrForm)
        ProjectMgrForm->Tree().SetNodeStates(location, states);
}

void ClearLocalMenu() {
    if (ProjectMgrForm)
        ProjectMgrForm->LocalMenu()->Clear();
}

namespace {

class TProjectManagerSelection : public IProjectManagerSelection {
public:
    // The qualification is needed: the bare name would find this method and call it without end.
    void SetActiveContainer(const Ref<IGraphLocation>& location) override { tavrin::SetActiveContainer(location); }
    TNodeStates GetNodeStates(const Ref<IGraphLocation>& location) override {
        return ProjectMgrForm ? ProjectMgrForm->Tree().GetNodeStates(location) : TNodeStates();
    }
};

TOTAExtensionSlot SelectionSlot;

}  // namespace

void InitProjectFrm() {
    using enum TProjectManagerViewStyle;
    // Only List and FlatDirs are passed on. The default, NestedDirs, and any stored number that
    // fits neither leave the project manager's style as it is.
    const auto style = TProjectManagerViewStyle(AppIniFile().ReadInteger(Section, "ViewStyle", int(NestedDirs)));
    if (style == List || style == FlatDirs)
        ProjectManager->SetViewStyle(style);

    RegisterDesktopFormClass(Section, "ProjectMgrForm", [] { return &ProjectMgrForm.Get(); });
    // Must come before the lines below, which pass the listener's address.
    Listener.emplace();
    // The menu item has to wait for the main window, to whose menu it is added.
    MainFormCreated().Add(&*Listener, AddViewMenuItem);
    MainFormDestroyed().Add(&*Listener, [] { ProjectMgrForm.Reset(); });
    SelectionSlot.Add(New<TProjectManagerSelection>());
}

void DoneProjectFrm() {
    SelectionSlot.Remove();
    // The listener goes before the window, so that no event of the main form reaches this unit
    // while the rest is taken down.
    Listener.reset();
    UnregisterDesktopFormClass(Section);
    ProjectMgrForm.Reset();
}

}  // namespace tavrin
