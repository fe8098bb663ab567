#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Object.h"
#include "ui/CaptionLayout.h"

class QLineEdit;
class QMimeData;
class QPainter;

inline namespace kiriv {

struct TButtonCategory;

/// One button of a category. Data is the owner's, kept alive as long as the button.
struct TButtonItem {
    std::string Caption;
    std::string Hint;
    Ref<TObject> Data;
    TButtonCategory* Category = nullptr;
};

/// A collapsible category of buttons.
struct TButtonCategory {
    std::string Caption;
    bool Collapsed = false;
    /// The face of its header and the colour the face runs to; invalid ones leave the control's own.
    QColor Color;
    QColor GradientColor;
    QColor TextColor;
    Ref<TObject> Data;
    std::vector<std::unique_ptr<TButtonItem>> Items;

    int IndexOf(const TButtonItem* button) const;
};

/// Categories of buttons one below the other, each with a header that collapses it; the buttons flow in rows, or
/// one to a row with their captions at full width. One button or one category is selected at a time, and one
/// button has the keyboard focus. The owner decides what clicks, keys and drops mean; the control only reports them.
class TCategoryButtons : public QAbstractScrollArea, public virtual TObject {
public:
    enum class TDrawState { Normal, Hot, Selected };

    /// What the drag of a header carries: the category's caption, as UTF-8.
    static constexpr char CategoryMimeType[] = "application/x-orvo-palette-category";

    explicit TCategoryButtons(std::string_view name);
    ~TCategoryButtons() override;

    // Contents
    TButtonCategory* AddCategory(std::string_view caption, Ref<TObject> data = {}, int index = -1);
    TButtonItem* AddButton(TButtonCategory& category, std::string_view caption, std::string_view hint,
                           Ref<TObject> data, int index = -1);
    void DeleteButton(TButtonItem* button);
    void Clear();
    int CategoryCount() const { return static_cast<int>(FCategories.size()); }
    TButtonCategory& Category(int index) const { return *FCategories.at(index); }
    /// Ignores case; null when there is none.
    TButtonCategory* FindCategory(std::string_view caption) const;
    int IndexOf(const TButtonCategory* category) const;
    void MoveCategory(int currentIndex, int newIndex);
    /// Between these the control neither paints nor reports selection; they nest.
    void BeginUpdate();
    void EndUpdate();
    /// Ends an update in which the caller changed nothing itself: the view is laid out and painted again only if the
    /// control's own calls changed it meanwhile.
    void EndUpdateUnchanged();

    /// Edits the header's caption in place: Enter or leaving the editor ends it, Escape abandons it.
    void EditCategoryCaption(TButtonCategory& category);
    /// The in-place editor while one is open, else null.
    QLineEdit* CategoryEditor() const { return FCategoryEditor; }

    // State
    TButtonItem* SelectedButton() const { return FSelectedButton; }
    TButtonCategory* SelectedCategory() const { return FSelectedCategory; }
    void SetSelectedButton(TButtonItem* button);
    void SetSelectedCategory(TButtonCategory* category);
    TButtonItem* FocusedButton() const { return FFocusedButton; }
    void SetFocusedButton(TButtonItem* button);
    void SetCollapsed(TButtonCategory& category, bool collapsed);
    void ScrollIntoView(const TButtonItem& button);
    int ScrollPosition() const;
    void SetScrollPosition(int position);
    /// The button that a drag started from, until the owner clears it.
    TButtonItem* DragButton() const { return FDragButton; }
    void ClearDragButton() { FDragButton = nullptr; }

    // Options
    bool FullWidth() const { return FFullWidth; }
    void SetFullWidth(bool on);
    int ButtonSize() const { return FButtonSize; }
    void SetButtonSize(int size);
    bool AllowReorder = true;
    /// A button dropped with Ctrl held is copied into the target, not moved.
    bool AllowCopy = false;
    bool ShowHints = true;
    QColor SelectedButtonColor{0xC5, 0xC5, 0xC7};
    /// Invalid colours leave the desktop's.
    QColor RegularButtonColor;
    QColor HotButtonColor;
    QColor BackgroundColor;
    QColor BackgroundGradientColor;
    Qt::Orientation CategoryGradientDirection = Qt::Horizontal;
    Qt::Orientation BackgroundGradientDirection = Qt::Horizontal;
    bool BoldCaptions = true;
    /// Plus and minus on the headers in place of arrows.
    bool UsePlusMinus = false;
    /// Only the header is framed in the category's colour, not the buttons below it.
    bool CaptionOnlyBorder = true;
    /// Headers stand upright at the left of their buttons, their captions read from the bottom up.
    bool VerticalCaptions() const { return FVerticalCaptions; }
    void SetVerticalCaptions(bool on);
    /// Buttons without captions fill a category column by column rather than row by row.
    bool VerticalFlow() const { return FVerticalFlow; }
    void SetVerticalFlow(bool on);

    // Geometry, in the viewport's coordinates
    QRect ButtonRect(const TButtonItem& button) const;
    QRect CategoryRect(const TButtonCategory& category) const;
    TButtonItem* ButtonAt(QPoint point) const;
    TButtonCategory* CategoryAt(QPoint point) const;
    /// Where a button dropped at the point goes: its category and the index there. False when nowhere.
    bool DropTarget(QPoint point, TButtonCategory*& category, int& index) const;

    // What the owner hears
    /// With the keys that were held.
    std::function<void(TButtonItem&, Qt::KeyboardModifiers)> OnButtonClicked;
    std::function<void()> OnCategoryClicked;
    std::function<void(TButtonItem*)> OnSelectedItemChange;
    std::function<void(TButtonCategory*)> OnSelectedCategoryChange;
    std::function<void(TButtonCategory&)> OnCategoryCollapse;
    /// Answers whether it dealt with the key.
    std::function<bool(QKeyEvent&)> OnKeyDown;
    /// Typed text, also what an input method composed.
    std::function<bool(const QString&)> OnKeyPress;
    /// A drag of a button starts. The owner runs it, or the button is not dragged.
    std::function<void(TButtonItem&)> OnBeginDrag;
    /// The button of this control that a drag carries, or null for a drag that it does not take. Without it, only
    /// the drag that started here is taken.
    std::function<TButtonItem*(const QMimeData&)> OnDraggedButton;
    /// A button of this control was dropped on it.
    std::function<void(TButtonItem&, TButtonCategory& target, int index)> OnReorderButton;
    /// A category header was dragged onto another category, whose place it takes, or onto no category, which puts it
    /// last. The control has moved it already.
    std::function<void(TButtonCategory& source, TButtonCategory* target)> OnReorderCategory;
    /// A button was copied by a drop: the copy stands at the drop point, with the source's caption, hint and data.
    std::function<void(TButtonItem& source, TButtonItem& copy)> OnButtonCopied;
    /// The user ended editing a header's caption with the given text; false keeps the old caption.
    std::function<bool(TButtonCategory&, std::string caption)> OnCategoryEdited;
    /// Draws the icon and answers how far the text moves right.
    std::function<int(TButtonItem&, QPainter&, QRect, TDrawState)> OnDrawIcon;
    /// Draws the caption; without it, the caption is elided at its end.
    std::function<void(TButtonItem&, QPainter&, QRect, TDrawState)> OnDrawText;
    /// Draws a caption as the control does, elided at its end, for the owner's drawing in a paint. What one paint
    /// laid out the next draws again, however often the owner fills the control anew between them.
    void DrawCaption(QPainter& painter, const QRect& rect, std::string_view caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct TPlace {
        TButtonCategory* Category;
        TButtonItem* Button;
        QRect Rect;
    };
    std::vector<TPlace> Places() const;
    int Columns() const;
    /// The rows of buttons that the category shows.
    int Rows(const TButtonCategory& category) const;
    /// With its header.
    int CategoryHeight(const TButtonCategory& category) const;
    /// Whether the buttons go column by column: only buttons without captions stand in columns.
    bool FlowsDown() const { return FVerticalFlow && !FFullWidth; }
    int ButtonHeight() const { return FButtonSize; }
    void UpdateScrollBar();
    void Changed();
    /// Moves the keyboard focus over headers and buttons for an arrow key.
    void MoveFocus(int key);
    void FocusPlace(const TPlace& place);
    void ScrollIntoView(const QRect& rect);
    TButtonItem* DraggedButton(const QMimeData& data) const;
    TButtonCategory* DraggedCategory(const QMimeData& data) const;
    void PressAt(QPoint point, Qt::KeyboardModifiers modifiers);

    std::vector<std::unique_ptr<TButtonCategory>> FCategories;
    /// The captions that this paint drew and those that the paint before it drew, by their text and face.
    std::unordered_map<std::string, TCaptionLayout> FCaptions, FCaptionsBefore;
    TButtonItem* FSelectedButton = nullptr;
    TButtonCategory* FSelectedCategory = nullptr;
    TButtonItem* FFocusedButton = nullptr;
    TButtonItem* FHotButton = nullptr;
    TButtonItem* FDragButton = nullptr;
    TButtonItem* FPressedButton = nullptr;
    TButtonCategory* FPressedCategory = nullptr;
    QPoint FPressPoint;
    bool FFullWidth = true;
    bool FVerticalCaptions = false;
    bool FVerticalFlow = false;
    int FButtonSize = 22;
    int FUpdateCount = 0;
    /// Something changed while an update went on.
    bool FChangedInUpdate = false;
    QLineEdit* FCategoryEditor = nullptr;
    TButtonCategory* FEditedCategory = nullptr;
};

}  // namespace kiriv
