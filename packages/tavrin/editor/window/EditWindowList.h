#pragma once

#include "tavrin/editor/window/EditWindowEvents.h"

/// What is done to the edit windows from outside them, for callers that need no widget. This header needs no Qt.
namespace tavrin {

class TEditWindow;

/// The first of them, made if there is none.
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

void InitEditWindows();
void DoneEditWindows();

}  // namespace tavrin
