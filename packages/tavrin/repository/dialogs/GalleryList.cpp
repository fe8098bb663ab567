/*
 * Shows one set of gallery items either as icons or as a table with details. Two views lie in a
 * stack and share one model and one selection, so a change of view keeps the rows and the selected
 * item. The items are kept sorted in the order of the rows, and a row number therefore serves as
 * an index into them; a new set and a new order both rebuild the two together. Listeners hear of
 * the selection once per rebuild, after rows and items agree again.
 */
#include "tavrin/repository/dialogs/GalleryList.h"

#include <QHeaderView>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "base/Scope.h"
#include "tavrin/repository/GalleryTypes.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr QSize LargeIconSize(32, 32), SmallIconSize(16, 16);

/// Has each item fill its cell of the grid, so that a long name wraps.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(QListView& view) : QStyledItemDelegate(&view), FView(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The grid is set for large and small icons; the plain list has none and takes the item's
        // own size with some air. A grid of 112 by 80 gives a cell of 108 by 76.
        const QSize grid = FView.gridSize();
        return grid.isValid() ? grid - QSize(4, 4) : QStyledItemDelegate::sizeHint(option, index) + QSize(12, 2);
    }

private:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (FView.viewMode() == QListView::IconMode)
            option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }

    QListView& FView;
};

bool ComesBefore(const TGalleryItem& a, const TGalleryItem& b, TGalleryListDetails order) {
    switch (order) {
        case TGalleryListDetails::Description:
            return QString::localeAwareCompare(ToQt(a.Description), ToQt(b.Description)) < 0;
        // Newest first, unlike the texts, which ascend.
        case TGalleryListDetails::Modified: return a.GetFileDate() > b.GetFileDate();
        case TGalleryListDetails::Author: return QString::localeAwareCompare(ToQt(a.Author), ToQt(b.Author)) < 0;
        default: return CompareText(a.Name, b.Name) < 0;
    }
}

// The cells follow the order of TGalleryListDetails, as the headers do, because a column's number
// is also the order that a click on it chooses.
QList<QStandardItem*> CellsOf(const TGalleryItem& item, bool available) {
    const TTimeStamp date = item.GetFileDate();
    return {new QStandardItem(available ? item.Icon.Image : item.GetDisabledIcon(), ToQt(item.Name)),
            new QStandardItem(ToQt(item.Description).simplified()),
            new QStandardItem(date == NoTime ? "" : ToQt(FormatDateTime("%x %X", date))),
            new QStandardItem(ToQt(item.Author))};
}

}  // namespace

TGalleryList::TGalleryList() : FIcons(Named<QListView>("DrawList")), FDetails(Named<QTreeView>("DetailList")) {
    SetComponentName(this, "GalleryList");
    // A label's letter gives the focus to the list in view, which stands in for this one.
    setFocusPolicy(Qt::StrongFocus);
    for (int index = 0; const auto& column : GalleryDetails)
        FModel->setHorizontalHeaderItem(index++, new QStandardItem(column.Name));
    Attach(*FIcons);
    Attach(*FDetails);

    FIcons->setItemDelegate(new TCellDelegate(*FIcons));
    FDetails->setRootIsDecorated(false);
    FDetails->setAllColumnsShowFocus(true);
    Header().setSectionsClickable(true);
    Header().setSectionsMovable(false);
    Connect(&Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SetArrange(static_cast<TGalleryListDetails>(column)); });
    Connect(FSelection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FSettingItems)
            OnSelectItem.Send();
    });
    SetView(FView);
}

TGalleryList::~TGalleryList() {
    // The selection is a child, deleted by the base class after FItems and OnSelectItem are gone.
    // Its last signals must not reach the handler by then.
    FSelection->disconnect(this);
}

void TGalleryList::Attach(QAbstractItemView& view) {
    addWidget(&view);
    view.setModel(FModel);
    // Comes after setModel, which gives the view a selection of its own and would undo the
    // sharing.
    view.setSelectionModel(FSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, the view reports the item under the mouse only while a button is held.
    view.setMouseTracking(true);
    Connect(&view, &QAbstractItemView::doubleClicked, this, [this] { OnItemDblClick.Send(); });
    Connect(&view, &QAbstractItemView::entered, this,
            [this](const QModelIndex& index) { OnHover.Send(FItems.at(index.row())); });
    Connect(&view, &QAbstractItemView::viewportEntered, this, [this] { OnHover.Send(nullptr); });
}

void TGalleryList::SetItems(std::vector<TGalleryItem*> items) {
    FItems = std::move(items);
    Refill(nullptr);
}

void TGalleryList::Refill(const TGalleryItem* selected) {
    {
        // Clearing and refilling change the selection while FItems and the rows disagree, so these
        // changes are kept from the listeners.
        const TScopedValue setting(FSettingItems, true);
        FModel->setRowCount(0);
        // Stable, so items that compare equal keep the order that they had before.
        std::ranges::stable_sort(FItems, [&](auto* a, auto* b) { return ComesBefore(*a, *b, FArrange); });
        for (const TGalleryItem* item : FItems)
            FModel->appendRow(CellsOf(*item, !IsAvailable || IsAvailable(*item)));
        // A selected item that is not found gives the index past the end, which SetSelected
        // ignores, leaving nothing selected.
        SetSelected(selected ? static_cast<int>(std::ranges::find(FItems, selected) - FItems.begin()) : 0);
    }
    // Sent even for an empty list, so that listeners can drop what they show of the old items.
    OnSelectItem.Send();
}

TGalleryItem* TGalleryList::GetSelectedItem() const {
    // A selected row yields one index per column, all with the same row, so the first is enough.
    const QModelIndexList cells = FSelection->selectedIndexes();
    return cells.isEmpty() ? nullptr : FItems.at(cells.front().row());
}

void TGalleryList::SetSelected(int index) {
    if (FModel->hasIndex(index, 0))
        FSelection->setCurrentIndex(FModel->index(index, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TGalleryList::SelectItem(std::string_view id) {
    const auto found = std::ranges::find(FItems, id, &TGalleryItem::GetIDString);
    // For an unknown identifier this is the index past the end, and the selection stays where it
    // was.
    SetSelected(static_cast<int>(found - FItems.begin()));
    return found != FItems.end();
}

void TGalleryList::SetView(TGalleryView view) {
    FView = view;
    QWidget* shown = view == TGalleryView::Details ? static_cast<QWidget*>(FDetails) : FIcons;
    setCurrentWidget(shown);
    setFocusProxy(shown);

    const bool large = view == TGalleryView::LargeIcons;
    const int line = fontMetrics().height();
    FIcons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    FIcons->setFlow(view == TGalleryView::List ? QListView::TopToBottom : QListView::LeftToRight);
    FIcons->setMovement(QListView::Static);
    FIcons->setResizeMode(QListView::Adjust);
    FIcons->setWrapping(true);
    FIcons->setWordWrap(large);
    FIcons->setIconSize(large ? LargeIconSize : SmallIconSize);
    // With a line of 16 pixels, large icons get cells of 112 by 80, room for three lines under the
    // icon, and small ones 176 by 26. The invalid size turns the grid off for the list.
    FIcons->setGridSize(large                              ? QSize(7 * line, LargeIconSize.height() + 3 * line)
                        : view == TGalleryView::SmallIcons ? QSize(11 * line, line + 10)
                                                           : QSize());
}

void TGalleryList::SetArrange(TGalleryListDetails detail) {
    FArrange = detail;
    Refill(GetSelectedItem());
}

QHeaderView& TGalleryList::Header() const {
    return *FDetails->header();
}

}  // namespace tavrin
