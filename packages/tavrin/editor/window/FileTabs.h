#pragma once

#include <QMimeData>

#include "controls/TabSet.h"
#include "ui/Forms.h"

namespace tavrin {

class TCustomEditView;

/// The row of an edit window that has a tab for each page, and the button for the list of them. It takes no room
/// without pages. Its events tell only of what the user does.
class TFileTabs : public TFrame {
public:
    TFileTabs();

    int Count() const { return Strip->Count(); }
    /// Null and -1 when there is no such tab.
    TCustomEditView* Page(int index) const { return Strip->ObjectAs<TCustomEditView*>(index); }
    int IndexOf(const TCustomEditView* page) const;

    void Insert(int index, TCustomEditView& page);
    void Remove(int index);
    void Select(const TCustomEditView& page);
    /// Takes up the text and the image of the tab's page.
    void Refresh(int index);
    /// The index that a tab gets when it is dropped at this point of the row.
    int DropPosition(QPoint point) const;

    TTabSet* const Strip;
    /// The selected tab was clicked again.
    TEvent<> OnSelectedClick;
    TEvent<> OnDropDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* NewCloseButton(TCustomEditView& page);
};

/// A tab on its way to another window.
class TDragEditorObject : public QMimeData {
public:
    explicit TDragEditorObject(TCustomEditView& page);

    const TWeak<TCustomEditView> Page;
};

/// The page's image with its overlay; for a page with unsaved changes, the mark of that.
QIcon PageIcon(TCustomEditView& page);

}  // namespace tavrin
