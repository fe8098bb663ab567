#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "edit-engine/text/TextChange.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/WrittenBuffer.h"
#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor-core/options/EditorTypes.h"

inline namespace tessel {
class TStream;
}
inline namespace dravel {
struct IOTANotifier;
}
namespace qvreditu {
struct TUndoEdit;
}

namespace tavrin {

class TDebugMarks;
class TEditorLineMarks;
class TEditReader;
class TEditView;
class TEditWriter;
class TParseLock;
class TVirtualFileSystem;
struct IBufferFace;
struct IBufferPage;

/// What a module keeps of a buffer while it replaces the text.
struct TEditorState {
    TTimeStamp DiskAge = NoTime;
    TTimeStamp FileAge = NoTime;
    TModifyFlags ModifyFlags;
    int LockRefCount = 0;
};

/// How another thread reaches a buffer: it outlives the buffer, and names it until the buffer begins to end. A reader
/// holds Mutex only while it takes what it reads, never while it works on it, so that the main thread, which alone
/// ends and renames buffers, waits for no reader's work.
struct TBufferLock {
    std::mutex Mutex;
    /// Cleared under Mutex once the buffer begins to end.
    TEditBuffer* Buffer = nullptr;
};

/// An open text file: its text, its pages, its marks and the way to its file. Its module makes it with NewOwned.
///
/// It belongs to the main thread. Another thread finds it with LockEditBuffer and reads it through what that answers.
class TEditBuffer : public virtual TObject, public IWrittenBuffer {
public:
    /// `module` may be empty. With `load` the file is read, and a failure throws; without it the text is empty.
    /// A buffer with an `owner` shows as a view tab of the owner's page.
    TEditBuffer(Ref<IEditModule> module, std::string_view fileName, std::string_view fileSystemId, bool load,
                TEditBuffer* owner = nullptr);

    const std::string& FileName() const { return FFileName; }
    /// The name before the last Rename.
    const std::string& OldFileName() const { return FOldFileName; }
    /// In memory only. Breakpoints and tabs follow.
    void Rename(std::string_view newName);
    const Ref<IEditModule>& Module() const { return FModule; }
    std::string GetTabName();
    std::string GetModuleTitle();
    bool QueryIsProject();

    // Reading
    Ref<TEditReader> CreateReader();
    /// The text, or for a form file its binary form. Reading throws EAbort once this buffer has changed.
    Ref<TStream> OpenEditorStream(bool needUtf8Bom);
    std::string GetText();
    int64_t GetEditorFileSize();
    TTimeStamp GetEditorFileDate() const { return FileAge; }

    // Changing
    /// Its changes empty the undo history.
    Ref<TEditWriter> CreateWriter();
    Ref<TEditWriter> CreateUndoableWriter();
    /// Changes the text to this one by an edit that can be undone, of the lines that differ alone: as after typing,
    /// those are the lines marked changed, and the lines put in keep their own line ends, so that the text is this
    /// one byte for byte.
    void EditTextTo(std::string_view text);
    /// The same for a large text, with the window served: the lines are compared on a worker against the text as it
    /// stands, and the edit is made in parts between the window's turns, the status telling `caption` and how far it
    /// has come; Undo takes it back in one step. Until it ends the text is read-only and TakingBack, as while an undo
    /// goes on in parts, so that a save or a close goes on once the text is whole; EvEndPendingEdits makes the rest at
    /// once, lines not yet compared as one edit. `ended` is told in a turn of its own once the text is this one, or
    /// with the failure where the buffer closed first.
    void EditTextInParts(std::string text, std::string caption, std::function<void(std::exception_ptr)> ended);
    /// While the lines of such an edit are being compared, its caption; else empty.
    std::string ComparingFor() const;
    /// These replace the text, cannot be undone and leave the modified state alone.
    void SetText(std::string_view text);
    void ReadFromStreamUTF8(TStream& stream);
    void ReadFromStreamAnsi(TStream& stream);
    void WriteToStreamUTF8(TStream& stream);
    /// The bytes that WriteToStreamUTF8 writes, in pieces that later edits leave alone, so that another thread may
    /// write them; nothing where writing changes the line ends.
    std::optional<TTextSnapshot> TextSnapshot();
    void WriteToStreamAnsi(TStream& stream);

    // The file
    TVirtualFileSystem& FileSystem() const { return *FFileSystem; }
    /// An empty id is the disk.
    void SetFileSystem(std::string_view id);
    void LoadFile();
    /// Keeps the pages where they are.
    void ReloadFile();
    /// A failure throws and leaves the buffer modified.
    void SaveFile();
    /// SaveFile in two steps, for a save whose file reaches the disk later. WriteSave writes the file and answers the
    /// text's revision; the text written is the saved one from then (TextIsAsSaved). FinishSave, once the file is
    /// there, declares the buffer unmodified, unless its text has changed since. SaveUndone, once the old file is
    /// back in its place, marks it modified, and no text is as saved until the next save or read.
    uint64_t WriteSave();
    void FinishSave(uint64_t revision);
    void SaveUndone();
    /// Also repaints.
    void Save();
    /// Writes the text under another name and changes nothing here.
    void SaveCopy(std::string_view fileName);
    /// Answers true once after each change of the file.
    bool CheckFileDate();

    // State
    bool GetIsModified() const;
    void SetModified(bool value);
    /// Whether the text is exactly the one last read from its file or written to it, whatever edits led back there.
    bool TextIsAsSaved();
    /// Changes with each change of the text.
    uint64_t TextRevision() const;
    void MarkModified() { SetModified(true); }
    bool GetReadOnly() const { return FEkView.Editor->LockRefCount > 0; }
    void SetReadOnly(bool value);
    /// Makes it read-only or not, as its module and its file say.
    void GetSourceEditable();
    TEditorState GetEditorState() const;
    void SetEditorState(const TEditorState& state);
    uint8_t GetSyntaxLang() const { return FSyntaxLang; }
    void SetSyntaxLang(uint8_t language);
    /// Takes up the options of its kind of file anew.
    void BufferModesChanged();
    void ClearUndoBuffer();
    /// From now on, line numbers as they are now can be mapped to later ones.
    void FreezeBuffer();

    // Telling the module and the plug-ins
    void SourceModified();
    void SourceUnmodified();
    void SourceReloaded();
    /// For whoever edits through the engine with no control to do this: tells of the changes not yet told.
    void ReportChanges();
    /// The user works here now.
    void ActivateSource();
    /// What a page's control reports: the text has changed, or is back as it was saved.
    void TextChanged();
    void TextRestored();

    // Its parts
    /// The master view, which no page shows.
    TEkView& GetEkView() { return FEkView; }
    /// The face that plug-ins hold of it, once someone has asked for one (`EditSourceOf`); else null.
    IBufferFace* Face() const { return FFace.Get(); }
    /// Keeps the face from now on, and tells it of the text. Once the buffer has begun to end, it closes it at once.
    void AdoptFace(Ref<IBufferFace> face);
    TEditorLineMarks& LineMarks() { return *FEditorLineMarks; }
    TDebugMarks& DebugMarks() { return *FDebugMarks; }

    // Pages
    /// The one activated last first. Opening and showing a page is `BufferPages.h`'s.
    const std::vector<TEditView*>& Views() const { return FViews; }
    int GetViewCount() const { return static_cast<int>(FViews.size()); }
    bool AnyViewsVisible() const;
    /// Frees all its pages.
    void HideViews();
    /// Repaints what has changed, or everything, and the status bars.
    void UpdateViews(bool full);
    /// The same for what has changed, without the status bars.
    void RefreshViews();
    /// Has the windows list their view tabs anew.
    void UpdateEditorViews();
    void CancelViewMouseActions();

    // For its pages
    /// A page takes up the text, or lets it go.
    void InsertView(IBufferPage& page);
    void RemoveView(IBufferPage& page);
    /// Makes it the first page, if it is not; with `force` tells of it even then.
    void ViewActivated(IBufferPage& page, bool force);
    /// Makes it read-only while the debugged program runs, or writable again as it was.
    void LockForDebugging(bool lock);
    /// What a page that is marked read-only takes off the engine's LockRefCount.
    static constexpr int ReadOnlyPageWeight = 32767;
    /// The view tab that its pages showed last, for the next page: an index among its children, or the pages'
    /// ViewSavedByIdentifier and the tab's identifier.
    int SavedChildIndex = 0;
    std::string SavedViewIdentifier;

    // Child buffers
    TEditBuffer* Owner() const { return FOwner; }
    const std::vector<TEditBuffer*>& Children() const { return FChildren; }

    /// When the text last changed; the file's time while it is unchanged.
    std::atomic<TTimeStamp> FileAge = NoTime;
    /// The file's time when it was last read or written.
    TTimeStamp DiskAge = NoTime;
    /// Takes DiskAge, and what else the file system tells of the file, from the file as it is now.
    void NoteDiskAge();
    /// Takes `age` for the file's time; what else the file system tells of the file is taken at the next check.
    void SetDiskAge(TTimeStamp age);
    /// Its file or its module forbids changes.
    bool FileReadOnly = false;
    bool PreserveLineEnds = true;
    /// Hides it from all the routines that find a buffer.
    std::atomic<bool> IgnoreForOpen = false;

    TEvent<TEditView&> EvCaretLineChange, EvCaretColChange;
    /// Asked before each edit, with the text that it inserts. A handler refuses by clearing `allow`; the remaining
    /// handlers should then leave it so.
    TEvent<TQueryEdit, std::string_view, bool& /*allow*/> EvQueryEditEvent;
    /// Sent before a save writes the text and before each change of a writer, so that an edit that goes on between
    /// the window's turns, as a Replace All of a large text or the undo of one does, ends first and leaves a whole text
    /// behind.
    TEvent<> EvEndPendingEdits;
    /// Whether an Undo or a Redo goes on between the window's turns: until it ends, the text is neither what the step
    /// left nor what was there before it.
    bool TakingBack() const { return FReversingIn != nullptr || FEditingTo != nullptr; }
    /// Calls `then` once such an undo or redo has ended, in a turn of its own, or at once when none goes on: a save
    /// or a close that the user asks for meanwhile goes on from there, the window served until then.
    void AfterTakingBack(std::function<void()> then);
    /// Told of each single change, in the middle of a command: a handler may read the text but not edit it.
    TEvent<const TTextChange&> EvTextChange;

protected:
    ~TEditBuffer() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    friend class TLockedBuffer;
    friend void DebugMarkAllReadOnly(bool);

    /// The bytes of its text as they stand, for a reader on another thread.
    TTextSnapshot RawSnapshot();

    void ApplyOptions();
    void ApplyHighlighter();
    void StartEmpty();
    void WatchEngine();
    /// An undo or redo that its first part left unfinished goes on between the window's turns, in the view that it
    /// began in while that view lasts, and the text is read-only to all else until it ends.
    void GoOnReversingLater();
    void FinishReversing();
    TEkView& ReversingView();
    /// An edit of EditTextInParts whose lines are being compared.
    struct TEditingTo;
    void CompareForEdits();
    void EditCompared(uint64_t request, std::vector<qvreditu::TUndoEdit> edits);
    void MakeEditsInParts(std::vector<qvreditu::TUndoEdit> edits);
    /// Makes the edit under comparison at once; where the buffer is closing, tells those waiting for edits in parts
    /// that theirs failed.
    void EndEditingTo(bool closing);
    void WriteFile();
    void WriteFileAskingAboutLoss();
    void NotifyFace(void (IOTANotifier::*event)());

    // IWrittenBuffer
    TEkView& WrittenView() override { return FEkView; }
    const std::string& WrittenFileName() const override { return FFileName; }
    void ReportWrittenChanges() override;
    void UpdateWrittenViews() override { UpdateViews(false); }
    void EndPendingEdits() override { EvEndPendingEdits.Send(); }

    void UpdateViewNumbers();
    /// A copy, since what a page does may reorder or close the pages.
    std::vector<TWeak<IBufferPage>> PagesSnapshot() const;

    Ref<IEditModule> FModule;
    std::string FFileName, FOldFileName;
    std::unique_ptr<TVirtualFileSystem> FFileSystem;
    TEkView FEkView;
    /// The view that an undo under way began in, which may have closed since.
    const TEkView* FReversingIn = nullptr;
    /// The background parser never reads a text that an undo under way is changing.
    std::unique_ptr<TParseLock> FParserRests;
    std::vector<std::function<void()>> FAfterTakingBack;
    std::shared_ptr<TEditingTo> FEditingTo;
    /// Those told once the edit in parts under way has ended.
    std::vector<std::function<void(std::exception_ptr)>> FEditedInParts;
    std::shared_ptr<TBufferLock> FLock = std::make_shared<TBufferLock>();
    uint8_t FSyntaxLang;
    bool FLockedForDebugging = false;
    /// The last WriteSave was for a compile, whose save keeps the undo history.
    bool FSavedForCompile = false;
    /// The text as it was last read or written. It shares the text's pieces, so that holding it costs only those that
    /// changed since; nothing where the text was never read or written, or its last save was undone.
    std::optional<TTextSnapshot> FSavedText;
    /// A save whose file is converted and written aside: until it has replaced the old file, the old file's date
    /// is no change of the file, and neither is it once the save was undone.
    struct TWriteAside {
        std::shared_ptr<std::atomic<bool>> Ended;
        TTimeStamp DiskAgeBefore = NoTime;
    } FWriteAside;
    /// The file's date before the last write, and the one that the write gave it: a save that is undone puts the old
    /// file back with its date, which is no change of the file.
    struct TLastWrite {
        TTimeStamp Before = NoTime, Written = NoTime;
    } FLastWrite;
    /// What the file system told of the file besides its time when DiskAge was taken: its size and which file it is,
    /// so that a change made within the time's tick, or by a program that keeps the time, is seen too. Nothing where
    /// the file system does not tell, or where the file is yet to be looked at, as after a save written aside.
    std::optional<TFileSignature> FDiskFile;
    std::optional<TFileSignature> DiskFileNow() const;
    /// Whether the file's bytes now are the text as last read or written; nothing where either is not known.
    std::optional<bool> FileHoldsSavedText() const;

    /// The pages, and the same as views: each page's Page().
    std::vector<IBufferPage*> FPages;
    std::vector<TEditView*> FViews;
    TEditBuffer* FOwner;
    std::vector<TEditBuffer*> FChildren;

    Ref<IBufferFace> FFace;
    bool FFaceClosed = false;
    std::unique_ptr<TEditorLineMarks> FEditorLineMarks;
    std::unique_ptr<TDebugMarks> FDebugMarks;
};

/// What a thread reads of a buffer: its text, with its file's date, as they are when it is read.
struct TBufferReading {
    std::string Text;
    TTimeStamp FileDate = NoTime;
};
/// What a thread learns of a buffer without its text.
struct TBufferStatus {
    TTimeStamp FileDate = NoTime;
    int64_t Size = 0;
};

/// A buffer found by another thread, or none. Each read takes what it answers at once, under the buffer's lock, and
/// copies the text with the lock let go: so a buffer may end or be renamed between reads, and the main thread never
/// waits for a reader. Once the buffer has ended, or no longer has the name it was found by, the reads answer
/// nothing.
class [[nodiscard]] TLockedBuffer {
public:
    TLockedBuffer() = default;

    /// It was found; it may have ended since.
    explicit operator bool() const { return FGuard != nullptr; }
    std::optional<TBufferReading> Read() const;
    std::optional<std::string> Text() const;
    std::optional<TBufferStatus> Status() const;

private:
    friend TLockedBuffer LockEditBuffer(std::string_view fileName);
    friend TLockedBuffer ExpandedLockEditBuffer(std::string_view fileName);

    /// The buffer that `find` answers under the buffer list's lock.
    static TLockedBuffer Find(const std::function<TEditBuffer*()>& find);
    /// Runs `read` on the buffer under its lock, if it is still there under its name.
    template <class T>
    std::optional<T> Reading(const std::function<T(TEditBuffer&)>& read) const;

    std::shared_ptr<TBufferLock> FGuard;
    std::string FFileName;
};

/// Every buffer, the one made or activated last first. For the main thread.
std::vector<TEditBuffer*> EditBufferList();
/// Safe on any thread. With each name comes the buffer's IgnoreForOpen.
std::vector<std::pair<std::string, bool>> GetEditorBufferFilenames(bool fullNames);

/// The Find forms are for the main thread, the Lock forms for any. The Expanded forms also take a name without its
/// directory.
TEditBuffer* FindEditBuffer(std::string_view fileName);
TEditBuffer* FindEditBuffer(const Ref<IEditModule>& module);
TEditBuffer* ExpandedFindEditBuffer(std::string_view fileName);
TLockedBuffer LockEditBuffer(std::string_view fileName);
TLockedBuffer ExpandedLockEditBuffer(std::string_view fileName);

void FreezeBuffers();
/// Makes all buffers but those of project files read-only, and later undoes just that.
void DebugMarkAllReadOnly(bool readOnly);

/// That of a new buffer, until its options name another.
extern uint8_t DefaultSyntaxLang;
/// While set, saving keeps the undo history.
extern bool SaveForCompile;

/// What the buffers tell of the age of their files, which editor-core offers as `Service<IEditBufferAges>()` while it
/// exists.
struct IEditBufferAges : virtual IInterface {
    /// What is known of this file's age no longer holds: its buffer was changed, or ends with changes unsaved.
    TEvent<const std::string&> EvAgeChanged;
};
/// Sends that to the service; before start-up nobody hears it.
void SendEditBufferAgeChanged(const std::string& fileName);
/// Offers IEditBufferAges.
void InitEditBufferAges();
void DoneEditBufferAges();
/// Sends that for every buffer.
void UpdateCacheFromEditors();

/// Also starts the edit engine, and offers the buffers' events (`BufferEvents.h`).
void InitEditorBuffers();
void DoneEditorBuffers();

}  // namespace tavrin
