#include "tavrin/editor-core/kernel/EdTransfer.h"

#include <memory>
#include <optional>

#include "base/Streams.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/Utf8.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"

namespace tavrin {
namespace {

constexpr size_t AppendLimit = 4 << 20;
constexpr size_t WriteSize = 256 << 10;

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

TBlockType ClipboardBlockType() {
    std::string type = ClipboardData(BlockTypeFormat).value_or("");
    bool valid = !type.empty() && static_cast<TBlockType>(type.front()) <= TBlockType::NonInclusive;
    return valid ? static_cast<TBlockType>(type.front()) : TBlockType::NonInclusive;
}

/// Gathers the engine's many small pieces into few writes.
void WriteBuffered(TStream& stream, const std::function<void(const TEkWriteProc&)>& produce) {
    std::string pending;
    produce([&](std::string_view bytes) {
        pending += bytes;
        if (pending.size() >= WriteSize) {
            stream.Write(pending);
            pending.clear();
        }
    });
    stream.Write(pending);
}

/// From this size on a transfer may take long enough for the wait cursor to be seen; a smaller one ends before the
/// cursor could show, and setting it would cost more than the transfer, the first time above all, when the cursor
/// is read from its theme (a first save waited for that).
constexpr int64_t LargeTransferBytes = 4 << 20;
constexpr int LargeTransferLines = 100'000;

/// Runs a transfer, `large` or not. If it fails, the error says what was tried and then why it failed.
void Transfer(std::string_view failure, bool large, const std::function<void()>& work) {
    std::optional<TWaitCursor> wait;
    if (large)
        wait.emplace();
    try {
        work();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        throw EEditorError(Concat({failure, "\n", error.what()}));
    }
}

}  // namespace

void ClipCopy(TEkView& view) {
    if (!BlockIsMarked(view))
        return;
    TWaitCursor wait;
    std::string type(1, static_cast<char>(GetBlockType(view)));
    SetClipboardText(WriteBlockToString(view), {{std::string(BlockTypeFormat), type}});
}

void ClipAppend(TEkView& view, const TObject& owner) {
    if (!ClipboardHasText())
        return ClipCopy(view);
    // The block is taken as it is now; the clipboard's text may come later, and without text the block is copied.
    // What was copied meanwhile is newer than both and stays.
    ReadClipboard("", &owner,
                  [block = WriteBlockToString(view), type = std::string(1, static_cast<char>(GetBlockType(view))),
                   generation = ClipboardGeneration()](TClipboardRead read, const std::string& text) {
                      if (ClipboardGeneration() != generation)
                          return;
                      if (read == TClipboardRead::Absent)
                          SetClipboardText(block, {{std::string(BlockTypeFormat), type}});
                      else if (read == TClipboardRead::Read && text.size() + block.size() < AppendLimit)
                          SetClipboardText(text + block);
                  });
}

namespace {

/// The text as the caret's buffer takes it, replacing a block that typing would replace, as one undo step.
TPasteEnd PasteText(TEkView& view, std::string_view clipboardText, TBlockType type) {
    TEditorBuffer& buffer = *view.Editor;
    const std::string text(UpToNul(clipboardText));
    if (buffer.LockRefCount != 0)
        return TPasteEnd::Refused;
    // Asked before the block goes, so that a refused paste loses nothing.
    if (text.empty() || (buffer.OnQueryEdit && !buffer.OnQueryEdit(TQueryEdit::InsertText, text)))
        return TPasteEnd::Refused;
    TWaitCursor wait;
    bool persistent = buffer.Has(TEdMode::PersistentBlocks);
    TEdCmd clear = TEdOp::NullCmd;
    if (!persistent && buffer.Has(TEdMode::OverwriteBlocks))
        clear = TDeleteBlockArgs{};
    TBlockType ownType = buffer.BlockType;
    TEdResult result =
        EkEval(view, {clear, TSetBlockTypeArgs{type}, TInsertBufferArgs{text}, TEdOp::HighlightBlock}, ugGroupWithNone);
    // A block that stays marked needs the type that it came with.
    if (result != TEdResult::Ok || !persistent)
        SetBlockType(view, ownType);
    if (result == TEdResult::Ok && !persistent)
        EkEval(view,
               {TFixedMarkOpArgs{TMarkOp::SetBlockBeg}, TFixedMarkOpArgs{TMarkOp::SetBlockEnd}, TEdOp::HideBlock});
    EkEval(view, {TEdOp::InvalidateMatch, TEdOp::FixScreenPos, TEdOp::EndMac});
    return result == TEdResult::Ok ? TPasteEnd::Pasted : TPasteEnd::Refused;
}

}  // namespace

void ClipPaste(TEkView& view, const TObject& owner, TPasteDone done) {
    if (!ClipboardHasText() || view.Editor->LockRefCount != 0)
        return;
    // What the paste was asked on: another program's text comes later, and is pasted only where the user still is.
    const std::weak_ptr<TEditorBuffer> buffer = view.Editor;
    const uint64_t revision = view.Editor->Revision();
    const TEdPos caret = view.Cursor;
    const auto returned = std::make_shared<bool>(false);
    ReadClipboard("", &owner,
                  [&view, returned, buffer, revision, caret, done = std::move(done)](TClipboardRead read,
                                                                                     const std::string& text) {
                      // Our own text comes before ReadClipboard returns, with the block's type beside it.
                      const bool atOnce = !*returned;
                      TPasteEnd end = TPasteEnd::Refused;
                      if (read == TClipboardRead::NoAnswer)
                          end = TPasteEnd::NoAnswer;
                      else if (!atOnce && (!view.Editor || buffer.lock() != view.Editor ||
                                           view.Editor->Revision() != revision || view.Cursor != caret))
                          end = TPasteEnd::Dropped;
                      else if (read == TClipboardRead::Read)
                          end = PasteText(view, text, atOnce ? ClipboardBlockType() : TBlockType::NonInclusive);
                      if (done)
                          done(end);
                  });
    *returned = true;
}

void ReadFromStream(TEkView& view, TStream& stream) {
    TEkReadProc read = [&](char* buffer, size_t size) { return stream.Read(buffer, size); };
    Transfer("Cannot load file", stream.Size() >= LargeTransferBytes, [&] { EkEval(view, {TReadBufferArgs{&read}}); });
}

void AdoptText(TEkView& view, TTextStore text) {
    Transfer("Cannot load file", text.LineCount() >= LargeTransferLines,
             [&] { EkEval(view, {TReadBufferArgs{nullptr, &text}}); });
}

void WriteToStream(TEkView& view, TStream& stream, bool preserveEnds) {
    std::lock_guard lock(EkCriticalSection);
    Transfer("Cannot save file", view.Editor->LastLine() >= LargeTransferLines, [&] {
        WriteBuffered(stream,
                      [&](const TEkWriteProc& write) { queries::WriteText(*view.Editor, preserveEnds, write); });
    });
}

std::optional<TTextSnapshot> TextSnapshot(const TEkView& view, bool preserveEnds) {
    if (!preserveEnds)
        return std::nullopt;
    std::lock_guard lock(EkCriticalSection);
    return view.Editor ? std::optional(view.Editor->Text().Snapshot()) : std::nullopt;
}

bool WriteBlockToStream(const TEkView& view, TStream& stream, bool preserveEnds) {
    try {
        WriteBuffered(stream,
                      [&](const TEkWriteProc& write) { queries::WriteBlock(*view.Editor, preserveEnds, write); });
    } catch (const Exception&) {
        return false;
    }
    return BlockIsMarked(view);
}

std::string WriteBlockToString(const TEkView& view, bool preserveEnds) {
    std::string text;
    queries::WriteBlock(*view.Editor, preserveEnds, [&](std::string_view bytes) { text += bytes; });
    return text;
}

size_t TextBlockSize(const TEkView& view, bool preserveEnds) {
    size_t size = 0;
    queries::WriteBlock(*view.Editor, preserveEnds, [&](std::string_view bytes) { size += bytes.size(); });
    return size;
}

std::string ReadTextBlock(const TEkView& view, size_t size) {
    std::string text;
    queries::WriteBlock(*view.Editor, true,
                        [&](std::string_view bytes) { text += bytes.substr(0, size - text.size()); });
    return text;
}

bool InsertFromStream(TEkView& view, TStream& stream, bool endMac) {
    std::string bytes = stream.ReadToEnd();
    TEdResult result = EkEval(view, {TEdOp::InvalidateMatch, TInsertBufferArgs{UpToNul(bytes)}, TEdOp::HighlightBlock},
                              ugGroupWithNone);
    if (endMac)
        EndMac(view);
    return result == TEdResult::Ok;
}

void InsertAtCursor(TEkView& view, std::string_view text) {
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::InvalidateMatch, TUIInsertTextArgs{.Str = text, .AsTyped = false}},
           ugGroupWithDataChangeAdd);
}

void InsertBlock(TEkView& view, std::string_view text, TUndoGroup group) {
    EkEval(view, {TUIInsertTextArgs{.Str = text, .AsTyped = false}, TEdOp::HideBlock}, group);
}

void InsertString(TEkView& view, std::string_view text) {
    EkEval(view, {TUIInsertTextArgs{text}, TEdOp::EndMac}, ugGroupWithDataChangeAdd);
}

void InsertLiteral(TEkView& view, char32_t code) {
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::InvalidateMatch, TLiteralCharArgs{EncodeUtf8(code)}, TEdOp::EndMac},
           ugGroupWithDataChangeAdd);
    DoScreenFix(view);
}

void InsertTextAtTop(TEkView& view, std::string_view text) {
    EkEval(view, {TEdOp::StartUndoGroup, TEdOp::HomeCursor, TUIInsertTextArgs{text}, TEdOp::EndMac},
           ugGroupWithDataChangeAdd);
}

}  // namespace tavrin
