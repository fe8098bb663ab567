/*
 * Guards a shared file with a lock file that carries two signs: a flock that ends with the open
 * handle, and a user name that outlives a crash. Acquire opens the file, tries the flock, makes
 * sure the file was not deleted meanwhile, and only then judges its owner. FHandle is set last and
 * marks success; Release does nothing without it.
 */
#include "tavrin/repository/store/EditLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"

namespace tavrin {
namespace {

std::string CurrentUser() {
    const passwd* account = getpwuid(getuid());
    return account ? account->pw_name : std::to_string(getuid());
}

/// Another user's file may be open to reading only, which is enough to learn who they are.
int OpenLockFile(const std::string& fileName) {
    int handle = open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, DEFFILEMODE);
    // Kept from the first attempt, so that a failed second one still reports the original cause.
    const int error = errno;
    if (handle < 0 && error == EACCES)
        handle = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        throw EOSError(Format("Cannot open file \"%s\"", fileName), error);
    return handle;
}

std::string ReadOwner(int handle) {
    char bytes[1024];
    return Decode({bytes, static_cast<size_t>(std::max<ssize_t>(0, pread(handle, bytes, sizeof bytes, 0)))},
                  TEncoding::Utf16LE);
}

bool IsDeleted(int handle) {
    struct stat status;
    return fstat(handle, &status) == 0 && status.st_nlink == 0;
}

}  // namespace

bool TEditLock::Acquire(const std::string& lockFile) {
    while (FHandle < 0) {
        const int handle = OpenLockFile(lockFile);
        TFinally closing([=] { close(handle); });
        const bool busy = flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        // Its owner let go between the opening and the locking.
        if (IsDeleted(handle))
            continue;

        FOwner = ReadOwner(handle);
        // An unlocked file that holds the user's own name is taken over.
        if (busy || (!FOwner.empty() && FOwner != CurrentUser()))
            return false;
        // By now the file holds nothing or this same name, so no older tail can remain.
        const std::string name = Encode(CurrentUser(), TEncoding::Utf16LE);
        if (pwrite(handle, name.data(), name.size(), 0) < 0)
            throw EOSError(Format("Cannot write file \"%s\"", lockFile), errno);

        closing.Dismiss();
        FHandle = handle;
        FFileName = lockFile;
    }
    return true;
}

void TEditLock::Release() {
    if (FHandle < 0)
        return;
    // Deleted while still locked: whoever opened it before then sees no links left and starts over
    // with a new file.
    DeleteFile(FFileName);
    close(std::exchange(FHandle, -1));
}

}  // namespace tavrin
