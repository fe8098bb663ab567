#include "tavrin/projects/history/ClosedView.h"

#include "base/Format.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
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

TEditView* TClosedView::CaptureView(TEditBuffer* buffer) {
    if (!buffer || buffer->Views().empty())
        return nullptr;
    TEditView* view = buffer->Views().front();
    FLeftColumn = view->EkView.WinLeftCol;
    FTopLine = view->EkView.WinTopLine;
    FCursorColumn = view->EkView.Cursor.Col;
    FCursorLine = view->EkView.Cursor.LineNum;
    return view;
}

TEditView* TClosedView::RestoreView(TEditBuffer* buffer) const {
    TEditView* view = buffer ? FindTopEditView(buffer) : nullptr;
    if (view)
        MovePage(*view, {.Cursor = {.Col = FCursorColumn, .LineNum = FCursorLine},
                         .TopLine = FTopLine,
                         .LeftCol = FLeftColumn});
    return view;
}

}  // namespace tavrin
