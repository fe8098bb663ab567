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
#include <thread>
#include <unordered_map>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"
#include "base/Streams.h"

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

/// The lock file, locked and still under its name; -1 where the folder takes no lock, for which the group goes on
/// without it. Throws once another process has held it for longer than the bound.
int TakeReplaceLock(const std::string& path, std::string_view fileName) {
    const auto deadline = std::chrono::steady_clock::now() + ReplaceLockBound;
    std::chrono::milliseconds pause{1};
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
        if (error != EWOULDBLOCK && error != EINTR)
            return -1;
        const int fault = SaveFault(RealPath(fileName), TSaveStep::Wait);
        if (fault != 0 || std::chrono::steady_clock::now() >= deadline)
            throw EOSError(Format("Cannot save \"%s\": another IDE is saving files of its folder and has not "
                                  "finished; try again",
                                  fileName),
                           fault != 0 ? fault : EWOULDBLOCK);
        // The other IDE's hold lasts as long as some renames: a pause that grows finds its end soon after it.
        // TODO(base): a save on the main thread goes on once the other IDE lets go, instead of waiting here.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, LongestPause);
    }
}

}  // namespace

std::shared_ptr<void> HoldReplaceLock(const std::string& folder, std::string_view fileName) {
    const std::string path = JoinPath(folder, ReplaceLockName);
    THeldFolders& held = HeldFolders();
    const std::scoped_lock lock(held.Lock);
    std::weak_ptr<THeldFolder>& entry = held.Folders[path];
    if (auto shared = entry.lock(); shared && shared->Owner == getpid())
        return shared;
    const int handle = TakeReplaceLock(path, fileName);
    if (handle < 0)
        return nullptr;
    auto taken = std::make_shared<THeldFolder>(path, handle);
    entry = taken;
    return taken;
}

void RemoveStaleReplaceLock(const std::string& folder) {
    const std::string path = JoinPath(folder, ReplaceLockName);
    const int lock = HoldLock(path);
    if (lock < 0)
        return;
    if (NamesLocked(lock, path))
        DeleteFile(path);
    close(lock);
}

}  // namespace saving
}  // namespace tessel
