#include "tavrin/projects/history/ClosedView.h"

#include "base/Format.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {

void TClosedView::LoadState(const TDelimitedString& items) {
    TClosedFile::LoadState(items);
    int index = 3;
    for (int* position : {&FLeftColumn, &FTopLine, &FCursorColumn, &FCursorLine})
        *position = std::max(1, StrToIntDef(items.GetItem(index++), 1));
}

std::string TClosedView::SaveState() const {
    return Format("%s,%d,%d,%d,%d", TClosedFile::SaveState(), FLeftColumn, FTopLine, FCursorColumn, FCursorLine);
}

bool TClosedView::CaptureView(TEditBuffer*) {
    // TODO(editor-core): take the four positions from the buffer's first view.
    return false;
}

bool TClosedView::RestoreView(TEditBuffer*) const {
    // TODO(editor-core): in FindTopEditView, set the top line, the cursor (within the text) and the left column; clamp.
    return false;
}

}  // namespace tavrin
