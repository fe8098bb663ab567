// The streams (Streams.h): in memory, over shared bytes and over a file, and what they share. A file saved whole
// through a temporary one is in SafeFileStream.cpp, and files saved as one in SaveTogether.cpp.
#include "base/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"

// Reads, writes and positions bytes over three kinds of storage behind one stream interface. The
// helpers in the base class are built on the virtual Read, Write and Remaining, and they rely on
// Read coming up short only at the end. The two in-memory streams keep their own position and hold
// it within their bytes, while the file stream leaves it to the system's file offset. Failures of
// the file calls go through one function that adds the file's name and the system's error.
inline namespace tessel {
namespace saving {

std::optional<std::pair<std::string, int>> FolderRefusal(std::string_view fileName) {
    const std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(fileName)));
    if (!DirectoryExists(folder))
        return std::pair{Format("the folder \"%s\" does not exist", folder), ENOENT};
    if (FileIsReadOnly(folder))
        return std::pair{Format("the folder \"%s\" is read-only", folder), EACCES};
    return std::nullopt;
}

}  // namespace saving

namespace {

using saving::FolderRefusal;

// The default for `error` is evaluated at the call, so errno is taken before Format can change it.
[[noreturn]] void FailOn(std::string_view verb, std::string_view fileName, int error = errno) {
    throw EOSError(Format("Cannot %s file \"%s\"", verb, fileName), error);
}

int OpenRegularFile(const std::string& fileName, TFileStream::TMode mode) {
    // Indexed by TMode, so the entries must stay in the order of that enum.
    constexpr int Flags[] = {O_RDONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND};
    const int flags = Flags[static_cast<int>(mode)];
    // Opening a named pipe must not wait for its other end.
    const int handle = open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, saving::UsualMode);
    if (handle < 0 && (flags & O_CREAT) && errno != EISDIR && !FileExists(fileName))
        if (const auto refusal = FolderRefusal(fileName))
            throw EOSError(Format("Cannot create file \"%s\": %s", fileName, refusal->first), refusal->second);
    if (handle < 0)
        FailOn(flags & O_CREAT ? "create" : "open", fileName);
    if (struct stat status{}; fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        // No stream owns the handle yet, so it is closed here. A directory gets this far when
        // opened for reading only, and is then refused with EISDIR.
        close(handle);
        FailOn("open", fileName, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    return handle;
}

}  // namespace

std::string TStream::ReadBytes(size_t count) {
    // A file's position may lie past its end, which makes Remaining negative. A plain comparison
    // would turn that into a huge unsigned number and let the read through.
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
    // A completely filled buffer means there may be more. With 10 bytes left the buffer has 11,
    // and reading 10 ends the loop; with a reported size of 0 the single byte fills, and the
    // buffer grows to 4098.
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
    // Copies at most what is left, and throws if the position is beyond the size, which Seek and
    // TakeBytes prevent.
    count = FBytes.copy(static_cast<char*>(buffer), count, FPosition);
    FPosition += count;
    return count;
}

void TMemoryStream::Write(std::string_view bytes) {
    // Overwrites what is there and appends the rest: "XY" written at position 3 of "abcd" gives
    // "abcXY".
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
    // The old position would lie outside the emptied string.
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
    // One read may deliver less than asked before the end, so only 0 bytes count as the end.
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
    // The system may take only part of the bytes, so the rest is offered again.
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
    // Not clamped, unlike in memory: a position past the end is accepted.
    if (lseek(FHandle, position, SEEK_SET) < 0)
        FailOn("seek in", FFileName);
}

int64_t TFileStream::Size() const {
    struct stat status{};
    fstat(FHandle, &status);
    return status.st_size;
}

}  // namespace tessel
