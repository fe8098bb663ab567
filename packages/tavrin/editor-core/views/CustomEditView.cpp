/*
 * Manages the life of a page and its place in a window or under a parent page, and keeps the
 * registry of loaders for page classes. A child is listed in its parent's FChildViews and follows
 * the parent's window, while a top-level page is inserted into the window itself. Destruction
 * undoes this in order: window, children, parent.
 */
#include "tavrin/editor-core/views/CustomEditView.h"

#include "base/Errors.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"

namespace tavrin {

TCustomEditView::TCustomEditView(IEditWindow* window, TCustomEditView* parent)
    : FOwner(parent ? parent->GetOwner() : window), FViewOwner(parent) {}

void TCustomEditView::AfterConstruction() {
    if (FViewOwner)
        FViewOwner->FChildViews.push_back(this);
    if (CanInsertInOwner())
        FOwner->InsertView(*this, GetDefaultEditViewName());
}

void TCustomEditView::BeforeDestruction() {
    FDestroying = true;
    if (FOwner && !FViewOwner)
        Guarded([&] { FOwner->RemoveView(*this); });
    ClearChildViews();
    SetViewOwner(nullptr);
    FOwner = nullptr;
}

void TCustomEditView::Free() noexcept {
    // The flag is set before the deletion, so a nested Free from the window or a parent during
    // teardown returns at once.
    if (!std::exchange(FDestroying, true))
        TEndObject()(this);
}

void TCustomEditView::SetOwner(IEditWindow* window) {
    FOwner = window;
    for (TCustomEditView* child : FChildViews)
        child->SetOwner(window);
}

void TCustomEditView::SetViewOwner(TCustomEditView* parent) {
    // Setting the same parent again must not list the child twice.
    if (parent == FViewOwner)
        return;
    if (FViewOwner)
        std::erase(FViewOwner->FChildViews, this);
    FViewOwner = parent;
    if (parent)
        parent->FChildViews.push_back(this);
    // Letting a page go from its parent also clears its window, and that of its own children.
    SetOwner(parent ? parent->GetOwner() : nullptr);
}

void TCustomEditView::ClearChildViews() {
    while (!FChildViews.empty()) {
        TCustomEditView* child = FChildViews.back();
        // Detaching erases the child from FChildViews, which is what ends the loop, and it keeps
        // the child's own teardown from reaching back into this list.
        child->SetViewOwner(nullptr);
        if (!child->IsFreeAgent())
            child->Free();
    }
}

void TCustomEditView::SetOpenedDuringDebug(bool value) {
    if (std::exchange(FOpenedDuringDebug, value) != value && FOwner)
        FOwner->RepaintTabs();
}

void TCustomEditView::DeselectView() {
    if (FOwner)
        FOwner->SearchPanelClose();
}

void TCustomEditView::FillPopupMenu(TMenu& menu, TPageMenu) {
    ClearActionPopup(menu);
}

void TCustomEditView::TryCloseView() {
    if (FViewOwner)
        FViewOwner->TryCloseView();
    else
        Close();
}

void TEditViewManager::RegisterEditView(std::string_view className, TLoadViewState load) {
    FViewList.emplace_back(className, std::move(load));
}

void TEditViewManager::UnregisterEditView(std::string_view className) {
    // If a name was registered twice, only the earliest entry goes, and the later one is then
    // found.
    const auto found =
        std::ranges::find_if(FViewList, [&](const auto& type) { return SameText(type.first, className); });
    if (found != FViewList.end())
        FViewList.erase(found);
}

TLoadViewState TEditViewManager::FindEditViewType(std::string_view className) const {
    for (const auto& [name, load] : FViewList)
        if (SameText(name, className))
            return load;
    return {};
}

TEditViewManager& EditViewManager() {
    // Built on first use, so registration doesn't depend on the order in which globals are
    // initialised.
    static TEditViewManager manager;
    return manager;
}

}  // namespace tavrin
