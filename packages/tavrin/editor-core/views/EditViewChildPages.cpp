/*
 * Links pages to child buffers by comparing buffer pointers, so a view tab's code leads through
 * the buffer's child list to the page that shows that child.
 */
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {

TEditView* FindChildView(const TEditView& page, const TEditBuffer* buffer) {
    for (TCustomEditView* child : page.ChildViews())
        if (auto* text = dynamic_cast<TEditView*>(child); text && text->GetEditBuffer() == buffer)
            return text;
    return nullptr;
}

TEditView& ViewForCode(TEditView& page, int code) {
    const TEditBuffer* buffer = page.GetEditBuffer();
    // Child buffers have negative codes, so a code from zero up, or one past the child list, falls
    // back to the page itself.
    if (code >= 0 || !buffer || ChildViewCode(code) >= std::ssize(buffer->Children()))
        return page;
    TEditView* child = FindChildView(page, buffer->Children()[ChildViewCode(code)]);
    return child ? *child : page;
}

TEditBuffer* TopLevelBuffer(TEditView& page) {
    const auto* top = dynamic_cast<TEditView*>(&page.TopLevelView());
    return top ? top->GetEditBuffer() : page.GetEditBuffer();
}

}  // namespace tavrin
