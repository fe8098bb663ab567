/*
 * Shows the graph model as rows and keeps them in step with it. A change of structure makes
 * UpdateViewState reconcile the rows level by level, with FPass carrying the selection and the
 * open rows across. Large levels are made in slices: what is left waits in FFills for posted calls
 * of FillRows, and FFillsExpanded holds the keys of rows to open then. A row holds its location,
 * and the location holds its row through IGraphData, so each leads to the other. FReconciling
 * marks a pass under way and holds back nested passes, posts and change messages.
 */
#include "tavrin/project-manager/window/ProjectTree.h"

#include <QContextMenuEvent>
#include <unordered_map>

#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/project-manager/window/ProjectItem.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/services/files/FileNames.h"
#include "ui/Connect.h"
#include "ui/Keys.h"

namespace tavrin {
namespace {

struct TProjectTreeNodeData {
    Ref<IGraphLocation> Location;
    /// As last painted. They stand in while the model is in the middle of a change, when a node may have lost its
    /// project already.
    std::string Text;
    QIcon Image;
};

TProjectTreeNodeData& DataOf(TVirtualNode& node) {
    return node.As<TProjectTreeNodeData>();
}

bool UpdatePending() {
    return ProjectManager->PendingUpdate();
}

std::string TextOfNode(const Ref<IInterface>& node) {
    auto shown = Supports<IStringObject>(node);
    return shown ? shown->GetString() : "";
}

// An overlay index of -1 stands for no overlay.
QIcon ImageOfNode(const Ref<IInterface>& node, bool expanded) {
    auto image = Supports<IImageIndexNode>(node);
    auto overlay = Supports<IOverlayIndexNode>(node);
    return image ? ProjectTreeIcon(image->GetIndex(expanded), overlay ? overlay->GetOverlayIndex() : -1) : QIcon();
}

// The key by which a node is known again when its location has been made anew. A node without a
// path goes by its text, and nodes that share a path share a key.
std::string KeyOfNode(const Ref<IInterface>& node) {
    const std::string path = PathOfNode(node);
    return path.empty() ? TextOfNode(node) : path;
}

/// Nothing unless it may be renamed now.
Ref<IInplaceRename> RenamerOf(const Ref<IInterface>& node) {
    auto renamer = Supports<IInplaceRename>(node);
    return renamer && renamer->CanInplaceRename() ? renamer : nullptr;
}

/// The row that follows the node and all below it, else the one before it.
TVirtualNode* NeighbourOf(TVirtualNode& node) {
    // For the last child of A, with B after A, the walk climbs from the child to A and answers B.
    // Only when nothing follows at any level does it go back, to the previous sibling or else the
    // parent; a sole top row has neither and gives null.
    for (TVirtualNode* above = &node; above; above = above->Parent())
        if (above->NextSibling())
            return above->NextSibling();
    return node.PreviousSibling() ? node.PreviousSibling() : node.Parent();
}

}  // namespace

/// The tree as its search sees it: the model's locations, whether or not they have rows yet.
class TProjectTree::TSearchedTree : public ISearchedTree {
public:
    explicit TSearchedTree(TProjectTree& tree) : FTree(tree) {}

    Ref<IGraphLocation> GetRootLocation() override { return FTree.FModel ? FTree.FModel->GetRoot() : nullptr; }
    Ref<IGraphLocation> GetSubFocus() override { return LocationOf(FTree.FocusedNode()); }
    // Selecting makes the rows on the way to the location, so that a match in a branch never
    // opened can be shown.
    void SetSubFocus(const Ref<IGraphLocation>& location) override { FTree.SetSelectedGraphLocation(location); }

private:
    TProjectTree& FTree;
};

/// Nodes that say they are not to be searched, such as the categories of a project, are passed over.
class TProjectTree::TSearch : public TTreeControlSearch {
public:
    using TTreeControlSearch::TTreeControlSearch;

protected:
    // A node that does not support IIncrementSearchable is searched like any other.
    bool Matches(const Ref<IGraphLocation>& location, std::string_view text) override {
        const auto searchable = Supports<IIncrementSearchable>(location);
        return (!searchable || searchable->CanSearch()) && TTreeControlSearch::Matches(location, text);
    }
};

std::string PathOfNode(const Ref<IInterface>& node) {
    auto named = Supports<IPathNamedItem>(node);
    return named ? named->GetPathName() : "";
}

TProjectTree::TProjectTree() : TVirtualTree("ProjectTree2") {
    setAccessibleName("Project Manager Tree");
    setFrameShape(NoFrame);
    setTextElideMode(Qt::ElideMiddle);
    SetMultiSelect(true);
    AddColumn("File", 200);
    AddColumn("Path", 150);
    DescribeCells();
    AllowEditing();

    OnInitChildren = [this](TVirtualNode& node) {
        // Within a pass the clock is running already. Starting it again here would give every
        // nested level a full slice, and the pass could take many times as long.
        if (!FReconciling)
            FSliceStart = std::chrono::steady_clock::now();
        {
            TScopedValue reconciling(FReconciling, true);
            Reconcile(&node, LocationOf(&node)->GetChildren());
        }
        // Has to come after the scope above, as FillLater posts nothing while FReconciling is set.
        FillLater();
    };
    OnFreeNode = [](TVirtualNode& node) {
        // A location that has moved may have its new row already.
        if (auto slot = Supports<IGraphData>(LocationOf(&node)); slot && slot->GetData() == &node)
            slot->SetData(nullptr);
    };
    FSearchedTree = std::make_unique<TSearchedTree>(*this);
    FSearch = std::make_unique<TSearch>(*FSearchedTree);
    FSearchTimer.setSingleShot(true);
    FSearchTimer.setInterval(SearchPause);
    Connect(&FSearchTimer, &QTimer::timeout, this, [this] {
        FSearch->Clear();
        OnSearchTextChanged.Send(FSearch->SearchString());
    });
    // The row of a project group, told by its file's extension, cannot be closed.
    OnCollapsing = [](TVirtualNode& node) {
        return !IsProjectGroupFileExt(ExtractFileExt(PathOfNode(LocationOf(&node))));
    };
    OnExpanded.Add(this, &TProjectTree::CollapseOtherProjects);
    OnSelectionChanged.Add(this, &TProjectTree::SelectionChanged);
    OnDoubleClick.Add(this, &TProjectTree::DoubleClicked);
}

TProjectTree::~TProjectTree() {
    Expire();
    // The rows go while the tree is still whole. OnFreeNode then takes their pointers out of the
    // locations, which may outlive the tree.
    Clear();
}

void TProjectTree::DescribeCells() {
    OnGetText = [](TVirtualNode& node, int column) {
        TProjectTreeNodeData& data = DataOf(node);
        if (column == PathColumn)
            return ExtractFileDir(PathOfNode(data.Location));
        // Outside an update the last branch both stores and returns the fresh text; within one the
        // model is not asked.
        return UpdatePending() ? data.Text : data.Text = TextOfNode(data.Location);
    };
    OnGetImage = [](TVirtualNode& node, int column) {
        TProjectTreeNodeData& data = DataOf(node);
        if (column == PathColumn)
            return QIcon();
        return UpdatePending() ? data.Image : data.Image = ImageOfNode(data.Location, node.Expanded());
    };
    OnGetStyle = [](TVirtualNode& node, int column, TCellStyle& style) {
        if (!UpdatePending())
            StyleProjectItem(LocationOf(&node), style);
        // The active project is bold in the first column only, but keeps its colour in both.
        if (column == PathColumn)
            style.Font.setBold(false);
    };
    OnGetHint = [](TVirtualNode& node, int) { return PathOfNode(LocationOf(&node)); };
}

void TProjectTree::AllowEditing() {
    OnEditing = [](TVirtualNode& node, int column) { return column == FileColumn && RenamerOf(LocationOf(&node)); };
    // What is edited may differ from what is shown, if the node offers a text of its own for it.
    OnGetEditText = [](TVirtualNode& node, int) {
        auto special = Supports<IEditStringObject>(LocationOf(&node));
        return special ? special->GetEditString() : TextOfNode(LocationOf(&node));
    };
    OnNewText = [](TVirtualNode& node, int, const std::string& text) {
        TProjectManagerUpdate update;
        // Asked again, because the node may have lost the right to be renamed since the editing
        // began. A blank text leaves the name as it was.
        if (auto renamer = RenamerOf(LocationOf(&node)); renamer && !TrimView(text).empty())
            renamer->RenameFile(text);
    };
}

// Locations and rows

Ref<IGraphLocation> TProjectTree::LocationOf(TVirtualNode* node) {
    return node ? DataOf(*node).Location : nullptr;
}

// Finds the row through the location's own slot. With make, the parent's row is made first, and so
// on upwards, and then the children of each. Null for a location without IGraphData, and without
// make also for one that has no row yet.
TVirtualNode* TProjectTree::GetNodeFromLocation(const Ref<IGraphLocation>& location, bool make) {
    auto slot = Supports<IGraphData>(location);
    if (!slot)
        return nullptr;
    if (make && !slot->GetData()) {
        TVirtualNode* parent = GetNodeFromLocation(location->GetParent(), true);
        EnsureChildren(parent);
        // A large parent may have its first rows while this one still waits in FFills.
        if (!slot->GetData())
            CompleteRows(parent);
    }
    return static_cast<TVirtualNode*>(slot->GetData());
}

TNodeStates TProjectTree::GetNodeStates(const Ref<IGraphLocation>& location) {
    // A location without a row has no states, and no row is made just to answer.
    TNodeStates states;
    if (TVirtualNode* node = GetNodeFromLocation(location, false)) {
        states.Set(TNodeState::Expanded, node->Expanded());
        states.Set(TNodeState::Focused, node == FocusedNode());
    }
    return states;
}

// Only sets states and never takes them away: without Expanded an open row stays open.
void TProjectTree::SetNodeStates(const Ref<IGraphLocation>& location, TNodeStates states) {
    if (states.Has(TNodeState::Expanded))
        SetExpanded(GetNodeFromLocation(location, true), true);
    if (states.Has(TNodeState::Focused))
        SetSelectedGraphLocation(location);
}

TInterfaceArray TProjectTree::GetSelectedGraphLocations() const {
    TInterfaceArray locations;
    for (TVirtualNode* node : SelectedNodes())
        locations.push_back(LocationOf(node));
    return locations;
}

// False when there is no row to be had, and the selection then stays as it was. RestoreSelection
// relies on this to try one location after another.
bool TProjectTree::SetSelectedGraphLocation(const Ref<IGraphLocation>& location) {
    TVirtualNode* node = GetNodeFromLocation(location, true);
    if (!node)
        return false;
    // Only a row that is out of sight goes to the middle.
    SelectOnly(node);
    if (!viewport()->rect().intersects(visualRect(currentIndex())))
        ScrollIntoView(node, true);
    return true;
}

// Following the model

void TProjectTree::SetModel(const Ref<IGraphModel>& model) {
    if (model == FModel)
        return;
    // The old model is left first, or the tree would go on hearing of its changes. Without a new
    // model the reconciliation gets an empty list and removes the rows.
    if (FModel)
        FModel->RemoveListener(*this);
    FModel = model;
    if (FModel)
        FModel->AddListener(*this);
    UpdateViewState();
}

void TProjectTree::ModelStructureChanged(const TGraphModelEvent& event) {
    // These two are always followed by a change of the structure as a whole.
    if (event.Kind != TGraphChange::ItemAdded && event.Kind != TGraphChange::ItemRemoved)
        UpdateViewState();
}

void TProjectTree::ModelContentChanged(const TGraphModelEvent&) {
    Invalidate();
    // An update or a pass sends no message for its single steps; UpdateViewState reports once at
    // its end through SelectionChanged.
    if (!ProjectManager->Updating() && !FReconciling)
        Changed.Send();
}

void TProjectTree::UpdateViewState() {
    if (ProjectManager->Updating() || FReconciling)
        return;
    // Keys of rows that were still to be made go into the new pass, so that a change in the middle
    // of filling does not forget which of them were open.
    FPass = {.Expanded = std::move(FFillsExpanded)};
    // The reconciliation sees what is still to be made, and leaves anew what it does not make.
    FFills.clear();
    FSliceStart = std::chrono::steady_clock::now();
    {
        TScopedValue reconciling(FReconciling, true);
        auto update = Updating(*this);
        Reconcile(nullptr, FModel ? FModel->GetRoot()->GetChildren() : TGraphLocations());
        // Rows that it makes come as the pass has it.
        RestoreSelection(TPass(FPass));
        // The rows made later open as those they stand in for were.
        TPass pass = std::exchange(FPass, {});
        // The keys are kept only while rows are waiting. Otherwise a row made much later could be
        // opened by an old key.
        FFillsExpanded = FFills.empty() ? std::set<std::string>() : std::move(pass.Expanded);
    }
    // This and SelectionChanged below come after the scope, since both do nothing while
    // FReconciling is set.
    FillLater();
    Invalidate();
    SelectionChanged();
}

// Makes the rows under parent match children; a null parent is the top level. Rows no longer
// listed go, those kept are reconciled in turn, missing ones are added, and the order is put
// right. With rows A, B, C and a model of C, A, D, B goes, D is added at the end, and A, C, D is
// sorted to C, A, D.
void TProjectTree::Reconcile(TVirtualNode* parent, const TGraphLocations& children) {
    std::unordered_map<const void*, size_t> places;
    // The size is read before the insertion, and a duplicate is not inserted, so the places have
    // no gaps: A, B, A, C gives 0, 1 and 2. The vector below depends on that.
    for (const auto& child : children)
        places.emplace(child.Identity(), places.size());
    std::vector<bool> shown(places.size());
    // Goes from the last to the first, so that a removal does not shift the rows still to be
    // looked at.
    for (int index = ChildCount(parent) - 1; index >= 0; --index) {
        TVirtualNode& node = *Child(parent, index);
        if (auto place = places.find(DataOf(node).Location.Identity()); place != places.end())
            shown[place->second] = true;
        else
            RemoveNode(node);
    }
    // Done before new rows are added, as AddNode reconciles those itself.
    for (int index = 0, count = ChildCount(parent); index < count; ++index)
        ReconcileNode(*Child(parent, index));

    TGraphLocations missing;
    for (const auto& child : children)
        // A location that the model lists twice gets one row.
        if (auto isShown = shown[places.at(child.Identity())]; child && !isShown) {
            // The element of a vector of bool is a proxy, so this writes into shown although
            // isShown looks like a copy. A second mention of the child then finds the mark.
            isShown = true;
            missing.push_back(child);
        }
    // Read before rows are added. An empty level gets its rows in the model's order and needs no
    // sorting; otherwise new rows come after those kept and may be out of place.
    const bool inOrder = ChildCount(parent) == 0;
    AddRows(parent, std::move(missing), inOrder);
    if (!inOrder)
        PutInModelOrder(parent, children);
}

void TProjectTree::PutInModelOrder(TVirtualNode* parent, const TGraphLocations& children) {
    std::unordered_map<const void*, size_t> places;
    for (const auto& child : children)
        places.emplace(child.Identity(), places.size());
    // The lookup throws for a row whose location is not in children, so rows that have gone from
    // the model must be removed first.
    auto placeOf = [&](TVirtualNode& node) { return places.at(DataOf(node).Location.Identity()); };
    // One pair of neighbours out of order is enough to sort the level; a level already in order is
    // not touched.
    for (int index = 1; index < ChildCount(parent); ++index)
        if (placeOf(*Child(parent, index)) < placeOf(*Child(parent, index - 1)))
            return Sort(parent, [&](TVirtualNode& a, TVirtualNode& b) { return placeOf(a) < placeOf(b); }, false);
}

// Counts the rows made in the present call of AddRows. The first RowsAtOnce of them are made
// however late it is, so that each call gets on even when the slice was used up before it.
bool TProjectTree::SliceSpent(int added) const {
    // "Expand All" gets every row at once; the clock is read for every 64 rows only.
    return added >= RowsAtOnce && added % 64 == 0 && !FExpanding &&
           std::chrono::steady_clock::now() - FSliceStart >= RowsSlice;
}

void TProjectTree::AddRows(TVirtualNode* parent, TGraphLocations children, bool inOrder) {
    for (size_t next = 0; next < children.size(); ++next) {
        // The top level holds a group's projects, which are few.
        if (parent && SliceSpent(static_cast<int>(next))) {
            // If the slice ends at 640 of 1000 children, the first 640 have their rows and the
            // other 360 are queued.
            children.erase(children.begin(), children.begin() + static_cast<ptrdiff_t>(next));
            FFills.push_back({LocationOf(parent), std::move(children), inOrder});
            return;
        }
        AddNode(parent, children[next]);
    }
}

// The exchange stands last in the condition, so the flag is set only when a call is really posted.
// While it is set, no second call is posted.
void TProjectTree::FillLater() {
    // The reconciliation under way asks again as it ends.
    if (!FReconciling && !FFills.empty() && !std::exchange(FFillPosted, true))
        Post(this, [this] { FillRows(); });
}

void TProjectTree::FillRows() {
    // Cleared before any return, or FillLater would never post again.
    FFillPosted = false;
    // A change of the structure under way ends in a reconciliation, which makes the rows that are missing then.
    if (FReconciling || UpdatePending())
        return;
    FSliceStart = std::chrono::steady_clock::now();
    Ref<IGraphLocation> focused;
    {
        TScopedValue reconciling(FReconciling, true);
        auto update = Updating(*this);
        FPass.Expanded = std::move(FFillsExpanded);
        // The queue is emptied first, because AddRows puts into it anew what this slice does not
        // reach.
        for (auto& fill : std::exchange(FFills, {}))
            // A row that has gone since took its waiting children with it.
            if (TVirtualNode* parent = GetNodeFromLocation(fill.Parent, false)) {
                AddRows(parent, std::move(fill.Rest), fill.InOrder);
                // A level that had rows before gets its new ones at the end, so each slice has to
                // be sorted in.
                if (!fill.InOrder)
                    PutInModelOrder(parent, fill.Parent->GetChildren());
            }
        TPass pass = std::exchange(FPass, {});
        if (!FFills.empty())
            FFillsExpanded = std::move(pass.Expanded);
        // Selected only after the scope, since SelectionChanged is silent while FReconciling is
        // set.
        focused = pass.Focused;
    }
    // One that asks for the focus has it, unless the user has chosen another meanwhile.
    if (focused && !FirstSelected())
        SetSelectedGraphLocation(focused);
    // The next slice is posted and not run in a loop, so that the user's input gets its turn in
    // between.
    FillLater();
}

// Makes at once what a level still has waiting, for a caller that needs one particular row. A
// level with nothing waiting is left alone.
void TProjectTree::CompleteRows(TVirtualNode* parent) {
    auto fill = std::ranges::find_if(FFills, [&](const TFill& each) { return each.Parent == LocationOf(parent); });
    if (!parent || fill == FFills.end())
        return;
    // Taken out of the queue before its rows are made, so that a later FillRows does not add the
    // same rows again.
    const TFill rest = std::move(*fill);
    FFills.erase(fill);
    AddAllRows(*parent, rest);
}

void TProjectTree::AddAllRows(TVirtualNode& parent, const TFill& fill) {
    {
        // The rows still to be made open as those they stand in for were, or as a desktop left them, also when they
        // are made at once; a pass under way holds them already.
        const bool inPass = FReconciling;
        // The state before the call has to be read above this line, as the flag is true from here
        // on.
        TScopedValue reconciling(FReconciling, true);
        // Keeps SliceSpent from cutting the work short, and CollapseOtherProjects from closing
        // rows as others open.
        TScopedValue expanding(FExpanding, true);
        auto update = Updating(*this);
        if (!inPass)
            FPass.Expanded = std::move(FFillsExpanded);
        for (const auto& child : fill.Rest)
            AddNode(&parent, child);
        if (!fill.InOrder)
            PutInModelOrder(&parent, fill.Parent->GetChildren());
        // Other levels may still be waiting, and their keys must then go back; a pass under way
        // sees to this itself.
        if (!inPass)
            if (auto expanded = std::exchange(FPass.Expanded, {}); !FFills.empty())
                FFillsExpanded = std::move(expanded);
    }
    FillLater();
}

// A row with child rows has its whole level reconciled. A row without them only learns whether it
// can be opened, and its children are made when they are first needed.
void TProjectTree::ReconcileNode(TVirtualNode& node) {
    const Ref<IGraphLocation> location = LocationOf(&node);
    const bool hasChildren = location->HasChildren();
    if (node.ChildCount() > 0)
        return Reconcile(&node, hasChildren ? location->GetChildren() : TGraphLocations());

    // Only a row that goes from no children to some may open by itself. One that could be opened
    // before keeps its state, so that a pass does not reopen what the user has closed.
    const bool firstChildren = hasChildren && !node.HasChildren();
    SetHasChildren(&node, hasChildren);
    if (!firstChildren)
        return;
    auto stateful = Supports<IStatefulNode>(location);
    const bool wasExpanded = !FPass.Expanded.empty() && FPass.Expanded.contains(KeyOfNode(location));
    if (!stateful || stateful->Expand() || wasExpanded || !node.Parent())
        SetExpanded(&node, true);
}

void TProjectTree::AddNode(TVirtualNode* parent, const Ref<IGraphLocation>& location) {
    TVirtualNode* node = AddChild(parent, TProjectTreeNodeData{location});
    // Without this GetNodeFromLocation would not find the row, and waiting children below it would
    // be dropped.
    if (auto slot = Supports<IGraphData>(location))
        slot->SetData(node);
    // Only noted here, as the pass may still move or remove rows. If several locations ask, the
    // last one wins.
    if (auto wish = Supports<IIsFocusedNode>(location); wish && wish->IsFocusedNode())
        FPass.Focused = location;
    ReconcileNode(*node);
}

void TProjectTree::RemoveNode(TVirtualNode& node) {
    // The selection is about to go with this row, so what RestoreSelection needs is noted while
    // the row still has its place.
    if (TVirtualNode* selected = FirstSelected(); selected && selected->IsWithin(&node)) {
        FPass.LostSelection = LocationOf(selected);
        FPass.LostBelow = LocationOf(node.Parent());
        FPass.Successor = LocationOf(NeighbourOf(node));
    } else if (FPass.Successor == LocationOf(&node)) {
        // The row chosen to follow is going too, so its neighbour takes over. With rows A, B and
        // C, nothing after them and C selected, losing C picks B, and losing B then picks A.
        FPass.Successor = LocationOf(NeighbourOf(node));
    }
    // Has to read the rows before they are deleted.
    RememberExpanded(node);
    DeleteNode(&node);
}

// Stops at a closed row, so what was open inside a closed branch is not remembered.
void TProjectTree::RememberExpanded(TVirtualNode& node) {
    if (!node.Expanded())
        return;
    FPass.Expanded.insert(KeyOfNode(LocationOf(&node)));
    for (int index = 0; index < node.ChildCount(); ++index)
        RememberExpanded(*node.Child(index));
}

// A location that asks for the focus comes first. Otherwise something is done only if the
// selection was lost and no other has taken its place: the same location is tried, then the same
// path in the same project, then the row that followed.
void TProjectTree::RestoreSelection(const TPass& pass) {
    if (SetSelectedGraphLocation(pass.Focused) || !pass.LostSelection || FirstSelected())
        return;
    // It may have moved, or have been made anew.
    if (SetSelectedGraphLocation(pass.LostSelection))
        return;
    const std::string path = PathOfNode(pass.LostSelection);
    // Searched from the parent of the removed row, since the lost location may no longer lead up
    // to its project.
    auto project = FindUpwards<IProjectContainer>(pass.LostBelow);
    if (!project || path.empty() || !SetSelectedGraphLocation(ProjectManager->FindContainer(path, project)))
        SetSelectedGraphLocation(pass.Successor);
}

// Trails

namespace {

std::string TrailStep(const std::string& trail, const Ref<IInterface>& node) {
    return trail.empty() ? KeyOfNode(node) : trail + TProjectTree::TrailSeparator + KeyOfNode(node);
}

}  // namespace

// For C below B below A below the root, gives the keys of A, B and C joined by TrailSeparator. The
// root has no parent and adds nothing.
std::string TProjectTree::TrailOf(const Ref<IGraphLocation>& location) {
    if (!location || !location->GetParent())
        return "";
    return TrailStep(TrailOf(location->GetParent()), location);
}

// The first location below the root, or null without a model or with an empty one.
Ref<IGraphLocation> TProjectTree::GroupLocation() const {
    const Ref<IGraphLocation> root = FModel ? FModel->GetRoot() : nullptr;
    const TGraphLocations top = root && root->HasChildren() ? root->GetChildren() : TGraphLocations();
    return top.empty() ? nullptr : top.front();
}

TStrings TProjectTree::ExpandedTrails() {
    TStrings trails;
    AddExpandedTrails(nullptr, "", trails);
    return trails;
}

// Lists a parent before its children and does not look inside closed rows, so a trail is listed
// only if every row on the way is open.
void TProjectTree::AddExpandedTrails(TVirtualNode* parent, const std::string& trail, TStrings& trails) {
    for (int index = 0; index < ChildCount(parent); ++index) {
        TVirtualNode* node = InitialisedChild(parent, index);
        if (!node || !node->Expanded())
            continue;
        std::string nodeTrail = TrailStep(trail, LocationOf(node));
        trails.push_back(nodeTrail);
        AddExpandedTrails(node, nodeTrail, trails);
    }
}

void TProjectTree::RestoreExpanded(const TStrings& trails) {
    if (FModel)
        RestoreExpanded(FModel->GetRoot(), "", std::set<std::string>(trails.begin(), trails.end()));
}

// Walks the model and not the rows, since what should open may have no row yet. Listed children
// are opened and walked in turn; an open row that is not listed is closed, and the walk does not
// go into it.
void TProjectTree::RestoreExpanded(const Ref<IGraphLocation>& parent, const std::string& trail,
                                   const std::set<std::string>& open) {
    if (!parent->HasChildren())
        return;
    // The rows of a great folder still to be made open in their turns, as they are made.
    const bool later = std::ranges::any_of(FFills, [&](const TFill& fill) { return fill.Parent == parent; });
    for (const auto& child : parent->GetChildren()) {
        if (!child)
            continue;
        if (std::string childTrail = TrailStep(trail, child); open.contains(childTrail)) {
            // Asking for this row with make would call CompleteRows and build the whole folder at
            // once, which the slices are there to avoid.
            if (later && !GetNodeFromLocation(child, false)) {
                OpenWhenMade(child, childTrail, open);
                continue;
            }
            SetExpanded(GetNodeFromLocation(child, true), true);
            RestoreExpanded(child, childTrail, open);
        } else if (TVirtualNode* node = GetNodeFromLocation(child, false); node && node->Expanded()) {
            SetExpanded(node, false);
        }
    }
}

// Leaves the keys of this location and of the listed ones below it in FFillsExpanded. FillRows
// hands them to its pass, where ReconcileNode opens the rows as they are made.
void TProjectTree::OpenWhenMade(const Ref<IGraphLocation>& location, const std::string& trail,
                                const std::set<std::string>& open) {
    FFillsExpanded.insert(KeyOfNode(location));
    if (location->HasChildren())
        for (const auto& child : location->GetChildren())
            if (std::string childTrail = child ? TrailStep(trail, child) : ""; child && open.contains(childTrail))
                OpenWhenMade(child, childTrail, open);
}

// Goes down one level at a time and takes the child whose step is the longest beginning of the
// trail. Writing / for the separator, take the trail a/b/c where the root has children with the
// keys a and a/b: both fit, a/b wins, and the next round looks for c below it. An empty trail
// gives null.
Ref<IGraphLocation> TProjectTree::FindTrail(std::string_view trail) const {
    Ref<IGraphLocation> location = FModel && !trail.empty() ? FModel->GetRoot() : nullptr;
    std::string walked;
    while (location && walked != trail) {
        // Emptied before the children are tried, so that a level where none fits ends the loop
        // with null.
        const Ref<IGraphLocation> parent = std::exchange(location, nullptr);
        if (!parent->HasChildren())
            break;
        // Of a node whose key holds the separator and a sibling whose key is the part before it, the longer is meant.
        std::string next;
        for (const auto& child : parent->GetChildren()) {
            std::string step = child ? TrailStep(walked, child) : "";
            // The step must end where the trail ends or at a separator, or a child with the key ab
            // would fit the trail abc.
            if (child && step.size() > next.size() && trail.starts_with(step) &&
                (step.size() == trail.size() || trail[step.size()] == TrailSeparator)) {
                location = child;
                next = std::move(step);
            }
        }
        walked = std::move(next);
    }
    return location;
}

// The user's actions

void TProjectTree::SelectionChanged() {
    // Selections made during a pass are passing states; UpdateViewState calls this again when its
    // pass is over.
    if (FReconciling || UpdatePending())
        return;
    // Gives the selected node a way to start editing its name in this tree. The callback stays
    // with the node and may be called after the tree has gone, so it holds the tree weakly.
    if (auto renamer = Supports<IInplaceRename>(GetSelectedGraphLocation()))
        renamer->SetOnRename([tree = TWeak(this)] {
            if (tree)
                tree->EditNode(tree->FirstSelected(), FileColumn);
        });
    Changed.Send();
}

void TProjectTree::DoubleClicked(const THitInfo& hit) {
    const Ref<IGraphLocation> location = LocationOf(hit.Node);
    // Folders and categories open and close here; the handler below still hears of the double
    // click on them, as on other rows.
    if (Supports<IDirectoryContainer>(location) || Supports<IContainerCategory>(location))
        SetExpanded(hit.Node, !hit.Node->Expanded());
    As<IInteractionHandler>(ProjectManager)->HandleDblClick(location);
}

// True when the search has used the key. Keys with Ctrl, Alt or Meta are commands and are left
// alone, but Shift is let through, as it is part of typing.
bool TProjectTree::SearchKey(QKeyEvent& event) {
    if (state() == EditingState || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const TKey key = KeyOf(event);
    // Shift, Ctrl and Alt arrive as keys of their own before the key they go with, so they must
    // not end the search.
    if (!TTreeControlSearch::IsSearchKey(key)) {
        // Any other key ends the search and does what it does.
        if (!FSearch->SearchString().empty() && key != vkShift && key != vkControl && key != vkMenu) {
            FSearch->HandleKeyPress(key);
            FSearchTimer.stop();
            OnSearchTextChanged.Send(FSearch->SearchString());
        }
        return false;
    }
    FSearch->HandleKeyPress(key);
    // Starting a running timer begins its time anew, so the search text is cleared only after a
    // pause since the last key.
    FSearchTimer.start();
    // The search holds the keys' letters; it shows them as a user types them.
    OnSearchTextChanged.Send(LowerCase(FSearch->SearchString()));
    return true;
}

void TProjectTree::keyPressEvent(QKeyEvent* event) {
    // The search goes first, or the letters would reach the view underneath, which has a keyboard
    // search of its own.
    if (SearchKey(*event))
        return;
    const TKey key = KeyOf(*event);
    // While a name is being edited these keys belong to the editor; otherwise they act on the
    // whole selection.
    if (state() != EditingState && (key == vkReturn || key == vkInsert || key == vkDelete))
        As<IInteractionHandler>(ProjectManager)->HandleKeypress(key, GetSelectedGraphLocations());
    else
        TVirtualTree::keyPressEvent(event);
}

// A right click beside the rows clears the selection, and FillLocalMenu then adds the window's
// commands. A menu called up from the keyboard keeps the selection.
void TProjectTree::contextMenuEvent(QContextMenuEvent* event) {
    // The window's own commands are in the menu of no node.
    if (event->reason() == QContextMenuEvent::Mouse && !NodeAt(event->pos()))
        SelectOnly(nullptr);
    TVirtualTree::contextMenuEvent(event);
}

void TProjectTree::focusInEvent(QFocusEvent* event) {
    TVirtualTree::focusInEvent(event);
    FocusGained.Send();
}

void TProjectTree::ExpandSelected() {
    // Set for the whole method: rows are made without slices, and one project opening does not
    // close the others even with AutoCollapse on.
    TScopedValue expanding(FExpanding, true);
    // Rows that came later would come closed.
    for (const auto& fill : std::exchange(FFills, {}))
        if (TVirtualNode* parent = GetNodeFromLocation(fill.Parent, false))
            AddAllRows(*parent, fill);
    for (TVirtualNode* node : SelectedNodes(true))
        FullExpand(node);
}

void TProjectTree::CollapseSelected() {
    for (TVirtualNode* node : SelectedNodes()) {
        // A top row stays open and only the branches below it are closed, which fits OnCollapsing,
        // where a project group may not close.
        if (node->Parent())
            FullCollapse(node);
        else
            for (int index = 0; index < node->ChildCount(); ++index)
                FullCollapse(node->Child(index));
    }
}

// Keeps one project open among its siblings while AutoCollapse is on. Opening a folder or a
// category closes nothing, and neither does an expansion of everything.
void TProjectTree::CollapseOtherProjects(TVirtualNode& expanded) {
    if (!AutoCollapse || FExpanding || !Supports<IProjectContainer>(LocationOf(&expanded)))
        return;
    for (int index = 0; index < ChildCount(expanded.Parent()); ++index)
        if (index != expanded.Index())
            SetExpanded(Child(expanded.Parent(), index), false);
}

}  // namespace tavrin
