#pragma once

#include "plugin-api/DockForm.h"
#include "tavrin/project-manager/model/ProjectMgr.h"

inline namespace dravel {
struct IPersistentObject;
}

inline namespace kiriv {
struct TTreeDrop;
}

namespace tavrin {

class TBuildGroupFrame;
class TDocModule;
class TProjectTree;

/// The Project Manager window: the tree, its toolbar and menu, a line with the selected node's path, and on request
/// the build groups. Its own choices are kept in the settings, whichever desktop is loaded.
class TProjectManagerForm : public TDockableToolbarForm {
public:
    TProjectManagerForm();
    ~TProjectManagerForm() override;

    TProjectTree& Tree() const { return *FTree; }

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;

private:
    /// The registration of the window's commands with the IDE's search.
    int FInsightCommands = -1;

    void RefreshDisplay();
    /// While the focus is here, or the Object Inspector still shows the last node, it shows the selected node.
    void ShowInInspector();
    void ModuleActivated(TDocModule* module);
    /// Follows the active module once its node is there.
    void TrackPendingModule();
    void SetShowPath(bool show);
    void ShowBuildGroups(bool show);
    bool ShowsBuildGroups() const;
    void SaveBuildGroupsLayout();

    // In ProjectFrmCommands.cpp
    void BuildToolbar();
    void BuildViewCommands();
    TMenu* BuildSortMenu();
    void FillLocalMenu();
    void FillProjectsList(TMenu& menu);
    bool CanRemoveSelected() const;

    // In ProjectFrmDrag.cpp
    bool StartDrag(QMimeData& data);
    bool DragOver(TTreeDrop& drop);
    void DragDrop(TTreeDrop& drop);

    TProjectTree* FTree;
    QSplitter* FSplitter;
    QLabel* FStatusBar;
    /// Made when it is first shown.
    TBuildGroupFrame* FBuildGroupsPane = nullptr;
    TMenu* FViewsMenu;
    /// What the local menu offers while nothing is selected.
    QList<QAction*> FViewCommands;
    std::string FSearchText;
    bool FAutoTrack;
    /// The active module came to the front before the tree had its node, as a new one does.
    bool FTrackPending = false;
    /// What this window last gave the Object Inspector.
    Ref<IPersistentObject> FInspected;
};

/// The window's section in desktops and in the settings, by which `GetDesktopForm` answers the window, made on first
/// use.
inline constexpr char ProjectManagerSection[] = "ProjectManager";

// Until the window is made these do nothing, and answer nothing.

/// The first selected node.
Ref<IGraphLocation> GetActiveContainer();
void SetActiveContainer(const Ref<IGraphLocation>& location);
void SetNodeStates(const Ref<IGraphLocation>& location, TNodeStates states);
/// Lets go of the menu objects that the local menu showed last, for an add-in that is leaving.
void ClearLocalMenu();

/// What a desktop keeps of the project manager: the rows that are open and the one selected, and in a group's desktop
/// its active project; they follow the desktop's last steps of loading and saving from start-up on.
void LoadProjectManagerStates(const TCustomIniFile& desktop, bool isGroup);
void SaveProjectManagerStates(TCustomIniFile& desktop, bool isGroup);

void InitProjectFrm();
void DoneProjectFrm();

}  // namespace tavrin
