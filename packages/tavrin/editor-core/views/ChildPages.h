#pragma once

namespace tavrin {

class TEditBuffer;
class TEditView;

// A page's child pages: one for each child buffer of its buffer, which the window's view tabs select by their codes.

/// The child page of `page` that shows the buffer, or null.
TEditView* FindChildView(const TEditView& page, const TEditBuffer* buffer);
/// The page that a view tab's code selects: for a child buffer's code, the child page of that buffer if there is one;
/// else the page itself.
TEditView& ViewForCode(TEditView& page, int code);
/// The buffer of the page's top-level page, which keeps the view tab last selected; the page's own when that is no
/// page of a text.
TEditBuffer* TopLevelBuffer(TEditView& page);

}  // namespace tavrin
