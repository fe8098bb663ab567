#include "base/Scope.h"
#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor/CustomEditEventHandler.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/ExpanderForm.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "ui/Application.h"

namespace tavrin {

int TEditWindow::PageCount() const {
    return FFileTabs->Count();
}

std::vector<TCustomEditView*> TEditWindow::Pages() {
    std::vector<TCustomEditView*> pages;
    for (int index = 0; index < PageCount(); ++index)
        pages.push_back(FFileTabs->Page(index));
    return pages;
}

int TEditWindow::CurEditView() const {
    return FFileTabs->IndexOf(FSelectedPage.Get());
}

TCustomEditView* TEditWindow::GetEditView(int index) const {
    TCustomEditView* page = FFileTabs->Page(index);
    return page ? page->GetCurrentEditView() : nullptr;
}

TCustomEditView* TEditWindow::GetCurrentEditView() const {
    return FSelectedPage ? FSelectedPage->GetCurrentEditView() : nullptr;
}

Ref<IInterface> TEditWindow::CurrentModule() const {
    return FSelectedPage ? FSelectedPage->GetModule() : nullptr;
}

// Adding and removing

void TEditWindow::InsertView(TCustomEditView& page, std::string_view viewIdentifier) {
    if (FFileTabs->IndexOf(&page) >= 0)
        return;
    if (FUpdating == 0) {
        FFileTabs->Insert(FFileTabs->IndexOf(FWantedPage.Get()) + 1, page);
        return RequestPage(&page, viewIdentifier);
    }
    FFileTabs->Insert(PageCount(), page);
    if (!viewIdentifier.empty())
        page.SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, viewIdentifier);
}

void TEditWindow::RemoveView(TCustomEditView& page) {
    if (FFileTabs->IndexOf(&page) < 0)
        return;
    // The tab must go whatever a plug-in does: its page is about to.
    Guarded([&] { FDocks.Refresh(); });
    if (FSelectedPage == &page)
        Guarded([&] { LeavePage(); });
    const int index = FFileTabs->IndexOf(&page);
    FFileTabs->Remove(index);
    if (FWantedPage == &page)
        FWantedPage = FFileTabs->Page(std::max(index - 1, 0));
    if (PageCount() == 0)
        LastPageRemoved();
    else if (FUpdating == 0)
        SelectLastBuffer();
}

void TEditWindow::LastPageRemoved() {
    FHandlers.ClearEditors(true);
    ShowInEditorPanel(nullptr);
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

void TEditWindow::EndUpdate() {
    if (--FUpdating == 0)
        SelectLastBuffer();
}

// Selecting

void TEditWindow::SelectBuffer(int index, std::string_view viewIdentifier) {
    RequestPage(FFileTabs->Page(std::clamp(index, 0, std::max(PageCount() - 1, 0))), viewIdentifier);
}

void TEditWindow::SelectLastBuffer() {
    RequestPage(FWantedPage ? FWantedPage.Get() : FFileTabs->Page(0), {});
}

void TEditWindow::CyclePages(int step) {
    if (PageCount() > 0)
        SelectBuffer((std::max(CurEditView(), 0) + step + PageCount()) % PageCount());
}

bool TEditWindow::SelectEditView(TCustomEditView& page, std::string_view viewIdentifier) {
    TCustomEditView& top = page.TopLevelView();
    if (FFileTabs->IndexOf(&top) < 0)
        return false;
    const std::string identifier(viewIdentifier.empty() && &page != &top ? page.GetFileName() : viewIdentifier);
    if (FSelectedPage != &top && identifier.empty())
        top.SaveChildIndexAndViewIdentifier(0, {});
    RequestPage(&top, identifier);
    if (FSelectedPage == &top)
        SelectViewTab(ViewIdentifierToIndex(identifier).value_or(0));
    return true;
}

void TEditWindow::RequestPage(TCustomEditView* page, std::string_view viewIdentifier) {
    if (!page || page->IsDestroying() || FFreed)
        return;
    FWantedPage = page;
    if (FSelectedPage == page)
        return FFileTabs->Select(*page);
    if (!IsInBatchOpenClose() && FUpdating == 0)
        ShowPage(*page, viewIdentifier);
    else if (!viewIdentifier.empty())
        page->SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, viewIdentifier);
}

void TEditWindow::ShowPage(TCustomEditView& page, std::string_view viewIdentifier) {
    const TPaletteUpdate paletteUpdate;
    LeavePage();
    FSelectedPage = &page;
    FFileTabs->Select(page);
    FViewTabs.Choose(page, viewIdentifier);
    UpdateCaption();
    FViewTabs.Show();
}

void TEditWindow::LeavePage() {
    if (!FSelectedPage)
        return;
    TFinally forget([this] {
        FSelectedPage = nullptr;
        FViewTabs.Unchoose();
    });
    if (CancelKibitzProcessing)
        CancelKibitzProcessing();
    FViewTabs.LeavePage();
    if (FSelectedPage)
        FSelectedPage->DeselectView();
}

void TEditWindow::ModuleSelect() {
    if (PageCount() == 0)
        return;
    TExpanderForm list(Pages(), SelectedPage());
    const TWeak self(this);
    TCustomEditView* picked = list.Pick(FFileTabs->mapToGlobal(FFileTabs->rect().bottomRight()));
    if (self && picked && FFileTabs->IndexOf(picked) >= 0)
        RequestPage(picked, {});
}

// Names and images

void TEditWindow::UpdateNames(TCustomEditView& page) {
    TCustomEditView& top = page.TopLevelView();
    const int index = FFileTabs->IndexOf(&top);
    if (index < 0 || top.IsDestroying())
        return;
    FFileTabs->Refresh(index);
    if (FSelectedPage == &top) {
        UpdateCaption();
        UpdateViewInfo(top);
    }
    FDocks.Update(false);
}

void TEditWindow::RepaintTabs() {
    for (int index = 0; index < PageCount(); ++index)
        FFileTabs->Refresh(index);
}

// Closing

void TEditWindow::ClosePage() {
    if (CancelKibitzProcessing)
        CancelKibitzProcessing();
    if (TCustomEditView* view = GetCurrentEditView())
        view->TryCloseView();
}

void TEditWindow::ClosePages(const std::function<bool(TCustomEditView&)>& wanted) {
    const std::vector<TCustomEditView*> pages = Pages();
    TBatchOpenClose batch;
    for (const auto& page : std::vector<TWeak<TCustomEditView>>(pages.rbegin(), pages.rend()))
        if (page && wanted(*page))
            page->TryCloseView();
}

void TEditWindow::CloseAllOtherPages() {
    ClosePages([kept = SelectedPage()](TCustomEditView& page) { return &page != kept; });
}

void TEditWindow::CloseDebuggingPages(bool all) {
    ClosePages([kept = all ? nullptr : SelectedPage()](TCustomEditView& page) {
        return page.OpenedDuringDebug() && &page != kept;
    });
}

// Moving. Within its strip a tab moves by itself.

void TEditWindow::MovePageHere(TCustomEditView& page, int position) {
    if (Of(page) == this)
        return FFileTabs->Strip->moveTab(FFileTabs->IndexOf(&page), std::clamp(position, 0, PageCount() - 1));
    if (page.GetOwner())
        page.GetOwner()->RemoveView(page);
    page.SetOwner(this);
    FFileTabs->Insert(position, page);
    RequestPage(&page, {});
    FDocks.Update(true);
}

}  // namespace tavrin
