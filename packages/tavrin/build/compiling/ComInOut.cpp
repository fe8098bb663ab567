// The files that a compiler sees, and who takes its messages. Its messages and progress are in ComInOutReports.cpp.
#include "tavrin/build/compiling/ComInOut.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <ranges>
#include <unordered_set>
#include <vector>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/AgeCache.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

// Asks the disk for the date at each call, by name, so a file written since it was opened gives
// its new date.
class TOSFileStream : public TFileStream, public IOTAStreamModifyTime {
public:
    using TFileStream::TFileStream;
    TTimeStamp GetModifyTime() override { return FileAge(FileName()); }
};

struct TEditorText {
    std::string Text;
    TTimeStamp Time = NoTime;
};

/// All by full name. The lock is never held while anything else is called.
struct TCompilerCache {
    std::mutex Lock;
    // How deep the batches are nested. What is remembered is dropped when this falls back to 0.
    int Batches = 0;
    // Filled only within a batch. A name in here is not looked for again, in the editor or
    // elsewhere, until it is created or the cache is invalidated.
    std::unordered_set<std::string> MissingFiles;
    /// The unsaved texts as they were when the background build started.
    std::map<std::string, TEditorText> EditorCopies;
    /// By the name, date and encoding of what they are copies of.
    std::map<std::tuple<std::string, TTimeStamp, bool>, std::string> TempFiles;
    // Holds the very streams that BFILECREATEV gave out, so what is written to one is what a later
    // open reads.
    std::map<std::string, Ref<TIOSMemoryStream>> VirtualFiles;
} Cache;

// Kept from InitComInOut so that DoneComInOut can take the handler off again.
TEventBase::THandlerId AgeChangedHandler;

// Answers a copy, which stays valid after the lock is released. It takes Cache.Lock itself, and a
// std::mutex cannot be taken twice by one thread, so callers must not hold it.
template <class TMap>
std::optional<typename TMap::mapped_type> Lookup(const TMap& map, const typename TMap::key_type& key) {
    std::scoped_lock lock(Cache.Lock);
    auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

bool InBatch() {
    std::scoped_lock lock(Cache.Lock);
    return Cache.Batches > 0;
}

bool KnownToBeMissing(const std::string& name) {
    std::scoped_lock lock(Cache.Lock);
    return Cache.MissingFiles.contains(name);
}

// Outside a batch nothing is noted, since no end of a batch would come to forget it.
void NoteMissing(const std::string& name) {
    std::scoped_lock lock(Cache.Lock);
    if (Cache.Batches > 0)
        Cache.MissingFiles.insert(name);
}

// Without this a file that was missing earlier in the batch would stay missing to the compiler
// after being written. The age cache has its own lock and is left before Cache.Lock is taken.
void NoteCreated(const std::string& name) {
    FileAgeCache.Remove(name);
    std::scoped_lock lock(Cache.Lock);
    Cache.MissingFiles.erase(name);
}

// The editor is never asked for these.
bool IsBinary(std::string_view name) {
    return IndexText(ExtractFileExt(name), {".scu", ".scp", ".obj", ".lib"}) >= 0;
}

/// Other threads may hold locks that the main thread waits for, so they do not call it.
bool MayAskHandlers() {
    return IsMainThread() || IsCompileThread();
}

// The compile thread gets only the copies made by CopyEditorFiles, so typing during a build does
// not change what it compiles. A name without a copy is not looked up in the live buffers. Other
// threads read the buffer as it is now.
std::optional<TEditorText> EditorText(const std::string& name) {
    if (IsBinary(name))
        return std::nullopt;
    if (IsCompileThread())
        return Lookup(Cache.EditorCopies, name);
    auto reading = LockEditBuffer(name).Read();
    return reading ? std::optional(TEditorText{std::move(reading->Text), reading->FileDate}) : std::nullopt;
}

// Finds what EditorText would find, but takes just the date and size and spares copying the text.
std::optional<TCompilerFileStatus> EditorStatus(const std::string& name) {
    if (IsBinary(name))
        return std::nullopt;
    if (IsCompileThread()) {
        std::scoped_lock lock(Cache.Lock);
        if (auto found = Cache.EditorCopies.find(name); found != Cache.EditorCopies.end())
            return TCompilerFileStatus{found->second.Time, std::ssize(found->second.Text)};
    } else if (const auto status = LockEditBuffer(name).Status())
        return TCompilerFileStatus{status->FileDate, status->Size};
    return std::nullopt;
}

/// A copy, because the handler's stream may belong to the main thread.
Ref<TStream> AskForFile(const std::string& name, bool needBOM) {
    Ref<TStream> copy;
    Synchronize([&] {
        Ref<TStream> stream;
        SendServiceEvent(&ICompileEvents::EvFileOpenEvent, name, needBOM, stream);
        if (stream)
            copy = New<TIOSMemoryStream>(stream->ReadToEnd(), BFILESTATUS(stream).Time);
    });
    return copy;
}

// The order decides who wins: the editor's text hides a virtual file, that hides what a handler
// offers, and the disk comes last. BCFILENAMEDATE follows the same order, so that a date belongs
// to the content an open gives.
Ref<TStream> FindFile(const std::string& name, bool needBOM) {
    if (auto editor = EditorText(name))
        return New<TIOSMemoryStream>(
            needBOM ? Concat({Preamble(TEncoding::Utf8), editor->Text}) : Encode(editor->Text, TEncoding::Ansi),
            editor->Time);
    // The stored stream is shared and stands wherever its writer left off; without the rewind a
    // reader would begin there.
    if (auto file = Lookup(Cache.VirtualFiles, name)) {
        (*file)->Seek(0);
        return *file;
    }
    if (auto offered = MayAskHandlers() ? AskForFile(name, needBOM) : nullptr)
        return offered;
    return FileExists(name) ? New<TOSFileStream>(name) : nullptr;
}

Ref<TStream> CFileOpen(std::string_view fileName, bool needBOM) {
    const std::string name = ExpandFileName(fileName);
    if (KnownToBeMissing(name))
        return nullptr;
    // A form goes as it is, its text as UTF-8: the compiler converts it, and reports a damaged one at its place.
    const bool form = HasExtension(name, ".sfm") || HasExtension(name, ".cfm");
    // A file that throws on opening, for instance because another process has locked it, is not
    // noted as missing, so a later open in the same batch tries again.
    try {
        if (auto stream = FindFile(name, needBOM || form))
            return stream;
        NoteMissing(name);
    } catch (const std::exception&) {
        // The compiler reports a file that it cannot open.
    }
    return nullptr;
}

// Handlers go first and the disk answers if they leave NoTime. An exception from a handler is kept
// inside the Guarded call and so does not reach the compiler.
TTimeStamp AskForDate(std::string name) {
    TTimeStamp age = NoTime;
    if (MayAskHandlers())
        Synchronize([&] {
            Guarded([&] {
                SendServiceEvent(&ICompileEvents::EvFileAgeEvent, name, age);
            });
        });
    return age != NoTime ? age : FileAge(name);
}

// A buffer nobody has typed in also counts when the disk's file is gone or has another date than
// the one loaded. With DiskAge 100, a file dated 100 drops an unmodified buffer from the list, and
// one dated 120 keeps it. IgnoreForOpen leaves a buffer out even if it is modified.
std::vector<TEditBuffer*> UnsavedBuffers() {
    std::vector<TEditBuffer*> buffers = EditBufferList();
    std::erase_if(buffers, [](TEditBuffer* buffer) {
        const TTimeStamp onDisk = FileAge(buffer->FileName());
        return buffer->IgnoreForOpen || (!buffer->GetIsModified() && onDisk != NoTime && onDisk == buffer->DiskAge);
    });
    return buffers;
}

void DropCopies() {
    std::unique_lock lock(Cache.Lock);
    Cache.EditorCopies.clear();
    // The names are taken out under the lock and the files deleted after it is released, so other
    // threads need not wait for the disk.
    const auto files = std::exchange(Cache.TempFiles, {});
    lock.unlock();
    for (const auto& [source, copy] : files)
        DeleteFile(copy);
}

}  // namespace

Ref<TStream> BFILEOPEN(std::string_view fileName) {
    return CFileOpen(fileName, false);
}

Ref<TStream> BFILEOPENWITHBOM(std::string_view fileName) {
    return CFileOpen(fileName, true);
}

// Null stands for any failure, since exceptions are not to reach the compiler.
Ref<TStream> BFILECREATE(std::string_view fileName) {
    const std::string name = ExpandFileName(fileName);
    // Done before the attempt, so a remembered date or absence is dropped whether or not the
    // creation succeeds.
    NoteCreated(name);
    try {
        if (const auto symbols = Service<ICompilerSymbolFiles>())
            if (auto own = symbols->CreateCompilerSymbols(name))
                return own;
        return New<TOSFileStream>(name, TFileStream::TMode::Create);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A second creation under the same name replaces the stream; whoever still holds the earlier one
// keeps it through its Ref.
Ref<TStream> BFILECREATEV(std::string_view fileName) {
    const std::string name = ExpandFileName(fileName);
    NoteCreated(name);
    std::scoped_lock lock(Cache.Lock);
    return Cache.VirtualFiles[name] = New<TIOSMemoryStream>("", VirtualFileDate);
}

void FreeVirtualFiles() {
    std::scoped_lock lock(Cache.Lock);
    Cache.VirtualFiles.clear();
}

TTimeStamp BCFILENAMEDATE(std::string_view fileName) {
    const std::string name = ExpandFileName(fileName);
    if (auto editor = EditorStatus(name))
        return editor->Time;
    if (Lookup(Cache.VirtualFiles, name))
        return VirtualFileDate;
    if (auto known = FileAgeCache.FindAge(name))
        return *known;
    const TTimeStamp age = AskForDate(name);
    // Kept only within a batch, whose end clears it. NoTime is kept as well, so the handlers and
    // the disk are asked once about a file that does not exist.
    if (InBatch())
        FileAgeCache.Add(name, age);
    return age;
}

// Forms and resources answer true by extension alone, even when the disk's file would be used,
// because finding out would mean asking the handlers on the main thread.
bool HeldByIde(std::string_view fileName) {
    const std::string name = ExpandFileName(fileName);
    return IndexText(ExtractFileExt(name), {".sfm", ".cfm", ".res"}) >= 0 || EditorStatus(name) ||
           Lookup(Cache.VirtualFiles, name);
}

// A stream that carries no date gives NoTime, and a null one the size 0.
TCompilerFileStatus BFILESTATUS(const Ref<TStream>& stream) {
    auto dated = Supports<IOTAStreamModifyTime>(stream);
    return {dated ? dated->GetModifyTime() : NoTime, stream ? stream->Size() : 0};
}

// Looks at neither virtual files, handlers nor FileAgeCache, so its date can differ from that of
// BCFILENAMEDATE.
std::optional<TCompilerFileStatus> CFileNameInfo(std::string_view fileName) {
    const std::string name = ExpandFileName(fileName);
    if (auto editor = EditorStatus(name))
        return editor;
    auto info = GetFileInfo(name);
    return info ? std::optional(TCompilerFileStatus{info->Modified, info->Size}) : std::nullopt;
}

// Copies

TStrings UnsavedFileNames() {
    TStrings names;
    if (IsCompileThread()) {
        std::scoped_lock lock(Cache.Lock);
        for (const auto& [name, copy] : Cache.EditorCopies)
            names.push_back(name);
    } else
        Synchronize([&] {
            // The buffers belong to the main thread, hence the Synchronize around this loop.
            for (TEditBuffer* buffer : UnsavedBuffers())
                names.push_back(buffer->FileName());
        });
    return names;
}

// Date and encoding are part of the key, so text edited between two calls, say from time 100 to
// 120, gets a new copy instead of the old one. DropCopies deletes them all.
std::string AliasVFSFile(std::string_view fileName, bool ansiText) {
    const std::string name = ExpandFileName(fileName);
    const TTimeStamp time = BCFILENAMEDATE(name);
    if (auto known = Lookup(Cache.TempFiles, {name, time, ansiText}))
        return *known;
    auto stream = CFileOpen(name, !ansiText);
    if (!stream)
        return {};
    std::string copy = MakeTempFile(stream->ReadToEnd(), ExtractFileExt(name));
    // The compiler compares dates, and without this the copy would look newer than its source. It
    // is set before the name is shared through the cache.
    if (time != NoTime)
        FileSetAge(copy, time);
    std::scoped_lock lock(Cache.Lock);
    return Cache.TempFiles[{name, time, ansiText}] = copy;
}

// The atomic count gives each call its own name, on any thread: the first with ".sfm" makes
// vfs1.sfm, the next vfs2.sfm. The stream is a temporary that ends with its statement, so the file
// is no longer held when the name is returned.
std::string MakeTempFile(std::string_view bytes, std::string_view extension) {
    static std::atomic<int> count = 0;
    std::string name = JoinPath(PrivateTempDirectory(), Format("vfs%d%s", ++count, extension));
    TFileStream(name, TFileStream::TMode::Create).Write(bytes);
    return name;
}

// Gathers the texts without the lock, then swaps them in whole, so the compile thread sees either
// the old set or the new one.
void CopyEditorFiles() {
    std::map<std::string, TEditorText> copies;
    for (TEditBuffer* buffer : UnsavedBuffers())
        copies[buffer->FileName()] = {buffer->GetText(), buffer->GetEditorFileDate()};
    std::scoped_lock lock(Cache.Lock);
    Cache.EditorCopies = std::move(copies);
}

// Batches

void BeginFileCacheUpdates() {
    std::scoped_lock lock(Cache.Lock);
    ++Cache.Batches;
}

void EndFileCacheUpdates() {
    std::unique_lock lock(Cache.Lock);
    // An inner batch goes from 2 to 1 and returns; the outer goes from 1 to 0 and clears. A call
    // with no batch open clears as well and leaves the count at 0.
    if (Cache.Batches > 0 && --Cache.Batches > 0)
        return;
    // Both calls below take the same lock and would deadlock if it were still held.
    lock.unlock();
    InvalidateFileCache();
    DropCopies();
}

// Leaves the batch count, the editor's copies and the temporary files alone, so it may be called
// in the middle of a build.
void InvalidateFileCache() {
    FileAgeCache.Clear();
    std::scoped_lock lock(Cache.Lock);
    Cache.MissingFiles.clear();
}

std::string CurrentProjectDir(const Ref<ICustomProject>& project) {
    std::string directory;
    Synchronize([&] {
        auto compiler = project ? Compiler(project->GetPersonality(), project->GetCurrentPlatform()) : nullptr;
        // The first candidate that has a folder wins; one without a folder falls through to the
        // next, and the result is empty if none has one.
        for (const auto& candidate :
             {compiler ? compiler->GetProject() : nullptr, project, MainProjectGroup().GetActiveProject()})
            if (candidate && directory.empty())
                directory = ExtractFileDir(candidate->GetProjectSourceName());
    });
    return directory;
}

namespace {

class TCompilerMessageTakers : public ICompilerMessageTakers {
public:
    int Add(TTaker taker) override {
        std::scoped_lock lock(FLock);
        // The ids start at 1 and are not used again, so an old id cannot remove a newer taker. The
        // shared pointer keeps a taker alive for an Offer that is under way while it is removed.
        FTakers.push_back({++FLastId, std::make_shared<const TTaker>(std::move(taker))});
        return FLastId;
    }
    void Remove(int id) override {
        std::scoped_lock lock(FLock);
        std::erase_if(FTakers, [id](const TEntry& entry) { return entry.Id == id; });
    }
    bool Offer(const TCompilerMessage& message) override {
        // Asked outside the lock, so that a taker may add or remove takers.
        std::vector<std::shared_ptr<const TTaker>> takers;
        {
            std::scoped_lock lock(FLock);
            // Reversed to ask the newest first. A taker removed after this copy was made can still
            // be asked once.
            for (const TEntry& entry : FTakers | std::views::reverse)
                takers.push_back(entry.Taker);
        }
        return std::ranges::any_of(takers, [&](const auto& taker) { return (*taker)(message); });
    }

private:
    struct TEntry {
        int Id;
        std::shared_ptr<const TTaker> Taker;
    };
    std::mutex FLock;
    std::vector<TEntry> FTakers;
    int FLastId = 0;
};

TOTAExtensionSlot MessageTakers;

}  // namespace

// A changed buffer date drops the remembered one, which would otherwise stay in use until the
// batch ends.
void InitComInOut() {
    MessageTakers.Add(New<TCompilerMessageTakers>());
    if (const auto ages = Service<IEditBufferAges>())
        AgeChangedHandler = ages->EvAgeChanged.Add([](const std::string& name) { FileAgeCache.Remove(name); });
}

// The handler goes first, so that nothing calls into this code while its files and streams are
// being released.
void DoneComInOut() {
    if (const auto ages = Service<IEditBufferAges>())
        ages->EvAgeChanged.Remove(std::exchange(AgeChangedHandler, 0));
    FreeVirtualFiles();
    DropCopies();
    MessageTakers.Remove();
}

}  // namespace tavrin
