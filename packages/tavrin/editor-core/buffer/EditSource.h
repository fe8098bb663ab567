#pragma once

#include "base/NotifierList.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/BufferFace.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

class TEditBuffer;
class TEditView;
struct IEditWindow;

/// A buffer as plug-ins and code managers hold it, or the text of a page without a buffer. It may outlive either:
/// its questions then answer nothing and its commands do nothing.
class TEditSource : public IOTAEditBuffer,
                    public IOTABufferOptions,
                    public IOTAEditorContent,
                    public ISource,
                    public IShowSource,
                    public IImplementation,
                    public IBufferFace {
public:
    explicit TEditSource(TEditBuffer& buffer);
    explicit TEditSource(TEditView& freeAgent);

    TEditBuffer* GetEditBuffer() const { return FEditBuffer.Get(); }
    /// The text's size in bytes, for any thread; 0 once the text has ended.
    int64_t GetTextSize();
    TObject* GetInstance() override { return this; }

    // IBufferFace
    void Notify(void (IOTANotifier::*event)()) override;
    void ViewActivated(TEditView& view) override;
    void ViewNotification(TEditView& view, TOperation operation) override;
    void Close() override;

    // IOTAEditor
    int AddNotifier(Ref<IOTANotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    std::string GetFileName() override;
    bool GetModified() override { return GetIsModified(); }
    Ref<IOTAModule> GetModule() override;
    bool MarkModified() override;
    void Show() override;

    // IOTASourceEditor
    Ref<IOTAEditReader> CreateReader() override;
    Ref<IOTAEditWriter> CreateWriter() override;
    Ref<IOTAEditWriter> CreateUndoableWriter() override;
    int GetLinesInBuffer() override;
    int GetEditViewCount() override { return static_cast<int>(Views().size()); }
    Ref<IOTAEditView> GetEditView(int index) override;
    TOTACharPos GetBlockStart() override;
    void SetBlockStart(TOTACharPos value) override;
    TOTACharPos GetBlockAfter() override;
    void SetBlockAfter(TOTACharPos value) override;
    TOTABlockType GetBlockType() override;
    void SetBlockType(TOTABlockType value) override;
    bool GetBlockVisible() override;
    void SetBlockVisible(bool value) override;
    int GetSubViewCount() override;
    std::string GetSubViewIdentifier(int index) override;
    int GetSubViewIndex() override;
    void SwitchToView(int index) override;
    void SwitchToView(std::string_view identifier) override;

    // IOTAEditBuffer
    bool GetIsModified() override;
    bool GetIsReadOnly() override;
    void SetIsReadOnly(bool value) override;
    TTimeStamp GetCurrentDate() override;
    TTimeStamp GetInitialDate() override;
    Ref<IOTABufferOptions> GetBufferOptions() override { return this; }
    Ref<IOTAEditOptions> GetEditOptions() override;
    Ref<IOTAEditLineTracker> GetEditLineTracker() override;
    Ref<IOTAEditView> GetTopView() override;
    Ref<IOTAEditPosition> GetEditPosition() override;
    Ref<IOTAEditBlock> GetEditBlock() override;
    bool Undo() override;
    bool Redo() override;
    void ClearUndo() override;
    bool Print() override;

    // IOTABufferOptions
    bool GetOptionValue(TOTABufferOption option) override;
    void SetOptionValue(TOTABufferOption option, bool value) override;
    int GetLeftGutterWidth() override;
    void SetLeftGutterWidth(int value) override;
    int GetRightMargin() override;
    void SetRightMargin(int value) override;
    std::string GetTabStops() override;
    void SetTabStops(std::string_view value) override;
    int GetUndoLimit() override;
    void SetUndoLimit(int value) override;

    // IOTAEditorContent
    Ref<TStream> GetContent() override;
    void SetContent(TStream& content) override;
    TTimeStamp GetContentAge() override { return GetCurrentDate(); }
    void ResetDiskAge() override;

    // ISource
    Ref<IReader> GetReader() override;
    Ref<IWriter> GetWriter() override;
    Ref<IWriter> GetUndoableWriter() override;
    bool GetReadOnly() override { return GetIsReadOnly(); }
    std::string Indent(int count) override;
    void SaveTo(std::string_view fileName) override;
    void ShowSource(int position) override { ShowText(position, position); }
    void ShowText(int topPosition, int position) override;
    void ShowTextIndented(int topPosition, int position, int columns) override;

private:
    std::vector<TEditView*> Views() const;
    TEditView* TopView() const;
    /// The page, if it or its parent is the selected one of its window.
    TEditView* ShownView() const;
    void SetBlockEnd(TMarkerId end, TOTACharPos value);
    bool Reverse(void (*step)(TEkView&), bool TEditorBuffer::* available);
    void Repaint(bool full);

    TWeak<TEditBuffer> FEditBuffer;
    TWeak<TEditView> FEditView;
    /// Null once closed. Other threads use it only under the engine's lock.
    TEkView* FEkView;
    TNotifierList<IOTANotifier> FNotifiers;
    Ref<class TOTAEditLineTracker> FEditTracker;
};

/// The face of the buffer, made when first asked for, the same from then on.
TEditSource& EditSourceOf(TEditBuffer& buffer);
Ref<IOTAEditBuffer> SourceEditorOf(TEditBuffer& buffer);
Ref<ISource> SourceOf(TEditBuffer& buffer);
/// The face of the page's buffer, or a free agent's own.
Ref<IOTAEditBuffer> SourceEditorOf(TEditView& view);

/// A text line by line, counted from 0: that of a buffer's master view, or of a page. An index out of range throws,
/// and so does a change of a read-only text.
class TEditBufferStrings {
public:
    explicit TEditBufferStrings(TEkView& view) : FView(view) {}

    int Count() const { return FView.Editor->NLines; }
    std::string Get(int index) const;
    void Put(int index, std::string_view line);
    /// At Count, it appends.
    void Insert(int index, std::string_view line);
    void Add(std::string_view line) { Insert(Count(), line); }
    void Delete(int index);

    std::string GetText() const;
    /// These two empty the undo history.
    void SetText(std::string_view text);
    void Clear() { SetText({}); }

    /// Between these nothing is repainted; the last EndUpdate also empties the undo history.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

private:
    void Replace(TCharRange range, std::string_view text);
    void Changed();

    TEkView& FView;
    int FUpdating = 0;
};

}  // namespace tavrin
