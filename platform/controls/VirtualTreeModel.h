#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include "controls/VirtualTree.h"

/// How a TVirtualTree shows its nodes through Qt. For the tree's own sources only.
inline namespace kiriv {

/// Owns the nodes, and announces each change of their order to the view.
class TVirtualTreeModel : public QAbstractItemModel {
public:
    explicit TVirtualTreeModel(TVirtualTree& tree) : FTree(tree) {}

    /// The hidden parent of the top level. Its index is the invalid one.
    TVirtualNode& Root() const { return *FRoot; }
    QModelIndex IndexOf(const TVirtualNode* node, int column = 0) const;
    static TVirtualNode* NodeOf(const QModelIndex& index) {
        return static_cast<TVirtualNode*>(index.internalPointer());
    }

    void Insert(TVirtualNode& parent, int index, int count);
    void Remove(TVirtualNode& parent, int index, int count);
    void Move(TVirtualNode& node, TVirtualNode& newParent, int index);
    void Sort(TVirtualNode& parent, const TVirtualTree::TCompare& less, bool recursive);

    bool HasColumns() const { return !FCaptions.empty(); }
    int AddColumn(const QString& caption);
    void SetCaption(int column, const QString& caption);

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& = {}) const override { return std::max<int>(FCaptions.size(), 1); }
    bool hasChildren(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TVirtualNode& NodeOrRoot(const QModelIndex& index) const { return index.isValid() ? *NodeOf(index) : Root(); }
    QVariant CellData(TVirtualNode& node, int column, int role) const;
    static void Renumber(TVirtualNode& parent, int from);
    static void SortChildren(TVirtualNode& parent, const TVirtualTree::TCompare& less, bool recursive);

    TVirtualTree& FTree;
    std::unique_ptr<TVirtualNode> FRoot = std::make_unique<TVirtualNode>();
    QStringList FCaptions;
};

/// Draws, measures and edits the cells.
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
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override;

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void PaintExtras(QPainter& painter, const QStyleOptionViewItem& cell, const QModelIndex& index) const;

    TVirtualTree& FTree;
};

}  // namespace kiriv
