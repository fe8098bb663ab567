#include "tavrin/editor-core/buffer/BufferAccess.h"

#include "base/Encodings.h"
#include "base/Format.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {
namespace {

/// Null for the text of a page without a buffer.
TEditBuffer* BufferOf(const TEkView& view) {
    return static_cast<TEditBuffer*>(view.Editor->EditorData);
}

void CheckReadOnly(const TEkView& view) {
    if (view.Editor->LockRefCount > 0)
        throw Exception(
            Format("The edit buffer of '%s' is marked read-only", BufferOf(view) ? BufferOf(view)->FileName() : ""));
}

void CheckIndex(int index, int limit) {
    if (index < 0 || index > limit)
        throw Exception("Editor line index out of bounds");
}

}  // namespace

TEditReader::TEditReader(const TEkView& view) : FText(view.Editor), FModificationCount(BufferModificationCount) {}

std::string TEditReader::GetText(int position, int count) {
    const std::scoped_lock engine(EkCriticalSection);
    const auto buffer = FText.lock();
    if (!buffer || FModificationCount != BufferModificationCount)
        throw EAbort();
    const TTextStore& text = buffer->Text();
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

TEditWriter::TEditWriter(TEditBuffer& buffer, bool undoable) : FBuffer(&buffer), FUndoable(undoable) {}

void TEditWriter::BeforeDestruction() {
    if (!FBuffer || !FChanged)
        return;
    TEkView& view = FBuffer->GetEkView();
    if (FUndoable)
        StopPlayback(view);
    EndMac(view);
    ClampViews(view);
    FBuffer->ReportChanges();
    if (FBuffer)
        FBuffer->UpdateViews(false);
}

void TEditWriter::CopyTo(int position) {
    if (FBuffer && position > FFilePos)
        SeekTo(FBuffer->GetEkView(), FEdFile, position - std::exchange(FFilePos, position), TSeekOrigin::Current);
}

void TEditWriter::DeleteTo(int position) {
    if (!FBuffer)
        return;
    CheckReadOnly(FBuffer->GetEkView());
    const int64_t count = std::min(int64_t{position} - FFilePos, FBuffer->GetEditorFileSize() - FEdFile.Pos);
    if (count > 0 && Edit([&](TEkView& view) { return tavrin::DeleteTo(view, FEdFile, count); }))
        FFilePos = position;
}

void TEditWriter::Insert(std::string_view text) {
    if (!FBuffer || text.empty())
        return;
    CheckReadOnly(FBuffer->GetEkView());
    Edit([&](TEkView& view) { return InsertAt(view, FEdFile, text); });
    HideUnhideBlock(FBuffer->GetEkView(), false, false);
}

bool TEditWriter::Edit(const std::function<bool(TEkView&)>& edit) {
    TEkView& view = FBuffer->GetEkView();
    if (!std::exchange(FChanged, true)) {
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
    size_t copied = FPosition < std::ssize(FPreamble) ? FPreamble.copy(dest, count, FPosition) : 0;
    TEdFile file{.Pos = std::max<int64_t>(FPosition - std::ssize(FPreamble), 0)};
    copied += text->Read(file, dest + copied, count - copied);
    FPosition += static_cast<int64_t>(copied);
    return copied;
}

void TEditorStream::Write(std::string_view) {
    throw EStreamError("The editor's stream cannot be written");
}

std::string TEditBufferStrings::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return GetLineText(FView, index + 1);
}

void TEditBufferStrings::Put(int index, std::string_view line) {
    CheckIndex(index, Count());
    if (index == Count())
        return Add(line);
    Replace({{0, index + 1}, FView.Editor->Text().LineEnd(index + 1)}, line);
}

void TEditBufferStrings::Insert(int index, std::string_view line) {
    CheckIndex(index, Count());
    const TCharPos start{0, index + 1}, end = FView.Editor->Text().End();
    if (index < Count())
        Replace({start, start}, Concat({line, "\n"}));
    else
        Replace({end, end}, Concat({index > 0 ? "\n" : "", line}));
}

void TEditBufferStrings::Delete(int index) {
    CheckIndex(index, Count() - 1);
    const TTextStore& text = FView.Editor->Text();
    if (index < Count() - 1)
        Replace({{0, index + 1}, {0, index + 2}}, {});
    else
        Replace({index > 0 ? text.LineEnd(index) : TCharPos{0, 1}, text.End()}, {});
}

std::string TEditBufferStrings::GetText() const {
    TMemoryStream stream;
    WriteToStream(FView, stream, !BufferOf(FView) || BufferOf(FView)->PreserveLineEnds);
    return stream.TakeBytes();
}

void TEditBufferStrings::SetText(std::string_view text) {
    CheckReadOnly(FView);
    if (TEditBuffer* buffer = BufferOf(FView))
        buffer->CancelViewMouseActions();
    TMemoryStream stream{std::string(text)};
    ReadFromStream(FView, stream);
    MarkBufferModified(FView);
    Changed();
}

void TEditBufferStrings::EndUpdate() {
    if (--FUpdating > 0)
        return;
    ClearUndoBuffer(FView);
    Changed();
}

void TEditBufferStrings::Replace(TCharRange range, std::string_view text) {
    CheckReadOnly(FView);
    EkEval(FView, {TEdOp::EndMac, TReplaceRangeArgs{range, text}, TEdOp::EndMac});
    Changed();
}

void TEditBufferStrings::Changed() {
    if (FUpdating > 0)
        return;
    RefreshEditors(FView);
    if (TEditBuffer* buffer = BufferOf(FView))
        buffer->ReportChanges();
}

}  // namespace tavrin
