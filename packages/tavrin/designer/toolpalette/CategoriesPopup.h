#pragma once

#include "tavrin/designer/toolpalette/PopupWindow.h"

class QListWidget;

inline namespace kiriv {
class TCategoryButtons;
}

namespace tavrin {

/// The Tool Palette's drop-down list of its categories, each with a swatch of its colours. A click opens the category
/// and scrolls the palette to it; dragging an entry reorders the palette's categories until the palette reloads.
/// A click outside or Escape closes it.
class TCategoriesPopup : public TPopupWindow {
public:
    explicit TCategoriesPopup(QWidget* owner);

    /// Lists the palette's categories, in its order.
    void SetCategoryButtons(TCategoryButtons& palette);
    /// Shows it with its top left corner at the point of the screen, the current entry marked.
    void Popup(QPoint at);
    QListWidget& List() const { return *FButtonGroup; }
    int RowHeight() const;
    /// The width of one entry: the widest caption with its swatch.
    int ButtonWidth() const { return FButtonWidth; }
    /// The size that the popup takes when the user drags its corner to the given one: whole rows and columns of
    /// entries, at least two rows and one column.
    QSize Snapped(QSize size) const;
    /// The popup's height when it shows that many rows of entries.
    int HeightOfRows(int rows) const;
    /// Whether dragging an entry reorders the palette's categories.
    void SetReorder(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TCategoriesPopup(QWidget* owner, QListWidget* list);
    /// What lies around the entries: the popup's frame and margins, the grip below, room for the scroll bar beside.
    QSize Around() const;
    void ButtonClicked(int index);
    void ButtonsReordered(int oldIndex, int newIndex);

    QListWidget* FButtonGroup;
    TCategoryButtons* FCategoryButtons = nullptr;
    int FButtonWidth = 130;
    bool FSnapping = false;
};

}  // namespace tavrin
