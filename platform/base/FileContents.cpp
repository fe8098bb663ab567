// Files read and written whole (Files.h), over the streams that save them safely.

#include <sys/stat.h>

#include <cerrno>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"

inline namespace tessel {

std::string ReadFile(std::string_view path) {
    return TFileStream(path).ReadToEnd();
}

namespace {

[[noreturn]] void RefuseLargeFile(std::string_view path, int64_t limit) {
    throw EOSError(
        Format("\"%s\" is not opened: it holds more than the %d MB that such a file may have", path, limit >> 20),
        EFBIG);
}

}  // namespace

// The buffer has one byte more than the stream claims to hold. With 10 bytes claimed and read, 10
// of 11 are filled and the loop ends; a full buffer means that there may be more.
std::string ReadDocumentStream(TStream& stream, std::string_view path, int64_t limit) {
    if (stream.Remaining() > limit)
        RefuseLargeFile(path, limit);
    // The size is only a hint, so the limit also holds for what the reads bring.
    std::string bytes(static_cast<size_t>(std::max<int64_t>(stream.Remaining(), 0)) + 1, '\0');
    size_t filled = 0;
    while ((filled += stream.Read(bytes.data() + filled, bytes.size() - filled)) == bytes.size()) {
        if (static_cast<int64_t>(filled) > limit)
            RefuseLargeFile(path, limit);
        // Growth stops at one byte past the limit, enough to prove the file too large. As `filled`
        // is at most the limit here, the buffer still gains at least one byte.
        bytes.resize(std::min<size_t>(filled * 2 + 4096, static_cast<size_t>(limit) + 1));
    }
    bytes.resize(filled);
    return bytes;
}

std::string ReadDocumentFile(std::string_view path, int64_t limit) {
    TFileStream file(path);
    return ReadDocumentStream(file, path, limit);
}

void WriteFile(std::string_view path, std::string_view bytes) {
    TSafeFileStream file(path);
    file.Write(bytes);
    file.Commit();
}

bool FileHolds(std::string_view path, std::string_view bytes, TFileAccess access) {
    constexpr mode_t OthersBits = 077;
    struct stat status{};
    // These checks spare reading a file that cannot match, and keep pipes and devices from being
    // opened. For OwnerOnly, mode 0640 fails because 0640 & 077 is 040, while 0600 passes.
    if (stat(std::string(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != static_cast<off_t>(bytes.size()) ||
        (access == TFileAccess::OwnerOnly && (status.st_mode & OthersBits) != 0))
        return false;
    try {
        return ReadFile(path) == bytes;
    } catch (const EOSError&) {
        return false;
    }
}

void CopyFile(std::string_view from, std::string_view to, TOverwrite overwrite) {
    struct stat status{};
    // A symbolic link that leads nowhere takes the name too.
    const bool replaces = lstat(std::string(to).c_str(), &status) == 0;
    if (replaces && overwrite == TOverwrite::No)
        throw EOSError(Format("Cannot copy \"%s\" to \"%s\"", from, to), EEXIST);
    TFileStream source(from);
    TSafeFileStream target(to, replaces ? TSafeFileStream::TAccess::Usual : TSafeFileStream::TAccess::OwnerOnly);
    target.CopyFrom(source);
    target.Commit();
    // Only a new target takes the source's permissions; one that was there is not changed here.
    // The owner can always write the copy: 0444 becomes 0644.
    if (!replaces && stat(std::string(from).c_str(), &status) == 0)
        chmod(std::string(to).c_str(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
    // Set after the content is written, since writing would give the copy a new time.
    FileSetAge(to, FileAge(from));
}

}  // namespace tessel
