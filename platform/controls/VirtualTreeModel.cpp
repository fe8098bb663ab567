#include "controls/VirtualTreeModel.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <list>

#include "base/Scope.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

constexpr int RowPadding = 4;

/// The part of an in-place editor that holds the text.
QWidget* TextHolder(QWidget* editor) {
    auto* inner = editor->findChild<QLineEdit*>();
    return inner ? inner : editor;
}

Qt::CheckState ToQtState(TCheckState state) {
    return state == TCheckState::Checked ? Qt::Checked
           : state == TCheckState::Mixed ? Qt::PartiallyChecked
                                         : Qt::Unchecked;
}

}  // namespace

QModelIndex TVirtualTreeModel::IndexOf(const TVirtualNode* node, int column) const {
    return node && node->FParent ? createIndex(node->FIndex, column, node) : QModelIndex();
}

void TVirtualTreeModel::Renumber(TVirtualNode& parent, int from) {
    for (int index = from; index < parent.ChildCount(); ++index) {
        parent.FChildren[index]->FParent = &parent;
        parent.FChildren[index]->FIndex = index;
    }
}

void TVirtualTreeModel::Insert(TVirtualNode& parent, int index, int count) {
    beginInsertRows(IndexOf(&parent), index, index + count - 1);
    auto& children = parent.FChildren;
    for (int made = 0; made < count; ++made)
        children.push_back(std::make_unique<TVirtualNode>());
    std::rotate(children.begin() + index, children.end() - count, children.end());
    Renumber(parent, index);
    endInsertRows();
}

void TVirtualTreeModel::Remove(TVirtualNode& parent, int index, int count) {
    beginRemoveRows(IndexOf(&parent), index, index + count - 1);
    const auto first = parent.FChildren.begin() + index;
    // They outlive endRemoveRows, which may still look at their indexes.
    const std::vector removed(std::make_move_iterator(first), std::make_move_iterator(first + count));
    parent.FChildren.erase(first, first + count);
    Renumber(parent, index);
    endRemoveRows();
}

void TVirtualTreeModel::Move(TVirtualNode& node, TVirtualNode& newParent, int index) {
    TVirtualNode& oldParent = *node.FParent;
    const int oldIndex = node.FIndex;
    const int before = index + (&oldParent == &newParent && index > oldIndex);
    if (!beginMoveRows(IndexOf(&oldParent), oldIndex, oldIndex, IndexOf(&newParent), before))
        return;
    auto moved = std::move(oldParent.FChildren[oldIndex]);
    oldParent.FChildren.erase(oldParent.FChildren.begin() + oldIndex);
    newParent.FChildren.insert(newParent.FChildren.begin() + index, std::move(moved));
    Renumber(oldParent, oldIndex);
    Renumber(newParent, index);
    endMoveRows();
}

void TVirtualTreeModel::Sort(TVirtualNode& parent, const TVirtualTree::TCompare& less, bool recursive) {
    Q_EMIT layoutAboutToBeChanged();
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

void TVirtualTreeModel::SortChildren(TVirtualNode& parent, const TVirtualTree::TCompare& less, bool recursive) {
    // The order is worked out on the side, so that a comparison which throws loses no node.
    std::list<TVirtualNode*> order;
    for (const auto& child : parent.FChildren)
        order.push_back(child.get());
    order.sort([&](TVirtualNode* a, TVirtualNode* b) { return less(*a, *b); });

    std::vector<std::unique_ptr<TVirtualNode>> sorted;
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
    return column >= 0 && column < columnCount() ? IndexOf(NodeOrRoot(parent).Child(row), column) : QModelIndex();
}

QModelIndex TVirtualTreeModel::parent(const QModelIndex& child) const {
    return IndexOf(NodeOrRoot(child).FParent);
}

int TVirtualTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.column() > 0 ? 0 : NodeOrRoot(parent).ChildCount();
}

bool TVirtualTreeModel::hasChildren(const QModelIndex& parent) const {
    return parent.column() <= 0 && NodeOrRoot(parent).HasChildren();
}

Qt::ItemFlags TVirtualTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The tree's handlers are asked only when the user tries.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           (FTree.OnEditing ? Qt::ItemIsEditable : Qt::NoItemFlags) |
           (FTree.OnStartDrag ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QVariant TVirtualTreeModel::data(const QModelIndex& index, int role) const {
    try {
        return index.isValid() ? CellData(*NodeOf(index), index.column(), role) : QVariant();
    } catch (...) {
        // A message box would have the cell painted, and fail, again.
        return role == Qt::DisplayRole ? ToQt(CurrentExceptionMessage()) : QVariant();
    }
}

QVariant TVirtualTreeModel::CellData(TVirtualNode& node, int column, int role) const {
    if (role == Qt::DisplayRole && FTree.OnGetText)
        return ToQt(FTree.OnGetText(node, column)).remove('\r').replace('\n', ' ');
    if (role == Qt::DecorationRole && FTree.OnGetImage)
        if (const QIcon image = FTree.OnGetImage(node, column); !image.isNull())
            return image;
    if (role == Qt::CheckStateRole && column == 0 && node.FCheckState != TCheckState::None)
        return ToQtState(node.FCheckState);
    return {};
}

bool TVirtualTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    FTree.SetChecked(NodeOf(index), value.toInt() == Qt::Checked);
    FTree.FCheckedNode = NodeOf(index);
    return true;
}

QVariant TVirtualTreeModel::headerData(int section, Qt::Orientation, int role) const {
    return role == Qt::DisplayRole ? FCaptions.value(section) : QVariant();
}

void TVirtualTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (FTree.OnDrawNode) {
        option->text.clear();
        option->features |= QStyleOptionViewItem::HasDisplay;
    }
    if (!FTree.OnGetStyle)
        return;
    TCellStyle style{option->font};
    FTree.OnGetStyle(*TVirtualTreeModel::NodeOf(index), index.column(), style);
    option->font = style.Font;
    option->fontMetrics = QFontMetrics(style.Font);
    option->displayAlignment = style.Alignment | Qt::AlignVCenter;
    if (style.Color.isValid())
        option->palette.setColor(QPalette::Text, style.Color);
    if (style.Background.isValid())
        option->backgroundBrush = style.Background;
}

QRect TVirtualTreeDelegate::PartRect(QStyle::SubElement part, QStyleOptionViewItem option,
                                     const QModelIndex& index) const {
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
            const int right = cell.rect.x() + FTree.horizontalScrollBar()->value() + sizeHint(option, index).width();
            FTree.FWidestRow = std::max(FTree.FWidestRow, right);
        }
    } catch (...) {
        // No exception may pass through the view's painting.
        painter->drawText(option.rect, Qt::AlignVCenter, ToQt(CurrentExceptionMessage()));
    }
    painter->restore();
}

void TVirtualTreeDelegate::PaintExtras(QPainter& painter, const QStyleOptionViewItem& cell,
                                       const QModelIndex& index) const {
    TVirtualNode& node = *TVirtualTreeModel::NodeOf(index);
    const auto rectOf = [&](QStyle::SubElement part) { return FTree.style()->subElementRect(part, &cell, &FTree); };
    if (FTree.OnGetOverlay)
        FTree.OnGetOverlay(node, index.column()).paint(&painter, rectOf(QStyle::SE_ItemViewItemDecoration));
    if (FTree.FGridLines) {
        painter.setPen(FTree.FGridColor.isValid() ? FTree.FGridColor : cell.palette.color(QPalette::Window));
        painter.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
        painter.drawLine(cell.rect.topRight(), cell.rect.bottomRight());
    }

    const bool selected = cell.state & QStyle::State_Selected;
    const auto group = !FTree.isEnabled()                  ? QPalette::Disabled
                       : cell.state & QStyle::State_Active ? QPalette::Active
                                                           : QPalette::Inactive;
    for (const auto* draw : {&FTree.OnDrawNode, &FTree.OnAfterCellPaint}) {
        if (!*draw)
            continue;
        painter.setClipRect(cell.rect, Qt::IntersectClip);
        painter.setFont(cell.font);
        painter.setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        QRect content = rectOf(QStyle::SE_ItemViewItemText);
        content.setCoords(content.left() + 2, cell.rect.top(), cell.rect.right(), cell.rect.bottom());
        (*draw)({painter, node, index.column(), content, selected});
    }
}

QSize TVirtualTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int naturalHeight = std::max(option.fontMetrics.height(), FTree.iconSize().height()) + RowPadding;
    QSize size(0, FTree.FNodeHeight > 0 ? FTree.FNodeHeight : naturalHeight);
    try {
        size.rwidth() += QStyledItemDelegate::sizeHint(option, index).width();
        if (FTree.OnGetNodeWidth)
            size.rwidth() += FTree.OnGetNodeWidth(*TVirtualTreeModel::NodeOf(index), option.fontMetrics);
    } catch (...) {
        // Painting the cell shows what is wrong with it.
    }
    return size;
}

bool TVirtualTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    TVirtualNode& node = *TVirtualTreeModel::NodeOf(index);
    std::string hint;
    Guarded([&] {
        if (FTree.OnGetHint)
            hint = FTree.OnGetHint(node, index.column());
        const int room = std::min(option.rect.right(), FTree.viewport()->width()) - option.rect.left() + 1;
        if (hint.empty() && FTree.OnGetText && sizeHint(option, index).width() > room)
            hint = FTree.OnGetText(node, index.column());
    });
    const auto wrapping = hint.size() > 120 ? Qt::WhiteSpaceNormal : Qt::WhiteSpacePre;
    QToolTip::showText(event->globalPos(), hint.empty() ? QString() : Qt::convertFromPlainText(ToQt(hint), wrapping),
                       FTree.viewport(), option.rect);
    return true;
}

QWidget* TVirtualTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    TVirtualNode& node = *TVirtualTreeModel::NodeOf(index);
    const int column = index.column();
    QWidget* editor = nullptr;
    Guarded([&] {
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
        FTree.FEdit = {&node, column, editor, text};
    });
    return editor;
}

void TVirtualTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
    if (editor == FTree.FEdit.Editor)
        FTree.FEdit.AcceptedText = Text(TextHolder(editor));
}

}  // namespace kiriv
