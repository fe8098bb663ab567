#pragma once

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
    bool ShowGutter = false;
    bool BoldNonDefault = true;
};

/// Nested rows of names and values. The current row's value is always in an editor, and what is typed there is stored
/// on Enter or when the row or the list is left. Enter and Escape go to the window while nothing has been typed.
///
/// A row's path is its name and those of the rows above it, joined by dots.
class TInspListBox : public TVirtualTree {
public:
    explicit TInspListBox(std::string_view name = {});
    ~TInspListBox() override;

    /// Makes the rows anew, and drops what was typed. Rows of the same paths stay expanded and current.
    void Reset();
    /// Stores what was typed. A refusal is shown, and answered with false.
    bool SetPropValue();
    /// Reads the values again, and drops what was typed.
    void GetPropValue();

    Ref<IProperty> CurItem() const { return FCurrent; }
    std::string GetCurItemPath() const;
    /// Expands the rows above it. Answers whether there is such a row.
    bool SetSelectedPropertyPath(std::string_view path);
    TStrings ExpandedItemPaths();
    void ReexpandItemPaths(const TStrings& paths);

    /// The width of the names, which the user can drag.
    int Middle() const { return columnWidth(0); }
    void SetMiddle(int width);
    void SetLook(const TInspectorLook& look);
    /// For a list in a dialog: Tab walks the rows before it leaves.
    bool TabMovesRows = false;

    /// The rows of the top level.
    std::function<TIPropertyArray()> OnGetProperties;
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
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void AddRows(TVirtualNode* parent, const TIPropertyArray& rows);
    QModelIndex IndexOf(const TVirtualNode* node) const;
    TVirtualNode* FindPath(TVirtualNode* parent, std::string_view path);
    void StyleCell(IProperty& row, int column, TCellStyle& style) const;
    QIcon CheckBoxIcon(IProperty& row) const;
    int CheckBoxWidth() const;

    void CurrentRowChanged();
    void PlaceEditor();
    bool CanChange(TPropertyAttributes anyOf = {}) const;
    bool Change(const std::function<void(IProperty&)>& change);
    void EditCurrent();
    void DropDown();

    bool HandleKey(const QKeyEvent& key);
    bool HandleTab(bool forward);
    void MoveBy(int rows);
    bool IsOnMiddle(QPoint point);
    bool IsOnCheckBox(QPoint point);

    TInspectorLook FLook;
    Ref<IProperty> FCurrent;
    /// The editor's text before the user typed.
    std::string FShownValue;
    QWidget* FEditor;
    QLineEdit* FEdit;
    QToolButton* FButton;
    bool FInPropertyAccess = false;
    bool FDraggingMiddle = false;
    bool FLeaving = false;
};

}  // namespace kiriv
