// A file saved whole through a temporary one beside it (TSafeFileStream, Streams.h), and the steps of a save that
// tests make fail or stop. A group of SaveTogether.cpp enrolls each such file and decides when it replaces the old.
#include "base/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {
namespace {

using namespace saving;

constexpr mode_t OwnerOnlyMode = 0600, PermissionBits = 07777;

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

/// A temporary file is named after its target, so that the next save of the target finds what a killed save left:
/// ".<name>.orvo-<pid>-<n>.tmp". Long names are cut so that the whole stays within a file name's limit.
constexpr std::string_view TemporaryMark = ".orvo-", TemporarySuffix = ".tmp";
constexpr size_t MaxTemporaryStem = 200;

std::string TemporaryStem(const std::string& target) {
    return Concat({ExtractFilePath(target), ".", ExtractFileName(target).substr(0, MaxTemporaryStem), TemporaryMark});
}

/// A save holds an exclusive lock on its temporary file until it ends, and a killed one loses it with its process.
bool IsStillOurs(int handle, const std::string& path) {
    struct stat opened{}, named{};
    return fstat(handle, &opened) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

/// rename for a new file that takes a name only if no file has it, in one step: there is no moment at which the name
/// is there but not yet whole. -1 with EEXIST when a file has the name.
int NameUnlessTaken(const std::string& from, const std::string& target) {
    if (const int error = SaveFault(target, TSaveStep::Rename)) {
        errno = error;
        return -1;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that cannot refuse to replace in a rename takes a second name that way.
    if (link(from.c_str(), target.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return -1;
    // One without links either: the name is made empty, locked and found still ours before the new file replaces it,
    // for whoever removes such a file holds its lock first.
    const int made = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OwnerOnlyMode);
    if (made < 0)
        return -1;
    const TFinally closing([&] { close(made); });
    if (flock(made, LOCK_EX | LOCK_NB) != 0 || !IsStillOurs(made, target)) {
        errno = EEXIST;
        return -1;
    }
    if (rename(from.c_str(), target.c_str()) == 0)
        return 0;
    const int error = errno;
    unlink(target.c_str());
    errno = error;
    return -1;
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

namespace saving {

int RenameOver(const std::string& from, const std::string& target) {
    if (const int error = SaveFault(target, TSaveStep::Rename)) {
        errno = error;
        return -1;
    }
    return rename(from.c_str(), target.c_str());
}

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

int SyncToDisk(int handle, std::string_view target) {
    if (const int error = SaveFault(target, TSaveStep::Sync)) {
        errno = error;
        return -1;
    }
    return fdatasync(handle);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void NoteOwnChangeOf(const std::string& fileName) {
    NoteOwnChange(ExtractFilePath(fileName));
}

void CountMainThreadDiskWait() {
    if (IsMainThread())
        ++MainThreadDiskSyncCount;
}

void StartWriting(int handle) {
    CountMainThreadDiskWait();
    sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void StartWritingOffTheMainThread(int handle) {
    if (!IsMainThread())
        StartWriting(handle);
}

}  // namespace saving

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
    const auto replacing =
        group ? group->SyncsInDone(FTarget, FHandle, FTemporary, FFileName) : TSaveTogether::TReplacing::Alone;
    if (replacing == TSaveTogether::TReplacing::HeldBack) {
        // The group has the temporary file now.
        FTemporary.clear();
        return;
    }
    if (replacing == TSaveTogether::TReplacing::Alone) {
        CountMainThreadDiskWait();
        if (SyncToDisk(FHandle, FTarget) != 0)
            FailToSave("the data cannot be written to the disk", errno);
    }
    if (RenameOver(FTemporary, FTarget) != 0)
        FailToSave(Format("the temporary file cannot replace \"%s\"", FTarget), errno);
    FTemporary.clear();
    NoteOwnChange(ExtractFilePath(FTarget));
}

int TSafeFileStream::CommitWithoutWaitingAsNew(std::string_view fileName) {
    const std::string target = RealPath(fileName);
    const int written = fcntl(FHandle, F_DUPFD_CLOEXEC, 0);
    if (written < 0)
        FailToSave("no handle is left to finish it with", errno);
    StartWritingOffTheMainThread(written);
    if (NameUnlessTaken(FTemporary, target) != 0) {
        const int error = errno;
        close(written);
        if (error == EEXIST)
            return -1;
        FailToSave(Format("the temporary file cannot take the name \"%s\"", target), error);
    }
    FTemporary.clear();
    NoteOwnChange(ExtractFilePath(target));
    return written;
}

int TSafeFileStream::CommitWithoutWaiting() {
    const int written = fcntl(FHandle, F_DUPFD_CLOEXEC, 0);
    if (written < 0)
        FailToSave("no handle is left to finish it with", errno);
    TFinally closeOnFailure([&] { close(written); });
    StartWritingOffTheMainThread(written);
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

}  // namespace tessel
