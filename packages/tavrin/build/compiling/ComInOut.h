#pragma once

#include <atomic>
#include <functional>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Streams.h"
#include "tavrin/build/Compiler.h"

/// What a compiler calls to reach files and the user. It sees the text of the editor, saved or not. Any thread may
/// call, with full file names; the file routines never throw.
namespace tavrin {

// Files

/// Offered by every stream that is opened for reading.
struct IOTAStreamModifyTime : virtual IInterface {
    virtual TTimeStamp GetModifyTime() = 0;
};

/// A file in memory.
class TIOSMemoryStream : public TMemoryStream, public IOTAStreamModifyTime {
public:
    TIOSMemoryStream(std::string bytes, TTimeStamp time) : TMemoryStream(std::move(bytes)), FTime(time) {}
    TTimeStamp GetModifyTime() override { return FTime; }

private:
    TTimeStamp FTime;
};

/// The date of every virtual file.
inline constexpr TTimeStamp VirtualFileDate = 1;

/// From the editor, a virtual file, EvFileOpenEvent or the disk; nothing when there is none. A form comes in its
/// binary form. The editor's text is Ansi for the first, and UTF-8 after a byte-order mark for the second.
Ref<TStream> BFILEOPEN(std::string_view fileName);
Ref<TStream> BFILEOPENWITHBOM(std::string_view fileName);
/// On the disk, and in memory until FreeVirtualFiles.
Ref<TStream> BFILECREATE(std::string_view fileName);
Ref<TStream> BFILECREATEV(std::string_view fileName);
void FreeVirtualFiles();

/// Whether an open would give what the IDE alone holds rather than the disk's file: the editor's text, a virtual file,
/// or a form or resource that the IDE's handlers of EvFileOpenEvent may offer. It asks no other thread.
bool HeldByIde(std::string_view fileName);

/// The date of what an open would give, or NoTime. Within a batch it comes from FileAgeCache.
TTimeStamp BCFILENAMEDATE(std::string_view fileName);

struct TCompilerFileStatus {
    TTimeStamp Time = NoTime;
    int64_t Size = 0;
};
TCompilerFileStatus BFILESTATUS(const Ref<TStream>& stream);
/// Of the editor's text, else of the disk's.
std::optional<TCompilerFileStatus> CFileNameInfo(std::string_view fileName);

/// What a personality that keeps its symbol files itself offers, as `Service<ICompilerSymbolFiles>()`. BFILECREATE
/// asks it before it goes to the disk.
struct ICompilerSymbolFiles : virtual IInterface {
    /// Null leaves the file to the disk.
    virtual Ref<TStream> CreateCompilerSymbols(const std::string& fileName) = 0;
    virtual Ref<TStream> OpenCompilerSymbols(const std::string& fileName) = 0;
};

// For a compiler that is a process of its own, and can only read the disk

/// The files whose text in the editor differs from the disk's. For the compile thread, as the build found them.
TStrings UnsavedFileNames();
/// The name of a temporary file with what an open would give, and its date; empty when there is no such file.
/// It lasts until the batch ends.
std::string AliasVFSFile(std::string_view fileName, bool ansiText = false);
/// A new temporary file with those bytes and that extension, for the caller to delete.
std::string MakeTempFile(std::string_view bytes, std::string_view extension);

// Batches. Within one, a file that was missing stays missing, and dates are remembered. They nest.

void BeginFileCacheUpdates();
void EndFileCacheUpdates();
/// Forgets what is known of the disk, after a command that may have changed it.
void InvalidateFileCache();
/// Within a batch, on the main thread: keeps the editor's text as it is now for the compile thread to read.
void CopyEditorFiles();

class [[nodiscard]] TFileCacheBatch {
public:
    TFileCacheBatch() { BeginFileCacheUpdates(); }
    TFileCacheBatch(const TFileCacheBatch&) = delete;
    ~TFileCacheBatch() { EndFileCacheUpdates(); }
};

/// What a compiler's relative names start from: the folder of the project being compiled, else of the active one.
std::string CurrentProjectDir(const Ref<ICustomProject>& project);

// Messages and progress

struct TCompilerMessage {
    TMsgKind Kind = TMsgKind::Error;
    /// The compiler's number for it.
    int ErrIdx = -1;
    std::string FileName;
    int Line = 0, StartCol = 0, EndCol = 0;
    std::string Message;
    /// The line that this one continues.
    TOTAMessageRef ParentMsg;
};

/// A personality trait that shows and counts the messages of its compilers. It is called on the main thread, except
/// that while there is a MessageCallBack it is called on the thread that builds.
struct ICompilerMessageLineTrait : virtual IInterface {
    virtual TOTAMessageRef CreateMessageLine(const TCompilerMessage& message) = 0;
};

/// Shows and counts a message, through the current personality's trait if it has one. Answers its line.
TOTAMessageRef BMSG(const TCompilerMessage& message);
void BSETERRORCOUNT(int count);
/// Answers true when the compiler is to stop. A report like the last costs next to nothing, so it also serves to poll.
bool BPROGRESS(TProgKind kind, std::string_view fileName, int line, int totalLines);

class TCppProjUnit;
/// Takes a header that a compiler names for the unit's object file. False without a unit.
bool BPOSTFILEDEPENDENCIES(std::string_view header, TTimeStamp age, TCppProjUnit* unit);

/// While it is set, progress is not shown.
extern std::atomic<bool> CompilerPreparing;
/// For the personalities' message lines.
extern std::atomic<bool> Preloading, InfoMsgs;

/// Who may keep a compiler's messages from the user: the personalities' message lines offer each message here before
/// they count and show it, on the thread they run on, which is the one that builds while there is a MessageCallBack.
/// Offered as `Service<ICompilerMessageTakers>()` from the build's start to its end. The taker added last is asked
/// first, and the first that takes a message ends the asking.
struct ICompilerMessageTakers : virtual IInterface {
    /// Answers true to take the message. It may be asked on any thread, and may add or remove takers.
    using TTaker = std::function<bool(const TCompilerMessage&)>;

    /// Any thread. Answers the id to remove it by.
    virtual int Add(TTaker taker) = 0;
    virtual void Remove(int id) = 0;
    /// Any thread. Whether a taker took it.
    virtual bool Offer(const TCompilerMessage& message) = 0;
};

void InitComInOut();
void DoneComInOut();

}  // namespace tavrin
