#include "base/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {
namespace {

constexpr mode_t UsualMode = 0666, OwnerOnlyMode = 0600, PermissionBits = 07777;

std::atomic<uint64_t> MainThreadDiskSyncCount = 0;

/// The steps of saves that tests make fail.
struct TSaveFault {
    std::string Target;
    TSaveStep Step;
    int Error;
    /// Runs instead, before the step.
    std::function<void()> Reached;
};

struct TSaveFaults {
    std::mutex Lock;
    std::vector<const TSaveFault*> Faults;
};

std::atomic<int> SaveFaultCount = 0;

TSaveFaults& SaveFaults() {
    // Never destroyed: the thread that writes aside may still save while the exit's destructors run.
    static auto& faults = *new TSaveFaults;
    return faults;
}

/// The error that a test makes this step of saving the target fail with, or 0, once what the test runs at the step
/// has run.
int SaveFault(std::string_view target, TSaveStep step) {
    if (SaveFaultCount.load(std::memory_order_acquire) == 0)
        return 0;
    TSaveFaults& faults = SaveFaults();
    std::vector<std::function<void()>> reached;
    int error = 0;
    {
        const std::scoped_lock lock(faults.Lock);
        for (const TSaveFault* fault : faults.Faults)
            if (fault->Step == step && fault->Target == target) {
                if (fault->Reached)
                    reached.push_back(fault->Reached);
                else if (error == 0)
                    error = fault->Error;
            }
    }
    for (const auto& run : reached)
        run();
    return error;
}

[[nodiscard]] std::shared_ptr<void> AddSaveFault(TSaveFault added) {
    auto fault = std::make_shared<const TSaveFault>(std::move(added));
    TSaveFaults& faults = SaveFaults();
    {
        const std::scoped_lock lock(faults.Lock);
        faults.Faults.push_back(fault.get());
        ++SaveFaultCount;
    }
    return std::shared_ptr<void>(nullptr, [fault](void*) {
        TSaveFaults& faults = SaveFaults();
        const std::scoped_lock lock(faults.Lock);
        std::erase(faults.Faults, fault.get());
        --SaveFaultCount;
    });
}

/// fdatasync for the new bytes of the target.
int SyncToDisk(int handle, std::string_view target) {
    if (const int error = SaveFault(target, TSaveStep::Sync)) {
        errno = error;
        return -1;
    }
    return fdatasync(handle);
}

/// rename for the new file that takes the target's name.
int RenameOver(const std::string& from, const std::string& target) {
    if (const int error = SaveFault(target, TSaveStep::Rename)) {
        errno = error;
        return -1;
    }
    return rename(from.c_str(), target.c_str());
}

[[noreturn]] void FailOn(std::string_view verb, std::string_view fileName, int error = errno) {
    throw EOSError(Format("Cannot %s file \"%s\"", verb, fileName), error);
}

/// Why no file can be made in the file's folder, as far as the folder tells, with the system's error; or nothing.
std::optional<std::pair<std::string, int>> FolderRefusal(std::string_view fileName) {
    const std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(fileName)));
    if (!DirectoryExists(folder))
        return std::pair{Format("the folder \"%s\" does not exist", folder), ENOENT};
    if (FileIsReadOnly(folder))
        return std::pair{Format("the folder \"%s\" is read-only", folder), EACCES};
    return std::nullopt;
}

/// Why the file cannot be saved, as far as it and its folder tell, with the system's error; or nothing.
std::optional<std::pair<std::string, int>> SaveRefusal(const std::string& target) {
    struct stat old{};
    if (stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode))
        return S_ISDIR(old.st_mode) ? std::pair{std::string("it is a folder"), EISDIR}
                                    : std::pair{std::string("it is not a plain file"), EINVAL};
    if (FileIsReadOnly(target))
        return std::pair{std::string("the file is read-only"), EACCES};
    return FolderRefusal(target);
}

int OpenRegularFile(const std::string& fileName, TFileStream::TMode mode) {
    constexpr int Flags[] = {O_RDONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND};
    const int flags = Flags[static_cast<int>(mode)];
    // Opening a named pipe must not wait for its other end.
    const int handle = open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, UsualMode);
    if (handle < 0 && (flags & O_CREAT) && errno != EISDIR && !FileExists(fileName))
        if (const auto refusal = FolderRefusal(fileName))
            throw EOSError(Format("Cannot create file \"%s\": %s", fileName, refusal->first), refusal->second);
    if (handle < 0)
        FailOn(flags & O_CREAT ? "create" : "open", fileName);
    if (struct stat status{}; fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(handle);
        FailOn("open", fileName, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    return handle;
}

/// A temporary file is named after its target, so that the next save of the target finds what a killed save left:
/// ".<name>.orvo-<pid>-<n>.tmp". Long names are cut so that the whole stays within a file name's limit.
constexpr std::string_view TemporaryMark = ".orvo-", TemporarySuffix = ".tmp";
constexpr size_t MaxTemporaryStem = 200;

std::string TemporaryStem(const std::string& target) {
    return Concat({ExtractFilePath(target), ".", ExtractFileName(target).substr(0, MaxTemporaryStem), TemporaryMark});
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// A save holds an exclusive lock on its temporary file until it ends, and a killed one loses it with its process.
bool IsStillOurs(int handle, const std::string& path) {
    struct stat opened{}, named{};
    return fstat(handle, &opened) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

void NoteOwnChange(const std::string& folder);

/// Removes the temporary files of the folder that match the mask and that no save holds any more.
void RemoveUnheldTemporaries(const std::string& folder, std::string_view mask) {
    for (const TFileInfo& entry : ListDirectory(ExcludeTrailingPathDelimiter(folder), mask)) {
        const std::string path = folder + entry.Name;
        const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat status{};
        if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(handle, LOCK_EX | LOCK_NB) == 0 && IsStillOurs(handle, path))
            unlink(path.c_str());
        close(handle);
    }
}

/// The folders whose stale temporary files this process removed, each with its time as this process's own saves
/// left it. A save lists its folder again only once another process has changed it, so that saving each file of a
/// folder of thousands costs no more than saving one.
struct TSweptFolders {
    std::mutex Lock;
    std::unordered_map<std::string, TTimeStamp> Times;
};

TSweptFolders& SweptFolders() {
    // Never destroyed: the thread that writes aside may still give a file its name while the exit's destructors run.
    static auto& folders = *new TSweptFolders;
    return folders;
}

TTimeStamp FolderTime(const std::string& folder) {
    struct stat status{};
    return stat(folder.c_str(), &status) == 0 ? status.st_mtim.tv_sec * NanosecondsPerSecond + status.st_mtim.tv_nsec
                                              : NoTime;
}

/// Removes the temporary files of the target's folder that no save holds any more.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = ExtractFilePath(target);
    if (const TTimeStamp time = FolderTime(folder); time != NoTime) {
        TSweptFolders& swept = SweptFolders();
        std::scoped_lock lock(swept.Lock);
        if (const auto found = swept.Times.find(folder); found != swept.Times.end() && found->second == time)
            return;
    }
    RemoveUnheldTemporaries(folder, Concat({".*", TemporaryMark, "*", TemporarySuffix}));
    NoteOwnChange(folder);
}

/// After this process changed the folder, which held no stale temporary files.
void NoteOwnChange(const std::string& folder) {
    const TTimeStamp time = FolderTime(folder);
    TSweptFolders& swept = SweptFolders();
    std::scoped_lock lock(swept.Lock);
    swept.Times[folder] = time;
}

}  // namespace

uint64_t MainThreadDiskSyncs() {
    return MainThreadDiskSyncCount;
}

std::shared_ptr<void> FailSavesOf(std::string_view fileName, TSaveStep step, int error) {
    return AddSaveFault({RealPath(fileName), step, error, {}});
}

std::shared_ptr<void> OnSaveStep(std::string_view fileName, TSaveStep step, std::function<void()> reached) {
    return AddSaveFault({RealPath(fileName), step, 0, std::move(reached)});
}

void RemoveStaleSaveTemporaries(std::string_view folder) {
    RemoveUnheldTemporaries(IncludeTrailingPathDelimiter(folder), Concat({".*", TemporaryMark, "*", TemporarySuffix}));
}

std::string TStream::ReadBytes(size_t count) {
    if (std::cmp_greater(count, Remaining()))
        throw EStreamError("Stream read error");
    std::string bytes(count, '\0');
    ReadBuffer(bytes.data(), count);
    return bytes;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
    if (Read(buffer, count) != count)
        throw EStreamError("Stream read error");
}

std::string TStream::ReadToEnd() {
    // The size is only a hint: files under /proc report none. The spare byte finds the end without growing.
    std::string bytes(std::max<int64_t>(Remaining(), 0) + 1, '\0');
    size_t filled = 0;
    while ((filled += Read(bytes.data() + filled, bytes.size() - filled)) == bytes.size())
        bytes.resize(filled * 2 + 4096);
    bytes.resize(filled);
    return bytes;
}

void TStream::CopyFrom(TStream& source) {
    std::string buffer(1 << 16, '\0');
    while (const size_t count = source.Read(buffer.data(), buffer.size()))
        Write({buffer.data(), count});
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
    count = FBytes.copy(static_cast<char*>(buffer), count, FPosition);
    FPosition += count;
    return count;
}

void TMemoryStream::Write(std::string_view bytes) {
    FBytes.replace(FPosition, bytes.size(), bytes);
    FPosition += bytes.size();
}

void TMemoryStream::Seek(int64_t position) {
    FPosition = std::clamp<int64_t>(position, 0, Size());
}

size_t TSharedBytesStream::Read(void* buffer, size_t count) {
    count = FBytes->copy(static_cast<char*>(buffer), count, FPosition);
    FPosition += count;
    return count;
}

void TSharedBytesStream::Write(std::string_view) {
    throw EStreamError("The bytes are shared and cannot be written");
}

void TSharedBytesStream::Seek(int64_t position) {
    FPosition = std::clamp<int64_t>(position, 0, Size());
}

std::string TMemoryStream::TakeBytes() {
    FPosition = 0;
    return std::exchange(FBytes, {});
}

TFileStream::TFileStream(std::string_view fileName, TMode mode)
    : FFileName(fileName), FHandle(OpenRegularFile(FFileName, mode)) {}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        close(FHandle);
}

size_t TFileStream::Read(void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = TEMP_FAILURE_RETRY(read(FHandle, static_cast<char*>(buffer) + done, count - done));
        if (got < 0)
            FailOn("read", FFileName);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void TFileStream::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(write(FHandle, bytes.data(), bytes.size()));
        if (written < 0)
            FailOn("write", FFileName);
        bytes.remove_prefix(written);
    }
}

int64_t TFileStream::Position() const {
    return lseek(FHandle, 0, SEEK_CUR);
}

void TFileStream::Seek(int64_t position) {
    if (lseek(FHandle, position, SEEK_SET) < 0)
        FailOn("seek in", FFileName);
}

int64_t TFileStream::Size() const {
    struct stat status{};
    fstat(FHandle, &status);
    return status.st_size;
}

void TSafeFileStream::CheckSavable(std::string_view fileName) {
    if (const auto refusal = SaveRefusal(RealPath(fileName)))
        throw EOSError(Format("Cannot save \"%s\": %s", fileName, refusal->first), refusal->second);
}

TSafeFileStream::TSafeFileStream(std::string_view fileName, TAccess access)
    : TFileStream(std::string(fileName), -1), FTarget(RealPath(fileName)) {
    struct stat old{};
    const bool replaces = stat(FTarget.c_str(), &old) == 0;
    if (const auto refusal = SaveRefusal(FTarget))
        FailToSave(refusal->first, refusal->second);
    RemoveStaleTemporaries(FTarget);
    // A group takes the file over from a save of it still on its way; what else holds it is settled first.
    if (TSaveTogether* group = TSaveTogether::Current())
        group->Enroll(FTarget);
    TSaveTogether::FinishHandedOver(FTarget);

    const bool ownerOnly = access == TAccess::OwnerOnly;
    const std::string stem = TemporaryStem(FTarget);
    for (int attempt = 0; FHandle < 0; ++attempt) {
        FTemporary = Format("%s%d-%d%s", stem, getpid(), attempt, TemporarySuffix);
        FHandle = open(FTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                       replaces || ownerOnly ? OwnerOnlyMode : UsualMode);
        if (FHandle < 0 && errno != EEXIST)
            FailToSave(Format("the temporary file \"%s\" cannot be created", FTemporary), errno);
        // Another save may have taken it for a killed one's before the lock was held.
        if (FHandle >= 0 && (flock(FHandle, LOCK_EX | LOCK_NB) != 0 || !IsStillOurs(FHandle, FTemporary))) {
            close(FHandle);
            FHandle = -1;
        }
    }
    if (replaces && !ownerOnly) {
        std::ignore = fchown(FHandle, old.st_uid, old.st_gid);  // Only root may give a file away.
        fchmod(FHandle, old.st_mode & PermissionBits);
    }
}

void TSafeFileStream::FailToSave(std::string_view reason, int error) const {
    throw EOSError(Format("Cannot save \"%s\": %s", FFileName, reason), error);
}

TSafeFileStream::~TSafeFileStream() {
    if (!FTemporary.empty())
        unlink(FTemporary.c_str());
}

void TSafeFileStream::Commit() {
    if (FTemporary.empty())
        return;
    // A file saved with others reaches the disk with them, when their group is done.
    TSaveTogether* group = TSaveTogether::Current();
    if (!(group && group->SyncsInDone(FTarget, FHandle))) {
        if (IsMainThread())
            ++MainThreadDiskSyncCount;
        if (SyncToDisk(FHandle, FTarget) != 0)
            FailToSave("the data cannot be written to the disk", errno);
    }
    if (RenameOver(FTemporary, FTarget) != 0)
        FailToSave(Format("the temporary file cannot replace \"%s\"", FTarget), errno);
    FTemporary.clear();
    NoteOwnChange(ExtractFilePath(FTarget));
}

int TSafeFileStream::CommitWithoutWaiting() {
    const int written = fcntl(FHandle, F_DUPFD_CLOEXEC, 0);
    if (written < 0)
        FailToSave("no handle is left to finish it with", errno);
    TFinally closeOnFailure([&] { close(written); });
    sync_file_range(written, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (RenameOver(FTemporary, FTarget) != 0)
        FailToSave(Format("the temporary file cannot replace \"%s\"", FTarget), errno);
    FTemporary.clear();
    NoteOwnChange(ExtractFilePath(FTarget));
    closeOnFailure.Dismiss();
    return written;
}

void TSafeFileStream::FinishWithoutWaiting(int handle, std::string_view fileName) {
    const TFinally closing([&] { close(handle); });
    if (SyncToDisk(handle, RealPath(fileName)) != 0)
        throw EOSError(Format("Cannot save \"%s\": the data cannot be written to the disk", fileName), errno);
}

/// What a save that took a file over from an earlier one on its way shares with it. Once the earlier one stands, its
/// bytes are what the later one puts back: the earlier one names them so, and Lock, on them, keeps them there as a
/// running save's own until the later one ends.
struct TSaveTogether::TTakenOver {
    TTakenOver() = default;
    TTakenOver(const TTakenOver&) = delete;
    TTakenOver& operator=(const TTakenOver&) = delete;
    ~TTakenOver() {
        if (!Next.empty())
            DeleteFile(Next);
        if (Lock >= 0)
            close(Lock);
    }

    /// A second name of the earlier one's bytes, until they stand and take the kept name, or are given up. For bytes
    /// that the earlier one makes where it finishes, the name is chosen as the file is taken over, and the earlier one
    /// gives it to them before its journal goes.
    std::string Next;
    int Lock = -1;
    /// The earlier group, as its journal names it.
    std::string Earlier;
};

namespace {

thread_local TSaveTogether* CurrentGroup = nullptr;

constexpr std::string_view JournalSuffix = ".orvo-save", KeptSuffix = ".orvo-old", JournalHeader = "orvo save together";
constexpr std::string_view KeptWord = "kept ", NewWord = "new ";
/// A journal names its group ("group <id>"), and under a file taken over from a group on its way, that group and the
/// second name of its bytes ("after <id> <name>"), the earliest first. Lines of other kinds are left alone, so that
/// a journal of either form is read by both.
constexpr std::string_view GroupWord = "group ", AfterWord = "after ";

std::string Hidden(std::string_view folder, std::string_view name, std::string_view suffix) {
    return Concat({IncludeTrailingPathDelimiter(folder), ".", name, suffix});
}

/// A group on its way that a later one took a file over from, with the second name it gives its bytes of the file.
struct TAfter {
    std::string Group;
    std::string Next;
};

struct TKept {
    std::string Name;
    bool Kept;
    /// Read from a journal: the groups that its group took the file over from, the earliest first.
    std::vector<TAfter> After = {};
};

/// Puts back what the group replaced: each kept file under its name, and no file where there was none. Safe to
/// repeat after a kill part way.
void PutBack(const std::string& folder, const std::vector<TKept>& members) {
    for (const TKept& member : members) {
        const std::string& name = member.Name;
        const bool kept = member.Kept;
        const std::string target = JoinPath(folder, name), copy = Hidden(folder, name, KeptSuffix);
        if (kept && FileExists(copy) && rename(copy.c_str(), target.c_str()) != 0)
            throw EOSError(Format("Cannot put \"%s\" back as it was", target), errno);
        // A file that the group had not written yet is the kept one still, and the rename above left both names.
        if (kept)
            DeleteFile(copy);
        if (!kept && !DeleteFile(target))
            throw EOSError(Format("Cannot remove the half-saved \"%s\"", target), errno);
    }
}

/// A running group holds a lock on each file that it keeps, and loses it with its process however that ends.
int HoldLock(const std::string& path) {
    const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0 && flock(handle, LOCK_EX | LOCK_NB) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

bool IsHeld(const std::string& path) {
    const int handle = HoldLock(path);
    if (handle >= 0)
        close(handle);
    return handle < 0 && FileExists(path);
}

/// A second name beside the file that no file has: ours alone, for it holds this process's number.
std::string SecondName(const std::string& folder, const std::string& target) {
    static std::atomic<int> count = 0;
    for (;;)
        if (std::string next =
                Hidden(folder, Format("%s.%d-%d", ExtractFileName(target), getpid(), ++count), KeptSuffix);
            !FileExists(next))
            return next;
}

/// Gives the file a second name of its own beside it, locked as a kept file is, into `taken`, or the one chosen there
/// already: for the bytes that a save of the file on its way wrote, which a later save puts back once they stand.
/// Nothing when the file is gone.
void NameAgain(const std::string& folder, const std::string& target, TSaveTogether::TTakenOver& taken) {
    if (taken.Next.empty())
        taken.Next = SecondName(folder, target);
    // What has the name can only be left by a killed process that had this one's number.
    DeleteFile(taken.Next);
    if (link(target.c_str(), taken.Next.c_str()) != 0) {
        if (!FileExists(target)) {
            taken.Next.clear();
            return;
        }
        // A file system without links keeps a copy.
        CopyFile(target, taken.Next);
    }
    taken.Lock = HoldLock(taken.Next);
}

/// Whether a group puts back a kept file for the file, once the saves it took the file over from have ended: a file
/// that was new to them was kept as soon as the first of them stood.
bool KeepsItsOldFile(const std::string& folder, const std::string& name, bool kept,
                     const std::vector<std::shared_ptr<TSaveTogether::TTakenOver>>& taken) {
    return taken.empty() ? kept : FileExists(Hidden(folder, name, KeptSuffix));
}

/// A journal's name for a group whose first file is `name`: each group on its way has one of its own, so that a
/// group that begins with the file of another still on its way, or of one killed, replaces no journal.
std::string FreeJournalName(const std::string& folder, const std::string& name) {
    for (int number = 1;; ++number) {
        std::string journal = Hidden(folder, number == 1 ? name : Format("%s.%d", name, number), JournalSuffix);
        if (!FileExists(journal))
            return journal;
    }
}

/// What a journal says of its group.
struct TJournal {
    std::string Path;
    /// Empty in a journal written before groups were named.
    std::string Group;
    std::vector<TKept> Members;
    bool Held = false;
};

/// A journal that was cut short while it was first written names nothing: no file was replaced yet.
TJournal ReadJournal(const std::string& path) {
    const TStrings lines = SplitLines(ReadFile(path));
    TJournal journal{.Path = path};
    if (lines.empty() || lines.front() != JournalHeader)
        return journal;
    for (const std::string& line : lines) {
        if (ContainsStr(line, "/"))
            continue;
        for (const std::string_view word : {KeptWord, NewWord})
            if (line.starts_with(word) && line.size() > word.size())
                journal.Members.push_back({line.substr(word.size()), word == KeptWord});
        if (line.starts_with(GroupWord))
            journal.Group = line.substr(GroupWord.size());
        if (line.starts_with(AfterWord) && !journal.Members.empty()) {
            const std::string_view rest = std::string_view(line).substr(AfterWord.size());
            const size_t space = rest.find(' ');
            journal.Members.back().After.push_back(
                {std::string(rest.substr(0, space)),
                 space == rest.npos ? std::string() : std::string(rest.substr(space + 1))});
        }
    }
    return journal;
}

/// Makes the bytes of a file of a group and lets it replace its old one by itself, for the group that finishes it.
void MakeAndReplace(TSaveTogether::TMadeLater& later) {
    const TScopedValue alone(CurrentGroup, nullptr);
    const TFinally told([&] {
        if (const auto ended = std::exchange(later.Ended, nullptr))
            Guarded(ended);
    });
    later.Make(*later.File);
    later.File->Commit();
    later.File.reset();
}

/// Those whose bytes were never made hear that they ended all the same.
void TellUnmade(std::vector<TSaveTogether::TMadeLater>& laters) {
    for (TSaveTogether::TMadeLater& later : laters)
        if (const auto ended = std::exchange(later.Ended, nullptr))
            Guarded(ended);
    laters.clear();
}

/// What is left of a group once its files are written: the files made later are made, their bytes reach the disk,
/// then the journal goes and the new files stand, or the old ones are put back. It runs once, on whichever thread
/// comes first; a second one waits.
class TFinishing {
public:
    using TTaken = std::vector<std::shared_ptr<TSaveTogether::TTakenOver>>;

    struct TMember {
        std::string Name;
        bool Kept;
        int Lock, Written;
        /// What it took the file over with from the saves before it, the last of them last.
        TTaken Taken;
        /// A later save took the file over: its bytes from here are replaced, and its kept file is that save's, which
        /// it fills with its own bytes once they stand.
        bool Superseded = false;
        std::shared_ptr<TSaveTogether::TTakenOver> Successor;
    };

    /// What a later save takes a file over with.
    struct TGiven {
        std::string Name;
        bool Kept;
        int Lock;
        TTaken Taken;
        /// This group makes the file's bytes where it finishes, and names them for the later save itself.
        bool Made;
    };

    TFinishing(std::string folder, std::string id, std::string journal, int journalWritten,
               std::vector<TMember> members, std::vector<TSaveTogether::TMadeLater> madeLater,
               std::vector<std::function<void()>> earlier)
        : FFolder(std::move(folder)),
          FId(std::move(id)),
          FJournal(std::move(journal)),
          FJournalWritten(journalWritten),
          FMembers(std::move(members)),
          FMadeLater(std::move(madeLater)),
          FEarlier(std::move(earlier)) {
        for (const TSaveTogether::TMadeLater& later : FMadeLater)
            FMadeNames.push_back(RealPath(later.File->FileName()));
    }
    ~TFinishing() {
        TellUnmade(FMadeLater);
        ReleaseHandles();
    }

    /// As its journal names it.
    const std::string& Id() const { return FId; }

    /// Whether the file is one of those it makes, and it has not ended yet.
    bool Makes(const std::string& target) {
        if (std::ranges::find(FMadeNames, target) == FMadeNames.end())
            return false;
        const std::scoped_lock lock(FLock);
        return FState != TState::Ended;
    }

    /// Whether the group has the file still to settle: its old one to put back or to let go.
    bool Holds(const std::string& target) {
        const std::scoped_lock lock(FLock);
        return !FSettled && Member(target) != nullptr;
    }

    /// Gives a later save of the file what this group kept of it, and `successor`, where this group's bytes of it
    /// are to be kept for the later save once they stand. Once given, the group neither puts the file back nor lets
    /// its kept one go, even while it is finishing; it still makes its bytes durable, which it was told it saved.
    std::optional<TGiven> GiveUp(const std::string& target, std::shared_ptr<TSaveTogether::TTakenOver> successor) {
        const bool made = std::ranges::find(FMadeNames, target) != FMadeNames.end();
        const std::scoped_lock lock(FLock);
        TMember* member = FSettled ? nullptr : Member(target);
        if (!member)
            return std::nullopt;
        member->Superseded = true;
        member->Successor = std::move(successor);
        return TGiven{member->Name, member->Kept, std::exchange(member->Lock, -1), std::move(member->Taken), made};
    }

    /// Throws what made the group fail, to each caller.
    void Run() {
        std::unique_lock lock(FLock);
        // The main thread waits for the disk here, or for the thread that does.
        if (FState != TState::Ended && IsMainThread())
            ++MainThreadDiskSyncCount;
        if (FState == TState::Waiting) {
            FState = TState::Running;
            lock.unlock();
            std::exception_ptr error;
            try {
                Finish();
            } catch (...) {
                error = std::current_exception();
            }
            TellUnmade(FMadeLater);
            lock.lock();
            FSettled = true;
            ReleaseHandles();
            FError = error;
            FState = TState::Ended;
            FEnded.notify_all();
        }
        FEnded.wait(lock, [this] { return FState == TState::Ended; });
        if (FError)
            std::rethrow_exception(FError);
    }

private:
    enum class TState { Waiting, Running, Ended };

    /// For a caller that holds the lock, or once no other thread can take a file over.
    TMember* Member(const std::string& target) {
        if (ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder)
            return nullptr;
        const auto found = std::ranges::find_if(FMembers, [&](const TMember& member) {
            return !member.Superseded && member.Name == ExtractFileName(target);
        });
        return found == FMembers.end() ? nullptr : &*found;
    }

    void Finish() {
        // What this group keeps of the files it took over is settled once the saves before it have ended.
        for (const auto& earlier : std::exchange(FEarlier, {}))
            earlier();
        // The journal first: until the files' bytes are there too, a power cut finds it and puts the old files back.
        if (FJournalWritten >= 0)
            fdatasync(FJournalWritten);
        for (TSaveTogether::TMadeLater& later : FMadeLater) {
            try {
                MakeAndReplace(later);
            } catch (...) {
                Undo();
                throw;
            }
        }
        FMadeLater.clear();
        for (TMember& member : FMembers) {
            if (member.Written < 0 || SyncToDisk(member.Written, JoinPath(FFolder, member.Name)) == 0)
                continue;
            const int error = errno;
            Undo();
            throw EOSError(
                Format("Cannot save \"%s\": the data cannot be written to the disk", JoinPath(FFolder, member.Name)),
                error);
        }
        // From here on a later save of its files saves them as it would had this group ended.
        const std::scoped_lock lock(FLock);
        FSettled = true;
        // The later save's journal names the second name of these bytes, which must hold them before this journal
        // goes: then a kill at any point puts the file back as this group left it once it stood, and not before.
        for (TMember& member : FMembers)
            if (member.Successor && std::ranges::find(FMadeNames, JoinPath(FFolder, member.Name)) != FMadeNames.end())
                // Made here, they are the file's still: the later save makes its own only after this group.
                NameAgain(FFolder, JoinPath(FFolder, member.Name), *member.Successor);
        if (NamesItsJournal() && !DeleteFile(FJournal))
            throw EOSError(Format("Cannot finish saving \"%s\"", JoinPath(FFolder, FMembers.front().Name)), errno);
        for (TMember& member : FMembers) {
            const std::string kept = Hidden(FFolder, member.Name, KeptSuffix);
            if (!member.Superseded && (member.Kept || !member.Taken.empty()))
                DeleteFile(kept);
            if (member.Successor)
                KeepForTheLaterSave(member, kept);
        }
    }

    /// Once this group stands, the later save that took the file over puts back these bytes should it fail.
    void KeepForTheLaterSave(TMember& member, const std::string& kept) {
        TSaveTogether::TTakenOver& successor = *member.Successor;
        if (successor.Next.empty() || SaveFault(JoinPath(FFolder, member.Name), TSaveStep::PassOn) != 0)
            return;
        if (rename(successor.Next.c_str(), kept.c_str()) == 0)
            successor.Next.clear();
    }

    /// Puts every old file back, but those that a later save took over: they hold its bytes now, and that save keeps
    /// what this one kept of them.
    void Undo() {
        const std::scoped_lock lock(FLock);
        FSettled = true;
        Guarded([this] {
            std::vector<TKept> kept;
            for (TMember& each : FMembers)
                if (!each.Superseded)
                    kept.push_back({each.Name, KeepsItsOldFile(FFolder, each.Name, each.Kept, each.Taken)});
                else if (each.Successor && !each.Successor->Next.empty())
                    DeleteFile(std::exchange(each.Successor->Next, {}));
            PutBack(FFolder, kept);
            if (NamesItsJournal())
                DeleteFile(FJournal);
        });
    }

    /// Whether its journal's name is its own still: a later group that took its first file over names its own so.
    bool NamesItsJournal() const {
        if (FJournal.empty())
            return false;
        struct stat own{}, named{};
        return FJournalWritten < 0 ||
               (fstat(FJournalWritten, &own) == 0 && lstat(FJournal.c_str(), &named) == 0 && SameFile(own, named));
    }

    void ReleaseHandles() {
        if (FJournalWritten >= 0)
            close(std::exchange(FJournalWritten, -1));
        for (TMember& member : FMembers)
            for (int* handle : {&member.Lock, &member.Written})
                if (*handle >= 0)
                    close(std::exchange(*handle, -1));
    }

    const std::string FFolder, FId, FJournal;
    int FJournalWritten;
    std::vector<TMember> FMembers;
    std::vector<TSaveTogether::TMadeLater> FMadeLater;
    std::vector<std::string> FMadeNames;
    /// The ends of the groups handed over before whose files it took over.
    std::vector<std::function<void()>> FEarlier;
    std::mutex FLock;
    std::condition_variable FEnded;
    TState FState = TState::Waiting;
    /// Its files are put back or let go: nothing of them is left to take over.
    bool FSettled = false;
    std::exception_ptr FError;
};

/// The groups handed over whose work has not run yet.
struct THandedOver {
    std::mutex Lock;
    std::vector<std::shared_ptr<TFinishing>> Groups;
    /// The list of the process this one was forked from, copied with it: never used here, and never freed.
    THandedOver* Parent = nullptr;

    void Remove(const TFinishing* finishing) {
        const std::lock_guard lock(Lock);
        std::erase_if(Groups, [&](const auto& group) { return group.get() == finishing; });
    }
};

THandedOver& HandedOver() {
    // Never destroyed: the thread that runs the work may end after the exit's destructors. A child that a fork made
    // has none of its parent's threads, and what they had under way is theirs: it starts with a list of its own.
    static THandedOver* handedOver = nullptr;
    static pid_t owner = 0;
    if (owner != getpid()) {
        auto* own = new THandedOver;
        own->Parent = handedOver;
        handedOver = own;
        owner = getpid();
    }
    return *handedOver;
}

}  // namespace

namespace {

/// A name for a group that no other has, in this process or any before or beside it.
std::string NewGroupId() {
    static std::atomic<uint64_t> count = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return Concat({std::to_string(getpid()), "-", std::to_string(std::chrono::nanoseconds(now).count()), "-",
                   std::to_string(++count)});
}

}  // namespace

TSaveTogether::TSaveTogether(std::string_view folder)
    : FFolder(ExcludeTrailingPathDelimiter(RealPath(folder))), FId(NewGroupId()), FOuter(CurrentGroup) {
    CurrentGroup = this;
}

TSaveTogether::~TSaveTogether() {
    CurrentGroup = FOuter;
    TellUnmade(FMadeLater);
    if (FDone || FMembers.empty()) {
        ReleaseLocks();
        return;
    }
    Guarded([this] {
        FinishEarlier();
        std::vector<TKept> members;
        for (const TMember& member : FMembers)
            members.push_back({member.Name, KeepsItsOldFile(FFolder, member.Name, member.Kept, member.Taken)});
        PutBack(FFolder, members);
        if (!FJournal.empty())
            DeleteFile(FJournal);
    });
    ReleaseLocks();
}

void TSaveTogether::ReleaseLocks() {
    if (FJournalWritten >= 0)
        close(std::exchange(FJournalWritten, -1));
    for (TMember& member : FMembers) {
        for (int* handle : {&member.Lock, &member.Written})
            if (*handle >= 0)
                close(std::exchange(*handle, -1));
        member.Taken.clear();
    }
}

void TSaveTogether::FinishEarlier() {
    for (const auto& earlier : std::exchange(FEarlier, {}))
        earlier();
}

TSaveTogether* TSaveTogether::Current() {
    return CurrentGroup;
}

std::string TSaveTogether::KeptName(std::string_view name) const {
    return Hidden(FFolder, name, KeptSuffix);
}

TSaveTogether::TMember* TSaveTogether::Member(const std::string& target) {
    if (ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder)
        return nullptr;
    const auto found = std::ranges::find(FMembers, ExtractFileName(target), &TMember::Name);
    return found == FMembers.end() ? nullptr : &*found;
}

void TSaveTogether::WriteWhenDone(std::unique_ptr<TSafeFileStream> file, std::function<void(TSafeFileStream&)> make,
                                  std::function<void()> ended) {
    FMadeLater.push_back({std::move(file), std::move(make), std::move(ended)});
}

bool TSaveTogether::WaitsForTheDisk() const {
    return !FMadeLater.empty() || !FEarlier.empty() ||
           std::ranges::any_of(FMembers, [](const TMember& member) { return member.Written >= 0; });
}

std::function<void()> TSaveTogether::HandOver() {
    std::vector<TFinishing::TMember> members;
    for (TMember& member : FMembers)
        members.push_back({member.Name, member.Kept, std::exchange(member.Lock, -1), std::exchange(member.Written, -1),
                           std::move(member.Taken)});
    auto finishing =
        std::make_shared<TFinishing>(FFolder, FId, FJournal, std::exchange(FJournalWritten, -1), std::move(members),
                                     std::exchange(FMadeLater, {}), std::exchange(FEarlier, {}));
    FDone = true;
    FMembers.clear();
    {
        const std::lock_guard lock(HandedOver().Lock);
        HandedOver().Groups.push_back(finishing);
    }
    return [finishing] {
        const TFinally forget([&] { HandedOver().Remove(finishing.get()); });
        finishing->Run();
    };
}

void TSaveTogether::FinishHandedOver(const std::string& target) {
    std::vector<std::shared_ptr<TFinishing>> holding;
    {
        const std::lock_guard lock(HandedOver().Lock);
        for (const auto& group : HandedOver().Groups)
            if (group->Holds(target))
                holding.push_back(group);
    }
    // What became of the earlier save is told where it was handed over; this one starts from what it left.
    for (const auto& group : holding) {
        try {
            group->Run();
        } catch (...) {
        }
        HandedOver().Remove(group.get());
    }
}

std::optional<TSaveTogether::TMember> TSaveTogether::TakeOverHandedOver(const std::string& target) {
    std::vector<std::shared_ptr<TFinishing>> holding;
    {
        const std::lock_guard lock(HandedOver().Lock);
        for (const auto& group : HandedOver().Groups)
            if (group->Holds(target))
                holding.push_back(group);
    }
    for (const auto& group : holding) {
        // The file holds that save's bytes now, unless it makes them where it finishes: then it names them itself.
        auto taken = std::make_shared<TTakenOver>();
        taken->Earlier = group->Id();
        if (!group->Makes(target))
            NameAgain(FFolder, target, *taken);
        else
            taken->Next = SecondName(FFolder, target);
        // Once given, the save before renames it as it stands, on its own thread.
        std::string next = taken->Next;
        auto given = group->GiveUp(target, taken);
        if (!given)
            continue;
        FEarlier.push_back([group] {
            try {
                group->Run();
            } catch (...) {
                // Told where it was handed over.
            }
            HandedOver().Remove(group.get());
        });
        given->Taken.push_back(std::move(taken));
        return TMember{.Name = given->Name,
                       .Kept = given->Kept,
                       .Lock = given->Lock,
                       .Taken = std::move(given->Taken),
                       .AfterMade = given->Made,
                       .Next = std::move(next)};
    }
    FinishHandedOver(target);
    return std::nullopt;
}

void TSaveTogether::Enroll(const std::string& target) {
    EnrollAll({&target, 1});
}

void TSaveTogether::Expect(std::span<const std::string> targets) {
    std::vector<std::string> real;
    for (const std::string& target : targets)
        if (!target.empty())
            real.push_back(RealPath(target));
    // The journal waits for the first file to replace its old one, when the group knows whether it saves more.
    FPlanned = FPlanned || FJournal.empty();
    EnrollAll(real);
}

void TSaveTogether::EnrollAll(std::span<const std::string> targets) {
    const TScopedValue alone(CurrentGroup, nullptr);
    const size_t before = FMembers.size();
    try {
        for (const std::string& target : targets) {
            const std::string name = ExtractFileName(target);
            if (FDone || ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder || name.empty() ||
                ContainsStr(name, "\n") || Member(target))
                continue;
            // The old file is kept beside it, which a folder that takes no new file refuses: say so of the file.
            if (const auto refusal = FolderRefusal(target); refusal && FileExists(target))
                throw EOSError(Format("Cannot save \"%s\": %s", target, refusal->first), refusal->second);
            // A save of the file still on its way gives it over: its kept file is the old one of this save too
            // until that save stands, and then the bytes it wrote, which it still makes durable.
            if (auto taken = TakeOverHandedOver(target)) {
                FMembers.push_back(std::move(*taken));
                continue;
            }
            const std::string kept = KeptName(name);
            DeleteFile(kept);
            TMember& member = FMembers.emplace_back(TMember{.Name = name, .Kept = FileExists(target)});
            // A link keeps the old bytes under the second name while the save gives the first name new ones.
            if (member.Kept && link(target.c_str(), kept.c_str()) != 0)
                CopyFile(target, kept);
            if (member.Kept)
                member.Lock = HoldLock(kept);
        }
        // A planned group names its files when the first of them is replaced; one that the plan left out, and that
        // comes after a file was replaced, is named at once.
        if (FMembers.size() > before && (!FPlanned || FReplacedAlone || !FJournal.empty()))
            WriteJournal();
    } catch (...) {
        // Then these files are not saved at all: the save fails with the reason, and the others are undone. A file
        // taken over from a save on its way stays the group's: the kept file is that save's too, which the group's
        // end puts back once that save has ended, as it would after a failed write of the file.
        const auto added = FMembers.begin() + static_cast<std::ptrdiff_t>(before);
        const auto dropped =
            std::stable_partition(added, FMembers.end(), [](const TMember& member) { return !member.Taken.empty(); });
        for (auto member = dropped; member != FMembers.end(); ++member) {
            if (member->Lock >= 0)
                close(member->Lock);
            if (member->Kept)
                DeleteFile(KeptName(member->Name));
        }
        FMembers.erase(dropped, FMembers.end());
        throw;
    }
}

bool TSaveTogether::SyncsInDone(const std::string& target, int handle) {
    TMember* member = FDone ? nullptr : Member(target);
    if (!member)
        return false;
    // The save before makes its bytes where it finishes, which would replace these ones.
    if (std::exchange(member->AfterMade, false))
        FinishEarlier();
    // A plan of one file needs no journal: its new file replaces the old one whole, and the kept one goes back if
    // its bytes cannot reach the disk.
    if (FJournal.empty() && FMembers.size() == 1)
        FReplacedAlone = true;
    else if (FJournal.empty())
        WriteJournal();
    const int written = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (written < 0)
        return false;
    // What an earlier write of the same file in this group left is replaced now, and need not reach the disk.
    if (member->Written >= 0)
        close(member->Written);
    member->Written = written;
    // Under way now, the bytes take less of the wait in Done.
    sync_file_range(written, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

void TSaveTogether::WriteJournal() {
    // The journal is no member of its group.
    const TScopedValue alone(CurrentGroup, nullptr);
    std::string text = Concat({JournalHeader, "\n", GroupWord, FId, "\n"});
    // One taken over from a save on its way is kept once that one stands, even if it was new to it.
    for (const TMember& member : FMembers) {
        text += Concat({member.Kept || !member.Taken.empty() ? KeptWord : NewWord, member.Name, "\n"});
        for (const auto& taken : member.Taken)
            text += Concat({AfterWord, taken->Earlier, " ", ExtractFileName(taken->Next), "\n"});
    }
    const std::string journal = FJournal.empty() ? FreeJournalName(FFolder, FMembers.front().Name) : FJournal;
    TSafeFileStream stream(journal);
    stream.Write(text);
    const int written = stream.CommitWithoutWaiting();
    if (FJournalWritten >= 0)
        close(FJournalWritten);
    FJournalWritten = written;
    FJournal = journal;
}

bool TSaveTogether::KeepsTheOldFile(std::string_view target) {
    const TMember* member = Member(RealPath(target));
    struct stat file{};
    if (!member || stat(std::string(target).c_str(), &file) != 0 || file.st_nlink != 2)
        return false;
    const auto names = [&](const std::string& other) {
        struct stat status{};
        return !other.empty() && stat(other.c_str(), &status) == 0 && SameFile(file, status);
    };
    return (member->Kept && names(KeptName(member->Name))) || names(member->Next);
}

void TSaveTogether::Done() {
    FinishEarlier();
    // What throws here leaves the group undone, which its end puts back.
    for (TMadeLater& later : FMadeLater)
        MakeAndReplace(later);
    FMadeLater.clear();
    if (FDone || FMembers.empty()) {
        FDone = true;
        return;
    }
    // A journal of files none of which was written keeps nothing that must last: it goes.
    if (std::ranges::any_of(FMembers, [](const TMember& member) { return member.Written >= 0; })) {
        // A plug-in's save that must be on the disk before it returns waits for it here.
        if (IsMainThread())
            ++MainThreadDiskSyncCount;
        if (FJournalWritten >= 0)
            fdatasync(FJournalWritten);
    }
    for (TMember& member : FMembers) {
        if (member.Written < 0)
            continue;
        if (SyncToDisk(member.Written, JoinPath(FFolder, member.Name)) != 0) {
            const int error = errno;
            throw EOSError(
                Format("Cannot save \"%s\": the data cannot be written to the disk", JoinPath(FFolder, member.Name)),
                error);
        }
        close(std::exchange(member.Written, -1));
    }
    FDone = true;
    if (!FJournal.empty() && !DeleteFile(FJournal))
        throw EOSError(Format("Cannot finish saving \"%s\"", JoinPath(FFolder, FMembers.front().Name)), errno);
    for (const TMember& member : FMembers)
        if (member.Kept || !member.Taken.empty())
            DeleteFile(KeptName(member.Name));
    ReleaseLocks();
}

bool AwaitsItsBytes(std::string_view fileName) {
    const std::string target = RealPath(fileName);
    THandedOver& handedOver = HandedOver();
    const std::lock_guard lock(handedOver.Lock);
    return std::ranges::any_of(handedOver.Groups, [&](const auto& group) { return group->Makes(target); });
}

namespace {

/// What a journal's group puts back of each of its files, from what all journals of the folder say, read before any is
/// settled. A file that a later group took over is that group's to put back. One that this group took over from
/// earlier ones goes back as the last of them whose journal has gone left it: those before it in its journal's list
/// have gone too, for each ends before the next one does. The second name that one gave its bytes becomes the kept
/// file first, as that one would have done itself, so that a kill here, too, can be settled again. While all of them
/// are on their way still, the file goes back as the first of them found it.
std::vector<TKept> WhatGoesBack(const std::string& folder, const TJournal& journal,
                                const std::vector<TJournal>& journals) {
    const auto named = [&](const std::string& group) { return std::ranges::find(journals, group, &TJournal::Group); };
    const auto followed = [&](const std::string& name) {
        return !journal.Group.empty() && std::ranges::any_of(journals, [&](const TJournal& other) {
            return std::ranges::any_of(other.Members, [&](const TKept& member) {
                return member.Name == name &&
                       std::ranges::find(member.After, journal.Group, &TAfter::Group) != member.After.end();
            });
        });
    };
    std::vector<TKept> members;
    for (const TKept& member : journal.Members) {
        if (followed(member.Name))
            continue;
        if (member.After.empty()) {
            members.push_back(member);
            continue;
        }
        const TAfter* stood = nullptr;
        for (const TAfter& after : member.After)
            if (named(after.Group) == journals.end())
                stood = &after;
        if (!stood) {
            const auto first = named(member.After.front().Group);
            const auto found = std::ranges::find(first->Members, member.Name, &TKept::Name);
            members.push_back({member.Name, found == first->Members.end() ? member.Kept : found->Kept});
            continue;
        }
        const std::string next = JoinPath(folder, stood->Next), kept = Hidden(folder, member.Name, KeptSuffix);
        if (!stood->Next.empty() && FileExists(next) && rename(next.c_str(), kept.c_str()) != 0)
            throw EOSError(Format("Cannot put \"%s\" back as it was", JoinPath(folder, member.Name)), errno);
        members.push_back({member.Name, true});
    }
    return members;
}

}  // namespace

int FinishInterruptedSaves(std::string_view folder) {
    const std::string real = ExcludeTrailingPathDelimiter(RealPath(folder));
    std::vector<TJournal> journals;
    for (const TFileInfo& listed : ListDirectory(real, Concat({".*", JournalSuffix}))) {
        if (!listed.IsRegular)
            continue;
        const std::string path = JoinPath(real, listed.Name);
        // A group under way holds its journal, as it was written, until it is done: one of this process that is
        // still on its way to the disk, or another IDE's, even when all its files are new and none is kept.
        const bool held = IsHeld(path);
        try {
            journals.push_back(ReadJournal(path));
            journals.back().Held = held;
        } catch (const EOSError&) {
            // Done meanwhile: the group removed its journal.
            if (!FileExists(path))
                continue;
            throw;
        }
    }
    // Another IDE may be saving here now.
    const auto running = [&](const TJournal& journal) {
        return journal.Held || std::ranges::any_of(journal.Members, [&](const TKept& member) {
                   return member.Kept && IsHeld(Hidden(real, member.Name, KeptSuffix));
               });
    };
    // A group that a later one took a file over from is settled after it, so that a kill part way leaves journals
    // that say the same: the later one's journal goes first. One that a group under way follows is left to it.
    const auto followedBy = [&](const TJournal& earlier, const TJournal& later) {
        return !earlier.Group.empty() && &earlier != &later &&
               std::ranges::any_of(later.Members, [&](const TKept& member) {
                   return std::ranges::find(member.After, earlier.Group, &TAfter::Group) != member.After.end();
               });
    };
    std::vector<const TJournal*> left;
    for (const TJournal& journal : journals)
        left.push_back(&journal);
    int undone = 0;
    for (bool settledOne = true; settledOne;) {
        settledOne = false;
        for (auto each = left.begin(); each != left.end(); ++each) {
            const TJournal& journal = **each;
            if (std::ranges::any_of(left, [&](const TJournal* later) { return followedBy(journal, *later); }) ||
                running(journal))
                continue;
            PutBack(real, WhatGoesBack(real, journal, journals));
            DeleteFile(journal.Path);
            ++undone;
            left.erase(each);
            settledOne = true;
            break;
        }
    }
    // What is kept without a journal belongs to a group that was done, or that died before it named it.
    for (const TFileInfo& kept : ListDirectory(real, Concat({".*", KeptSuffix})))
        if (kept.IsRegular && !IsHeld(JoinPath(real, kept.Name)))
            DeleteFile(JoinPath(real, kept.Name));
    RemoveStaleSaveTemporaries(real);
    return undone;
}

}  // namespace tessel
