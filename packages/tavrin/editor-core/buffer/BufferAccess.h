#pragma once

#include <atomic>

#include "base/Streams.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/buffer/WrittenBuffer.h"
#include "tavrin/editor-core/kernel/EK.h"

/// The ways to a buffer's text that need no page. TEditBuffer makes them.
namespace tavrin {

/// Rises whenever a buffer's text changes or a buffer ends.
extern std::atomic<int> BufferModificationCount;

/// Throws when the text is read-only; the message names the file.
void CheckWritable(const TEkView& view, std::string_view fileName);

/// Serves any thread, and throws EAbort once any buffer has changed or ended.
class TEditReader : public IOTAEditReader, public IReader {
public:
    explicit TEditReader(const TEkView& view);

    std::string GetText(int position, int count) override;
    std::optional<int64_t> TextSize() override;
    /// On the main thread, which alone changes a buffer, the text is joined into one block where it is not; another
    /// thread shares it only where it is in one already.
    std::shared_ptr<const std::string> SharedText() override;
    /// On any thread, only where the text is in one block already.
    std::shared_ptr<const std::string> SharedBlock() override;
    /// On any thread; the buffer is locked during the visit, so `visit` neither waits nor reads the buffer again.
    bool VisitText(const std::function<void(std::string_view piece)>& visit) override;

private:
    std::weak_ptr<TEditorBuffer> FText;
    int FModificationCount;
};

/// The module and the pages hear of its changes when it is released. It throws for a read-only buffer, and does
/// nothing once its buffer has ended.
class TEditWriter : public IOTAEditWriter, public IWriter {
public:
    TEditWriter(IWrittenBuffer& buffer, bool undoable);

    void CopyTo(int position) override;
    void DeleteTo(int position) override;
    void Insert(std::string_view text) override;
    /// Insert, the text keeping its own line ends.
    void InsertWithItsLineEnds(std::string_view text);
    int Position() override { return static_cast<int>(FEdFile.Pos); }
    TOTACharPos GetCurrentPos() override { return {FEdFile.CharPos.LineNum, FEdFile.CharPos.Index}; }

private:
    void BeforeDestruction() override;
    void Put(std::string_view text, bool keepLineBreaks);
    bool Edit(const std::function<bool(TEkView&)>& edit);
    void KeepRowsShown(TEkView& view);

    TWeak<IWrittenBuffer> FBuffer;
    bool FUndoable;
    bool FChanged = false;
    /// In the changed text.
    TEdFile FEdFile;
    /// In the text as it was.
    int FFilePos = 0;
    /// How many rows of text each view of the buffer showed before the first change.
    std::vector<std::pair<const TEkView*, int>> FShownRows;
};

/// The text as a stream that can only be read, on any thread. It throws EAbort once that text has changed.
class TEditorStream : public TStream {
public:
    TEditorStream(const TEkView& view, bool needUtf8Bom);

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view bytes) override;
    int64_t Position() const override { return FPosition; }
    void Seek(int64_t position) override { FPosition = std::clamp<int64_t>(position, 0, FSize); }
    int64_t Size() const override { return FSize; }

private:
    std::weak_ptr<TEditorBuffer> FText;
    std::string_view FPreamble;
    uint64_t FRevision;
    int64_t FSize;
    int64_t FPosition = 0;
};

}  // namespace tavrin
