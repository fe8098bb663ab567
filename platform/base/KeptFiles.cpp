// The old files that a group keeps under second names of its own beside them (SavingParts.h): how a name is chosen
// that no other group takes, and how a file is kept by a link or a copy held by a lock. SaveTogether.cpp keeps each
// file of a group through them; the journals (SaveJournals.cpp) name what they kept.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"

inline namespace tessel {
namespace saving {

namespace {

/// Copies the bytes of `source`, the file itself unless another group keeps its old bytes, and the file's mode under
/// the name, which it takes only if no file has it, holding the copy from the moment it has the name; -1 when the name
/// is taken.
int KeepCopyHeld(const std::string& target, const std::string& kept, const std::string& source) {
    struct stat status{};
    const std::string bytes = ReadFile(source);
    if (stat(source.c_str(), &status) != 0)
        throw EOSError(Format("Cannot save \"%s\": its old file cannot be kept", target), errno);
    const int handle = open(kept.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, status.st_mode & 07777);
    if (handle < 0 && errno == EEXIST)
        return -1;
    if (handle < 0 || flock(handle, LOCK_EX | LOCK_NB) != 0)
        throw EOSError(Format("Cannot save \"%s\": its old file cannot be kept", target), errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(handle, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            close(handle);
            DeleteFile(kept);
            throw EOSError(Format("Cannot save \"%s\": its old file cannot be kept", target), error);
        }
        done += static_cast<size_t>(written);
    }
    fchmod(handle, status.st_mode & 07777);
    return handle;
}

}  // namespace

std::string SecondName(const std::string& folder, const std::string& target) {
    static std::atomic<int> count = 0;
    for (;;)
        if (std::string next =
                Hidden(folder, Format("%s.%d-%d", ExtractFileName(target), getpid(), ++count), KeptSuffix);
            !FileExists(next))
            return next;
}

std::pair<std::string, int> KeepUnderOwnName(const std::string& folder, const std::string& target, int held,
                                             const std::string& source) {
    for (;;) {
        std::string kept = SecondName(folder, target);
        if (held >= 0 && source == target) {
            if (link(target.c_str(), kept.c_str()) == 0)
                return {std::move(kept), held};
            if (errno == EEXIST)
                continue;
            close(std::exchange(held, -1));
        }
        if (held >= 0)
            close(std::exchange(held, -1));
        if (const int copy = KeepCopyHeld(target, kept, source); copy >= 0)
            return {std::move(kept), copy};
    }
}

}  // namespace saving
}  // namespace tessel
