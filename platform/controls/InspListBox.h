#pragma once

#include <QPointer>

#include "controls/Property.h"
#include "controls/VirtualTree.h"

class QLineEdit;
class QToolButton;

inline namespace kiriv {

/// clDefault leaves a colour to the desktop.
struct TInspectorLook {
    TColor Background = clWindow, Name = clWindowText, Value = clWindowText;
    TColor Category = clWindowText, ReadOnly = clGrayText, NonDefault = clWindowText;
    TColor EditBackground = clWindow, EditValue = clWindowText;
    TColor Highlight = clHighlight, HighlightFont = clHighlightText;
    TColor Gutter = clBtnFace, GutterEdge = clBtnShadow;
    /// The names of the rows below the top level.
    TColor SubProperties = clDefault;
    /// The names of the rows that refer to another object (see OnIsReference).
    TColor References = clDefault;
    bool ShowGutter = false;
    bool BoldNonDefault = true;

    bool operator==(const TInspectorLook&) const = default;
};

/// Nested rows of names and values. The current row's value is always in an editor, and what is typed there is stored
/// on Enter or when the row or the list is left. Enter and Escape go to the window while nothing has been typed.
///
/// A row's path is its name and those of the rows above it, joined by dots.
class TInspListBox : public TVirtualTree {
public:
    explicit TInspListBox(std::string_view name = {});
    /// Whether a row's value is being read or stored just now.
    bool InPropertyAccess() const { return FInPropertyAccess; }
    ~TInspListBox() override;

    /// Makes the rows anew, and drops what was typed. Rows of the same paths stay expanded and current.
    void Reset();
    /// Stores what was typed. A refusal is answered with false and kept as the pending error, shown unless
    /// `showError` is false.
    bool SetPropValue(bool showError = true);
    /// Reads the values again, and drops what was typed.
    void GetPropValue();
    /// The message of the last refused value, while its text is still in the editor; empty when there is none.
    const std::string& PendingError() const { return FPendingError; }
    /// Whether the editor holds text that was typed and not stored.
    bool EditModified() const;
    /// Whether the editor still holds the text that was last refused.
    bool HasPendingError() const;
    int ItemHeight() const;
    /// Puts the focus into the editor of the current row.
    void EditFocus();
    QLineEdit& Editor() const { return *FEdit; }
    /// Whether the current row's list of values is open.
    bool DroppedDown() const { return !FDropDown.isNull(); }
    void CloseUp();
    /// No rows, and no current row, until the next Reset.
    void BlankItems();

    Ref<IProperty> CurItem() const { return FCurrent; }
    std::string GetCurItemPath() const;
    /// Expands the rows above it. Answers whether there is such a row.
    bool SetSelectedPropertyPath(std::string_view path);
    TStrings ExpandedItemPaths();
    void ReexpandItemPaths(const TStrings& paths);
    /// Drops the paths that lead to no row.
    void ValidateExpandedItemPaths(TStrings& paths);
    /// Expands the current row when it is collapsed, and collapses it when it is expanded.
    void AdjustItem();
    bool CurItemExpandable() const;
    bool CurItemExpanded() const;

    /// The width of the names, which the user can drag.
    int Middle() const { return columnWidth(0); }
    void SetMiddle(int width);
    void SetLook(const TInspectorLook& look);
    /// For a list in a dialog: Tab walks the rows before it leaves.
    bool TabMovesRows = false;

    /// The rows of the top level.
    std::function<TIPropertyArray()> OnGetProperties;
    /// The rows below one; without it a row gives its own.
    std::function<TIPropertyArray(const Ref<IProperty>& row)> OnGetSubProperties;
    /// Whether a row that has rows below it may show them.
    std::function<bool(const Ref<IProperty>& row)> OnAllowExpansion;
    /// Whether a row refers to another object, whose name then takes the look's reference colour.
    std::function<bool(IProperty& row)> OnIsReference;
    /// Sees a key before the list does; answering true takes it.
    std::function<bool(const QKeyEvent& key)> OnKeyDown;
    /// Shows a refused value in place of the list's message box.
    std::function<void(const std::string& message)> OnPropertyError;
    /// The drop-down button of a row with CustomDropDown: it shows its own widget through DropDownWidget.
    std::function<void(const Ref<IProperty>& row)> OnCustomDropDown;
    /// The pixels at the left of the current row's value that the editor leaves free, for what the row draws there.
    std::function<int(IProperty& row, const QRect& valueCell)> OnGetValueInset;
    /// Sees a mouse event over a row's value, with the value cell in the list's coordinates; answering true takes it.
    std::function<bool(const Ref<IProperty>& row, QMouseEvent& event, const QRect& valueCell)> OnValueMouse;

    /// For a row whose value is read only when asked for: whether the query button beside the current row's value
    /// is pressed, or nothing for a row without one.
    std::function<std::optional<bool>(IProperty& row)> OnGetQueryState;
    /// The user pressed the query button of the current row, or released it.
    std::function<void(const Ref<IProperty>& row, bool pressed)> OnQuery;

    /// Shows the widget below the current row's value until it closes or CloseUp; the list then owns it.
    void DropDownWidget(QWidget* popup);
    int DropDownWidth() const;
    TEvent<> OnAfterReset, OnSelectItem, OnMiddleChanged;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void AddRows(TVirtualNode* parent, const TIPropertyArray& rows);
    QModelIndex IndexOf(const TVirtualNode* node) const;
    TVirtualNode* FindPath(TVirtualNode* parent, std::string_view path);
    void StyleCell(IProperty& row, bool below, int column, TCellStyle& style) const;
    QIcon CheckBoxIcon(IProperty& row) const;
    int CheckBoxWidth() const;

    void RefreshChildren(TVirtualNode* node);
    void CurrentRowChanged();
    void PlaceEditor();
    bool CanChange(TPropertyAttributes anyOf = {}) const;
    bool Change(const std::function<void(IProperty&)>& change, bool showError = true);
    void EditCurrent();
    void DropDown();

    bool HandleKey(const QKeyEvent& key);
    bool HandleTab(bool forward);
    void MoveBy(int rows);
    bool IsOnMiddle(QPoint point);
    bool IsOnCheckBox(QPoint point);
    bool ValueMouse(QMouseEvent& event);

    TInspectorLook FLook;
    Ref<IProperty> FCurrent;
    /// The editor's text before the user typed.
    std::string FShownValue;
    QWidget* FEditor;
    QLineEdit* FEdit;
    QToolButton* FButton;
    QToolButton* FQuery;
    QPointer<QWidget> FDropDown;
    std::string FPendingError;
    /// The text that FPendingError refused.
    std::string FRefusedText;
    bool FInPropertyAccess = false;
    bool FDraggingMiddle = false;
    bool FLeaving = false;
    /// The value was clicked from outside the list: the click that follows selects the whole text.
    bool FSelectOnPress = false;
    /// The value is longer than the edit field holds, and shows there only in part.
    bool FTooLongToEdit = false;
};

}  // namespace kiriv
