#pragma once

#include "base/DateTime.h"
#include "plugin-api/CharPos.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Notifier.h"

inline namespace tessel {
class TStream;
}

/// An open text file, as plug-ins see it. The text is UTF-8, and positions are byte offsets from 0.
inline namespace dravel {

struct IOTAEditBlock;
struct IOTAEditBuffer;
struct IOTAEditOptions;
struct IOTAEditPosition;
struct IOTAEditView;

/// Serves any thread. Once any open text has changed it throws EAbort, and a new reader is needed.
struct IOTAEditReader : virtual IInterface {
    /// Up to `count` bytes; empty at the end of the text.
    virtual std::string GetText(int position, int count) = 0;
};

/// One pass over the text, with positions as they were before its first change. Listeners hear of the changes when
/// the writer is released.
struct IOTAEditWriter : virtual IInterface {
    virtual void CopyTo(int position) = 0;
    virtual void DeleteTo(int position) = 0;
    virtual void Insert(std::string_view text) = 0;
    /// Both tell where the writer stands in the changed text.
    virtual int Position() = 0;
    virtual TOTACharPos GetCurrentPos() = 0;
};

enum class TOperation { Insert, Remove };

struct IOTAEditorNotifier : virtual IOTANotifier {
    virtual void ViewNotification(const Ref<IOTAEditView>& /*view*/, TOperation) {}
    virtual void ViewActivated(const Ref<IOTAEditView>& /*view*/) {}
};

enum class TOTABlockType { Inclusive, Line, Column, NonInclusive, Unknown };

struct IOTASourceEditor : virtual IOTAEditor {
    virtual Ref<IOTAEditReader> CreateReader() = 0;
    /// Its changes empty the undo history.
    virtual Ref<IOTAEditWriter> CreateWriter() = 0;
    /// Its whole pass is one step of undo.
    virtual Ref<IOTAEditWriter> CreateUndoableWriter() = 0;
    virtual int GetLinesInBuffer() = 0;

    virtual int GetEditViewCount() = 0;
    virtual Ref<IOTAEditView> GetEditView(int index) = 0;

    virtual TOTACharPos GetBlockStart() = 0;
    virtual void SetBlockStart(TOTACharPos value) = 0;
    virtual TOTACharPos GetBlockAfter() = 0;
    virtual void SetBlockAfter(TOTACharPos value) = 0;
    virtual TOTABlockType GetBlockType() = 0;
    virtual void SetBlockType(TOTABlockType value) = 0;
    virtual bool GetBlockVisible() = 0;
    virtual void SetBlockVisible(bool value) = 0;

    // The view tabs of the window that shows the file now.
    virtual int GetSubViewCount() = 0;
    virtual std::string GetSubViewIdentifier(int index) = 0;
    /// The tab of this file; -1 while it does not show.
    virtual int GetSubViewIndex() = 0;
    virtual void SwitchToView(int index) = 0;
    virtual void SwitchToView(std::string_view identifier) = 0;
};

enum class TOTABufferOption {
    AutoIndent,
    BackspaceUnindents,
    CreateBackupFile,
    CursorThroughTabs,
    GroupUndo,
    HighlightCurrentLine,
    InsertMode,
    KeepTrailingBlanks,
    OverwriteBlocks,
    PersistentBlocks,
    PreserveLineEnds,
    ShowLineBreaks,
    ShowSpace,
    ShowTab,
    SmartTab,
    SyntaxHighlight,
    UndoAfterSave,
    UseTabCharacter,
};

struct IOTABufferOptions : virtual IInterface {
    virtual bool GetOptionValue(TOTABufferOption option) = 0;
    virtual void SetOptionValue(TOTABufferOption option, bool value) = 0;
    /// Both setters throw for a value outside 0 to 4095.
    virtual int GetLeftGutterWidth() = 0;
    virtual void SetLeftGutterWidth(int value) = 0;
    virtual int GetRightMargin() = 0;
    virtual void SetRightMargin(int value) = 0;
    /// Columns separated by blanks; a single number is the distance of all stops.
    virtual std::string GetTabStops() = 0;
    virtual void SetTabStops(std::string_view value) = 0;
    virtual int GetUndoLimit() = 0;
    virtual void SetUndoLimit(int value) = 0;
};

struct IOTAEditLineNotifier : virtual IOTANotifier {
    /// The new line is below 1 when the line was deleted.
    virtual void LineChanged(int oldLine, int newLine, intptr_t data) = 0;
};

/// Lines that follow the text, each with a value of the plug-in's.
struct IOTAEditLineTracker : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAEditLineNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual Ref<IOTAEditBuffer> GetEditBuffer() = 0;

    virtual void AddLine(int line, intptr_t data) = 0;
    virtual void Delete(int index) = 0;
    virtual int GetCount() = 0;
    virtual int GetLineNum(int index) = 0;
    virtual void SetLineNum(int index, int line) = 0;
    virtual intptr_t GetData(int index) = 0;
    virtual void SetData(int index, intptr_t data) = 0;
    /// -1 when there is none.
    virtual int IndexOfLine(int line) = 0;
    virtual int IndexOfData(intptr_t data) = 0;
};

struct IOTAEditBuffer : virtual IOTASourceEditor {
    virtual bool GetIsModified() = 0;
    virtual bool GetIsReadOnly() = 0;
    virtual void SetIsReadOnly(bool value) = 0;
    /// Of the text, and of the file when it was last read or written.
    virtual TTimeStamp GetCurrentDate() = 0;
    virtual TTimeStamp GetInitialDate() = 0;

    virtual Ref<IOTABufferOptions> GetBufferOptions() = 0;
    /// Those of its kind of file.
    virtual Ref<IOTAEditOptions> GetEditOptions() = 0;
    virtual Ref<IOTAEditLineTracker> GetEditLineTracker() = 0;

    virtual Ref<IOTAEditView> GetTopView() = 0;
    /// Both are the top view's.
    virtual Ref<IOTAEditPosition> GetEditPosition() = 0;
    virtual Ref<IOTAEditBlock> GetEditBlock() = 0;

    /// Both answer whether a further step remains.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual void ClearUndo() = 0;
    virtual bool Print() = 0;
};

/// The whole of an editor's content.
struct IOTAEditorContent : virtual IInterface {
    virtual Ref<TStream> GetContent() = 0;
    virtual void SetContent(TStream& content) = 0;
    virtual TTimeStamp GetContentAge() = 0;
    /// Takes the content's age for that of the file.
    virtual void ResetDiskAge() = 0;
};

}  // namespace dravel
