/*
 * Finds the handler that takes a window's search command by asking the registered ones, in the
 * order they were added, whether they are active for a control. FDefault is made with the object
 * and kept outside FHandlers, so neither Clear nor Remove takes it away, and For has an answer
 * even for a null control or an empty list.
 */
#include "tavrin/editor/window/EditWindowHandlers.h"

#include <algorithm>

#include "tavrin/editor/CustomEditEventHandler.h"

namespace tavrin {

TEditWindowHandlers::TEditWindowHandlers(IEditWindow* window) : FDefault(New<TDefaultEditEventHandler>(window)) {}

TEditWindowHandlers::~TEditWindowHandlers() = default;

bool TEditWindowHandlers::Has(const Ref<TCustomEditEventHandler>& handler) const {
    return std::ranges::count(FHandlers, handler) > 0;
}

void TEditWindowHandlers::Add(Ref<TCustomEditEventHandler> handler) {
    if (!Has(handler))
        FHandlers.push_back(std::move(handler));
}

void TEditWindowHandlers::Remove(const Ref<TCustomEditEventHandler>& handler) {
    std::erase(FHandlers, handler);
}

TCustomEditEventHandler& TEditWindowHandlers::For(const QWidget* control) const {
    for (const auto& handler : FHandlers)
        if (handler && control && handler->IsActive(control))
            return *handler;
    return *FDefault;
}

TCustomEditEventHandler& TEditWindowHandlers::ForFocus(const QWidget* focused, const QWidget* editor) const {
    TCustomEditEventHandler& handler = For(focused);
    // The search bar has no handler: it stands for the editor beside it.
    return FDefault != &handler ? handler : For(editor);
}

void TEditWindowHandlers::ClearEditors(bool hide) {
    // Walks a copy, as a handler may add or remove handlers while it clears; the copied references
    // keep each one alive until the loop ends.
    for (const auto& handler : std::vector(FHandlers))
        if (handler)
            handler->ClearEditor();
    if (!hide)
        return;
    // A second pass, so that the editors are cleared before the first one is hidden. The fresh
    // copy takes up what the first pass changed in the list.
    for (const auto& handler : std::vector(FHandlers))
        if (handler)
            handler->HideEditor();
}

}  // namespace tavrin
