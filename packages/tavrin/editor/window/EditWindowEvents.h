#pragma once

#include <functional>
#include <vector>

#include "base/Event.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/views/CustomEditView.h"

inline namespace dravel {
class TDockableForm;
}

/// The edit windows that are there, as each window keeps them, and what a window tells the rest of the IDE. This
/// header needs no Qt.
namespace tavrin {

class TEditWindow;

/// The one activated last first.
const std::vector<TEditWindow*>& EditWindowList();
/// The first of them, or null.
TEditWindow* FindTopEditWindow();

struct TEditWindowEvents {
    /// A window was made, or is going.
    TEvent<TEditWindow&, TOperation> Notification;
    TEvent<TEditWindow&, bool /*show*/, bool /*loadedFromDesktop*/> Show;
    /// Before the page and the window get it.
    TEvent<TEditWindow&, TWindowCommand, int /*parameter*/, bool& /*handled*/> Command;
    /// A view tab was shown, or a floating window became the top one. With the indexes of the file and the view tab.
    TEvent<TEditWindow&, int, int> ViewsChanged;
    /// A view tab was shown: with its top-level page, or with null for a sub-view's frame.
    TEvent<TCustomEditView*> SwitchViews;
    /// For each dockable form that a window owns.
    TEvent<TEditWindow&, TDockableForm&> DockFormVisibleChanged, DockFormUpdated, DockFormRefresh;
};
inline TEditWindowEvents EditWindowEvents;

}  // namespace tavrin
