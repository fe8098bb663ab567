#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Files.h"
#include "base/Streams.h"

/// Files that the main thread writes without waiting for the disk. The bytes are in a TSafeFileStream's temporary
/// file already; one thread of its own then makes them durable and gives the file its name, one write after another
/// in the order they came, so that a crash leaves either the whole new file or the old one, and the last write of a
/// file is the one that stands. Until a write has ended, what the file is about to hold is known here, for whoever
/// reads the file back. A write that fails is shown on the main thread.
inline namespace tessel {

/// What becomes of a write aside that fails: it is shown, or, for a cache that only costs its work again, let go.
enum class TAsideFailure { Shown, Ignored };

/// Hands the written file over. `first` runs on the writing thread just before the file replaces the old one (for
/// a backup of the old one, say).
void CommitAside(std::unique_ptr<TSafeFileStream> file, std::string bytes, std::function<void()> first = {},
                 TAsideFailure failure = TAsideFailure::Shown);
/// Finishes a group of files saved together aside: their bytes reach the disk on the thread that writes aside, after
/// the writes handed over before, and then `then` runs on the main thread, with what failed if the group had to be
/// undone. Until then a crash leaves the old files, so what was saved is shown as saved only in `then`. Answers a
/// call that finishes the group on the calling thread, or waits for the writer to, and throws if it failed: for
/// whoever must have the files on the disk before it goes on.
std::function<void()> DoneAside(TSaveTogether& group, std::function<void(std::exception_ptr)> then);
/// Saves one file as a group of its own, finished aside: the new file has its name at once, and the old one is
/// kept until the new bytes are on the disk, and put back, with the failure shown, if they cannot get there; then
/// `undone` runs on the main thread first, for whoever took what it saved for saved. A failure to make the file or
/// to give it its name throws at once, the old file standing. Within a group of this thread the file is saved with
/// that group instead, whose owner answers for its failure.
void WriteFileAside(std::string_view fileName, std::string_view bytes,
                    TSafeFileStream::TAccess access = TSafeFileStream::TAccess::Usual,
                    std::function<void()> undone = {});
/// Saves one file wholly on the thread that writes aside, the caller going on at once: the file is made there, its
/// bytes written and made durable, and it takes its name, after the writes handed over before. Until then
/// PendingWrite answers what it will hold. If it fails, the old file stands and the failure is shown. Within a group
/// of this thread the file is saved with that group instead, as WriteFileAside does. For a file that is read back
/// only through PendingWrite (or FileWillHold). `first` runs there just before the file replaces the old one (for a
/// backup of the old one, say).
void WriteFileWhollyAside(std::string_view fileName, std::string bytes,
                          TSafeFileStream::TAccess access = TSafeFileStream::TAccess::Usual,
                          std::function<void()> first = {});
/// Saves the file as a copy of `source`, with its bytes and its time, wholly on the thread that writes aside, as
/// WriteFileWhollyAside saves it: for a source too large to read on the caller's thread. Until the copy has ended,
/// PendingWrite answers what `source` holds, which must stay as it is until then.
void CopyFileWhollyAside(std::string source, std::string_view fileName);
/// Saves a file that was not there, and that nothing must be put back for, aside: it has its name and its bytes at
/// once, and they reach the disk on the thread that writes aside. Should they not get there, the failure is shown and
/// the file stays as it is, for whoever reads it now: its bytes are only not durable. Throws at once what making it
/// or naming it throws.
void WriteNewFileAside(std::string_view fileName, std::string_view bytes,
                       TSafeFileStream::TAccess access = TSafeFileStream::TAccess::Usual);
/// Runs other work on the thread that writes aside, after the writes handed over before: the delete or the move of a
/// file that one of them writes, say. What it throws is shown.
void RunAside(std::function<void()> work);
/// Notes the hash of bytes that the file at `path` was read with or written with, as NoteContent does, where the file
/// system told `seen` of it then: large bytes are hashed on the thread that writes aside, after the writes handed over
/// before, so that the caller makes no second pass over them.
void NoteContentAside(std::string path, std::optional<TFileSignature> seen, std::shared_ptr<const std::string> bytes);
/// Whether the file holds exactly these bytes once the writes aside under way are done: what the last of them for the
/// file will write, or else what FileHolds finds.
bool FileWillHold(std::string_view fileName, std::string_view bytes, TFileAccess access = TFileAccess::Any);
/// What the file will hold once the writes aside that have not ended yet are done; nothing when none is under way.
std::optional<std::string> PendingWrite(std::string_view fileName);
/// Waits for the last write aside, and the last group finished aside: for the end of the process.
void FinishWritesAside();
/// Starts the thread that writes aside, unless it runs already. The first write aside starts it otherwise, on the
/// thread that hands it over: a thread that waits for nothing calls this ahead, so that the first save of the main
/// thread need not make a thread, which a loaded machine can take a long while to do.
void StartWritingAside();

}  // namespace tessel
