#include "base/Scope.h"
#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor/CustomEditEventHandler.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/ExpanderForm.h"
#include "tavrin/editor/window/FileTabs.h"
#include "ui/Application.h"

namespace tavrin {

// Showing the selected page

void TEditWindow::ShowPage(TCustomEditView& page, std::string_view viewIdentifier) {
    const TPaletteUpdate paletteUpdate;
    LeavePage();
    FPages.SetSelected(&page);
    FViewTabs.Choose(page, viewIdentifier);
    UpdateCaption();
    FViewTabs.Show();
}

void TEditWindow::LeavePage() {
    TCustomEditView* page = FPages.Selected();
    if (!page)
        return;
    TFinally forget([this] {
        FPages.SetSelected(nullptr);
        FViewTabs.Unchoose();
    });
    if (CancelKibitzProcessing)
        CancelKibitzProcessing();
    FViewTabs.LeavePage();
    if (TCustomEditView* selected = FPages.Selected())
        selected->DeselectView();
}

void TEditWindow::PageRemoving() {
    if (SelectedPage())
        FDocks.Refresh();
}

void TEditWindow::LastPageRemoved() {
    FHandlers.ClearEditors(true);
    FEditor.Show(nullptr);
    ConfigureStatusBar(nullptr);
    FViewTabs.UpdateNames();
    SetCaption({});
    FDocks.Update(false);
    EditWindowEvents.ViewsChanged.Send(*this, -1, -1);
    if (FEditWindowId != 0 && !IsDocked())
        Free();
    else if (!IsDocked() || std::ranges::none_of(FDocks.Docked(), &TDockClient::IsOpen))
        hide();  // A docked window keeps its place, and the work area shows meanwhile.
}

bool TEditWindow::SelectEditView(TCustomEditView& page, std::string_view viewIdentifier) {
    TCustomEditView& top = page.TopLevelView();
    if (FPages.IndexOf(&top) < 0)
        return false;
    const std::string identifier(viewIdentifier.empty() && &page != &top ? page.GetFileName() : viewIdentifier);
    if (FPages.Selected() != &top && identifier.empty())
        top.SaveChildIndexAndViewIdentifier(0, {});
    FPages.Request(&top, identifier);
    if (FPages.Selected() == &top)
        SelectViewTab(ViewIdentifierToIndex(identifier).value_or(0));
    return true;
}

void TEditWindow::ModuleSelect() {
    if (PageCount() == 0)
        return;
    TExpanderForm list(Pages(), SelectedPage());
    const TWeak self(this);
    TCustomEditView* picked = list.Pick(FFileTabs->mapToGlobal(FFileTabs->rect().bottomRight()));
    if (self && picked && FPages.IndexOf(picked) >= 0)
        FPages.Request(picked, {});
}

// Names and images

void TEditWindow::UpdateNames(TCustomEditView& page) {
    TCustomEditView& top = page.TopLevelView();
    const int index = FPages.IndexOf(&top);
    if (index < 0 || top.IsDestroying())
        return;
    FPages.Refresh(index);
    if (FPages.Selected() == &top) {
        UpdateCaption();
        UpdateViewInfo(top);
    }
    FDocks.Update(false);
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
