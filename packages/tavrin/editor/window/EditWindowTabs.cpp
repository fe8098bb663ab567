#include "tavrin/editor/CustomEditEventHandler.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/ExpanderForm.h"
#include "tavrin/editor/window/FileTabs.h"
#include "ui/Application.h"

namespace tavrin {

// Pages that come and go

void TEditWindow::PageRemoving() {
    if (SelectedPage())
        FDocks.Refresh();
}

void TEditWindow::LastPageRemoved() {
    FHandlers.ClearEditors(true);
    FEditor.Show(nullptr);
    FBars.ConfigureStatusBar(nullptr);
    FViewTabs.UpdateNames();
    SetCaption({});
    FDocks.Update(false);
    EditWindowEvents.ViewsChanged.Send(*this, -1, -1);
    if (FEditWindowId != 0 && !IsDocked())
        Free();
    else if (!IsDocked() || std::ranges::none_of(FDocks.Docked(), &TDockClient::IsOpen))
        hide();  // A docked window keeps its place, and the work area shows meanwhile.
}

void TEditWindow::ModuleSelect() {
    if (FPages.Count() == 0)
        return;
    TExpanderForm list(Pages(), SelectedPage());
    const TWeak self(this);
    TCustomEditView* picked = list.Pick(FFileTabs->mapToGlobal(FFileTabs->rect().bottomRight()));
    if (self && picked && FPages.IndexOf(picked) >= 0)
        FPages.Request(picked, {});
}

// Moving. Within its strip a tab moves by itself.

void TEditWindow::MovePageHere(TCustomEditView& page, int position) {
    if (Of(page) == this)
        return FPages.Move(page, position);
    if (page.GetOwner())
        page.GetOwner()->RemoveView(page);
    page.SetOwner(this);
    FPages.InsertAt(page, position);
    FDocks.Update(true);
}

}  // namespace tavrin
