#pragma once

#include <QFrame>

class QListWidget;

inline namespace kiriv {
class TCategoryButtons;
}

namespace tavrin {

/// The Tool Palette's drop-down list of its categories, each with a swatch of its colours. A click opens the category
/// and scrolls the palette to it; dragging an entry reorders the palette's categories until the palette reloads.
/// A click outside or Escape closes it.
class TCategoriesPopup : public QFrame {
public:
    explicit TCategoriesPopup(QWidget* owner);

    /// Lists the palette's categories, in its order.
    void SetCategoryButtons(TCategoryButtons& palette);
    /// Shows it with its top left corner at the point of the screen.
    void Popup(QPoint at);
    QListWidget& List() const { return *FButtonGroup; }
    int RowHeight() const;

private:
    void ButtonClicked(int index);
    void ButtonsReordered(int oldIndex, int newIndex);

    QListWidget* FButtonGroup;
    TCategoryButtons* FCategoryButtons = nullptr;
};

}  // namespace tavrin
