/*
 * Shows a palette's categories as a wrapping list of swatches and captions, and turns clicks and
 * drags on the entries into scrolling and reordering of that palette. An entry's row is also its
 * category's index, the one link between list and palette, so both must keep the same order.
 * SetCategoryButtons fills the list and keeps a plain pointer to the palette, which must stay
 * alive while entries can be clicked or dragged. The size of an entry follows from the captions
 * and the font, and resizes snap to it.
 */
#include "tavrin/designer/toolpalette/CategoriesPopup.h"

#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QLayout>

#include "base/Scope.h"
#include "controls/CategoryButtons.h"
#include "tavrin/designer/toolpalette/PopupSizing.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// A square of the category's colours, from its face to its gradient colour, framed in a dark shade of its face.
QIcon Swatch(const TButtonCategory& category, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor window = QPalette().color(QPalette::Base);
    // A category may leave either colour unset (invalid); the list's usual background colour then
    // takes its place.
    const QColor from = category.Color.isValid() ? category.Color : window;
    const QColor to = category.GradientColor.isValid() ? category.GradientColor : window;
    QLinearGradient gradient(0, 0, side, 0);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(from.darker(250));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the
    // rectangle is a pixel smaller each way to keep them inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

}  // namespace

// The list is made before the base class is built, so that one pointer can go both to TPopupWindow
// and to FButtonGroup.
TCategoriesPopup::TCategoriesPopup(QWidget* owner) : TCategoriesPopup(owner, new QListWidget) {}

TCategoriesPopup::TCategoriesPopup(QWidget* owner, QListWidget* list)
    : TPopupWindow(owner, TKind::Popup, list), FButtonGroup(list) {
    setObjectName("CategoriesPopup");
    FButtonGroup->setObjectName("CategoriesPopupButtonGroup");
    FButtonGroup->setFrameShape(QFrame::NoFrame);
    FButtonGroup->setDragDropMode(QAbstractItemView::InternalMove);
    FButtonGroup->setDefaultDropAction(Qt::MoveAction);
    // The entries fill a row, then the next, as wide as the popup is.
    FButtonGroup->setFlow(QListView::LeftToRight);
    FButtonGroup->setWrapping(true);
    FButtonGroup->setResizeMode(QListView::Adjust);
    FButtonGroup->setUniformItemSizes(true);
    FButtonGroup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its size is the popup's to decide, in whole rows: the list's own idea of its least size does not count.
    FButtonGroup->setMinimumSize(1, 1);
    Connect(FButtonGroup, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ButtonClicked(FButtonGroup->row(item)); });
    Connect(FButtonGroup, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ButtonClicked(FButtonGroup->row(item)); });
    // The model gives the target as an insertion point counted before the row is taken out.
    // Dragging row 1 to between rows 3 and 4 reports 4, and the entry ends at 3; dragging row 3 up
    // to 1 reports 1, which stands.
    Connect(FButtonGroup->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                ButtonsReordered(start, row > start ? row - 1 : row);
            });
    resize(FButtonGroup->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + FButtonWidth + 4, 400);
}

QSize TCategoriesPopup::Around() const {
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    // The scroll bar's width is counted whether or not the bar shows, so that its coming does not
    // take width from the columns.
    const int scrollBar = FButtonGroup->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {margins.left() + margins.right() + scrollBar,
            margins.top() + margins.bottom() + layout()->spacing() + Grip().sizeHint().height()};
}

QSize TCategoriesPopup::Snapped(QSize size) const {
    const QSize around = Around();
    const int frame = 2 * FButtonGroup->frameWidth();
    return {SnapToButtons(size.width(), frame, around.width(), FButtonWidth, FButtonWidth),
            SnapToButtons(size.height(), frame, around.height(), 2 * RowHeight(), RowHeight())};
}

int TCategoriesPopup::HeightOfRows(int rows) const {
    return rows * RowHeight() + 2 * FButtonGroup->frameWidth() + Around().height();
}

void TCategoriesPopup::resizeEvent(QResizeEvent* event) {
    // The resize below can bring a nested resize event. The base class still handles that one, but
    // FSnapping stops it from snapping again.
    TPopupWindow::resizeEvent(event);
    if (FSnapping)
        return;
    if (const QSize snapped = Snapped(size()); snapped != size()) {
        const TScopedValue snapping(FSnapping, true);
        resize(snapped);
    }
}

void TCategoriesPopup::SetReorder(bool on) {
    FButtonGroup->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

int TCategoriesPopup::RowHeight() const {
    // A font height of 15 gives rows of 23; one of 12 would give 20 and is raised to 22.
    return std::max(FButtonGroup->fontMetrics().height() + 8, 22);
}

void TCategoriesPopup::SetCategoryButtons(TCategoryButtons& palette) {
    FCategoryButtons = &palette;
    FButtonGroup->clear();
    const int side = RowHeight() - 8;
    FButtonGroup->setIconSize(QSize(side, side));
    int widest = 0;
    for (int index = 0; index < palette.CategoryCount(); ++index) {
        const TButtonCategory& category = palette.Category(index);
        auto* item = new QListWidgetItem(Swatch(category, side), ToQt(category.Caption), FButtonGroup);
        widest = std::max(widest, FButtonGroup->fontMetrics().horizontalAdvance(item->text()));
    }
    // Room for the swatch, the caption and the margins around them.
    FButtonWidth = RowHeight() + widest + 10 + 8;
    // With rows of 22 and a widest caption of 80, each cell is 22 + 80 + 10 + 8 = 120 wide.
    FButtonGroup->setGridSize(QSize(FButtonWidth, RowHeight()));
    for (int index = 0; index < FButtonGroup->count(); ++index)
        FButtonGroup->item(index)->setSizeHint(QSize(FButtonWidth, RowHeight()));
    // New captions change the entry's width without any resize event, so the present size is
    // fitted to it here.
    resize(Snapped(size()));
}

void TCategoriesPopup::Popup(QPoint at) {
    TPopupWindow::Popup(at);
    FButtonGroup->setFocus();
    // An entry that is already current stays so from one opening to the next, until the list is
    // filled again.
    if (FButtonGroup->count() > 0 && !FButtonGroup->currentItem())
        FButtonGroup->setCurrentRow(0);
}

void TCategoriesPopup::ButtonClicked(int index) {
    hide();
    // The index is checked against the palette, not the list, since the palette's categories may
    // have changed since the list was filled.
    if (!FCategoryButtons || index < 0 || index >= FCategoryButtons->CategoryCount())
        return;
    TButtonCategory& category = FCategoryButtons->Category(index);
    // Opened before its rectangle is asked for, as opening it may change the layout that the
    // scrolling relies on.
    FCategoryButtons->SetCollapsed(category, false);
    // The rectangle's top is relative to the present scroll position: at 200, a category 150 below
    // the top edge gives 350, and one 80 above it gives 120.
    FCategoryButtons->SetScrollPosition(FCategoryButtons->ScrollPosition() +
                                        FCategoryButtons->CategoryRect(category).top());
    FCategoryButtons->SetSelectedCategory(&category);
    FCategoryButtons->setFocus();
}

void TCategoriesPopup::ButtonsReordered(int oldIndex, int newIndex) {
    // Only the palette changes: the layout keeps its order, which the next load brings back.
    if (FCategoryButtons && oldIndex != newIndex)
        FCategoryButtons->MoveCategory(oldIndex, newIndex);
}

}  // namespace tavrin
