/*
 * Keeps the list of edit windows in the order of their use and tells the IDE which module is
 * worked on. Focus changes and newly shown view tabs both lead to Activate, which moves the window
 * to the front and then reports the module of its selected page.
 */
#include "tavrin/editor/window/EditWindowActivation.h"

#include <algorithm>

#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"

namespace tavrin {

bool TEditWindowActivation::IsFirst() const {
    return !FHost.Windows.empty() && FHost.Windows.front() == &FHost.Window;
}

void TEditWindowActivation::Activate(bool force) {
    std::vector<TEditWindow*>& windows = FHost.Windows;
    const auto place = std::ranges::find(windows, &FHost.Window);
    // A window that has left the list is not put back.
    if (place == windows.end())
        return;
    const bool wasFirst = place == windows.begin();
    // Only the windows before it shift: A, B, C becomes C, A, B when C is activated.
    std::rotate(windows.begin(), place, place + 1);
    ActivateModule();
    if (!wasFirst && (force || !FHost.IsDocked()))
        EditWindowEvents.ViewsChanged.Send(FHost.Window, FHost.Pages.SelectedIndex(), FHost.ViewTabs.Index());
}

void TEditWindowActivation::FocusChanged(QWidget* focused) {
    // Losing the focus to no widget leaves FHasFocus as it was, so getting it back in the same
    // window is no new entry.
    if (!focused)
        return;
    const bool inside = FHost.Contains(focused);
    // Only the step from outside to inside activates, and not while a view tab is being selected.
    if (!std::exchange(FHasFocus, inside) && inside && !FHost.ViewTabs.Selecting())
        Activate(false);
}

void TEditWindowActivation::ActivateModule() {
    TCustomEditView* page = FHost.Pages.Selected();
    if (!page)
        return;
    const int index = FHost.ViewTabs.Index();
    // With no view tab the index is negative, and At must not be asked.
    page->ActivateModule(index, index < 0 ? -1 : FHost.ViewTabs.At(index).Code);
    FHost.UpdateDocks();
}

void TEditWindowActivation::Announce(bool showsFrame) {
    // Only the top window says which module the user works on.
    if (FHasFocus || IsFirst()) {
        if (TCustomEditView* page = FHost.Pages.Selected(); page && !showsFrame)
            page->ActivateSource();
        if (IsFirst())
            ActivateModule();
        else if (FHost.IsActiveWindow())
            Activate(false);
    }
    FHost.Pages.Refresh(FHost.Pages.SelectedIndex());
    if (auto palette = Service<IOTAPaletteServices>())
        palette->Modified();
    EditWindowEvents.SwitchViews.Send(showsFrame ? nullptr : FHost.Pages.Selected());
    EditWindowEvents.ViewsChanged.Send(FHost.Window, FHost.Pages.SelectedIndex(), FHost.ViewTabs.Index());
}

}  // namespace tavrin
