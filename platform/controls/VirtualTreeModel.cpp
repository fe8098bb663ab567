/*
 * Presents the tree of nodes to Qt as an item model. An index carries a pointer to its node, and a
 * node knows its parent and its place, so either leads straight to the other; the root stands for
 * the invalid index. Parents own their children, and changes of structure are announced to the
 * view around the work, with Renumber restoring the places before the end is announced. Texts,
 * images and check changes go through FHost when the view asks.
 */
#include "controls/VirtualTreeModel.h"

#include <list>

#include "base/Scope.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

// CellData leaves out nodes without a check box before it comes here.
Qt::CheckState ToQtState(TCheckState state) {
    return state == TCheckState::Checked ? Qt::Checked
           : state == TCheckState::Mixed ? Qt::PartiallyChecked
                                         : Qt::Unchecked;
}

}  // namespace

// A node's own, here beside the root that it reaches.
void TVirtualNode::Initialise() {
    TVirtualNode* root = this;
    while (root->FParent)
        root = root->FParent;
    TVirtualTreeModel::InitNode(*root, *this);
}

// Null and the root, which has no parent, both give the invalid index, which is Qt's top level.
QModelIndex TVirtualTreeModel::IndexOf(const TVirtualNode* node, int column) const {
    return node && node->FParent ? createIndex(node->FIndex, column, node) : QModelIndex();
}

// Restores the rule that IndexOf rests on: a child's FIndex is its place in its parent's
// FChildren. Those before `from` must already be right.
void TVirtualTreeModel::Renumber(TVirtualNode& parent, int from) {
    for (int index = from; index < parent.ChildCount(); ++index) {
        parent.FChildren[index]->FParent = &parent;
        parent.FChildren[index]->FIndex = index;
    }
}

// `count` must be at least 1, as Qt takes no empty range. The new nodes are appended and then
// turned into place in one go: A B C with two at index 1 goes from A B C x y to A x y B C.
void TVirtualTreeModel::Insert(TVirtualNode& parent, int index, int count) {
    beginInsertRows(IndexOf(&parent), index, index + count - 1);
    auto& children = parent.FChildren;
    for (int made = 0; made < count; ++made)
        children.push_back(std::make_unique<TVirtualNode>());
    std::rotate(children.begin() + index, children.end() - count, children.end());
    Renumber(parent, index);
    endInsertRows();
}

// The caller owns the removed nodes, which keep their old FParent and FIndex.
std::vector<std::unique_ptr<TVirtualNode>> TVirtualTreeModel::Remove(TVirtualNode& parent, int index, int count) {
    beginRemoveRows(IndexOf(&parent), index, index + count - 1);
    // They outlive endRemoveRows, which may still look at their indexes.
    std::vector<std::unique_ptr<TVirtualNode>> removed;
    // Taking the whole list leaves no siblings to shift or renumber.
    if (count == parent.ChildCount()) {
        removed = std::exchange(parent.FChildren, {});
    } else {
        const auto first = parent.FChildren.begin() + index;
        removed.assign(std::make_move_iterator(first), std::make_move_iterator(first + count));
        parent.FChildren.erase(first, first + count);
        Renumber(parent, index);
    }
    endRemoveRows();
    return removed;
}

void TVirtualTreeModel::Move(TVirtualNode& node, TVirtualNode& newParent, int index) {
    TVirtualNode& oldParent = *node.FParent;
    const int oldIndex = node.FIndex;
    // `index` counts without the moved node, while Qt counts with it still in place. Moving A in A
    // B C D to index 2 gives B C A D, and Qt must be told 3, the place before D.
    const int before = index + (&oldParent == &newParent && index > oldIndex);
    // Qt refuses a move that changes nothing or goes below the node itself; nothing has been
    // touched by then.
    if (!beginMoveRows(IndexOf(&oldParent), oldIndex, oldIndex, IndexOf(&newParent), before))
        return;
    auto moved = std::move(oldParent.FChildren[oldIndex]);
    oldParent.FChildren.erase(oldParent.FChildren.begin() + oldIndex);
    newParent.FChildren.insert(newParent.FChildren.begin() + index, std::move(moved));
    Renumber(oldParent, oldIndex);
    // Also gives the moved node its new parent.
    Renumber(newParent, index);
    endMoveRows();
}

void TVirtualTreeModel::Sort(TVirtualNode& parent, const TNodeCompare& less, bool recursive) {
    Q_EMIT layoutAboutToBeChanged();
    // Persistent indexes hold the selection, focus and expansion. After the sort each is rebuilt
    // from its node's new place, so these stay with their nodes. TFinally does it even when `less`
    // throws, as the view must hear the end of a layout change it was told of.
    const TFinally announce([this] {
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before)
            after.push_back(IndexOf(NodeOf(index), index.column()));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    });
    SortChildren(parent, less, recursive);
}

void TVirtualTreeModel::SortChildren(TVirtualNode& parent, const TNodeCompare& less, bool recursive) {
    // The order is worked out on the side, so that a comparison which throws loses no node.
    std::list<TVirtualNode*> order;
    for (const auto& child : parent.FChildren)
        order.push_back(child.get());
    // A list's sort is stable, so equal nodes keep their order.
    order.sort([&](TVirtualNode* a, TVirtualNode* b) { return less(*a, *b); });

    std::vector<std::unique_ptr<TVirtualNode>> sorted;
    // FIndex still tells the old place here, which is how the owning pointer is found; Renumber
    // must therefore wait until all are moved.
    for (const TVirtualNode* child : order)
        sorted.push_back(std::move(parent.FChildren[child->FIndex]));
    parent.FChildren = std::move(sorted);
    Renumber(parent, 0);

    for (TVirtualNode* child : order)
        if (recursive && child->ChildCount() > 0)
            SortChildren(*child, less, true);
}

int TVirtualTreeModel::AddColumn(const QString& caption) {
    const int column = static_cast<int>(FCaptions.size());
    if (column > 0)
        beginInsertColumns({}, column, column);
    FCaptions.push_back(caption);
    if (column > 0)
        endInsertColumns();
    return column;
}

void TVirtualTreeModel::SetCaption(int column, const QString& caption) {
    if (column < 0 || column >= FCaptions.size())
        return;
    FCaptions[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QModelIndex TVirtualTreeModel::index(int row, int column, const QModelIndex& parent) const {
    return column >= 0 && column < columnCount() ? IndexOf(NodeOrRoot(parent).ExistingChild(row), column)
                                                 : QModelIndex();
}

QModelIndex TVirtualTreeModel::parent(const QModelIndex& child) const {
    return IndexOf(NodeOrRoot(child).FParent);
}

// Only column 0 has children. The invalid index has column -1, so it passes and counts the top
// level.
int TVirtualTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.column() > 0 ? 0 : NodeOrRoot(parent).ChildCount();
}

bool TVirtualTreeModel::hasChildren(const QModelIndex& parent) const {
    // Not initialised for it: the view asks it of every row it lays out. A row that gains children when it is
    // initialised, before it is shown, has the view lay out again.
    return parent.column() <= 0 && NodeOrRoot(parent).HasChildren();
}

// Every row is checkable, but a box appears only where CellData answers a state. Drops are not
// flagged here, since the tree's own drag events decide them.
Qt::ItemFlags TVirtualTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The tree's handlers are asked only when the user tries.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           (FHost.Editing ? Qt::ItemIsEditable : Qt::NoItemFlags) |
           (FHost.StartDrag ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QVariant TVirtualTreeModel::data(const QModelIndex& index, int role) const {
    // A handler's exception must not travel through Qt's painting, so its message becomes the
    // cell's text and other roles answer nothing.
    try {
        return index.isValid() ? CellData(*InitialisedNodeOf(index), index.column(), role) : QVariant();
    } catch (...) {
        // A message box would have the cell painted, and fail, again.
        return role == Qt::DisplayRole ? ToQt(CurrentExceptionMessage()) : QVariant();
    }
}

QVariant TVirtualTreeModel::CellData(TVirtualNode& node, int column, int role) const {
    // A row shows one line: "a\r\nb" becomes "a b".
    if (role == Qt::DisplayRole && FHost.GetText)
        return ToQt(FHost.GetText(node, column)).remove('\r').replace('\n', ' ');
    if (role == Qt::DecorationRole && FHost.GetImage)
        if (const QIcon image = FHost.GetImage(node, column); !image.isNull())
            return image;
    if (role == Qt::CheckStateRole && column == 0 && node.FCheckState != TCheckState::None)
        return ToQtState(node.FCheckState);
    return {};
}

// Stores nothing itself, but leaves the change to the host. Any value other than Checked, a
// partial one included, is passed on as unchecked.
bool TVirtualTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    FHost.Checked(*InitialisedNodeOf(index), value.toInt() == Qt::Checked);
    return true;
}

QVariant TVirtualTreeModel::headerData(int section, Qt::Orientation, int role) const {
    return role == Qt::DisplayRole ? FCaptions.value(section) : QVariant();
}

}  // namespace kiriv
