#pragma once

#include <functional>
#include <vector>

#include "base/Event.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/views/CustomEditView.h"

inline namespace dravel {
class TDockableForm;
}

/// All edit windows, and what they tell the rest of the IDE. This header needs no Qt.
namespace tavrin {

class TEditWindow;

/// The one activated last first.
const std::vector<TEditWindow*>& EditWindowList();
/// The first of them, or null.
TEditWindow* FindTopEditWindow();
/// The same, but made if there is none.
TEditWindow& GetTopEditWindow();
/// What the first window shows, or null.
TCustomEditView* GetTopEditView();

/// Shows the page, or else the top one, in a new window too. A page that cannot be cloned moves there, unless it is
/// the only one of its window, which aborts. Null when there is no page.
TEditWindow* OpenNewEditWindow(TCustomEditView* page = nullptr);
void UpdateEditorCaptions();
/// For Close All: closes every page that agrees.
void CloseMiscEditViews();
/// Every window goes to its first view tab.
void SwitchToEditorViews();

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

/// Set by code insight. Called before a window leaves its page.
inline std::function<void()> CancelKibitzProcessing;

void InitEditWindows();
void DoneEditWindows();

}  // namespace tavrin
