#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"

/// The disk. Questions answer "no" when they cannot tell; operations throw EOSError with the file's name.
inline namespace tessel {

struct TFileInfo {
    std::string Name;
    TTimeStamp Modified = NoTime;
    int64_t Size = 0;
    /// Which file it is: a file put in its place under its name, as a save does, is another.
    uint64_t Device = 0, Inode = 0;
    /// When the file itself, its bytes or what the file system keeps of it, last changed; a time that no program can
    /// set. NoTime where the file system does not tell.
    TTimeStamp Changed = NoTime;
    /// When the file was made; NoTime where the file system does not tell.
    TTimeStamp Born = NoTime;
    /// These two describe the target of a symbolic link.
    bool IsDirectory = false;
    bool IsRegular = false;
    bool IsLink = false;
};

std::optional<TFileInfo> GetFileInfo(std::string_view path);
/// As GetFileInfo, of what the path leads to, in one look at the disk: whether the path itself is a link is not asked,
/// and IsLink stays false.
std::optional<TFileInfo> GetTargetInfo(std::string_view path);
/// Whether it exists and is not a directory.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
/// Whether it exists and may not be written. A file without write bits counts, even for root.
bool FileIsReadOnly(std::string_view path);
void FileSetReadOnly(std::string_view path, bool readOnly);
/// When it was last changed, or NoTime. A file whose saved new one waits to take its name (AgeOfFileToCome) answers
/// the new one's.
TTimeStamp FileAge(std::string_view path);
/// As GetTargetInfo, but a file whose saved new one waits to take its name answers the new one's, as FileAge does.
std::optional<TFileInfo> GetInfoOfFileAsItWillBe(std::string_view path);
/// What the file system tells of a file: its time, its size, which file it is, when it was made and when the file
/// system last changed it. Two looks that find the same signature saw the same file with the same bytes.
struct TFileSignature {
    TTimeStamp Modified = NoTime;
    int64_t Size = 0;
    uint64_t Device = 0, Inode = 0;
    TTimeStamp Born = NoTime, Changed = NoTime;
    /// The hash (`ContentHash`) of the bytes that the IDE last read or wrote of the file, where it keeps one.
    std::optional<uint64_t> Content;
    bool operator==(const TFileSignature&) const = default;
};
/// Nothing where there is no file.
std::optional<TFileSignature> SignatureOf(const std::optional<TFileInfo>& info);
/// The hash of a file's bytes that a signature keeps.
uint64_t ContentHash(std::string_view bytes);
/// Whether the bytes of a file now are the ones that the IDE last read or wrote; nothing where that cannot be told.
using TSameBytes = std::function<std::optional<bool>()>;
/// The TSameBytes of a file on disk, which reads it and compares the hash of its bytes with the one that `noted`
/// keeps, or that was noted of it (NotedContent) by the time it is asked; null without `noted`.
TSameBytes SameBytesOnDisk(std::string path, const std::optional<TFileSignature>& noted);
/// Whether the file now is another than the one noted, of the same time or not, as where a program rewrote it within
/// the time's tick, or kept or put back its time: it has another size, or it is another file, by its number or its
/// birth, that the file system changed since. An inode number alone that differs is no change, as file systems that
/// make up their inode numbers give an untouched file another one now and then. Where only the change time moved,
/// which a change of mode or a new hard link moves as well as a rewrite in place that put back size and time, the
/// bytes tell, where `sameBytes` can; a change of mode alone is none. False where either is unknown.
bool AnotherFile(const std::optional<TFileSignature>& noted, const std::optional<TFileSignature>& now,
                 const TSameBytes& sameBytes = {});
/// Notes the hash (`ContentHash`) of the bytes that the IDE read from or wrote to the file at `path`, as its reader or
/// writer holds them, where the file system told `seen` of the file with them; from any thread. Without a hash the
/// file is noted as one whose hash is yet to come: `ifAwaited` gives it, unless the file was noted again meanwhile.
void NoteContent(std::string_view path, const std::optional<TFileSignature>& seen, std::optional<uint64_t> content,
                 bool ifAwaited = false);
/// The same for bytes just read of the file, which the file system told `before` of before the first byte: noted
/// where the file is still that one, on the reader's thread.
void NoteContentRead(std::string_view path, const std::optional<TFileInfo>& before, std::string_view bytes);
/// The hash of the bytes that the signature keeps, or else the one noted last of the file at `path`, where that was
/// noted of the same file with the same size and time: nothing inside while it is yet to come; nothing at all where
/// no such file was noted.
std::optional<std::optional<uint64_t>> NotedContent(std::string_view path,
                                                    const std::optional<TFileSignature>& signature);
/// The signature with the hash of the bytes last read or written of the file at `path`, as NotedContent answers it,
/// without reading the file. Where no reader or writer noted them, they are read and hashed by `aside`, off the
/// caller's thread, for a later look to find noted; where that is not given, the signature stays without.
std::optional<TFileSignature> WithContent(std::optional<TFileSignature> signature, std::string_view path,
                                          const std::function<void(std::function<void()>)>& aside = {});
/// The signature to note after a look at the file found it unchanged: the one seen now, with the hash of the bytes
/// that were noted, which are still the file's.
std::optional<TFileSignature> Renoted(const std::optional<TFileSignature>& noted, std::optional<TFileSignature> now);
/// Until the answer is dropped, FileAge of `target` (a real path) answers that of `coming`, a save's new file that is
/// about to replace it, and the target's own once `coming` has gone: so that an editor that saved the file does not
/// take the save for another program's change, while another IDE's hold of the folder keeps the new file waiting.
[[nodiscard]] std::shared_ptr<void> AgeOfFileToCome(std::string target, std::string coming);
void FileSetAge(std::string_view path, TTimeStamp time);

/// Without symbolic links, as far as the path exists.
std::string RealPath(std::string_view path);
/// For stored paths: the path if it exists, else one that differs only in case and does, else the path.
std::string FindPathIgnoringCase(std::string_view path);
/// The first file of that name in a ";"-separated list of directories, or nothing. The name's case may differ.
std::string FileSearch(std::string_view name, std::string_view directories);
/// The entries that match a mask, sorted by name, without "." and "..". None when it cannot be read.
std::vector<TFileInfo> ListDirectory(std::string_view directory, std::string_view mask = "*");

std::string ReadFile(std::string_view path);

class TStream;
/// The most that the IDE reads whole of a project, group, option set, desktop, key map or resource file.
inline constexpr int64_t LargestDocumentFile = int64_t{64} << 20;
/// All of such a file. One that holds more than the limit is refused with a message before a byte of it is read;
/// one that grows while it is read is refused at the limit.
std::string ReadDocumentFile(std::string_view path, int64_t limit = LargestDocumentFile);
/// The same for a file that is already open, from its position on.
std::string ReadDocumentStream(TStream& stream, std::string_view path, int64_t limit = LargestDocumentFile);
/// Replaces the file as a whole or not at all; see TSafeFileStream.
void WriteFile(std::string_view path, std::string_view bytes);
enum class TFileAccess { Any, OwnerOnly };
/// Whether the file holds exactly these bytes, and for OwnerOnly whether nobody but its owner may read or change it.
/// One that cannot be read does not; one of another size is not read.
bool FileHolds(std::string_view path, std::string_view bytes, TFileAccess access = TFileAccess::Any);

enum class TOverwrite { No, Yes };
/// Keeps the time of the last change.
void CopyFile(std::string_view from, std::string_view to, TOverwrite overwrite = TOverwrite::No);
void RenameFile(std::string_view from, std::string_view to, TOverwrite overwrite = TOverwrite::No);
/// Answers whether the file is gone now, which it also is if it never existed.
bool DeleteFile(std::string_view path);
/// Answers whether it is gone now. Symbolic links are removed, not followed.
bool DeleteTree(std::string_view directory);
void ForceDirectories(std::string_view directory);
/// Moves a damaged file to an unused name beside it, and answers that name.
std::string SetFileAside(std::string_view path);

/// A new directory that only this user can enter. It is deleted with its contents, and by a later start of the IDE
/// once its process is gone.
class TTempDirectory {
public:
    TTempDirectory();
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;
    ~TTempDirectory();

    const std::string& Path() const { return FPath; }
    std::string operator/(std::string_view name) const;

    /// Renames it aside at once and deletes it on a worker, so that dropping a large one keeps no one waiting and a
    /// new one never meets it half-deleted. What a process ending first leaves, a later start of the IDE deletes.
    /// Afterwards it has no path.
    void DeleteInBackground();

private:
    std::string FPath;
    int FCreator;
    int FLock = -1;
};

/// Deletes the temporary directories that processes killed before they could do so left, and answers how many.
int RemoveStaleTempDirectories();

/// The process's own temporary directory, made on first use.
const std::string& PrivateTempDirectory();

/// An exclusive lock between processes, on a file that is created if need be. Waits for it.
class TFileLock {
public:
    explicit TFileLock(std::string_view path);
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    ~TFileLock();

private:
    int FHandle;
};

}  // namespace tessel
