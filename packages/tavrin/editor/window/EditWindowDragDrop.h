#pragma once

#include <functional>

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

/// An edit window's drag and drop. A page dragged out of its tab strip may be dropped on the strip of any window,
/// which takes it at that place, or on a window without pages; files dropped anywhere on the window open in it.
class TEditWindowDragDrop {
public:
    /// What a drop asks of the window that it lands on. The reference outlives it.
    struct THost {
        TForm& Window;
        std::function<int()> PageCount;
        /// Takes a page from another window, and selects it at that position.
        std::function<void(TCustomEditView& page, int position)> MovePageHere;
        std::function<void(bool showCode)> ActivateForm;
        std::function<void(bool force)> WindowActivate;
    };

    explicit TEditWindowDragDrop(THost host) : FHost(std::move(host)) {}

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

    THost FHost;
    TFileTabs* FFileTabs = nullptr;
};

}  // namespace tavrin
