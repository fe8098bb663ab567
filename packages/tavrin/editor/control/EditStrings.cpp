/*
 * Presents a page's buffer as lines counted from 0, while the engine counts them from 1. The line
 * edits work out a character range and pass it to Replace, which runs it in the engine and then
 * has the page refreshed. Clear and SetText bypass that path and work on the whole buffer.
 */
#include "tavrin/editor/control/EditStrings.h"

#include "base/Streams.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {

int TEditStrings::Count() const {
    return FHost.Page.LineCount();
}

// Lets index equal Count, the place just past the last line, because Put and Insert append there.
void TEditStrings::CheckIndex(int index) const {
    if (!FHost.Page.EkView() || index < 0 || index > Count())
        throw EEditorError("Editor line index out of bounds");
}

std::string TEditStrings::Get(int index) const {
    CheckIndex(index);
    return FHost.TextAtLine(index + 1);
}

void TEditStrings::Put(int index, std::string_view line) {
    CheckIndex(index);
    if (index == Count())
        Add(line);
    else
        Replace({{0, index + 1}, FHost.Page.EkView()->Editor->Text().LineEnd(index + 1)}, line);
}

// Before an existing line the break follows the new text; at the end it comes first. With two
// lines, Insert(2, "c") adds "\nc", but in an empty text Insert(0, "a") adds no break.
void TEditStrings::Insert(int index, std::string_view line) {
    CheckIndex(index);
    const TCharPos start{0, index + 1}, end = FHost.Page.EkView()->Editor->Text().End();
    if (index < Count())
        Replace({start, start}, Concat({line, "\n"}));
    else
        Replace({end, end}, Concat({index > 0 ? "\n" : "", line}));
}

void TEditStrings::Delete(int index) {
    CheckIndex(index);
    const TTextStore& text = FHost.Page.EkView()->Editor->Text();
    if (index < Count() - 1)
        Replace({{0, index + 1}, {0, index + 2}}, "");
    else if (index == Count() - 1)
        Replace({index > 0 ? text.LineEnd(index) : TCharPos{0, 1}, text.End()}, "");
}

void TEditStrings::Replace(TCharRange range, std::string_view text) {
    EkEval(*FHost.Page.EkView(), {TReplaceRangeArgs{range, text}, TEdOp::EndMac}, ugGroupWithNone);
    Changed();
}

void TEditStrings::Clear() {
    if (Count() == 0)
        return;
    TEkView& view = *FHost.Page.EkView();
    ClearBuffer(view);
    ClearUndoBuffer(view);
    FixEd(view);
    Changed();
}

std::string TEditStrings::GetText() const {
    TMemoryStream stream;
    if (TEkView* view = FHost.Page.EkView())
        WriteToStream(*view, stream, FHost.Page.CurEditView()->GetPreserveLineEnds());
    return stream.TakeBytes();
}

void TEditStrings::SetText(std::string_view text) {
    if (!FHost.Page.EkView())
        return;
    FHost.CancelMouseActions();
    TMemoryStream stream{std::string(text)};
    ReadFromStream(*FHost.Page.EkView(), stream);
    Changed();
}

void TEditStrings::BeginUpdate() {
    ++FUpdateCount;
    FHost.Updating = true;
}

void TEditStrings::EndUpdate() {
    if (--FUpdateCount > 0)
        return;
    // Must be reset before Changed, since a refresh does nothing while the control is updating.
    FHost.Updating = false;
    if (TEkView* view = FHost.Page.EkView())
        ClearUndoBuffer(*view);
    Changed();
}

void TEditStrings::Changed() {
    FHost.Page.Refresh();
}

}  // namespace tavrin
