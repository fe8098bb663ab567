/*
 * Gives access to a buffer's text without a page: by reading, by writing and as a stream. Readers
 * and streams hold the text weakly and, under the engine's lock, compare a counter taken when they
 * were made, so a stale one throws EAbort. A writer runs forward through the text: CopyTo skips,
 * DeleteTo removes, the inserts add, and its changes go through Edit. The first change notes what
 * the pages show; the release restores their rows and reports everything at once.
 */
#include "tavrin/editor-core/buffer/BufferAccess.h"

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorTypes.h"

namespace tavrin {

std::atomic<int> BufferModificationCount;

void CheckWritable(const TEkView& view, std::string_view fileName) {
    if (view.Editor->LockRefCount > 0)
        throw Exception(Format("The edit buffer of '%s' is marked read-only", fileName));
}

TEditReader::TEditReader(const TEkView& view) : FText(view.Editor), FModificationCount(BufferModificationCount) {}

std::string TEditReader::GetText(int position, int count) {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    const TTextStore& text = buffer->Text();
    // Both ends are brought into the text, and the 64-bit start keeps the sum from overflowing. In
    // a text of 10 bytes, position 8 with count 5 gives the 2 bytes from 8 to 10; a negative count
    // gives none.
    const int64_t start = std::clamp<int64_t>(position, 0, text.Size());
    return text.Bytes(start, std::clamp(start + count, start, text.Size()));
}

std::optional<int64_t> TEditReader::TextSize() {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    return buffer->Text().Size();
}

std::shared_ptr<const std::string> TEditReader::SharedText() {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    return IsMainThread() ? buffer->JoinedText() : buffer->Text().Whole();
}

std::shared_ptr<const std::string> TEditReader::SharedBlock() {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    return buffer->Text().Whole();
}

bool TEditReader::VisitText(const std::function<void(std::string_view piece)>& visit) {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    const TTextStore& text = buffer->Text();
    text.Write(0, text.Size(), visit);
    return true;
}

TEditWriter::TEditWriter(IWrittenBuffer& buffer, bool undoable) : FBuffer(&buffer), FUndoable(undoable) {}

void TEditWriter::BeforeDestruction() {
    if (!FBuffer || !FChanged)
        return;
    TEkView& view = FBuffer->WrittenView();
    if (FUndoable)
        StopPlayback(view);
    EndMac(view);
    KeepRowsShown(view);
    FBuffer->ReportWrittenChanges();
    // FBuffer is weak and a listener may end the buffer during the report, so it is tested again;
    // `view` must not be used after the report.
    if (FBuffer)
        FBuffer->UpdateWrittenViews();
}

void TEditWriter::KeepRowsShown(TEkView& view) {
    // Lines that went below a page's top would leave it showing the unit's last lines alone, as if the user had
    // scrolled there: a page that shows fewer rows of text than it did goes back until its last full row shows the
    // last line, or its top shows the first.
    const int last = view.Editor->LastLine();
    view.ForEachInRing([&](TEkView& each) {
        const auto shown = std::ranges::find(FShownRows, &each, &std::pair<const TEkView*, int>::first);
        if (shown == FShownRows.end() || last - each.WinTopLine + 1 >= shown->second)
            return;
        each.WinTopLine = std::clamp(last - std::max(each.WinLength - 1, 1) + 1, 1, each.WinTopLine);
        each.ScrollRangeChanged = true;
        each.MarkAllDirty();
    });
}

void TEditWriter::CopyTo(int position) {
    if (!FBuffer)
        return;
    // A position taken in a text that a run goes on changing would no longer be where the writer meant.
    FBuffer->EndPendingEdits();
    // There is no way back: a position at or before FFilePos does nothing. From 10, CopyTo(25)
    // seeks 15 bytes on from where FEdFile stands in the changed text.
    if (position > FFilePos)
        SeekTo(FBuffer->WrittenView(), FEdFile, position - std::exchange(FFilePos, position), TSeekOrigin::Current);
}

void TEditWriter::DeleteTo(int position) {
    if (!FBuffer)
        return;
    FBuffer->EndPendingEdits();
    TEkView& view = FBuffer->WrittenView();
    CheckWritable(view, FBuffer->WrittenFileName());
    int64_t size;
    {
        const std::scoped_lock engine(EkCriticalSection);
        size = view.Editor->Text().Size();
    }
    // Insertions drive the two positions apart, so the count is measured in the old text and
    // limited by what is left of the new one. With FFilePos 10, FEdFile.Pos 12, a size of 20 and
    // position 30 it is min(20, 8) = 8.
    const int64_t count = std::min(int64_t{position} - FFilePos, size - FEdFile.Pos);
    if (count > 0 && Edit([&](TEkView& view) { return tavrin::DeleteTo(view, FEdFile, count); }))
        FFilePos = position;
}

void TEditWriter::Insert(std::string_view text) {
    Put(text, false);
}

void TEditWriter::InsertWithItsLineEnds(std::string_view text) {
    Put(text, true);
}

// FFilePos stays, since inserted text has no place in the old text. The read-only check comes
// before Edit, so a refused insertion leaves FChanged unset.
void TEditWriter::Put(std::string_view text, bool keepLineBreaks) {
    if (!FBuffer || text.empty())
        return;
    FBuffer->EndPendingEdits();
    CheckWritable(FBuffer->WrittenView(), FBuffer->WrittenFileName());
    Edit([&](TEkView& view) { return InsertAt(view, FEdFile, text, keepLineBreaks); });
    HideUnhideBlock(FBuffer->WrittenView(), false, false);
}

bool TEditWriter::Edit(const std::function<bool(TEkView&)>& edit) {
    TEkView& view = FBuffer->WrittenView();
    // Done for the first change alone, and before it, as KeepRowsShown compares with these rows at
    // the release. With 100 lines, a top of 95 and a WinLength of 20, a page shows 6.
    if (!std::exchange(FChanged, true)) {
        const int last = view.Editor->LastLine();
        view.ForEachInRing([&](TEkView& each) {
            FShownRows.emplace_back(&each, std::clamp(last - each.WinTopLine + 1, 1, std::max(each.WinLength, 1)));
        });
        EndMac(view);
        if (FUndoable)
            StartPlayback(view);
    }
    const TScopedEdModes modes(view, FUndoable ? TEdModes{} : TEdMode::Quiet, FUndoable ? TEdMode::Quiet : TEdModes{});
    return edit(view);
}

TEditorStream::TEditorStream(const TEkView& view, bool needUtf8Bom)
    : FText(view.Editor), FPreamble(needUtf8Bom ? Preamble(TEncoding::Utf8) : "") {
    if (!view.Editor)
        throw EEditorError("Unable to open editor for reading");
    const std::scoped_lock engine(EkCriticalSection);
    FRevision = view.Editor->Revision();
    FSize = std::ssize(FPreamble) + view.Editor->Text().Size();
}

size_t TEditorStream::Read(void* buffer, size_t count) {
    const std::scoped_lock engine(EkCriticalSection);
    const auto text = FText.lock();
    if (!text || text->Revision() != FRevision)
        throw EAbort();
    auto* dest = static_cast<char*>(buffer);
    // Positions count the preamble first. With one of 3 bytes, a read of 10 at position 1 copies
    // its last 2 bytes, then asks the text for 8 from its byte 0.
    size_t copied = FPosition < std::ssize(FPreamble) ? FPreamble.copy(dest, count, FPosition) : 0;
    TEdFile file{.Pos = std::max<int64_t>(FPosition - std::ssize(FPreamble), 0)};
    copied += text->Read(file, dest + copied, count - copied);
    FPosition += static_cast<int64_t>(copied);
    return copied;
}

void TEditorStream::Write(std::string_view) {
    throw EStreamError("The editor's stream cannot be written");
}

}  // namespace tavrin
