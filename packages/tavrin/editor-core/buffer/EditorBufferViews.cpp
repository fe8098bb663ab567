/*
 * Keeps the pages that show a buffer and passes repaints and other news on to them. FPages and
 * FViews run in parallel, so each change must be made to both at the same index; the page
 * activated last is moved to the front. News goes out over a snapshot of weak references, since a
 * page may end or the list change during a call.
 */
#include "tavrin/editor-core/buffer/BufferPage.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"

namespace tavrin {

std::vector<TWeak<IBufferPage>> TEditBuffer::PagesSnapshot() const {
    return {FPages.begin(), FPages.end()};
}

void TEditBuffer::InsertView(IBufferPage& page) {
    FPages.push_back(&page);
    FViews.push_back(&page.Page());
    UpdateViewNumbers();
}

void TEditBuffer::RemoveView(IBufferPage& page) {
    std::erase(FPages, &page);
    std::erase(FViews, &page.Page());
    UpdateViewNumbers();
}

void TEditBuffer::UpdateViewNumbers() {
    // A page on its own gets 0, two get 1 and 2. ViewActivated reorders the pages without
    // renumbering them.
    for (int number = 0; IBufferPage * page : FPages)
        page->SetPageNumber(FPages.size() > 1 ? ++number : 0);
    for (const auto& page : PagesSnapshot())
        if (page)
            page->ShowPageName();
}

void TEditBuffer::ViewActivated(IBufferPage& page, bool force) {
    const auto place = std::ranges::find(FPages, &page);
    if (place == FPages.end() || (place == FPages.begin() && !force))
        return;
    const auto index = place - FPages.begin();
    // The other pages keep their order: with A, B, C, activating C gives C, A, B.
    std::rotate(FPages.begin(), place, place + 1);
    std::rotate(FViews.begin(), FViews.begin() + index, FViews.begin() + index + 1);
    page.PageActivated();
}

void TEditBuffer::HideViews() {
    // Ends only because LeaveEndingBuffer takes its page out of FPages.
    while (!FPages.empty())
        FPages.back()->LeaveEndingBuffer();
}

bool TEditBuffer::AnyViewsVisible() const {
    return std::ranges::any_of(FPages, &IBufferPage::IsShown);
}

void TEditBuffer::UpdateViews(bool full) {
    for (const auto& page : PagesSnapshot())
        if (page)
            page->RepaintPage(full, true);
}

void TEditBuffer::RefreshViews() {
    for (const auto& page : PagesSnapshot())
        if (page)
            page->RepaintPage(false, false);
}

void TEditBuffer::CancelViewMouseActions() {
    for (const auto& page : PagesSnapshot())
        if (page)
            page->CancelPageMouseActions();
}

void TEditBuffer::UpdateEditorViews() {
    for (const auto& page : PagesSnapshot())
        if (page)
            page->ShowPageInfo();
}

}  // namespace tavrin
