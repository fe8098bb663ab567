#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <memory>
#include <string>

#include "controls/VirtualNode.h"

class QMimeData;

/// How a TVirtualTree shows its nodes through Qt. For the tree's own sources only.
inline namespace kiriv {

/// Owns the nodes, and announces each change of their order to the view.
class TVirtualTreeModel : public QAbstractItemModel {
public:
    /// What the model asks of the tree that shows it. The handlers are the tree's own, read as they stand at each call.
    struct THost {
        const std::function<bool(TVirtualNode&, int column)>& Editing;
        const std::function<bool(QMimeData&)>& StartDrag;
        const std::function<std::string(TVirtualNode&, int column)>& GetText;
        const std::function<QIcon(TVirtualNode&, int column)>& GetImage;
        /// The user changed the check box of the node.
        std::function<void(TVirtualNode&, bool checked)> Checked;
        /// Makes sure the node has been through OnInitNode before its state or cells are read.
        std::function<void(TVirtualNode&)> Init;
    };

    explicit TVirtualTreeModel(THost host) : FHost(std::move(host)) {}

    /// Has the tree whose root that is initialise the node.
    static void InitNode(TVirtualNode& root, TVirtualNode& node) { static_cast<TRoot&>(root).Model.FHost.Init(node); }

    /// The hidden parent of the top level. Its index is the invalid one.
    TVirtualNode& Root() const { return FRoot; }
    QModelIndex IndexOf(const TVirtualNode* node, int column = 0) const;
    static TVirtualNode* NodeOf(const QModelIndex& index) {
        return static_cast<TVirtualNode*>(index.internalPointer());
    }
    /// As NodeOf, once the node has been initialised.
    TVirtualNode* InitialisedNodeOf(const QModelIndex& index) const {
        TVirtualNode* node = NodeOf(index);
        if (node && node->FInitPending)
            node->Initialise();
        return node;
    }

    void Insert(TVirtualNode& parent, int index, int count);
    /// Hands over the nodes that it takes out.
    std::vector<std::unique_ptr<TVirtualNode>> Remove(TVirtualNode& parent, int index, int count);
    void Move(TVirtualNode& node, TVirtualNode& newParent, int index);
    void Sort(TVirtualNode& parent, const TNodeCompare& less, bool recursive);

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
    static void SortChildren(TVirtualNode& parent, const TNodeCompare& less, bool recursive);

    /// The root knows its model, so that a node reached through its parent can be initialised.
    struct TRoot : TVirtualNode {
        explicit TRoot(TVirtualTreeModel& model) : Model(model) {}
        TVirtualTreeModel& Model;
    };

    THost FHost;
    mutable TRoot FRoot{*this};
    QStringList FCaptions;
};

}  // namespace kiriv
