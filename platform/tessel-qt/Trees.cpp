/*
 * Puts a C interface over QTreeWidget in which a node is named by an integer instead of a pointer.
 * A call that names a node first resolves the tree handle and then walks the tree for the item
 * that carries the id, so its cost grows with the number of nodes. Id 0 stands for no node: as a
 * parent it means the invisible root, and as a selection it means that nothing is current.
 */
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"

using namespace tesselqt;

namespace {

/// Where a node keeps its id. Ids are given out by each tree in turn and never reused, so an id of a deleted
/// node finds nothing.
constexpr int NodeRole = Qt::UserRole + 1;
// The counter is a dynamic property of the tree widget itself, so it needs no table beside the
// tree and goes away with it.
constexpr const char* NextNodeProperty = "tesselNextNode";

QTreeWidget* GetTree(tq_handle tree) {
    auto* widget = GetWidget(tree);
    // A list view is a QTreeWidget as well, so the kind is compared: the cast could not tell the
    // two apart.
    if (KindOf(widget) != TQ_TREEVIEW)
        Fail(TQ_BAD_HANDLE, "The handle names no tree view");
    return static_cast<QTreeWidget*>(widget);
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, int32_t node) {
    for (QTreeWidgetItemIterator item(tree); *item; ++item)
        if ((*item)->data(0, NodeRole).toInt() == node)
            return *item;
    Fail(TQ_BAD_ARGUMENT, "The tree has no node " + std::to_string(node));
}

}  // namespace

namespace tesselqt {

int32_t NodeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, NodeRole).toInt() : 0;
}

}  // namespace tesselqt

extern "C" {

TQ_API int32_t tq_tree_insert(tq_handle tree, int32_t parent, int32_t index, const char* text, int32_t length,
                              int32_t* node) {
    return Entry([&] {
        CheckOut(node);
        auto* view = GetTree(tree);
        QTreeWidgetItem* above = parent ? FindNode(view, parent) : view->invisibleRootItem();
        // With three children, -1 and 3 both append, and 4 fails.
        if (index < -1 || index > above->childCount())
            Fail(TQ_BAD_ARGUMENT, "Node index out of bounds (" + std::to_string(index) + ")");
        // A new tree lacks the property and reads 0, so the first id is 1.
        const int32_t id = std::max(view->property(NextNodeProperty).toInt(), 1);
        view->setProperty(NextNodeProperty, id + 1);
        auto* item = new QTreeWidgetItem(QStringList{QtText(text, length)});
        // The id is set before the item joins the tree, so no itemChanged signal goes out for it.
        item->setData(0, NodeRole, id);
        above->insertChild(index == -1 ? above->childCount() : index, item);
        *node = id;
    });
}

TQ_API int32_t tq_tree_delete(tq_handle tree, int32_t node) {
    // Deleting an item detaches it from the tree and deletes its child items too.
    return Entry([&] { delete FindNode(GetTree(tree), node); });
}

TQ_API int32_t tq_tree_set_text(tq_handle tree, int32_t node, const char* text, int32_t length) {
    return Entry([&] { FindNode(GetTree(tree), node)->setText(0, QtText(text, length)); });
}

TQ_API int32_t tq_tree_get_text(tq_handle tree, int32_t node, tq_text_fn put, void* context) {
    return Entry([&] { Put(put, context, FindNode(GetTree(tree), node)->text(0)); });
}

TQ_API int32_t tq_tree_set_expanded(tq_handle tree, int32_t node, int32_t expanded) {
    return Entry([&] { FindNode(GetTree(tree), node)->setExpanded(expanded); });
}

TQ_API int32_t tq_tree_get_expanded(tq_handle tree, int32_t node, int32_t* expanded) {
    return Entry([&] {
        CheckOut(expanded);
        *expanded = FindNode(GetTree(tree), node)->isExpanded();
    });
}

TQ_API int32_t tq_tree_get_selected(tq_handle tree, int32_t* node) {
    return Entry([&] {
        CheckOut(node);
        *node = NodeOf(GetTree(tree)->currentItem());
    });
}

TQ_API int32_t tq_tree_set_selected(tq_handle tree, int32_t node) {
    return Entry([&] {
        auto* view = GetTree(tree);
        view->setCurrentItem(node ? FindNode(view, node) : nullptr);
    });
}

}
