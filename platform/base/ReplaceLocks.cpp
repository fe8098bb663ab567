// The lock that a group of files saved as one (SaveTogether.cpp, SaveFinishing.cpp) holds while its files replace
// their old ones or are put back, and that the next open holds while it settles what killed saves left
// (SaveJournals.cpp): one a folder, shared by the groups of this process and waited for across processes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"
#include "base/Streams.h"
#include "base/Threads.h"

inline namespace tessel {
namespace saving {
namespace {

constexpr std::string_view ReplaceLockName = ".orvo-saving";
/// Another IDE holds the lock while it renames a few files whose bytes are written, and while it makes a large text
/// that it converts where its group is finished: a hold that lasts longer than this is one that went wrong.
constexpr std::chrono::milliseconds ReplaceLockBound{3000}, LongestPause{20};

/// The lock of one folder, while a group of this process holds it.
struct THeldFolder {
    THeldFolder(std::string path, int handle) : Path(std::move(path)), Handle(handle) {}
    THeldFolder(const THeldFolder&) = delete;
    THeldFolder& operator=(const THeldFolder&) = delete;
    ~THeldFolder() {
        // Removed while it is held, so that a process that waits for it finds its name gone and makes it again; a
        // child that a fork made leaves its parent's alone.
        if (Owner == getpid() && NamesLocked(Handle, Path) && unlink(Path.c_str()) == 0)
            NoteOwnChangeOf(Path);
        close(Handle);
    }

    const std::string Path;
    const int Handle;
    const pid_t Owner = getpid();
};

struct THeldFolders {
    std::mutex Lock;
    std::unordered_map<std::string, std::weak_ptr<THeldFolder>> Folders;
};

THeldFolders& HeldFolders() {
    // Never destroyed: the thread that writes aside may still save while the exit's destructors run.
    static auto& folders = *new THeldFolders;
    return folders;
}

/// What one look at the lock file finds: the lock taken, or the folder held by another process.
constexpr int FolderBusy = -2;

/// The lock file, locked and still under its name; -1 where the folder takes no lock, for which the group goes on
/// without it, or FolderBusy. Never waits.
int TryReplaceLock(const std::string& path) {
    for (;;) {
        // Read-only, so that the lock file another user's save left locks for this one too.
        const int handle = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (handle < 0)
            return -1;
        if (flock(handle, LOCK_EX | LOCK_NB) == 0) {
            if (NamesLocked(handle, path)) {
                NoteOwnChangeOf(path);
                return handle;
            }
            // Its holder removed it as it let go.
            close(handle);
            continue;
        }
        const int error = errno;
        close(handle);
        return error == EWOULDBLOCK || error == EINTR ? FolderBusy : -1;
    }
}

/// This process's hold of the folder, shared by its groups, or one taken now; nothing while another process holds
/// it.
std::optional<std::shared_ptr<void>> LookAtReplaceLock(const std::string& path) {
    THeldFolders& held = HeldFolders();
    const std::scoped_lock lock(held.Lock);
    std::weak_ptr<THeldFolder>& entry = held.Folders[path];
    if (auto shared = entry.lock(); shared && shared->Owner == getpid())
        return shared;
    const int handle = TryReplaceLock(path);
    if (handle == FolderBusy)
        return std::nullopt;
    if (handle < 0)
        return nullptr;
    auto taken = std::make_shared<THeldFolder>(path, handle);
    entry = taken;
    return taken;
}

/// A group of this process that holds its replacements back until it has the folder.
struct THeldBack {
    std::string Folder;
};

struct THeldBackGroups {
    std::mutex Lock;
    /// In the order they held back, which is the order the thread that writes aside finishes them in.
    std::vector<const THeldBack*> Groups;
};

THeldBackGroups& HeldBackGroups() {
    // Never destroyed, as the held folders.
    static auto& groups = *new THeldBackGroups;
    return groups;
}

}  // namespace

void FailAsTheFolderIsHeld(std::string_view fileName, int error) {
    throw EOSError(Format("Cannot save \"%s\": another IDE is saving files of its folder and has not finished; "
                          "try again",
                          fileName),
                   error);
}

std::shared_ptr<void> HoldReplaceLock(const std::string& folder, std::string_view fileName) {
    const std::string path = JoinPath(folder, ReplaceLockName);
    const auto deadline = std::chrono::steady_clock::now() + ReplaceLockBound;
    std::chrono::milliseconds workerPause{1};
    for (;;) {
        if (auto held = LookAtReplaceLock(path))
            return std::move(*held);
        const int fault = SaveFault(RealPath(fileName), TSaveStep::Wait);
        // The main thread never waits: its groups hold their replacements back instead (TSaveTogether::SyncsInDone).
        if (fault != 0 || IsMainThread() || std::chrono::steady_clock::now() >= deadline)
            FailAsTheFolderIsHeld(fileName, fault != 0 ? fault : EWOULDBLOCK);
        // The other IDE's hold lasts as long as some renames: a pause that grows finds its end soon after it. The
        // groups of this process take the lock meanwhile, for they look at it without waiting.
        std::this_thread::sleep_for(workerPause);
        workerPause = std::min(workerPause * 2, LongestPause);
    }
}

std::optional<std::shared_ptr<void>> TryHoldReplaceLock(const std::string& folder, std::string_view fileName) {
    if (auto held = LookAtReplaceLock(JoinPath(folder, ReplaceLockName)))
        return held;
    if (const int fault = SaveFault(RealPath(fileName), TSaveStep::Wait))
        FailAsTheFolderIsHeld(fileName, fault);
    return std::nullopt;
}

std::shared_ptr<void> MarkHeldBack(const std::string& folder) {
    auto* mark = new THeldBack{folder};
    THeldBackGroups& groups = HeldBackGroups();
    {
        const std::scoped_lock lock(groups.Lock);
        groups.Groups.push_back(mark);
    }
    return std::shared_ptr<void>(mark, [](void* dropped) {
        auto* group = static_cast<THeldBack*>(dropped);
        {
            THeldBackGroups& groups = HeldBackGroups();
            const std::scoped_lock lock(groups.Lock);
            std::erase(groups.Groups, group);
        }
        delete group;
    });
}

bool HeldBackIn(const std::string& folder) {
    THeldBackGroups& groups = HeldBackGroups();
    const std::scoped_lock lock(groups.Lock);
    return std::ranges::any_of(groups.Groups, [&](const THeldBack* group) { return group->Folder == folder; });
}

bool HeldBackFirst(const std::shared_ptr<void>& mark) {
    const auto* own = static_cast<const THeldBack*>(mark.get());
    THeldBackGroups& groups = HeldBackGroups();
    const std::scoped_lock lock(groups.Lock);
    return std::ranges::find_if(groups.Groups, [&](const THeldBack* group) { return group->Folder == own->Folder; }) ==
           std::ranges::find(groups.Groups, own);
}

void RemoveStaleReplaceLock(const std::string& folder) {
    RemoveUnlessHeld(JoinPath(folder, ReplaceLockName));
}

}  // namespace saving
}  // namespace tessel
