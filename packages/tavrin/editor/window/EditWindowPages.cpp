/*
 * Keeps the pages of a window in step with its file tabs; the strip holds the list, and FSelected
 * and FWanted point weakly into it. Requests to show a page go through Request, which records the
 * wish in FWanted and calls the host's ShowPage at once, or leaves it to SelectWanted when an
 * update or a batch ends. Closing goes through the page itself, while Remove takes its tab away
 * and picks the neighbour to show.
 */
#include "tavrin/editor/window/EditWindowPages.h"

#include "base/Errors.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/projects/documents/BatchOpenClose.h"

namespace tavrin {

int TEditWindowPages::Count() const {
    return FFileTabs->Count();
}

std::vector<TCustomEditView*> TEditWindowPages::All() const {
    std::vector<TCustomEditView*> pages;
    for (int index = 0; index < Count(); ++index)
        pages.push_back(FFileTabs->Page(index));
    return pages;
}

TCustomEditView* TEditWindowPages::At(int index) const {
    return FFileTabs->Page(index);
}

int TEditWindowPages::IndexOf(const TCustomEditView* page) const {
    return FFileTabs->IndexOf(page);
}

TCustomEditView* TEditWindowPages::EditView(int index) const {
    TCustomEditView* page = At(index);
    return page ? page->GetCurrentEditView() : nullptr;
}

TCustomEditView* TEditWindowPages::CurrentEditView() const {
    return FSelected ? FSelected->GetCurrentEditView() : nullptr;
}

Ref<IInterface> TEditWindowPages::CurrentModule() const {
    return FSelected ? FSelected->GetModule() : nullptr;
}

// Adding and removing

void TEditWindowPages::Insert(TCustomEditView& page, std::string_view viewIdentifier) {
    if (IndexOf(&page) >= 0)
        return;
    // The new page becomes the wanted one, so a row of inserts keeps its order: with A, B, C and A
    // wanted, adding D and then E gives A, D, E, B, C. Without a wanted page the index is -1 and
    // the tab goes to the front.
    if (FUpdating == 0) {
        FFileTabs->Insert(IndexOf(FWanted.Get()) + 1, page);
        return Request(&page, viewIdentifier);
    }
    FFileTabs->Insert(Count(), page);
    if (!viewIdentifier.empty())
        page.SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, viewIdentifier);
}

void TEditWindowPages::InsertAt(TCustomEditView& page, int position) {
    FFileTabs->Insert(position, page);
    Request(&page, {});
}

void TEditWindowPages::Remove(TCustomEditView& page) {
    if (IndexOf(&page) < 0)
        return;
    // The tab must go whatever a plug-in does: its page is about to.
    Guarded([&] { FHost.PageRemoving(); });
    if (FSelected == &page)
        Guarded([&] { FHost.LeavePage(); });
    // Looked up again, as the host's calls above may have moved the tabs.
    const int index = IndexOf(&page);
    FFileTabs->Remove(index);
    // The left neighbour is wanted next: after tab 2 goes it is tab 1. After tab 0 goes it is the
    // one that moved up to 0, or null if none is left.
    if (FWanted == &page)
        FWanted = At(std::max(index - 1, 0));
    if (Count() == 0)
        FHost.LastPageRemoved();
    else if (FUpdating == 0)
        SelectWanted();
}

// Only the tab goes: the host is not told, and the selected and the wanted page stay as they are.
TCustomEditView* TEditWindowPages::TakeLast() {
    TCustomEditView* page = At(Count() - 1);
    if (page)
        FFileTabs->Remove(Count() - 1);
    return page;
}

void TEditWindowPages::Move(TCustomEditView& page, int position) {
    // The page must have a tab here, which also keeps the range of the clamp from being empty.
    // With 5 tabs, position 9 becomes 4.
    FFileTabs->Strip->moveTab(IndexOf(&page), std::clamp(position, 0, Count() - 1));
}

void TEditWindowPages::EndUpdate() {
    // Updates may be nested; only the outermost end brings the count to 0 and selects.
    if (--FUpdating == 0)
        SelectWanted();
}

// Selecting

void TEditWindowPages::Request(TCustomEditView* page, std::string_view viewIdentifier) {
    if (!page || page->IsDestroying() || FHost.IsFreed())
        return;
    // Noted before the test for a batch, so the last request wins: A and then B asked for during a
    // batch shows just B at its end.
    FWanted = page;
    if (FSelected == page)
        return FFileTabs->Select(*page);
    if (!IsInBatchOpenClose() && FUpdating == 0)
        FHost.ShowPage(*page, viewIdentifier);
    else if (!viewIdentifier.empty())
        page->SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, viewIdentifier);
}

void TEditWindowPages::SelectAt(int index, std::string_view viewIdentifier) {
    // With 3 tabs, 7 becomes 2 and -1 becomes 0. With none, the inner max keeps the range valid,
    // At(0) is null and Request ignores it.
    Request(At(std::clamp(index, 0, std::max(Count() - 1, 0))), viewIdentifier);
}

void TEditWindowPages::SelectWanted() {
    Request(FWanted ? FWanted.Get() : At(0), {});
}

void TEditWindowPages::Cycle(int step) {
    // Adding Count keeps a step back from going below zero: of 4 tabs, 0 with -1 gives 3 % 4 = 3,
    // and 3 with +1 gives 8 % 4 = 0. No selection counts as tab 0.
    if (Count() > 0)
        SelectAt((std::max(SelectedIndex(), 0) + step + Count()) % Count());
}

void TEditWindowPages::SetSelected(TCustomEditView* page) {
    // Set before the strip moves, so that a Request for the same page coming from there finds it
    // selected and does not show it again.
    FSelected = page;
    if (page)
        FFileTabs->Select(*page);
}

// Tabs

void TEditWindowPages::Refresh(int index) {
    FFileTabs->Refresh(index);
}

void TEditWindowPages::RepaintTabs() {
    for (int index = 0; index < Count(); ++index)
        FFileTabs->Refresh(index);
}

// Closing

void TEditWindowPages::CloseCurrent() {
    CancelCodeInsight();
    if (TCustomEditView* view = CurrentEditView())
        view->TryCloseView();
}

// Weak pointers skip pages that went along with another. The batch keeps Remove from showing a
// neighbour after each close.
void TEditWindowPages::Close(const std::function<bool(TCustomEditView&)>& wanted) {
    const std::vector<TCustomEditView*> pages = All();
    TBatchOpenClose batch;
    for (const auto& page : std::vector<TWeak<TCustomEditView>>(pages.rbegin(), pages.rend()))
        if (page && wanted(*page))
            page->TryCloseView();
}

void TEditWindowPages::CloseOthers() {
    // The page to keep is fixed before the first one closes, as the selection may change on the
    // way.
    Close([kept = Selected()](TCustomEditView& page) { return &page != kept; });
}

void TEditWindowPages::CloseOpenedDuringDebug(bool all) {
    // With `all` the kept page is null, which equals no page, so the mark alone decides.
    Close([kept = all ? nullptr : Selected()](TCustomEditView& page) {
        return page.OpenedDuringDebug() && &page != kept;
    });
}

}  // namespace tavrin
