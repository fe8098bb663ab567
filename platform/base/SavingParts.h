#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What the files that save share, and only they include: Streams.cpp (the streams), SafeFileStream.cpp (a file saved
/// whole through a temporary one, and the steps of a save that tests make fail), SaveTogether.cpp (files saved as one,
/// and saves that take a file over from one on its way), SaveFinishing.cpp (what is left of such a group once its
/// files are written, and the groups handed over), KeptFiles.cpp (the old files that a group keeps under second
/// names of its own), SaveJournals.cpp (the journals of those groups, and what the next open puts back after a
/// kill) and ReplaceLocks.cpp (the lock of a folder that a group holds while its files replace their old ones).
inline namespace tessel {

enum class TSaveStep;

namespace saving {

inline constexpr mode_t UsualMode = 0666;
/// The end of the second name beside a file under which a group keeps the old one: ".<name>.<own>.orvo-old", its
/// own part the group's alone, or ".<name>.orvo-old" from a group whose journal names no kept file.
inline constexpr std::string_view KeptSuffix = ".orvo-old";

/// Why no file can be made in the file's folder, as far as the folder tells, with the system's error; or nothing.
std::optional<std::pair<std::string, int>> FolderRefusal(std::string_view fileName);
bool SameFile(const struct stat& a, const struct stat& b);

/// The error that a test makes this step of saving the target fail with, or 0, once what the test runs at the step
/// has run.
int SaveFault(std::string_view target, TSaveStep step);
/// fdatasync for the new bytes of the target.
int SyncToDisk(int handle, std::string_view target);
/// Counts a wait for the disk, if the main thread is the one that waits (MainThreadDiskSyncs).
void CountMainThreadDiskWait();
/// Sends a new file's bytes on their way to the disk, so that the sync that makes them durable waits less. Where the
/// disk is busy, its write throttle holds the start as long as a sync: on the main thread it counts as a wait.
void StartWriting(int handle);
/// StartWriting, but not on the main thread, whose files another thread makes durable.
void StartWritingOffTheMainThread(int handle);

/// ".<name><suffix>" in the folder.
std::string Hidden(std::string_view folder, std::string_view name, std::string_view suffix);

/// A group on its way that a later one took a file over from, with the second name it gives its bytes of the file.
struct TAfter {
    std::string Group;
    std::string Next;
};

/// A file of a group, and whether the group keeps its old one (else it was new).
struct TKept {
    std::string Name;
    bool Kept;
    /// The groups that its group took the file over from, the earliest first.
    std::vector<TAfter> After = {};
    /// The name beside it of the kept file that the group owns; empty in a journal written before each group had
    /// its own, whose kept file is ".<name>.orvo-old".
    std::string KeptAs = {};
};

/// Where the group's kept file of the member is.
std::string KeptPath(std::string_view folder, const TKept& member);

/// The journal of the group `group` that saves these files, as ReadJournal reads it.
std::string JournalText(std::string_view group, const std::vector<TKept>& members);
/// Writes the first journal of a group whose first file is `name` under a name of its own: each group on its way has
/// one, so that a group that begins with the file of another still on its way, or of one killed, replaces no journal.
/// The journal has its name only once it is whole and held by the handle that answers with the name, which the
/// caller makes durable and closes.
std::pair<std::string, int> WriteNewJournal(const std::string& folder, const std::string& name, std::string_view text);
/// Puts back what the group replaced: each kept file under its name, and no file where there was none. Safe to
/// repeat after a kill part way.
void PutBack(const std::string& folder, const std::vector<TKept>& members);
/// What the journals of the folder but `ownJournal` name, each its group's files; nothing if one of them went while
/// they were read. It reads the folder's names alone, however many files it holds.
std::optional<std::vector<std::vector<TKept>>> ReadOtherJournals(const std::string& folder,
                                                                 std::string_view ownJournal);
/// Whether a journal of the folder but `ownJournal` is held by no group: one that a killed process left.
bool LeftByKilledSaves(const std::string& folder, std::string_view ownJournal);
/// Where a group of those journals keeps the file of `name` as it was before that group replaced anything; empty if
/// that group made the file, which was new to it; nothing when none of them names it. A group that begins over the
/// file while another one's journal is there keeps that group's old file, not the file, which that group may have
/// replaced while its other files are old still.
std::optional<std::string> OldFileKeptByOthers(const std::string& folder,
                                               const std::vector<std::vector<TKept>>& journals, std::string_view name);
/// A second name beside the file that no file has: ours alone, for it holds this process's number.
std::string SecondName(const std::string& folder, const std::string& target);
/// Keeps the file under a second name beside it that only this group takes, held by the lock it answers with: the
/// name holds this process's number, and a link or a copy that finds it taken, which only a killed process with that
/// number can have left, takes the next one. So two groups that keep the same file at once, even in two processes,
/// never remove, put back or replace what the other kept. `held` is the group's lock on the file's bytes, for a link;
/// without it, as when another group keeps the same bytes and holds them, or on a file system without links, the
/// group keeps a copy of its own, which it can hold. A copy it is, too, of `source` where that is not the file.
std::pair<std::string, int> KeepUnderOwnName(const std::string& folder, const std::string& target, int held,
                                             const std::string& source);
/// A running group holds a lock on each file that it keeps, and loses it with its process however that ends.
int HoldLock(const std::string& path);
/// Whether the name still names the file that the lock is on: a journal, a kept file or a folder's replace lock is
/// removed only by whoever holds it, so that one given that name meanwhile, when the one looked at had gone, is never
/// removed.
bool NamesLocked(int lock, const std::string& path);
/// Removes the file unless a running save holds it, holding it meanwhile.
void RemoveUnlessHeld(const std::string& path);
/// After this process changed the folder of the file: a save of the folder need not look for what killed saves left.
void NoteOwnChangeOf(const std::string& fileName);

/// Held while a group's files replace their old ones, or are put back: two IDEs that save the same unit and form at
/// once never interleave their replacements, so that the pair on the disk is always one IDE's. One lock a folder, in a
/// file beside the files (".orvo-saving"), which the last holder removes as it lets go and a killed holder loses with
/// its process; the groups of this process share it, for they follow each other through the saves they take over.
/// On a worker, another process's hold is waited for a short while, which renaming a few written files takes; after
/// that this throws EOSError, saying so of `fileName`, and nothing is replaced. The main thread never waits for it:
/// there it throws at once. A folder whose file system locks nothing is saved without it, as a file alone is.
[[nodiscard]] std::shared_ptr<void> HoldReplaceLock(const std::string& folder, std::string_view fileName);
/// The lock as HoldReplaceLock answers it, taken without waiting; nothing while another process holds it.
[[nodiscard]] std::optional<std::shared_ptr<void>> TryHoldReplaceLock(const std::string& folder,
                                                                      std::string_view fileName);
/// Throws the EOSError of a save of `fileName` that another IDE's hold of the folder stopped.
[[noreturn]] void FailAsTheFolderIsHeld(std::string_view fileName, int error);
/// Marks a group of this process that holds its replacements in the folder back until it has the lock, on the thread
/// that writes aside; the mark goes with the answer. While one is marked, the main thread's later groups of the folder
/// hold theirs back too, so that they replace after it, in the order they were saved.
[[nodiscard]] std::shared_ptr<void> MarkHeldBack(const std::string& folder);
bool HeldBackIn(const std::string& folder);
/// Whether no group of the mark's folder held back before it is still marked.
bool HeldBackFirst(const std::shared_ptr<void>& mark);
/// rename for the new file that takes the target's name, which a test can make fail (TSaveStep::Rename).
int RenameOver(const std::string& from, const std::string& target);
/// Removes the replace lock that a killed holder left in the folder, unless a group holds it.
void RemoveStaleReplaceLock(const std::string& folder);

}  // namespace saving
}  // namespace tessel
