#pragma once

#include <chrono>
#include <memory>
#include <set>

#include <QTimer>

#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/model/TreeSearch.h"
#include "tavrin/projects/documents/NodeIntf.h"

namespace tavrin {

/// Shows the project manager's model, and hands it what the user does. A row holds one location, whose IGraphData
/// leads back to the row. Rows are made when their parent first opens, and stay for as long as their location does.
/// A node of thousands of children shows the first of them at once and gets the rest in later turns of the event loop,
/// so that opening it never holds the window; a step that needs a row of them, such as selecting it, makes the rest
/// at once.
class TProjectTree : public TVirtualTree, public IGraphModelListener {
public:
    static constexpr int FileColumn = 0, PathColumn = 1;
    /// A node gets at least this many of its rows at once, more while the turn's slice lasts.
    static constexpr int RowsAtOnce = 256;
    /// How long a turn goes on making rows once it has made RowsAtOnce of a node's.
    TMilliseconds RowsSlice = PostedCallsSlice / 2;
    /// After a pause this long in typing, the next key starts the incremental search anew.
    static constexpr std::chrono::milliseconds SearchPause{1000};

    TProjectTree();
    ~TProjectTree() override;

    void SetModel(const Ref<IGraphModel>& model);

    /// Nothing for null.
    static Ref<IGraphLocation> LocationOf(TVirtualNode* node);
    /// With `make` the rows that lead to it are made if need be. Null when it is not in the tree.
    TVirtualNode* GetNodeFromLocation(const Ref<IGraphLocation>& location, bool make);
    TNodeStates GetNodeStates(const Ref<IGraphLocation>& location);
    void SetNodeStates(const Ref<IGraphLocation>& location, TNodeStates states);

    Ref<IGraphLocation> GetSelectedGraphLocation() const { return LocationOf(FirstSelected()); }
    TInterfaceArray GetSelectedGraphLocations() const;
    /// Makes it the only selected one, and brings it into view. Answers whether it is in the tree.
    bool SetSelectedGraphLocation(const Ref<IGraphLocation>& location);

    /// A node's trail names it by the keys of the nodes that lead to it from the top, so that a desktop finds it again
    /// in a tree made anew. Empty for no node.
    static std::string TrailOf(const Ref<IGraphLocation>& location);
    /// Stands between the keys of a trail; a path seldom holds it.
    static constexpr char TrailSeparator = '|';
    /// The group's node, which comes first at the top; null without a model.
    Ref<IGraphLocation> GroupLocation() const;
    /// The trails of the open rows that open rows lead to, each after its parent's.
    TStrings ExpandedTrails();
    /// Opens the rows of these trails and closes the others that were open; trails of nodes no longer there are passed
    /// over.
    void RestoreExpanded(const TStrings& trails);
    /// Nothing when the trail leads to no node.
    Ref<IGraphLocation> FindTrail(std::string_view trail) const;

    /// With everything below them, all at once.
    void ExpandSelected();
    void CollapseSelected();

    /// Opening a project closes the others.
    bool AutoCollapse = false;
    /// The selection or the model has changed, and the model is at rest.
    TEvent<> Changed;
    TEvent<> FocusGained;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    /// Typing to find goes through the tree search, which also finds rows not made yet.
    void keyboardSearch(const QString&) override {}

private:
    /// What a reconciliation remembers of the rows that it deletes.
    struct TPass {
        /// The selected row's location, that of the nearest row above it that stayed, and what would take its place.
        Ref<IGraphLocation> LostSelection, LostBelow, Successor;
        /// The one that asked for the focus.
        Ref<IGraphLocation> Focused;
        /// By path or text, for the rows of a project that builds its nodes anew.
        std::set<std::string> Expanded;
    };

    void ModelStructureChanged(const TGraphModelEvent& event) override;
    void ModelContentChanged(const TGraphModelEvent& event) override;

    /// The rows of a node that are still to be made, in the model's order.
    struct TFill {
        Ref<IGraphLocation> Parent;
        TGraphLocations Rest;
        /// The node had no rows when its children were first asked for, so that rows added at the end stand in the
        /// model's order.
        bool InOrder;
    };

    void UpdateViewState();
    void Reconcile(TVirtualNode* parent, const TGraphLocations& children);
    /// Whether this turn has made rows for its slice of the main thread's time.
    bool SliceSpent(int added) const;
    /// Adds rows for the children in their order until the slice is spent; the rest wait for a later turn.
    void AddRows(TVirtualNode* parent, TGraphLocations children, bool inOrder);
    void PutInModelOrder(TVirtualNode* parent, const TGraphLocations& children);
    /// Once no reconciliation is under way, a later turn makes the rows that wait.
    void FillLater();
    void FillRows();
    /// Makes the rows that wait for the node at once.
    void CompleteRows(TVirtualNode* parent);
    void AddAllRows(TVirtualNode& parent, const TFill& fill);
    void ReconcileNode(TVirtualNode& node);
    void AddNode(TVirtualNode* parent, const Ref<IGraphLocation>& location);
    void RemoveNode(TVirtualNode& node);
    void RememberExpanded(TVirtualNode& node);
    void AddExpandedTrails(TVirtualNode* parent, const std::string& trail, TStrings& trails);
    void RestoreExpanded(const Ref<IGraphLocation>& parent, const std::string& trail,
                         const std::set<std::string>& open);
    /// Opens the row of the location, and those below it of these trails, as the turns that make them do.
    void OpenWhenMade(const Ref<IGraphLocation>& location, const std::string& trail, const std::set<std::string>& open);
    void RestoreSelection(const TPass& pass);

    void DescribeCells();
    void AllowEditing();
    void SelectionChanged();
    void DoubleClicked(const THitInfo& hit);
    void CollapseOtherProjects(TVirtualNode& expanded);

    class TSearchedTree;
    class TSearch;
    /// Answers whether the key went to the search.
    bool SearchKey(QKeyEvent& event);

    Ref<IGraphModel> FModel;
    TPass FPass;
    std::unique_ptr<TSearchedTree> FSearchedTree;
    std::unique_ptr<TTreeControlSearch> FSearch;
    /// Ends the search a second after the last key, as the status bar shows.
    QTimer FSearchTimer;
    /// The model is being asked for children, and may report those that it makes.
    bool FReconciling = false;
    bool FExpanding = false;
    std::vector<TFill> FFills;
    /// What the reconciliation that left them remembered of the rows that were open.
    std::set<std::string> FFillsExpanded;
    bool FFillPosted = false;
    /// When the turn's making of rows began.
    std::chrono::steady_clock::time_point FSliceStart;
};

/// Empty for a node that has none.
std::string PathOfNode(const Ref<IInterface>& node);

}  // namespace tavrin
