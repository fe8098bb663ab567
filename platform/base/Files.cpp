#include "base/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/EnvironmentVariables.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"

inline namespace tessel {
namespace {

constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
/// Temporary folders are named "orvo-<pid>-XXXXXX".
constexpr std::string_view TempDirectoryPrefix = "orvo-";

std::string TempDirectoryParent() {
    const std::string chosen = GetEnvironmentVariable("TMPDIR");
    return DirectoryExists(chosen) ? ExcludeTrailingPathDelimiter(ExpandFileName(chosen)) : "/tmp";
}

std::optional<struct stat> Status(std::string_view path, int flags = 0) {
    struct stat status{};
    return fstatat(AT_FDCWD, std::string(path).c_str(), &status, flags) == 0 ? std::optional(status) : std::nullopt;
}

/// Also true for a symbolic link that leads nowhere.
bool NameIsTaken(std::string_view path) {
    return Status(path, AT_SYMLINK_NOFOLLOW).has_value();
}

TStrings EntryNames(std::string_view directory) {
    TStrings names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(std::string(directory).c_str()), closedir);
    while (const dirent* entry = listing ? readdir(listing.get()) : nullptr)
        if (const std::string_view name = entry->d_name; name != "." && name != "..")
            names.emplace_back(name);
    std::ranges::sort(names);
    return names;
}

/// For file systems that cannot refuse to replace in one step.
int RenameUnlessTaken(const char* from, const char* to) {
    if (!NameIsTaken(to))
        return rename(from, to);
    errno = EEXIST;
    return -1;
}

}  // namespace

namespace {

TTimeStamp TimeOf(const statx_timestamp& time) {
    return time.tv_sec * NanosecondsPerSecond + time.tv_nsec;
}

/// One look at the path, or at what it leads to unless `flags` holds AT_SYMLINK_NOFOLLOW.
std::optional<struct statx> StatusAndBirth(std::string_view path, int flags = 0) {
    struct statx status{};
    if (statx(AT_FDCWD, std::string(path).c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return std::nullopt;
    return status;
}

TFileInfo InfoOf(std::string_view path, const struct statx& status, bool isLink) {
    return TFileInfo{.Name = std::string(path.substr(path.rfind('/') + 1)),
                     .Modified = TimeOf(status.stx_mtime),
                     .Size = int64_t(status.stx_size),
                     .Device = makedev(status.stx_dev_major, status.stx_dev_minor),
                     .Inode = status.stx_ino,
                     .Changed = TimeOf(status.stx_ctime),
                     .Born = (status.stx_mask & STATX_BTIME) != 0 ? TimeOf(status.stx_btime) : NoTime,
                     .IsDirectory = S_ISDIR(status.stx_mode),
                     .IsRegular = S_ISREG(status.stx_mode),
                     .IsLink = isLink};
}

}  // namespace

std::optional<TFileInfo> GetFileInfo(std::string_view path) {
    auto status = StatusAndBirth(path, AT_SYMLINK_NOFOLLOW);
    const bool isLink = status && S_ISLNK(status->stx_mode);
    if (isLink)
        status = StatusAndBirth(path);
    if (!status)
        return std::nullopt;
    return InfoOf(path, *status, isLink);
}

std::optional<TFileInfo> GetTargetInfo(std::string_view path) {
    const auto status = StatusAndBirth(path);
    if (!status)
        return std::nullopt;
    return InfoOf(path, *status, false);
}

bool FileExists(std::string_view path) {
    const auto status = Status(path);
    return status && !S_ISDIR(status->st_mode);
}

bool DirectoryExists(std::string_view path) {
    const auto status = Status(path);
    return status && S_ISDIR(status->st_mode);
}

bool FileIsReadOnly(std::string_view path) {
    const auto status = Status(path);
    return status && (!(status->st_mode & WriteBits) || access(std::string(path).c_str(), W_OK) != 0);
}

void FileSetReadOnly(std::string_view path, bool readOnly) {
    const auto status = Status(path);
    if (!status ||
        chmod(std::string(path).c_str(), readOnly ? status->st_mode & ~WriteBits : status->st_mode | S_IWUSR))
        throw EOSError(Format("Cannot change the permissions of \"%s\"", path), errno);
}

namespace {

struct TFilesToCome {
    std::mutex Lock;
    /// Each target with the new file that is to replace it.
    std::vector<std::pair<std::string, std::string>> Files;
    std::atomic<int> Count = 0;
};

TFilesToCome& FilesToCome() {
    // Never destroyed: the thread that writes aside may still save while the exit's destructors run.
    static auto& coming = *new TFilesToCome;
    return coming;
}

}  // namespace

TTimeStamp FileAge(std::string_view path) {
    const auto info = GetInfoOfFileAsItWillBe(path);
    return info ? info->Modified : NoTime;
}

std::optional<TFileInfo> GetInfoOfFileAsItWillBe(std::string_view path) {
    TFilesToCome& coming = FilesToCome();
    if (coming.Count.load(std::memory_order_acquire) > 0) {
        const std::string target = RealPath(path);
        std::string file;
        {
            const std::scoped_lock lock(coming.Lock);
            const auto found = std::ranges::find(coming.Files, target, &std::pair<std::string, std::string>::first);
            if (found != coming.Files.end())
                file = found->second;
        }
        // Once it has replaced the target, the target has its time.
        if (auto info = file.empty() ? std::nullopt : GetTargetInfo(file))
            return info;
    }
    return GetTargetInfo(path);
}

std::optional<TFileSignature> SignatureOf(const std::optional<TFileInfo>& info) {
    return info ? std::optional(
                      TFileSignature{info->Modified, info->Size, info->Device, info->Inode, info->Born, info->Changed})
                : std::nullopt;
}

uint64_t ContentHash(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

namespace {

/// The hashes that readers and writers noted of the bytes that they read or wrote, by the file's real path, with what
/// the file system told of the file then.
struct TNotedContents {
    std::mutex Lock;
    std::vector<std::pair<std::string, TFileSignature>> Files;
};

TNotedContents& NotedContents() {
    static TNotedContents contents;
    return contents;
}

/// The same file of the same size and time: the one whose bytes were noted, unless they were rewritten in place.
bool SameLook(const TFileSignature& noted, const TFileSignature& now) {
    return noted.Device == now.Device && noted.Inode == now.Inode && noted.Size == now.Size &&
           noted.Modified == now.Modified;
}

}  // namespace

void NoteContent(std::string_view path, const std::optional<TFileSignature>& seen, std::optional<uint64_t> content,
                 bool ifAwaited) {
    if (!seen)
        return;
    std::string target = RealPath(path);
    TFileSignature noted = *seen;
    noted.Content = content;
    TNotedContents& contents = NotedContents();
    const std::scoped_lock lock(contents.Lock);
    const auto found = std::ranges::find(contents.Files, target, &std::pair<std::string, TFileSignature>::first);
    // A hash made aside is the file's only where nothing was noted of it since it was awaited.
    if (ifAwaited && (found == contents.Files.end() || found->second.Content || found->second != *seen))
        return;
    if (found != contents.Files.end())
        found->second = noted;
    else
        contents.Files.emplace_back(std::move(target), noted);
}

void NoteContentRead(std::string_view path, const std::optional<TFileInfo>& before, std::string_view bytes) {
    const std::optional<TFileSignature> seen = SignatureOf(before);
    if (seen && seen->Size == int64_t(bytes.size()) && seen == SignatureOf(GetTargetInfo(path)))
        NoteContent(path, seen, ContentHash(bytes));
}

std::optional<std::optional<uint64_t>> NotedContent(std::string_view path,
                                                    const std::optional<TFileSignature>& signature) {
    if (!signature)
        return std::nullopt;
    if (signature->Content)
        return signature->Content;
    const std::string target = RealPath(path);
    TNotedContents& contents = NotedContents();
    const std::scoped_lock lock(contents.Lock);
    const auto found = std::ranges::find(contents.Files, target, &std::pair<std::string, TFileSignature>::first);
    if (found == contents.Files.end() || !SameLook(found->second, *signature))
        return std::nullopt;
    return found->second.Content;
}

std::optional<TFileSignature> WithContent(std::optional<TFileSignature> signature, std::string_view path,
                                          const std::function<void(std::function<void()>)>& aside) {
    if (!signature || signature->Content)
        return signature;
    if (const auto noted = NotedContent(path, signature)) {
        signature->Content = *noted;
        return signature;
    }
    // No reader or writer noted the bytes, as a plug-in's designer that reads its files itself: they are read once
    // more, but aside, where the file is still the one noted.
    if (!aside)
        return signature;
    NoteContent(path, signature, std::nullopt);
    aside([path = std::string(path), seen = *signature] {
        try {
            const auto before = GetTargetInfo(path);
            if (SignatureOf(before) != seen)
                return;
            const uint64_t content = ContentHash(ReadFile(path));
            if (SignatureOf(GetTargetInfo(path)) == seen)
                NoteContent(path, seen, content, true);
        } catch (const std::exception&) {
        }
    });
    return signature;
}

TSameBytes SameBytesOnDisk(std::string path, const std::optional<TFileSignature>& noted) {
    if (!noted)
        return {};
    // A hash made aside, as of a large file that was saved, may have come since the file was noted.
    return [path = std::move(path), noted = *noted]() -> std::optional<bool> {
        const std::optional<uint64_t> content = NotedContent(path, noted).value_or(std::nullopt);
        if (!content)
            return std::nullopt;
        try {
            return ContentHash(ReadFile(path)) == *content;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
}

bool AnotherFile(const std::optional<TFileSignature>& noted, const std::optional<TFileSignature>& now,
                 const TSameBytes& sameBytes) {
    if (!noted || !now)
        return false;
    if (noted->Size != now->Size)
        return true;
    // A file put in place of another, or written anew under its name, which may then take the number that the old
    // one had, has a change time of its own; where that is not told, the number and birth have to do.
    const bool otherFile = noted->Device != now->Device || noted->Inode != now->Inode || noted->Born != now->Born;
    if (otherFile)
        return noted->Changed != now->Changed || now->Changed == NoTime;
    // The same file of the same size and time, whose change time alone moved: rewritten in place with its time put
    // back, or only given another mode or link. Its bytes tell which.
    const bool onlyChangeTimeMoved =
        noted->Changed != now->Changed && noted->Changed != NoTime && noted->Modified == now->Modified;
    if (!onlyChangeTimeMoved || !sameBytes)
        return false;
    const std::optional<bool> same = sameBytes();
    return same && !*same;
}

std::optional<TFileSignature> Renoted(const std::optional<TFileSignature>& noted, std::optional<TFileSignature> now) {
    if (now && noted && !now->Content)
        now->Content = noted->Content;
    return now;
}

std::shared_ptr<void> AgeOfFileToCome(std::string target, std::string coming) {
    TFilesToCome& files = FilesToCome();
    std::pair<std::string, std::string> entry{std::move(target), std::move(coming)};
    {
        const std::scoped_lock lock(files.Lock);
        // The latest first, for a file saved again before the one before has come.
        files.Files.insert(files.Files.begin(), entry);
        ++files.Count;
    }
    return std::shared_ptr<void>(nullptr, [entry = std::move(entry)](void*) {
        TFilesToCome& files = FilesToCome();
        const std::scoped_lock lock(files.Lock);
        if (const auto found = std::ranges::find(files.Files, entry); found != files.Files.end())
            files.Files.erase(found);
        --files.Count;
    });
}

void FileSetAge(std::string_view path, TTimeStamp time) {
    const timespec accessedAndModified[] = {{0, UTIME_OMIT},
                                            {time / NanosecondsPerSecond, time % NanosecondsPerSecond}};
    if (utimensat(AT_FDCWD, std::string(path).c_str(), accessedAndModified, 0) != 0)
        throw EOSError(Format("Cannot set the time of \"%s\"", path), errno);
}

std::string RealPath(std::string_view path) {
    constexpr int MaxLinks = 40;
    std::error_code error;
    std::filesystem::path result = JoinPath(ExpandFileName("."), path);
    // A link whose target does not exist yet is followed too.
    for (int links = 0; links < MaxLinks && std::filesystem::is_symlink(result, error); ++links)
        result = result.parent_path() / std::filesystem::read_symlink(result, error);
    const auto canonical = std::filesystem::weakly_canonical(result, error);
    return path.empty() ? "" : (error ? result : canonical).string();
}

std::string FindPathIgnoringCase(std::string_view path) {
    const std::string wanted = NativePath(path);
    if (NameIsTaken(wanted))
        return wanted;
    std::string found = IsAbsolutePath(wanted) ? "/" : "";
    for (std::string& name : Split(wanted, "/")) {
        if (!name.empty() && !NameIsTaken(JoinPath(found, name))) {
            const TStrings names = EntryNames(found.empty() ? "." : found);
            const int index = IndexText(name, names);
            if (index < 0)
                return wanted;
            name = names[index];
        }
        found = JoinPath(found, name);
    }
    return found;
}

std::string FileSearch(std::string_view name, std::string_view directories) {
    for (const auto& directory : IsAbsolutePath(name) ? TStrings{"/"} : SplitList(directories))
        if (auto path = FindPathIgnoringCase(JoinPath(directory, name)); FileExists(path))
            return path;
    return {};
}

std::vector<TFileInfo> ListDirectory(std::string_view directory, std::string_view mask) {
    std::vector<TFileInfo> entries;
    for (const auto& name : EntryNames(directory))
        if (auto info = MatchesMask(name, mask) ? GetFileInfo(Concat({directory, "/", name})) : std::nullopt)
            entries.push_back(std::move(*info));
    return entries;
}

void RenameFile(std::string_view from, std::string_view to, TOverwrite overwrite) {
    const std::string source(from), target(to);
    const unsigned flags = overwrite == TOverwrite::Yes ? 0 : RENAME_NOREPLACE;
    if (source == target || renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), flags) == 0)
        return;
    if (errno == EINVAL && flags && RenameUnlessTaken(source.c_str(), target.c_str()) == 0)
        return;
    const int error = errno;
    if (error != EXDEV || !FileExists(from))
        throw EOSError(Format("Cannot rename \"%s\" to \"%s\"", from, to), error);
    CopyFile(from, to, overwrite);
    if (!DeleteFile(from))
        throw EOSError(Format("Cannot delete \"%s\"", from), errno);
}

bool DeleteFile(std::string_view path) {
    // A path through a plain file names no file either.
    return unlink(std::string(path).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

bool DeleteTree(std::string_view directory) {
    std::error_code error;
    std::filesystem::remove_all(ExcludeTrailingPathDelimiter(directory), error);
    return !error;
}

void ForceDirectories(std::string_view directory) {
    std::error_code error;
    if (!directory.empty() && !DirectoryExists(directory))
        std::filesystem::create_directories(directory, error);
    if (error)
        throw EOSError(Format("Cannot create directory \"%s\"", directory), error.value());
}

std::string SetFileAside(std::string_view path) {
    std::string aside = Concat({path, ".damaged"});
    for (int number = 2; NameIsTaken(aside); ++number)
        aside = Format("%s.damaged%d", path, number);
    RenameFile(path, aside);
    return aside;
}

TTempDirectory::TTempDirectory() : FCreator(getpid()) {
    // Made under a name that no sweep looks at, and locked before it takes its own: another IDE's sweep that looked
    // at it the moment it appeared would hold its lock then, and leave it unlocked for a later sweep to remove.
    const std::string parent = TempDirectoryParent();
    for (;;) {
        std::string staged = ExpandFileName(Format(".%s%d-XXXXXX", TempDirectoryPrefix, FCreator), parent);
        if (!mkdtemp(staged.data()))
            throw EOSError(Format("Cannot create a temporary folder in \"%s\"", parent), errno);
        // Held while it lives, and lost with the process however it ends: RemoveStaleTempDirectories goes by it.
        FLock = open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FLock < 0 || flock(FLock, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (FLock >= 0)
                close(FLock);
            rmdir(staged.c_str());
            throw EOSError(Format("Cannot lock the temporary folder \"%s\"", staged), error);
        }
        FPath = JoinPath(parent, ExtractFileName(staged).substr(1));
        if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, FPath.c_str(), RENAME_NOREPLACE) == 0 ||
            (errno == EINVAL && RenameUnlessTaken(staged.c_str(), FPath.c_str()) == 0))
            return;
        const int error = errno;
        close(std::exchange(FLock, -1));
        rmdir(staged.c_str());
        if (error != EEXIST)
            throw EOSError(Format("Cannot create the temporary folder \"%s\"", FPath), error);
    }
}

TTempDirectory::~TTempDirectory() {
    if (FCreator == getpid() && !FPath.empty())  // A forked child leaves it to its parent.
        DeleteTree(FPath);
    if (FLock >= 0)
        close(FLock);
}

void TTempDirectory::DeleteInBackground() {
    if (FCreator != getpid() || FPath.empty())
        return;
    // Still named by its creator, and still locked until it is gone, so that only a later start takes over.
    std::string aside = Concat({FPath, "-gone"});
    if (rename(FPath.c_str(), aside.c_str()) != 0)
        aside = FPath;
    std::thread([aside = std::move(aside), lock = std::exchange(FLock, -1)] {
        DeleteTree(aside);
        if (lock >= 0)
            close(lock);
    }).detach();
    FPath.clear();
}

namespace {

/// The process whose temporary folder the entry of the parent is, by the number in its name after the prefix; 0 for
/// anything else, and for what another user owns.
int TempDirectoryCreator(const std::string& path, std::string_view name, size_t prefix) {
    const auto status = Status(path, AT_SYMLINK_NOFOLLOW);
    const int creator = StrToIntDef(Split(name.substr(prefix), "-").front(), 0);
    return status && S_ISDIR(status->st_mode) && status->st_uid == geteuid() ? std::max(creator, 0) : 0;
}

}  // namespace

int RemoveStaleTempDirectories() {
    constexpr TTimeStamp LockGrace = 60 * NanosecondsPerSecond;
    const std::string parent = TempDirectoryParent();
    // Its number may have gone to another process since: a folder older than the grace is free too.
    auto free = [&](int creator, const TFileInfo& entry) {
        return (kill(creator, 0) != 0 && errno == ESRCH) || Now() - entry.Modified > LockGrace;
    };
    int removed = 0;
    // A folder lives under its hidden name only while it is made: one left there was its creator's when it ended.
    const std::string hidden = Concat({".", TempDirectoryPrefix});
    for (const TFileInfo& entry : ListDirectory(parent, Concat({hidden, "*"}))) {
        const std::string path = JoinPath(parent, entry.Name);
        const int creator = TempDirectoryCreator(path, entry.Name, hidden.size());
        if (creator > 0 && free(creator, entry) && DeleteTree(path))
            ++removed;
    }
    for (const TFileInfo& entry : ListDirectory(parent, Concat({TempDirectoryPrefix, "*"}))) {
        const std::string path = JoinPath(parent, entry.Name);
        const int creator = TempDirectoryCreator(path, entry.Name, TempDirectoryPrefix.size());
        if (creator <= 0)
            continue;
        const int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0)
            continue;
        // Its creator holds its lock from before it had this name.
        if (flock(handle, LOCK_EX | LOCK_NB) == 0 && free(creator, entry) && DeleteTree(path))
            ++removed;
        close(handle);
    }
    return removed;
}

std::string TTempDirectory::operator/(std::string_view name) const {
    return JoinPath(FPath, name);
}

const std::string& PrivateTempDirectory() {
    static const TTempDirectory directory;
    return directory.Path();
}

TFileLock::TFileLock(std::string_view path)
    : FHandle(open(std::string(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, DEFFILEMODE)) {
    if (FHandle < 0)
        throw EOSError(Format("Cannot create file \"%s\"", path), errno);
    TEMP_FAILURE_RETRY(flock(FHandle, LOCK_EX));
}

TFileLock::~TFileLock() {
    close(FHandle);
}

}  // namespace tessel
