/*
 * Shows a tree of nodes in a QTreeView, with a model that holds the nodes and handlers that supply
 * text, images, styles and children on demand. A null node stands for the hidden root in most
 * calls, and nodes are initialised as they are asked for or come into view. Changes to the tree
 * schedule a delayed layout, while focus and selection events wait until no update is open.
 * Scrolls, the fit of a single column and the report of an ended edit go through the FSettle timer
 * to Settle. The delegate calls the tree's handlers for each cell and writes back the widest row
 * painted and the state of the edit. Whether a node is expanded or visible is held both in the
 * node and in the view, so both must change together.
 */
#include "controls/VirtualTree.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <deque>

#include "base/Scope.h"
#include "base/Threads.h"
#include "controls/VirtualTreeModel.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

constexpr int RowPadding = 4;

/// The part of an in-place editor that holds the text.
QWidget* TextHolder(QWidget* editor) {
    // findChild looks only below the widget, so a plain line edit is its own holder, while a
    // compound editor yields the line edit inside it.
    auto* inner = editor->findChild<QLineEdit*>();
    return inner ? inner : editor;
}

constexpr int SearchTimeoutMs = 1000;
constexpr int DragExpandDelayMs = 800;

/// The nodes of cleared trees, which outlive their trees until later turns free them. While there are any, a call to
/// free them is posted.
std::deque<std::vector<std::unique_ptr<TVirtualNode>>> ClearedNodes;

/// The indexes from the top level down to the node. They compare in tree order.
std::vector<int> PathTo(const TVirtualNode* node) {
    // The third child of the first top-level node gives {0, 2}, which sorts after its parent {0}
    // and before {1}. Null gives an empty path, which sorts before every other.
    std::vector<int> path;
    for (; node; node = node->Parent())
        path.insert(path.begin(), node->Index());
    return path;
}

}  // namespace

/// Draws, measures and edits the cells. It works with the tree's own state and handlers throughout, so it lives with
/// the tree.
class TVirtualTreeDelegate : public QStyledItemDelegate {
public:
    explicit TVirtualTreeDelegate(TVirtualTree& tree) : QStyledItemDelegate(&tree), FTree(tree) {}

    /// Where the style puts a part of the cell.
    QRect PartRect(QStyle::SubElement part, QStyleOptionViewItem option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Left empty because createEditor has already put the text in. The inherited version would
    // load the model's value over it, also when the data changes while the user types.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override;

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void PaintExtras(QPainter& painter, const QStyleOptionViewItem& cell, const QModelIndex& index) const;

    TVirtualTree& FTree;
};

TVirtualTree::TVirtualTree(std::string_view name, QWidget* parent) : QTreeView(parent) {
    const auto checked = [this](TVirtualNode& node, bool on) {
        SetChecked(&node, on);
        FCheckedNode = &node;
    };
    FModel = std::make_unique<TVirtualTreeModel>(TVirtualTreeModel::THost{
        OnEditing, OnStartDrag, OnGetText, OnGetImage, checked, [this](TVirtualNode& node) { Initialised(&node); }});
    SetComponentName(this, name);
    setModel(FModel.get());
    // A view does not take ownership of its delegate, so the tree is passed as the delegate's
    // QObject parent and frees it. CheckBoxRect casts itemDelegate() to this class, so no other
    // kind may be set.
    setItemDelegate(new TVirtualTreeDelegate(*this));
    // The view measures one row and uses its height for all, which keeps big trees cheap. The
    // height from sizeHint must therefore not depend on the node.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setIconSize({16, 16});
    setIndentation(16);
    setEditTriggers(EditKeyPressed | SelectedClicked);
    setDragDropMode(DragDrop);
    setDropIndicatorShown(false);
    setAutoExpandDelay(DragExpandDelayMs);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);

    // These signals cover toggles made through the view, by mouse or keyboard. SetExpanded blocks
    // them and calls NodeToggled itself.
    Connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { NodeToggled(*NodeOf(index), true); });
    Connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { NodeToggled(*NodeOf(index), false); });
    Connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClick.Send(column); });
    FSearchTimeout.setSingleShot(true);
    FSearchTimeout.setInterval(SearchTimeoutMs);
    Connect(&FSearchTimeout, &QTimer::timeout, this, [this] { SetSearchText({}); });
    // No interval is set here, and a QTimer's default is zero, so Settle runs once the events at
    // hand are done. Several starts before that lead to a single run.
    FSettle.setSingleShot(true);
    Connect(&FSettle, &QTimer::timeout, this, &TVirtualTree::Settle);
}

TVirtualTree::~TVirtualTree() {
    Expire();
    // This count is never taken back, so focus and selection changes caused by detaching the model
    // stay pending and reach no handler of a tree that is going away.
    ++FUpdateCount;
    // The model is a member and is destroyed before the QTreeView base, so the view must let go of
    // it first.
    setModel(nullptr);
}

// Only the first column's THeader value counts. Adding columns of 100 and then 200 leaves the
// first at the header's least width, stretched, until the second arrives. Then the first gets its
// 100, and the second starts from the least width and stretches, with its 200 kept in
// FLastColumnWidth for the next call.
int TVirtualTree::AddColumn(std::string_view caption, int width, THeader shown) {
    const int column = FModel->AddColumn(ToQt(caption));
    // Shown, the header measures its sections' captions in bold, which loads a face of its own.
    if (column == 0 && shown == THeader::Shown)
        setHeaderHidden(false);
    header()->setStretchLastSection(false);
    // A stretched column never gets narrower than it was when stretching began: from its least width it can give
    // up room to a narrow view instead of making it scroll. A wide view still gives it the rest. The column that
    // was last until now gets the width that it was added with.
    if (column > 0)
        setColumnWidth(column - 1, FLastColumnWidth);
    FLastColumnWidth = width;
    setColumnWidth(column, header()->minimumSectionSize());
    header()->setStretchLastSection(true);
    return column;
}

void TVirtualTree::SetColumnCaption(int column, std::string_view caption) {
    FModel->SetCaption(column, ToQt(caption));
}

void TVirtualTree::SetMultiSelect(bool on) {
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

void TVirtualTree::SetGridLines(bool on) {
    FGridLines = on;
    Invalidate();
}

void TVirtualTree::SetGridColor(const QColor& color) {
    FGridColor = color;
    Invalidate();
}

void TVirtualTree::SetNodeHeight(int height) {
    // Zero or less means the natural height, worked out in sizeHint from the font and the icons.
    FNodeHeight = height;
    scheduleDelayedItemsLayout();
}

// Updates nest, and each call needs its EndUpdate. While the count is above zero, focus and
// selection changes only set flags, so a series of changes is reported once at the end.
void TVirtualTree::BeginUpdate() {
    ++FUpdateCount;
}

void TVirtualTree::EndUpdate() {
    --FUpdateCount;
    SendPendingEvents();
}

void TVirtualTree::SendPendingEvents() {
    if (FUpdateCount > 0)
        return;
    // Each flag is cleared before its handler runs. A handler that changes the focus again raises
    // the flag anew and gets a report of its own, and a selection change already sent from within
    // the focus handler is not sent twice.
    if (std::exchange(FFocusChanged, false))
        Guarded([this] { OnFocusChanged.Send(FocusedNode()); });
    if (std::exchange(FSelectionChanged, false)) {
        // Stored before the event goes out, so that it describes the change being reported while
        // FSelectionGrew starts collecting for the next one.
        FReportedSelectionGrew = std::exchange(FSelectionGrew, false);
        Guarded([this] { OnSelectionChanged.Send(); });
    }
}

void TVirtualTree::Settle() {
    FitOnlyColumn();
    ApplyPendingScroll();
    ReportEditEnd();
}

TVirtualNode& TVirtualTree::OrRoot(const TVirtualNode* node) const {
    return node ? *const_cast<TVirtualNode*>(node) : FModel->Root();
}

int TVirtualTree::ChildCount(const TVirtualNode* parent) const {
    return OrRoot(parent).ChildCount();
}

// The flag is cleared before the handler is called, so a handler that reaches the same node again
// through the tree does not start over, and one that throws is not called for it a second time.
// Null passes straight through.
TVirtualNode* TVirtualTree::Initialised(TVirtualNode* node) const {
    if (node && std::exchange(node->FInitPending, false) && OnInitNode)
        OnInitNode(*node);
    return node;
}

// Unlike the model's NodeOf, this one initialises the node. Use the model's where a node is only
// to be identified, as currentChanged does.
TVirtualNode* TVirtualTree::NodeOf(const QModelIndex& index) const {
    return Initialised(FModel->NodeOf(index));
}

TVirtualNode* TVirtualTree::Child(const TVirtualNode* parent, int index) const {
    return OrRoot(parent).Child(index);
}

// The loop looks idle when not recursive, but asking for a child is what initialises it. The end
// is tested anew each round, so children that a handler adds on the way are covered too.
void TVirtualTree::InitChildren(TVirtualNode& parent, bool recursive) {
    for (int index = 0; TVirtualNode* child = Child(&parent, index); ++index)
        if (recursive)
            InitChildren(*child, true);
}

void TVirtualTree::SetChildCount(TVirtualNode* parent, int count) {
    TVirtualNode& owner = OrRoot(parent);
    const int existing = owner.ChildCount();
    count = std::max(count, 0);
    // Setting a count, even zero, settles the promise made by SetHasChildren, so OnInitChildren
    // will not be asked later. The layout is needed even if the count stays the same, since the
    // expand mark may go.
    if (std::exchange(owner.FChildrenPending, false))
        scheduleDelayedItemsLayout();
    // Existing children keep their places, and the change is made at the end. From 5, a count of 8
    // inserts three at index 5, and a count of 2 deletes the three from index 2.
    if (count > existing)
        InsertNodes(owner, existing, count - existing);
    else if (count < existing)
        DeleteNodes(owner, count, existing - count);
}

TVirtualNode* TVirtualTree::AddChild(TVirtualNode* parent, std::any data) {
    return InsertChild(parent, ChildCount(parent), std::move(data));
}

TVirtualNode* TVirtualTree::InsertChild(TVirtualNode* parent, int index, std::any data) {
    index = std::clamp(index, 0, ChildCount(parent));
    InsertNodes(OrRoot(parent), index, 1, std::move(data));
    // Asking for the child initialises it, and by now its data is in place, so OnInitNode can read
    // it.
    return Child(parent, index);
}

void TVirtualTree::InsertChildren(TVirtualNode* parent, int index, int count) {
    if (count > 0)
        InsertNodes(OrRoot(parent), std::clamp(index, 0, ChildCount(parent)), count);
}

// The count must be at least one and the index within 0 to the child count, which the callers see
// to. The data goes to the first new node alone.
void TVirtualTree::InsertNodes(TVirtualNode& parent, int index, int count, std::any firstData) {
    // While a layout is pending the view does next to nothing for a change, so many changes cost one layout.
    scheduleDelayedItemsLayout();
    // Children put in by hand replace the promised ones, so EnsureChildren has nothing left to ask
    // for.
    parent.FChildrenPending = false;
    FModel->Insert(parent, index, count);
    parent.ExistingChild(index)->Data = std::move(firstData);
    // Each is initialised when first asked for or shown: a folder of a great many costs no more than its rows in view.
    for (int next = index; OnInitNode && next < index + count; ++next)
        parent.ExistingChild(next)->FInitPending = true;
}

void TVirtualTree::MoveNode(TVirtualNode* node, TVirtualNode* newParent, int index) {
    // A node cannot go below itself, as that would cut its branch off from the root. Such a move
    // is ignored.
    if (OrRoot(newParent).IsWithin(node))
        return;
    // Promised children are filled in first, so that the index counts against the real ones.
    EnsureChildren(newParent);
    // The index is a place among the siblings without the moved node. In a parent of four, moving
    // one of its own children allows 0 to 3, and bringing in a stranger allows 0 to 4.
    const int siblings = ChildCount(newParent) - (node->Parent() == newParent);
    auto update = Updating(*this);
    FModel->Move(*node, OrRoot(newParent), std::clamp(index, 0, siblings));
}

void TVirtualTree::DeleteNode(TVirtualNode* node) {
    // FParent is used since it leads to the root for a top-level node, where Parent() gives null.
    if (node)
        DeleteNodes(*node->FParent, node->FIndex, 1);
}

void TVirtualTree::DeleteChild(TVirtualNode* parent, int index) {
    if (index >= 0 && index < ChildCount(parent))
        DeleteNodes(OrRoot(parent), index, 1);
}

void TVirtualTree::DeleteNodes(TVirtualNode& parent, int index, int count) {
    auto update = Updating(*this);
    scheduleDelayedItemsLayout();
    // Left to itself, the view would select a neighbour of the focused node.
    for (const TVirtualNode* node = FocusedNode(); node; node = node->Parent())
        if (node->FParent == &parent && node->FIndex >= index && node->FIndex < index + count)
            selectionModel()->clearCurrentIndex();
    // Release runs while the nodes are still in the tree, so OnFreeNode sees each one with its
    // parent and data intact.
    for (int next = index; next < index + count; ++next)
        Release(*parent.ExistingChild(next));
    FModel->Remove(parent, index, count);
    // The widest row may have been among those removed. Painting measures the rows in view again
    // and builds the value up from zero.
    FWidestRow = 0;
}

void TVirtualTree::ClearInSlices() {
    // OnFreeNode has to be called for each node while its tree still has it, which slices on later
    // turns could not do.
    if (OnFreeNode)
        return Clear();
    const int count = RootNodeCount();
    if (count == 0)
        return;
    auto update = Updating(*this);
    scheduleDelayedItemsLayout();
    if (FEdit.Editor)
        closeEditor(FEdit.Editor, QAbstractItemDelegate::NoHint);
    // No Release walks the nodes here, so every pointer the tree keeps to a node is dropped in one
    // go.
    FScrollTarget = FCheckedNode = FDropTarget = FEdit.Node = nullptr;
    selectionModel()->clearCurrentIndex();
    // The tree is empty from here on. Only the freeing of the detached nodes is left for later.
    ClearedNodes.push_back(FModel->Remove(FModel->Root(), 0, count));
    FWidestRow = 0;
    // A size of one means that the queue was empty before, so no call was on its way. With more in
    // it, the call already posted will reach these nodes as well.
    if (ClearedNodes.size() == 1)
        Post(nullptr, FreeClearedNodes);
}

void TVirtualTree::FreeClearedNodes() {
    const auto start = std::chrono::steady_clock::now();
    for (int freed = 0; !ClearedNodes.empty(); ClearedNodes.pop_front()) {
        auto& nodes = ClearedNodes.front();
        while (!nodes.empty()) {
            // A node's children are freed in their turns too, not with it: a file's million results are one node's.
            if (!nodes.back()->FChildren.empty())
                ClearedNodes.push_back(std::exchange(nodes.back()->FChildren, {}));
            nodes.pop_back();
            // The clock is read on every 256th node only. Stopping after half a slice leaves time
            // for other posted calls, and the queue keeps what remains for the next turn.
            if (++freed % 256 == 0 && std::chrono::steady_clock::now() - start >= PostedCallsSlice / 2)
                return Post(nullptr, FreeClearedNodes);
        }
    }
}

// Works from the leaves up, so a parent is released after its children. It iterates over the live
// child lists, so OnFreeNode must not add or delete nodes in the branch.
void TVirtualTree::Release(TVirtualNode& node) {
    for (const auto& child : node.FChildren)
        Release(*child);
    // The editor is closed while FEdit.Node still points to the node, before the loop below clears
    // it.
    if (FEdit.Editor && FEdit.Node == &node)
        closeEditor(FEdit.Editor, QAbstractItemDelegate::NoHint);
    for (TVirtualNode** reference : {&FScrollTarget, &FCheckedNode, &FDropTarget, &FEdit.Node})
        if (*reference == &node)
            *reference = nullptr;
    // One that was never initialised was given nothing to free.
    if (OnFreeNode && !node.FInitPending)
        Guarded([&] { OnFreeNode(node); });
}

void TVirtualTree::SetHasChildren(TVirtualNode* node, bool hasChildren) {
    if (hasChildren == node->HasChildren())
        return;
    if (!hasChildren)
        return SetChildCount(node, 0);
    // This is only a promise: the node shows as having children, and OnInitChildren is asked when
    // they are needed. A node that is already expanded gets no later expansion to trigger that, so
    // it is filled at once below.
    node->FChildrenPending = true;
    scheduleDelayedItemsLayout();
    if (node->FExpanded)
        EnsureChildren(node);
}

void TVirtualTree::EnsureChildren(TVirtualNode* node) {
    // The flag goes down before the handler runs, so calls from within the handler that lead back
    // here return at once. A handler that adds nothing leaves the node without children.
    if (!node || !std::exchange(node->FChildrenPending, false))
        return;
    auto update = Updating(*this);
    scheduleDelayedItemsLayout();
    if (OnInitChildren)
        OnInitChildren(*node);
}

void TVirtualTree::ResetNode(TVirtualNode* node) {
    auto update = Updating(*this);
    SetChildCount(node, 0);
    scheduleDelayedItemsLayout();
    // Cleared before collapse(), so that NodeToggled finds nothing changed and asks neither
    // OnCollapsing nor OnCollapsed.
    node->FExpanded = false;
    collapse(FModel->IndexOf(node));
    if (OnInitNode)
        OnInitNode(*node);
}

void TVirtualTree::Sort(TVirtualNode* parent, const TCompare& less, bool recursive) {
    auto update = Updating(*this);
    // The comparison may read data that OnInitNode fills in, so the nodes are initialised before
    // any are compared.
    InitChildren(OrRoot(parent), recursive);
    FModel->Sort(OrRoot(parent), less, recursive);
}

// A walk over all nodes fills in promised children as it goes, while the others take the tree as
// it stands. A visible walk enters only expanded, visible nodes, apart from the root, which has no
// parent and can always be entered.
bool TVirtualTree::MayEnter(TVirtualNode& node, TWalk walk) {
    if (walk == TWalk::All)
        EnsureChildren(&node);
    return node.ChildCount() > 0 && (walk != TWalk::Visible || !node.FParent || (node.FExpanded && node.FVisible));
}

// Gives the next node in tree order, or null after the last. From null it starts at the root and
// so finds the first node.
TVirtualNode* TVirtualTree::Next(TVirtualNode* node, TWalk walk) {
    node = &OrRoot(node);
    do {
        if (MayEnter(*node, walk)) {
            node = node->Child(0);
            // In a do-while loop this goes to the condition, so a first child is checked for
            // visibility like any other node. If it is hidden, the next round moves on to its
            // sibling.
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching the root, which has no parent,
        // means that the walk is over.
        while (node->FParent && !node->NextSibling())
            node = node->FParent;
        node = node->FParent ? node->NextSibling() : nullptr;
    } while (node && walk == TWalk::Visible && !node->FVisible);
    return node;
}

TVirtualNode* TVirtualTree::LastWithin(TVirtualNode* node, TWalk walk) {
    while (MayEnter(*node, walk))
        node = node->Child(node->ChildCount() - 1);
    return node;
}

TVirtualNode* TVirtualTree::Previous(TVirtualNode* node, TWalk walk) {
    while (node) {
        // The node before is the deepest last one under the previous sibling, or the parent if
        // there is no such sibling. A hidden result is passed over by stepping back once more from
        // it.
        node = node->PreviousSibling() ? LastWithin(node->PreviousSibling(), walk) : node->Parent();
        if (node && (walk != TWalk::Visible || node->FVisible))
            break;
    }
    return node;
}

TVirtualNode* TVirtualTree::Last(TWalk walk) {
    // With no nodes, LastWithin would return the root itself, which is not meant to reach callers.
    if (RootNodeCount() == 0)
        return nullptr;
    TVirtualNode* last = LastWithin(&FModel->Root(), walk);
    return walk != TWalk::Visible || last->FVisible ? last : Previous(last, walk);
}

// Returns the first match in tree order, or null. With TWalk::All the search fills in promised
// children on its way, so a search without a match loads the whole tree.
TVirtualNode* TVirtualTree::Find(const std::function<bool(TVirtualNode&)>& matches, TWalk walk) {
    TVirtualNode* node = First(walk);
    while (node && !matches(*node))
        node = Next(node, walk);
    return node;
}

void TVirtualTree::SetExpanded(TVirtualNode* node, bool expanded) {
    if (!node || node->FExpanded == expanded)
        return;
    scheduleDelayedItemsLayout();
    // Silent, so that what the handlers throw reaches the caller.
    QSignalBlocker quiet(this);
    setExpanded(FModel->IndexOf(node), expanded);
    // Signals must be on again before NodeToggled runs the handlers, which may change the view
    // themselves.
    quiet.unblock();
    NodeToggled(*node, expanded);
}

void TVirtualTree::NodeToggled(TVirtualNode& node, bool expanded) {
    // This check ends the loop between view and node. When OnCollapsing refuses, the view is
    // expanded again and signals that, but FExpanded is still true and the second call returns
    // here.
    if (node.FExpanded == expanded)
        return;
    if (!expanded && OnCollapsing && !OnCollapsing(node))
        return expand(FModel->IndexOf(&node));
    node.FExpanded = expanded;
    if (expanded)
        EnsureChildren(&node);
    else
        FWidestRow = 0;
    (expanded ? OnExpanded : OnCollapsed).Send(node);
}

void TVirtualTree::FullExpand(TVirtualNode* node) {
    auto update = Updating(*this);
    // Expanding comes first because it may create the children that the loop then visits. With
    // null the loop covers the whole tree.
    if (node && node->HasChildren())
        SetExpanded(node, true);
    for (int index = 0; index < ChildCount(node); ++index)
        FullExpand(Child(node, index));
}

void TVirtualTree::FullCollapse(TVirtualNode* node) {
    auto update = Updating(*this);
    for (int index = 0; index < ChildCount(node); ++index)
        FullCollapse(Child(node, index));
    // Children are collapsed before their parent, so they are closed when it is next opened. For
    // null this does nothing.
    SetExpanded(node, false);
}

void TVirtualTree::SetNodeVisible(TVirtualNode* node, bool visible) {
    if (std::exchange(node->FVisible, visible) != visible)
        setRowHidden(node->FIndex, FModel->IndexOf(node->FParent), !visible);
}

void TVirtualTree::SetCheckState(TVirtualNode* node, TCheckState state) {
    node->FCheckState = state;
    Invalidate();
}

// Finding the row would force a pending layout, which costs more than painting the rows in view.
void TVirtualTree::InvalidateNode(TVirtualNode*) {
    Invalidate();
}

void TVirtualTree::Invalidate() {
    viewport()->update();
}

TVirtualNode* TVirtualTree::FocusedNode() const {
    return NodeOf(currentIndex());
}

void TVirtualTree::SetFocusedNode(TVirtualNode* node) {
    // NoUpdate moves the focus alone and leaves the selection as it is.
    selectionModel()->setCurrentIndex(FModel->IndexOf(node), QItemSelectionModel::NoUpdate);
}

bool TVirtualTree::IsSelected(const TVirtualNode* node) const {
    return selectionModel()->isSelected(FModel->IndexOf(node));
}

void TVirtualTree::SetSelected(TVirtualNode* node, bool selected) {
    // The selection model knows nothing of the view's mode, so a plain Select would leave two rows
    // selected in a single-selection tree.
    const auto command = !selected                            ? QItemSelectionModel::Deselect
                         : selectionMode() == SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                              : QItemSelectionModel::Select;
    selectionModel()->select(FModel->IndexOf(node), command | QItemSelectionModel::Rows);
}

void TVirtualTree::SelectOnly(TVirtualNode* node, bool center) {
    // Both events are held back until focus and selection have changed, so a handler never sees
    // one without the other.
    auto update = Updating(*this);
    ScrollIntoView(node, center);
    selectionModel()->setCurrentIndex(FModel->IndexOf(node),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TVirtualTree::SelectChildren(TVirtualNode* parent, int first, int last, bool selected) {
    const TVirtualNode& owner = OrRoot(parent);
    first = std::max(first, 0);
    // Out-of-range ends are cut to the children that exist: with ten children, -3 to 50 becomes 0
    // to 9, and 12 to 20 selects nothing. The rows go in as one range and are not initialised for
    // it.
    last = std::min(last, owner.ChildCount() - 1);
    if (first > last)
        return;
    const auto command = !selected                            ? QItemSelectionModel::Deselect
                         : selectionMode() == SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                              : QItemSelectionModel::Select;
    const QItemSelection run(FModel->IndexOf(owner.ExistingChild(first)), FModel->IndexOf(owner.ExistingChild(last)));
    selectionModel()->select(run, command | QItemSelectionModel::Rows);
}

std::vector<TVirtualTree::TSelectedRun> TVirtualTree::SelectedRuns() const {
    std::vector<TSelectedRun> runs;
    // Ranges that do not start at the first column are skipped, so a row whose cells lie in
    // several ranges counts once. The runs come in the order of the selection, not of the tree.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && range.left() == 0)
            runs.push_back({FModel->NodeOf(range.parent()), range.top(), range.bottom()});
    return runs;
}

TVirtualTree::TNodes TVirtualTree::SelectedNodes(bool topmostOnly) const {
    return Selected(topmostOnly, false);
}

TVirtualTree::TNodes TVirtualTree::InitialisedSelectedNodes() const {
    return Selected(false, true);
}

TVirtualTree::TNodes TVirtualTree::Selected(bool topmostOnly, bool initialisedOnly) const {
    std::vector<std::pair<std::vector<int>, TVirtualNode*>> selected;
    for (const TSelectedRun& run : SelectedRuns()) {
        const TVirtualNode& parent = OrRoot(run.Parent);
        // Hidden rows can be within a selected range, so they are left out here.
        for (int row = run.First; row <= run.Last; ++row)
            if (TVirtualNode* node = initialisedOnly ? parent.InitialisedChild(row) : parent.Child(row);
                node && node->FVisible)
                selected.emplace_back(PathTo(node), node);
    }
    if (!std::ranges::is_sorted(selected))
        std::ranges::sort(selected);

    TNodes nodes;
    // In tree order a branch follows directly after its top node, and equal nodes are neighbours,
    // so comparing with the last one kept is enough. Of {1}, {1, 0}, {1, 4} and {2}, the topmost
    // are {1} and {2}.
    for (const auto& [path, node] : selected)
        if (nodes.empty() || !(topmostOnly ? node->IsWithin(nodes.back()) : node == nodes.back()))
            nodes.push_back(node);
    return nodes;
}

// Works from runs instead of listing every selected node, so its cost grows with the number of
// runs. Null gives the first selected node, and null comes back when there are no more.
TVirtualNode* TVirtualTree::NextSelected(const TVirtualNode* node) const {
    // Each run of selected siblings has its first node after the given one; the earliest of those is the next.
    const std::vector<int> after = PathTo(node);
    for (std::vector<int> from = after;;) {
        std::optional<std::vector<int>> next;
        TVirtualNode* found = nullptr;
        for (const TSelectedRun& run : SelectedRuns()) {
            std::vector<int> path = PathTo(run.Parent);
            int row = run.First;
            // A run below the node, or below one of its siblings after it, lies after it whole; a run of its own
            // siblings or of those of its ancestors goes on after it or after the ancestor.
            const auto [mismatch, within] = std::ranges::mismatch(path, from);
            // After {1, 2}, a run of rows 0 to 5 under {1} goes on at {1, 3}, and a top-level run
            // of rows 0 to 4 goes on at {2}. A run under {1, 2} itself counts from its first row,
            // and one under {0} is skipped. The least of these paths wins.
            if (!from.empty() && mismatch == path.end() && within != from.end())
                row = std::max(row, *within + 1);
            else if (!from.empty() && mismatch != path.end() && within != from.end() && *mismatch < *within)
                continue;
            if (row > run.Last)
                continue;
            path.push_back(row);
            if (!next || path < *next) {
                next = std::move(path);
                found = OrRoot(run.Parent).ExistingChild(row);
            }
        }
        if (!found || found->FVisible)
            return Initialised(found);
        // The row found is hidden, so the search goes on from it. The path grows with each round,
        // so the loop ends.
        from = std::move(*next);
    }
}

int TVirtualTree::SelectedCount() const {
    int count = 0;
    // Counts rows without touching any node, so it is cheap for a huge selection. Unlike
    // SelectedNodes it includes hidden rows.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && range.left() == 0)
            count += range.height();
    return count;
}

std::string TVirtualTree::SelectedText() const {
    TStrings rows;
    for (TVirtualNode* node : SelectedNodes()) {
        TStrings cells;
        for (int column = 0; OnGetText && column < FModel->columnCount(); ++column)
            if (!isColumnHidden(column))
                cells.push_back(OnGetText(*node, column));
        rows.push_back(Join(cells, "\t"));
    }
    return Join(rows, "\n");
}

void TVirtualTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    FSelectionChanged = true;
    // Collected over all changes of an update: one that selected something is enough, even if
    // later ones only deselect.
    FSelectionGrew |= !selected.isEmpty();
    SendPendingEvents();
}

void TVirtualTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The whole row is current, so a click on a wide cell does not scroll the first column out of sight.
    const int sideways = horizontalScrollBar()->value();
    QTreeView::currentChanged(current, previous);
    horizontalScrollBar()->setValue(sideways);
    // Nodes are compared, not indexes, so moving to another column of the same row is no change of
    // focus. An earlier change in the same update is kept.
    FFocusChanged |= FModel->NodeOf(current) != FModel->NodeOf(previous);
    SendPendingEvents();
}

// Ancestors are expanded at once, but the scroll itself waits for Settle or CellRect. A later call
// replaces the target, and null cancels it.
void TVirtualTree::ScrollIntoView(TVirtualNode* node, bool center) {
    for (TVirtualNode* ancestor = node ? node->Parent() : nullptr; ancestor; ancestor = ancestor->Parent())
        SetExpanded(ancestor, true);
    FScrollTarget = node;
    FScrollHint = center ? PositionAtCenter : EnsureVisible;
    if (!FSettle.isActive())
        FSettle.start();
}

void TVirtualTree::ApplyPendingScroll() {
    // While the tree is hidden the target is kept, and showEvent starts the timer that brings it
    // back here.
    if (!FScrollTarget || !isVisible())
        return;
    const int sideways = horizontalScrollBar()->value();
    scrollTo(FModel->IndexOf(std::exchange(FScrollTarget, nullptr)), FScrollHint);
    horizontalScrollBar()->setValue(sideways);
}

TVirtualNode* TVirtualTree::TopNode() {
    // A node given to SetTopNode counts as the top one even before the scroll has happened, so
    // reading it back gives the same node.
    return FScrollTarget && FScrollHint == PositionAtTop ? FScrollTarget : NodeAt({0, 0});
}

void TVirtualTree::SetTopNode(TVirtualNode* node) {
    ScrollIntoView(node);
    // Set after ScrollIntoView, which writes a hint of its own. The scroll has not run yet, so
    // this one is used.
    FScrollHint = PositionAtTop;
}

QRect TVirtualTree::CellRect(const TVirtualNode* node, int column) {
    // The scroll is done first, since the rectangle would otherwise be out of date as soon as it
    // took effect.
    ApplyPendingScroll();
    return visualRect(FModel->IndexOf(node, column));
}

namespace {

/// The width that a tree's only column is fitted to. The widest row counts only where the tree scrolls sideways: else
/// the column is cut at the view's edge.
int OnlyColumnWidth(const QTreeView& tree, int widestRow) {
    const bool scrolls = tree.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    // With a view 300 wide and a widest row of 450, the column gets 450 if the tree can scroll and
    // 300 if it cannot.
    return std::max(tree.viewport()->width(), scrolls ? widestRow : 0);
}

/// Whether the only column takes the width that the tree gives it: a header that sizes it to its contents or
/// stretches it keeps its own, and a fit asked for again and again would lay out and paint the tree without end.
bool TakesItsWidth(const QTreeView& tree) {
    const QHeaderView::ResizeMode mode = tree.header()->sectionResizeMode(0);
    return mode == QHeaderView::Interactive || mode == QHeaderView::Fixed;
}

}  // namespace

void TVirtualTree::FitOnlyColumn() {
    if (FModel->HasColumns() || !TakesItsWidth(*this))
        return;
    setColumnWidth(0, OnlyColumnWidth(*this, FWidestRow));
}

void TVirtualTree::InitRowsInView() {
    // Each layout walks every row below an open one, so the rows in view that wait are found first and initialised
    // together, and what that changes is laid out once; rows that it brings into view wait for the next round.
    for (std::vector<TVirtualNode*> waiting;; waiting.clear()) {
        executeDelayedItemsLayout();
        const int bottom = viewport()->height();
        for (QModelIndex row = indexAt({0, 0}); row.isValid() && visualRect(row).top() < bottom; row = indexBelow(row))
            if (TVirtualNode* node = TVirtualTreeModel::NodeOf(row); node->FInitPending)
                waiting.push_back(node);
        if (waiting.empty())
            return;
        // The nodes are held by pointer while handlers run, so OnInitNode must not delete nodes. A
        // handler that fails cannot keep the loop going, since the node's flag is already down.
        for (TVirtualNode* node : waiting)
            Guarded([&] { Initialised(node); });
    }
}

void TVirtualTree::paintEvent(QPaintEvent* event) {
    // Painting must not change the tree, as initialising a row may.
    InitRowsInView();
    QTreeView::paintEvent(event);
    PaintDropMark();
    // A fit that the column already has is not asked for again: each one lays the tree out and paints it anew.
    if (!FModel->HasColumns() && TakesItsWidth(*this) && columnWidth(0) != OnlyColumnWidth(*this, FWidestRow))
        FSettle.start();
}

void TVirtualTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    FitOnlyColumn();
}

void TVirtualTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // Runs the scroll that was held back while the tree was hidden.
    FSettle.start();
}

QRect TVirtualTree::CheckBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* cells = static_cast<const TVirtualTreeDelegate*>(itemDelegate());
    return cells->PartRect(QStyle::SE_ItemViewItemCheckIndicator, option, index);
}

void TVirtualTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (FTree.OnDrawNode) {
        // The OnDrawNode handler draws the content, so the style must not draw text as well.
        // HasDisplay stays on so that the style still sets aside a text area, which PaintExtras
        // asks for.
        option->text.clear();
        option->features |= QStyleOptionViewItem::HasDisplay;
    }
    if (!FTree.OnGetStyle)
        return;
    TCellStyle style{option->font};
    FTree.OnGetStyle(*FTree.NodeOf(index), index.column(), style);
    option->font = style.Font;
    // Text is measured and cut by these metrics, so they must follow the font.
    option->fontMetrics = QFontMetrics(style.Font);
    option->displayAlignment = style.Alignment | Qt::AlignVCenter;
    if (style.Color.isValid())
        option->palette.setColor(QPalette::Text, style.Color);
    if (style.Background.isValid())
        option->backgroundBrush = style.Background;
}

QRect TVirtualTreeDelegate::PartRect(QStyle::SubElement part, QStyleOptionViewItem option,
                                     const QModelIndex& index) const {
    // Where the parts lie depends on the cell's icon, check box, text and font, so the option must
    // be filled in first.
    initStyleOption(&option, index);
    return FTree.style()->subElementRect(part, &option, &FTree);
}

void TVirtualTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    try {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        FTree.style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, &FTree);
        PaintExtras(*painter, cell, index);
        if (!FTree.FModel->HasColumns()) {
            // The cell's x is relative to the view, so the scroll offset turns it into a place in
            // the content. A cell at -80 in a tree scrolled by 100 starts at 20, and with a width
            // of 200 it ends at 220.
            const int right = cell.rect.x() + FTree.horizontalScrollBar()->value() + sizeHint(option, index).width();
            FTree.FWidestRow = std::max(FTree.FWidestRow, right);
        }
    } catch (...) {
        // No exception may pass through the view's painting.
        painter->drawText(option.rect, Qt::AlignVCenter, ToQt(CurrentExceptionMessage()));
    }
    // Outside the try block, so that the painter gets its state back for the next cell even if a
    // handler threw after changing it.
    painter->restore();
}

void TVirtualTreeDelegate::PaintExtras(QPainter& painter, const QStyleOptionViewItem& cell,
                                       const QModelIndex& index) const {
    TVirtualNode& node = *FTree.NodeOf(index);
    const auto rectOf = [&](QStyle::SubElement part) { return FTree.style()->subElementRect(part, &cell, &FTree); };
    if (FTree.OnGetOverlay)
        FTree.OnGetOverlay(node, index.column()).paint(&painter, rectOf(QStyle::SE_ItemViewItemDecoration));
    if (FTree.FGridLines) {
        painter.setPen(FTree.FGridColor.isValid() ? FTree.FGridColor : cell.palette.color(QPalette::Window));
        // Each cell draws its bottom and right edges only, as its neighbours supply the others.
        painter.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
        painter.drawLine(cell.rect.topRight(), cell.rect.bottomRight());
    }

    const bool selected = cell.state & QStyle::State_Selected;
    const auto group = !FTree.isEnabled()                  ? QPalette::Disabled
                       : cell.state & QStyle::State_Active ? QPalette::Active
                                                           : QPalette::Inactive;
    // Font and pen are set anew for each handler, so what the first one changes does not carry
    // over to the second.
    for (const auto* draw : {&FTree.OnDrawNode, &FTree.OnAfterCellPaint}) {
        if (!*draw)
            continue;
        painter.setClipRect(cell.rect, Qt::IntersectClip);
        painter.setFont(cell.font);
        painter.setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        QRect content = rectOf(QStyle::SE_ItemViewItemText);
        // The handler gets the text area from two pixels in, but over the full height and as far
        // as the cell's right edge. With a text area starting at 36 in a cell that ends at 199, it
        // spans 38 to 199.
        content.setCoords(content.left() + 2, cell.rect.top(), cell.rect.right(), cell.rect.bottom());
        (*draw)({painter, node, index.column(), content, selected});
    }
}

QSize TVirtualTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // With 16-pixel icons and a font 14 high this gives 20; with a font 24 high it gives 28. A
    // positive FNodeHeight replaces it outright.
    const int naturalHeight = std::max(option.fontMetrics.height(), FTree.iconSize().height()) + RowPadding;
    QSize size(0, FTree.FNodeHeight > 0 ? FTree.FNodeHeight : naturalHeight);
    try {
        size.rwidth() += QStyledItemDelegate::sizeHint(option, index).width();
        if (FTree.OnGetNodeWidth)
            size.rwidth() += FTree.OnGetNodeWidth(*FTree.NodeOf(index), option.fontMetrics);
    } catch (...) {
        // Painting the cell shows what is wrong with it.
    }
    return size;
}

bool TVirtualTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    TVirtualNode& node = *FTree.NodeOf(index);
    std::string hint;
    Guarded([&] {
        if (FTree.OnGetHint)
            hint = FTree.OnGetHint(node, index.column());
        const int room = std::min(option.rect.right(), FTree.viewport()->width()) - option.rect.left() + 1;
        // Without a hint of its own, a cell shows its full text, but only if it is cut off: 100
        // pixels of room for a cell that needs 140.
        if (hint.empty() && FTree.OnGetText && sizeHint(option, index).width() > room)
            hint = FTree.OnGetText(node, index.column());
    });
    const auto wrapping = hint.size() > 120 ? Qt::WhiteSpaceNormal : Qt::WhiteSpacePre;
    // The conversion escapes the text, so a tool tip does not read it as markup. An empty string
    // hides a tip that is still showing.
    QToolTip::showText(event->globalPos(), hint.empty() ? QString() : Qt::convertFromPlainText(ToQt(hint), wrapping),
                       FTree.viewport(), option.rect);
    return true;
}

QWidget* TVirtualTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    TVirtualNode& node = *FTree.NodeOf(index);
    const int column = index.column();
    QWidget* editor = nullptr;
    Guarded([&] {
        // One edit runs at a time, and the next must wait until the end of the last has been
        // reported. OnEditing is asked only once that is clear, and its refusal leaves the result
        // null, so no editor opens.
        if (FTree.FEdit.Editor || FTree.FEdit.EndUnreported || !FTree.OnEditing(node, column))
            return;
        const auto& getText = FTree.OnGetEditText ? FTree.OnGetEditText : FTree.OnGetText;
        const std::string text = getText ? getText(node, column) : "";
        editor = FTree.OnCreateEditor ? FTree.OnCreateEditor(node, column) : nullptr;
        if (!editor)
            editor = new QLineEdit;
        editor->setParent(parent);
        editor->setAutoFillBackground(true);
        SetText(TextHolder(editor), text);
        // Recorded last, when the editor is complete. From here on, Release and ClearInSlices can
        // find and close it if its node goes.
        FTree.FEdit = {&node, column, editor, text};
    });
    return editor;
}

void TVirtualTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
    // The text is kept in FEdit and not written to the model. An editor other than the current one
    // is ignored.
    if (editor == FTree.FEdit.Editor)
        FTree.FEdit.AcceptedText = Text(TextHolder(editor));
}

}  // namespace kiriv
