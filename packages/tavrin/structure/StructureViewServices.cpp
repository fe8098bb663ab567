#include "tavrin/structure/StructureViewServices.h"

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"

namespace tavrin {
namespace {

/// The parent's index of the node that an initialised row shows, looked for from `from` on, as the rows that are not
/// sorted stand in the order of the nodes; the parent's count when the node is out of it.
int IndexOfRowsNode(IOTAStructureNode& parent, const TVirtualNode& row, int from, int count) {
    const Ref<IOTAStructureNode> node = TBaseStructureViewServices::NodeOf(&row);
    while (from < count && parent.GetChild(from) != node)
        ++from;
    return from;
}

/// The place of a row that showed a node which the context has already taken out of the parent, when the tree had
/// not initialised that row; -1 when there is none. Rows not initialised take their nodes by their places, so such a
/// row stands where the rows not initialised between two initialised ones outnumber the parent's nodes between
/// theirs. The context may have taken out several before telling of any: each telling takes one of those rows, the
/// last of the first such run, and once all are told the rows left match the nodes whatever the order.
int PlaceOfRemovedRow(const TVirtualNode& parentRow, IOTAStructureNode& parent) {
    const int rows = parentRow.ChildCount();
    const int count = parent.GetChildCount();
    if (rows <= count)
        return -1;
    int next = 0;  // the parent's index of the node that the next row not initialised would show
    int waiting = 0;
    int last = -1;
    for (int place = 0; place < rows; ++place) {
        const TVirtualNode* row = parentRow.InitialisedChild(place);
        if (!row) {
            ++waiting;
            last = place;
            continue;
        }
        const int index = IndexOfRowsNode(parent, *row, next, count);
        if (index == count)
            continue;  // its node is out too, and its own telling deletes it
        if (waiting > index - next)
            return last;
        next = index + 1;
        waiting = 0;
    }
    return waiting > count - next ? last : -1;
}

/// The place for a row of a node that the context has put into the parent, when the node before it has no row.
/// Rows not initialised take their nodes by their places, and the context may have put in several before telling of
/// any: each telling adds a row not initialised between the initialised rows whose nodes stand on either side of the
/// new one, so that once all are told each initialised row stands at its node's place and the rows between take
/// theirs. Within those, it goes as far after the first as the new node stands after its node.
int PlaceOfAddedRow(const TVirtualNode& parentRow, IOTAStructureNode& parent, int added) {
    const int rows = parentRow.ChildCount();
    const int count = parent.GetChildCount();
    int next = 0;  // the parent's index where the search for the next initialised row's node starts
    int before = -1, beforeIndex = -1;
    for (int place = 0; place < rows; ++place) {
        const TVirtualNode* row = parentRow.InitialisedChild(place);
        if (!row)
            continue;
        const int index = IndexOfRowsNode(parent, *row, next, count);
        if (index == count)
            continue;  // its node is out, and its own telling deletes it
        if (index > added)
            return std::min(before + (added - beforeIndex), place);
        before = place;
        beforeIndex = index;
        next = index + 1;
    }
    return std::min(before + (added - beforeIndex), rows);
}

}  // namespace

// Plumbing

Ref<IOTAStructureNode> TBaseStructureViewServices::NodeOf(const TVirtualNode* row) {
    return row ? row->DataOr<Ref<IOTAStructureNode>>() : nullptr;
}

TVirtualNode* TBaseStructureViewServices::RowOf(const Ref<IOTAStructureNode>& node) {
    return node ? reinterpret_cast<TVirtualNode*>(node->GetData()) : nullptr;
}

TVirtualNode* TBaseStructureViewServices::MakeRowOf(const Ref<IOTAStructureNode>& node) {
    if (TVirtualNode* row = RowOf(node); row || !node || !FCurrentContext)
        return row;
    const auto parent = node->GetParent();
    if (!parent)
        return nullptr;
    // The top level shows the children of all root nodes one after the other; below it, the rows of a parent that
    // are not sorted stand in the order of its nodes, and sorted ones are all initialised.
    TVirtualNode* parentRow = nullptr;
    int offset = 0;
    bool topLevel = false;
    for (int index = 0, roots = FCurrentContext->GetRootNodeCount(); index < roots && !topLevel; ++index)
        if (const auto root = FCurrentContext->GetRootNode(index); root == parent)
            topLevel = true;
        else if (root)
            offset += root->GetChildCount();
    if (!topLevel && !(parentRow = MakeRowOf(parent)))
        return nullptr;
    for (int index = 0, count = parent->GetChildCount(); index < count; ++index)
        if (parent->GetChild(index) == node) {
            GetStructureTree().Child(parentRow, (topLevel ? offset : 0) + index);
            break;
        }
    return RowOf(node);
}

Ref<IOTAStructureNode> TBaseStructureViewServices::NodeAtPlace(const TVirtualNode* parentRow, int place) const {
    if (parentRow) {
        const auto parent = NodeOf(parentRow);
        return parent && place < parent->GetChildCount() ? parent->GetChild(place) : nullptr;
    }
    return NodeAtTopLevel(FCurrentContext.Get(), place);
}

Ref<IOTAStructureNode> TBaseStructureViewServices::NodeAtTopLevel(IOTAStructureContext* context, int place) {
    for (int index = 0, offset = 0, roots = context ? context->GetRootNodeCount() : 0; index < roots; ++index) {
        const auto root = context->GetRootNode(index);
        const int count = root ? root->GetChildCount() : 0;
        if (place < offset + count)
            return root->GetChild(place - offset);
        offset += count;
    }
    return nullptr;
}

TVirtualTree& TBaseStructureViewServices::GetStructureTree() {
    IStructureWindow* form = GetStructureForm();
    if (!form)
        throw Exception("The structure view has no window.");
    return form->Tree();
}

// Updates

void TBaseStructureViewServices::BeginUpdate() {
    ++FUpdateCount;
}

void TBaseStructureViewServices::EndUpdate() {
    int count = FUpdateCount.load();
    do
        if (count < 1)
            return;
    while (!FUpdateCount.compare_exchange_weak(count, count - 1));
    if (count - 1 != 0)
        return;
    if (!IsMainThread())
        return Post(&FDeferredInstance, [this] {
            if (FUpdateCount == 0 && std::exchange(FStructureChanged, false))
                StructureChanged(false);
        });
    if (std::exchange(FStructureChanged, false))
        StructureChanged(false);
}

std::string TBaseStructureViewServices::GetStructureType() {
    return FCurrentContext ? FCurrentContext->GetStructureType() : FStructureType;
}

// The context

void TBaseStructureViewServices::SetStructureContext(const Ref<IOTAStructureContext>& context) {
    if (!IsMainThread()) {
        // The main thread applies it; while it waits for anything it keeps serving this call.
        const std::lock_guard lock(FSynchronizer);
        FTempContext = context;
        const TFinally clear([this] { FTempContext = nullptr; });
        Synchronize([this] { SyncSetStructureContext(); });
        return;
    }
    if (!GetStructureForm() || context == FCurrentContext)
        return;
    ApplyContext(context);
}

void TBaseStructureViewServices::SyncSetStructureContext() {
    if (GetStructureForm() && FTempContext != FCurrentContext)
        ApplyContext(FTempContext);
}

void TBaseStructureViewServices::ApplyContext(const Ref<IOTAStructureContext>& context) {
    ++FContextChangingCount;
    const TFinally ended([this] {
        if (--FContextChangingCount == 0)
            if (auto activation = Supports<IOTAStructureContextActivation>(FCurrentContext))
                activation->ContextActivated();
    });
    IStructureWindow& form = *GetStructureForm();
    // The nodes of the selection not told of it yet are those of the context that goes, and are told of it in the
    // turns after, unless the one that a node told of sets the new context: those are told of nothing more.
    if (!FTellingSelection)
        form.LeaveSelectionTo(FCurrentContext);
    FCurrentContext = context;
    auto control = Supports<IOTAStructureContextControl>(context);
    QWidget* widget = control ? control->GetControl() : nullptr;
    form.ShowContextControl(widget);
    if (!widget && context) {
        const unsigned options = context->GetTreeOptions();
        form.Tree().SetMultiSelect(options & unsigned(TOTAStructureTreeOption::MultiSelect));
        form.Tree().SetRightClickSelect(options & unsigned(TOTAStructureTreeOption::RightClickSelect));
    }
    form.RebuildToolbar(context);
    StructureChanged(false);
}

void TBaseStructureViewServices::OnEditorViewsChanged(const Ref<IOTAStructureContext>& context,
                                                    const std::string& structureType) {
    if (!FCurrentContext && context)
        return SetStructureContext(context);
    if (!context && FCurrentContext && !SameText(FCurrentContext->GetStructureType(), structureType)) {
        FStructureType = structureType;
        return SetStructureContext(nullptr);
    }
    if (!context && !FCurrentContext) {
        FStructureType = structureType;
        return NotifyStructureChanged();
    }
    if (context != FCurrentContext)
        SetStructureContext(context);
}

// Refreshing

void TBaseStructureViewServices::StructureChanged(bool deferred) {
    IStructureWindow* form = GetStructureForm();
    if (!form || (!form->IsShowing() && FCurrentContext))
        return;
    if (!IsMainThread())
        return Post(&FDeferredInstance, [this] { SyncStructureChanged(); });
    if (FUpdateCount != 0) {
        FStructureChanged = true;
        return;
    }
    if (deferred)
        return Post(&FDeferredInstance, [this] { StructureChanged(false); });
    if (GetStructureTree().IsEditing()) {
        // A rebuild would take the row being edited away, and what the user has typed with it.
        FChangedWhileEditing = true;
        return;
    }
    Refresh();
    NotifyStructureChanged();
}

void TBaseStructureViewServices::EditEnded() {
    if (std::exchange(FChangedWhileEditing, false))
        StructureChanged(true);
}

void TBaseStructureViewServices::SyncStructureChanged() {
    if (GetStructureForm())
        StructureChanged(false);
}

void TBaseStructureViewServices::Refresh() {
    if (!FCurrentContext)
        return ClearTree();
    auto lock = Supports<IOTAStructureContextLock>(FCurrentContext);
    if (!lock)
        return RebuildTree();
    if (!lock->LockStructure())
        return ClearTree();
    const TFinally unlock([&lock] { lock->UnlockStructure(); });
    RebuildTree();
}

void TBaseStructureViewServices::ClearTree() {
    GetStructureTree().Clear();
}

// Telling the context and the notifiers

void TBaseStructureViewServices::NodeSelected(const Ref<IOTAStructureNode>& node) {
    FNodesHoldSelection = false;
    NodeSelectedOf(FCurrentContext, node);
}

void TBaseStructureViewServices::NodeSelectedOf(const Ref<IOTAStructureContext>& context,
                                                const Ref<IOTAStructureNode>& node) {
    // Only a node of the current context told of its selection holds back the telling of the rest when it sets
    // another context; one of a context shown before does not.
    const TScopedValue telling(FTellingSelection, FTellingSelection || context == FCurrentContext);
    if (context)
        context->ContextNodeSelected(node);
    ForEachNotifier<IOTAStructureNotifier>([&](auto& notifier) { notifier.NodeSelected(node); });
}

void TBaseStructureViewServices::NodeFocused(const Ref<IOTAStructureNode>& node) {
    FNodesHoldFocus = false;
    if (FCurrentContext)
        FCurrentContext->ContextNodeFocused(node);
    ForEachNotifier<IOTAStructureNotifier>([&](auto& notifier) { notifier.NodeFocused(node); });
}

void TBaseStructureViewServices::NodeEdited(const Ref<IOTAStructureNode>& node) {
    if (FCurrentContext)
        FCurrentContext->ContextNodeEdited(node);
    ForEachNotifier<IOTAStructureNotifier>([&](auto& notifier) { notifier.NodeEdited(node); });
}

void TBaseStructureViewServices::DefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) {
    if (FCurrentContext)
        FCurrentContext->ContextDefaultNodeAction(node, keyState);
    ForEachNotifier<IOTAStructureNotifier>([&](auto& notifier) { notifier.DefaultNodeAction(node); });
}

void TBaseStructureViewServices::VisibleChanged(bool visible) {
    ForEachNotifier<IOTAStructureNotifier>([&](auto& notifier) { notifier.VisibleChanged(visible); });
}

void TBaseStructureViewServices::RemoveNotifier(int index) {
    FNotifiers.Remove(index);
}

// The tree

void TBaseStructureViewServices::NodeChanged(const Ref<IOTAStructureNode>& parent, const Ref<IOTAStructureNode>& node,
                                             TOTANodeChange change) {
    if (!GetStructureForm())
        return;
    TVirtualTree& tree = GetStructureTree();
    switch (change) {
        case TOTANodeChange::Added: {
            TVirtualNode* parentRow = RowOf(parent);
            if (!parentRow || RowOf(node))
                return;
            // Children that are not made yet will be, with the new one among them.
            if (parentRow->ChildCount() == 0 && parentRow->HasChildren())
                return;
            int index = 0;
            const int count = parent->GetChildCount();
            while (index < count && parent->GetChild(index) != node)
                ++index;
            if (index == count)
                return;
            // Right after the row of the node before it, or first, the new row shows its node at once; elsewhere
            // other additions not told yet may stand before it, and it takes its node when first needed.
            if (index == 0)
                tree.InsertChild(parentRow, 0, node);
            else if (const TVirtualNode* previous = RowOf(parent->GetChild(index - 1)))
                tree.InsertChild(parentRow, previous->Index() + 1, node);
            else
                tree.InsertChildren(parentRow, PlaceOfAddedRow(*parentRow, *parent, index), 1);
            return;
        }
        case TOTANodeChange::Removed:
            if (TVirtualNode* row = MakeRowOf(node))
                tree.DeleteNode(row);
            else if (TVirtualNode* parentRow = parent ? RowOf(parent) : nullptr)
                tree.DeleteChild(parentRow, PlaceOfRemovedRow(*parentRow, *parent));
            return;
        case TOTANodeChange::Changed:
            if (TVirtualNode* row = RowOf(parent))
                tree.InvalidateNode(row);
            if (TVirtualNode* row = RowOf(node))
                tree.InvalidateNode(row);
            return;
    }
}

void TBaseStructureViewServices::ClearSelection() {
    GetStructureTree().SelectOnly(nullptr);
}

void TBaseStructureViewServices::FocusNode(const Ref<IOTAStructureNode>& node) {
    TVirtualTree& tree = GetStructureTree();
    tree.setFocus();
    tree.SetFocusedNode(MakeRowOf(node));
}

Ref<IOTAStructureNode> TBaseStructureViewServices::GetFirstSelected() {
    FinishRestore();
    return NodeOf(GetStructureTree().FirstSelected());
}

Ref<IOTAStructureNode> TBaseStructureViewServices::GetNextSelected(const Ref<IOTAStructureNode>& node) {
    TVirtualTree& tree = GetStructureTree();
    FinishRestore();
    TVirtualNode* row = RowOf(node);
    if (!row)
        return nullptr;
    return tree.IsSelected(row) ? NodeOf(tree.NextSelected(row)) : nullptr;
}

int TBaseStructureViewServices::GetSelectedCount() {
    // The rows far below that a rebuild passed by would take their selection in the turns after it.
    FinishRestore();
    return GetStructureTree().SelectedCount();
}

void TBaseStructureViewServices::SelectNode(const Ref<IOTAStructureNode>& node) {
    TVirtualTree& tree = GetStructureTree();
    if (!node)
        return;
    // The node opens too, so that what it holds comes into sight with it.
    std::vector<Ref<IOTAStructureNode>> path{node};
    for (auto ancestor = node->GetParent(); ancestor; ancestor = ancestor->GetParent())
        path.insert(path.begin(), ancestor);
    for (const auto& step : path)
        if (TVirtualNode* row = MakeRowOf(step))
            tree.SetExpanded(row, true);
    if (TVirtualNode* row = MakeRowOf(node))
        tree.SelectOnly(row);
}

bool TBaseStructureViewServices::EditNode(const Ref<IOTAStructureNode>& node, bool force) {
    IStructureWindow* form = GetStructureForm();
    if (!form)
        throw Exception("The structure view has no window.");
    const TScopedValue forcing(form->ForceAllowEdit(), force);
    SelectNode(node);
    TVirtualNode* row = RowOf(node);
    return row && form->Tree().EditNode(row);
}

bool TBaseStructureViewServices::GetVisible() {
    IStructureWindow* form = GetStructureForm();
    return form && form->IsShowing();
}

// The Structure window's service

TStructureViewServices::TStructureViewServices() = default;
TStructureViewServices::~TStructureViewServices() = default;

void TStructureViewServices::NotifyStructureChanged() {
    ForEachNotifier<IOTAStructureNotifier>([this](auto& notifier) { notifier.StructureChanged(FCurrentContext); });
}

int TStructureViewServices::AddIconImage(const QIcon& icon, bool stateImage) {
    IStructureWindow* form = GetStructureForm();
    if (!form)
        return -1;
    return form->AddImage(icon, stateImage);
}

}  // namespace tavrin
