/*
 * Carries out the block commands of an editor control by calling the engine on the view of its
 * current page. Most commands go through WithView, which skips the work without a view and
 * refreshes the control after it; those that change text go through Edit, which first refuses a
 * read-only control. Pasting takes its own path, because the clipboard's text may arrive after the
 * call has returned.
 */
#include "tavrin/editor/control/EditorBlock.h"

#include "base/Streams.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {
namespace {

int64_t PackedBlockEnd(const TEkView* view, TMarkerId marker) {
    if (!view || !BlockIsMarked(*view))
        return 0;
    const TCharPos pos = GetMarkerPos(*view, marker);
    return int64_t{pos.LineNum} * 0x10000 + std::min(pos.Index, 0xFFFF);
}

}  // namespace

void TEditorBlock::WithView(const std::function<void(TEkView&)>& work) {
    if (TEkView* view = FControl.EkView()) {
        work(*view);
        FControl.Refresh();
    }
}

void TEditorBlock::Edit(const std::function<void(TEkView&)>& work) {
    if (!FControl.ReadOnly())
        WithView(work);
}

void TEditorBlock::Copy() {
    WithView(ClipCopy);
}

// Copies first, as Clear takes away the text that Copy reads. In a read-only control Clear does
// nothing, so Cut then only copies.
void TEditorBlock::Cut() {
    if (FControl.EkView() && BlockIsMarked(*FControl.EkView())) {
        Copy();
        Clear();
    }
}

void TEditorBlock::Paste() {
    if (TEditView* page = FControl.CurEditView(); page && FControl.EkView() && !FControl.ReadOnly())
        PasteInto(*page);
}

void TEditorBlock::Append() {
    if (TEditView* page = FControl.CurEditView(); page && FControl.EkView() && BlockIsMarked(*FControl.EkView()))
        ClipAppend(page->EkView, *page);
}

// Runs as a single undo group, so that one undo brings the whole block back.
void TEditorBlock::Clear() {
    Edit([](TEkView& view) {
        EkEval(view,
               {TEdOp::StartUndoGroup, TEdOp::InvalidateMatch, TDeleteBlockArgs{}, TEdOp::FixScreenPos, TEdOp::EndMac},
               ugGroupWithDataChangeDelete);
    });
}

void TEditorBlock::SelectAll() {
    if (FControl.LineCount() == 0)
        return;
    WithView([](TEkView& view) {
        EndCursor(view);
        SetBlockDescription(view, {TBlockType::NonInclusive, {false, {0, 1}, view.Editor->Text().End()}});
        EndMac(view);
    });
}

void TEditorBlock::Hide() {
    WithView(HideBlock);
}

int64_t TEditorBlock::Begin() const {
    return PackedBlockEnd(FControl.EkView(), BlockStartMarker);
}

int64_t TEditorBlock::After() const {
    return PackedBlockEnd(FControl.EkView(), BlockEndMarker);
}

size_t TEditorBlock::Size() const {
    return FControl.EkView() ? TextBlockSize(*FControl.EkView()) : 0;
}

std::string TEditorBlock::Text() const {
    TEkView* view = FControl.EkView();
    return view ? WriteBlockToString(*view, FControl.CurEditView()->GetPreserveLineEnds()) : "";
}

void TEditorBlock::ReadFromStream(TStream& stream) {
    Edit([&](TEkView& view) {
        // The exception also leaves WithView, so the refresh after the work is skipped when
        // loading fails.
        if (!InsertFromStream(view, stream, true))
            throw EEditorError("Cannot load file");
        CenterFixEd(view);
    });
}

void TEditorBlock::WriteToStream(TStream& stream) const {
    stream.Write(Text());
}

void TEditorBlock::InsertString(TStream& stream) {
    Edit([&](TEkView& view) { InsertFromStream(view, stream, true); });
}

// The answer may come when the page is gone or its control shows another page. The callback
// therefore holds the page weakly and looks up the control anew, and it does nothing unless that
// control still shows this page.
void PasteInto(TEditView& page) {
    ClipPaste(page.EkView, page, [page = TWeak<TEditView>(&page)](TPasteEnd end) {
        IEditControl* control = page ? page->Editor.Get() : nullptr;
        if (!control || control->GetEditView() != page.Get())
            return;
        if (end == TPasteEnd::Pasted) {
            control->EdRefresh(false);
            control->UpdateStatus();
        } else if (end == TPasteEnd::Dropped) {
            control->SayInStatus(
                "Nothing was pasted: the text or the caret changed before the clipboard's contents came");
        } else if (end == TPasteEnd::NoAnswer) {
            control->SayInStatus("Nothing was pasted: the program that holds the clipboard did not answer");
        }
    });
}

}  // namespace tavrin
