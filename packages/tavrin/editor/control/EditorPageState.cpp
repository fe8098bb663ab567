/*
 * Reads its answers afresh from the engine view that the page has at the moment of the call and
 * keeps nothing between calls, so they follow the caret and the text. A missing view gives 0, an
 * empty text or a default value; Insert leaves that test to CanEditPage. A line's text comes
 * either whole or cut to the cells of the window.
 */
#include "tavrin/editor/control/EditorPageState.h"

#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdProcs.h"

namespace tavrin {

int TEditorPageState::CaretX() const {
    TEkView* view = FPage.EkView();
    return view ? view->Cursor.Col : 0;
}

int TEditorPageState::CaretY() const {
    TEkView* view = FPage.EkView();
    return view ? view->Cursor.LineNum : 0;
}

int TEditorPageState::CharXIndex() const {
    TEkView* view = FPage.EkView();
    return view ? queries::Caret(*view).Index : 0;
}

int TEditorPageState::LineCount() const {
    TEkView* view = FPage.EkView();
    return view ? view->Editor->NLines : 0;
}

int TEditorPageState::LinesInWindow() const {
    TEkView* view = FPage.EkView();
    return view ? view->VisibleLines : 0;
}

int TEditorPageState::TopLine() const {
    TEkView* view = FPage.EkView();
    return view ? view->WinTopLine : 0;
}

std::string TEditorPageState::TextAtLine(int line) const {
    TPaintContext context;
    if (TEkView* view = FPage.EkView(); view && view->Editor->Text().HasLine(line))
        GetLineContents(*view, line, context, false);
    return context.Buf;
}

TShownText TEditorPageState::ShownTextAtLine(int line) const {
    TEkView* view = FPage.EkView();
    if (!view || !view->Editor->Text().HasLine(line))
        return {};
    TPaintContext context;
    // Bounds the work by cells: with WinLeftCol 41 and WinWidth 80 the range is 41 to 121. The
    // kernel reports the columns left out before the text, so 40 skipped make FirstCol 41, and
    // none make it 1.
    context.FirstCell = view->WinLeftCol;
    context.LastCell = view->WinLeftCol + view->WinWidth;
    EditKernel().EkGetLineContents(*view, line, context, false);
    return {std::move(context.Buf), context.SkippedCols + 1};
}

bool TEditorPageState::Modified() const {
    TEkView* view = FPage.EkView();
    return view && view->Editor->ModifyFlags.Has(TModifyFlag::Modified);
}

TInsertState TEditorPageState::Insert() const {
    // Has to come first: the view is dereferenced below without a test of its own.
    if (!CanEditPage(FPage))
        return TInsertState::ReadOnly;
    return FPage.EkView()->Editor->Has(TEdMode::InsertMode) ? TInsertState::Insert : TInsertState::Overwrite;
}

TAttributeAtPos TEditorPageState::AttributeAtPos(TEdPos pos, bool reportMargin, bool allLineFlags) const {
    TEkView* view = FPage.EkView();
    return view ? GetAttributeAtPos(*view, pos, false, reportMargin, allLineFlags) : TAttributeAtPos();
}

TAttributeAtPos TEditorPageState::AttributeAtCursor(bool ignoreBlock, bool reportMargin, bool allLineFlags) const {
    TEkView* view = FPage.EkView();
    return view ? GetAttributeAtPos(*view, view->Cursor, ignoreBlock, reportMargin, allLineFlags) : TAttributeAtPos();
}

}  // namespace tavrin
