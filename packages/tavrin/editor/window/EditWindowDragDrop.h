#pragma once

#include "base/Text.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

inline namespace tessel {
class TForm;
}

namespace tavrin {

class TCustomEditView;
class TFileTabs;

/// What a drop asks of the window that it lands on.
struct IPageDropTarget {
    virtual ~IPageDropTarget() = default;
    virtual int PageCount() const = 0;
    /// Takes a page from another window, and selects it at that position.
    virtual void MovePageHere(TCustomEditView& page, int position) = 0;
    virtual void ActivateForm(bool showCode) = 0;
    virtual void WindowActivate(bool force) = 0;
};

/// An edit window's drag and drop. A page dragged out of its tab strip may be dropped on the strip of any window,
/// which takes it at that place, or on a window without pages; files dropped anywhere on the window open in it.
class TEditWindowDragDrop {
public:
    TEditWindowDragDrop(TForm& window, IPageDropTarget& target) : FWindow(window), FTarget(target) {}

    void Place(TFileTabs& fileTabs) { FFileTabs = &fileTabs; }

    /// Starts dragging the page of the tab once the event loop runs again.
    void DragPage(int index);
    void Enter(QDragEnterEvent& event) const;
    void Move(QDragMoveEvent& event) const;
    void Drop(QDropEvent& event);
    /// Brings the window forward and opens them as one batch.
    void OpenFiles(const TStrings& fileNames);

private:
    bool AcceptsDrop(const QDropEvent& event) const;

    TForm& FWindow;
    IPageDropTarget& FTarget;
    TFileTabs* FFileTabs = nullptr;
};

}  // namespace tavrin
