#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <sys/types.h>
#include <vector>

#include "base/Interfaces.h"

inline namespace tessel {

/// Bytes with a position. Raw bytes in memory are held in std::string, like text.
class TStream : public virtual IInterface {
public:
    /// Answers how many bytes it read: fewer than asked only at the end.
    virtual size_t Read(void* buffer, size_t count) = 0;
    /// Writes all or throws.
    virtual void Write(std::string_view bytes) = 0;
    virtual int64_t Position() const = 0;
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
    /// Completes what was written, and throws if that fails. A stream that replaces a file does so only here.
    virtual void Commit() {}

    int64_t Remaining() const { return Size() - Position(); }
    /// Throws EStreamError, before it allocates anything, when fewer bytes are left.
    std::string ReadBytes(size_t count);
    void ReadBuffer(void* buffer, size_t count);
    std::string ReadToEnd();
    /// Writes the rest of the source.
    void CopyFrom(TStream& source);

    /// Numbers are little-endian.
    template <class T>
        requires std::is_trivially_copyable_v<T>
    T ReadValue() {
        T value;
        ReadBuffer(&value, sizeof value);
        return value;
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void WriteValue(const T& value) {
        Write({reinterpret_cast<const char*>(&value), sizeof value});
    }
};

class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(std::string bytes = {}) : FBytes(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view bytes) override;
    int64_t Position() const override { return static_cast<int64_t>(FPosition); }
    void Seek(int64_t position) override;
    int64_t Size() const override { return static_cast<int64_t>(FBytes.size()); }

    const std::string& Bytes() const { return FBytes; }
    /// Leaves the stream empty.
    std::string TakeBytes();

private:
    std::string FBytes;
    size_t FPosition = 0;
};

/// Bytes that others share and nobody changes, such as a large file read ahead whose text an editor holds as parts
/// of them: read without a copy, and never written.
class TSharedBytesStream : public TStream {
public:
    explicit TSharedBytesStream(std::shared_ptr<const std::string> bytes) : FBytes(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    /// Throws EStreamError.
    void Write(std::string_view bytes) override;
    int64_t Position() const override { return static_cast<int64_t>(FPosition); }
    void Seek(int64_t position) override;
    int64_t Size() const override { return static_cast<int64_t>(FBytes->size()); }

    const std::string& Bytes() const { return *FBytes; }

private:
    std::shared_ptr<const std::string> FBytes;
    size_t FPosition = 0;
};

/// An unbuffered stream on a regular file. Failures throw EOSError with the file's name.
class TFileStream : public TStream {
public:
    enum class TMode { Read, ReadWrite, Create, Append };

    explicit TFileStream(std::string_view fileName, TMode mode = TMode::Read);
    ~TFileStream() override;

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view bytes) override;
    int64_t Position() const override;
    void Seek(int64_t position) override;
    int64_t Size() const override;

    const std::string& FileName() const { return FFileName; }

protected:
    TFileStream(std::string fileName, int handle) : FFileName(std::move(fileName)), FHandle(handle) {}

    std::string FFileName;
    int FHandle;
};

/// How many times the main thread has waited for the disk: in a Commit outside a group, in a group's Done that has
/// files to make durable, for a group handed over, or to start a new file's writes: for checking that a path saves
/// aside. One count for the process.
uint64_t MainThreadDiskSyncs();

/// The steps of a save that a test can make fail: the sync of the new file's bytes to the disk, the rename that
/// gives the new file its name, the rename that passes the bytes of a group that stood on to the later group that
/// took the file over from it, as the file that one puts back, a group's keeping of the old file under its second
/// name, once it has that name, and each look of a group that is about to replace the file at the folder's replace
/// lock that another process holds, before it waits for it again.
enum class TSaveStep { Sync, Rename, PassOn, Keep, Wait };
/// Makes that step of every save of the file fail with the system's error `error`, on whichever thread it runs, until
/// the answer is dropped: for tests of what a save does when the disk refuses it. While none is set, a save pays one
/// read of a counter for it.
[[nodiscard]] std::shared_ptr<void> FailSavesOf(std::string_view fileName, TSaveStep step, int error);
/// Runs `reached` just before that step of every save of the file, on the thread that takes it, until the answer is
/// dropped: for tests of what a kill at that very point leaves.
[[nodiscard]] std::shared_ptr<void> OnSaveStep(std::string_view fileName, TSaveStep step,
                                               std::function<void()> reached);

/// How files are saved: the bytes go to a temporary file beside the target, and Commit renames it over the target.
/// Without Commit the target stays as it was. Mode bits are kept, a symbolic link is followed, and a read-only
/// target is refused. The next save of a target removes the temporary files that killed saves of it left.
class TSafeFileStream : public TFileStream {
public:
    enum class TAccess { Usual, OwnerOnly };

    /// Throws what making one for the file would throw before it writes anything, as far as the file and its folder
    /// tell: for a save that goes on elsewhere, so that its caller hears of such a failure at once.
    static void CheckSavable(std::string_view fileName);

    explicit TSafeFileStream(std::string_view fileName, TAccess access = TAccess::Usual);
    ~TSafeFileStream() override;

    void Commit() override;
    /// Commit without waiting for the disk: the new file takes its name at once, whole, and its bytes are only on
    /// their way there. Answers a handle on it, which the caller makes durable and closes.
    int CommitWithoutWaiting();
    /// CommitWithoutWaiting under a name of the file's own folder, which the new file takes only if no file has it:
    /// in one step, so that nobody ever finds the name there but empty. Answers -1 when a file has the name, the bytes
    /// staying here for another one; throws on any other failure.
    int CommitWithoutWaitingAsNew(std::string_view fileName);
    /// Makes the bytes of a file that CommitWithoutWaiting named durable through its handle, and closes it. Throws
    /// EOSError with the file's name if they cannot reach the disk.
    static void FinishWithoutWaiting(int handle, std::string_view fileName);
    /// Where the bytes are until Commit.
    const std::string& TemporaryName() const { return FTemporary; }

private:
    /// Throws EOSError: what failed, on which file, why, and the system's reason.
    [[noreturn]] void FailToSave(std::string_view reason, int error) const;

    std::string FTarget;
    std::string FTemporary;
};

/// Removes the temporary files that killed saves left in the folder; those of saves still running stay.
void RemoveStaleSaveTemporaries(std::string_view folder);

/// Files that belong together, such as a unit and its form, saved as one.
///
/// While a TSaveTogether lives on a thread, each file of its folder that a TSafeFileStream of that thread is about to
/// replace is first kept under a second name of the group's own (a hard link, ".<name>.<own>.orvo-old"), and before the
/// first of them is replaced a journal beside them (".<first name>.orvo-save", or another name of that kind while one
/// of that name is there, so that each group on its way has its own; itself written whole or not at all) names every
/// file of the group; a group that was told of one file alone needs none. Done removes the journal, which makes the new
/// files stand, then the kept ones. A save that ends any other way, or a process killed before Done, leaves the journal
/// behind, and FinishInterruptedSaves puts every kept file back and removes the ones that were new. So after any kill
/// all files of the group are old or all are new. A group that another process is saving meanwhile is left alone: it
/// holds a lock on each file that it keeps. A group that takes a file over from one on its way names that one in its
/// journal, so that after a kill it puts the file back as that one left it if its journal has gone, and as the file was
/// before both if not.
///
/// Two IDEs that save the same files at once never tear them: from its first file's replacement to its last, and
/// while it puts files back, a group holds the folder's replace lock, which another process's group waits for, at
/// most a few seconds, before it replaces anything; one that cannot have it in that time fails with every file as it
/// was. A group that ends undone puts back only the files it came to replace, and those as they stood when it took the
/// lock: another IDE may have saved them since it kept them, and the group keeps again what that IDE replaced. A group
/// that finds, as it begins, a journal that a killed process left settles the folder first (FinishInterruptedSaves), so
/// that a later open does not put that journal's old files back over its own.
///
/// The files of a group reach the disk together: each new file replaces its old one at once, and Done waits until
/// the bytes of all of them are on the disk before it removes the journal, so that a save of several files waits for
/// the disk about once, and one that is handed over does not wait at all. The journal does not wait either: its
/// bytes are sent to the disk before the first file is replaced, which a file system that keeps the order of its
/// writes (ext4's default) keeps, and Done makes it durable first. A power cut before then leaves the journal, which
/// puts the old files back. A file saved alone replaces its old one whole just as well, and Done makes it durable;
/// what it kept of the old file until then is put back if that fails.

namespace saving {
struct TKept;
}

class TSaveTogether {
public:
    explicit TSaveTogether(std::string_view folder);
    TSaveTogether(const TSaveTogether&) = delete;
    TSaveTogether& operator=(const TSaveTogether&) = delete;
    /// Without Done, what was saved is undone: the files are as they were before.
    ~TSaveTogether();

    /// Takes the files that the group is about to save, all at once, so that its journal is written once for them,
    /// as the first of them replaces its old file. A plan of one file writes no journal, and that file waits for the
    /// disk as it would alone: so a group is told only the files that it will save.
    void Expect(std::span<const std::string> targets);
    /// All files are saved: once their bytes are on the disk, the new ones stand. Throws if they cannot be written,
    /// and then the group is undone.
    void Done();
    /// A file of the group whose bytes are made where the group is finished: by Done, or by the call that HandOver
    /// answers, on the thread that runs it. So bytes that take long to make, such as a large text converted to
    /// another encoding, hold up no thread that must not block. `file` was opened while the group was current, so the
    /// group keeps its old one; `make` writes the bytes into it (and may date it), after which it replaces the old
    /// file before the group's files reach the disk. What `make` throws undoes the group. `ended`, if given, is told
    /// on that thread once the file has replaced its old one, or has failed to.
    void WriteWhenDone(std::unique_ptr<TSafeFileStream> file, std::function<void(TSafeFileStream&)> make,
                       std::function<void()> ended = {});
    /// Whether Done has to wait for the disk: some of the files were written, and their bytes are not there yet, or
    /// some are still to be made, or the group took one over from a save still on its way.
    bool WaitsForTheDisk() const;
    /// Done without the wait, for a thread that must not block: answers Done's work as a call for another thread,
    /// which throws what Done would, after it has put the old files back. The group is finished with here. Until the
    /// call has ended, a group that saves one of its files again takes that file over, a file made there
    /// (WriteWhenDone) by a file made there too: so the saves of a file follow each other without a wait. This one
    /// still makes its bytes of the file durable but puts nothing of it back, so that a later save is never undone by
    /// an earlier one's failure; the later one, which finishes only after it, keeps what this one kept, and once this
    /// one stands, its bytes instead: should the later save fail, the file is back as the earlier left it. A save of it
    /// outside such a group, or once the call is past taking it over, runs the call first or waits for it to end.
    std::function<void()> HandOver();

    /// The group of this thread, if one lives.
    static TSaveTogether* Current();
    /// Called by TSafeFileStream before it writes: keeps the file that `target` will replace, if the group takes it.
    void Enroll(const std::string& target);
    /// How the new file of a TSafeFileStream of the group replaces its old one.
    enum class TReplacing {
        /// At once, and the stream makes its bytes durable, as a file saved alone.
        Alone,
        /// At once, and the group makes its bytes durable in Done, for which it takes a handle of its own on them.
        SyncedInDone,
        /// Where the group is finished, once it has its folder, which another IDE holds: the group takes the
        /// temporary file (and its handle) over, and the main thread does not wait for that IDE.
        HeldBack,
    };
    /// Called by TSafeFileStream before its new file, `temporary`, replaces `target` (`fileName` as the stream was
    /// given it, for its failure).
    TReplacing SyncsInDone(const std::string& target, int handle, const std::string& temporary,
                           std::string_view fileName);
    /// Whether the other name of the file that `target` names now is the group's own copy of it: a second name that
    /// no one else writes through, the one it kept or the one it gave a save's bytes as it took the file over.
    bool KeepsTheOldFile(std::string_view target);

    /// What a save that took a file over from an earlier one shares with it (in SaveFinishing.h).
    struct TTakenOver;

private:
    struct TMember {
        std::string Name;
        bool Kept = false;
        /// On the kept file, while the group lives.
        int Lock = -1;
        /// On the new file, until Done has its bytes on the disk.
        int Written = -1;
        /// The file was taken over from the earlier saves on their way, the last of them last: what it puts back is
        /// what they leave kept once they have ended.
        std::vector<std::shared_ptr<TTakenOver>> Taken;
        /// The last of them makes the file's bytes where it finishes: a new file must not replace them before.
        bool AfterMade = false;
        /// The second name that the group gave the last one's bytes as it took the file over, if it did.
        std::string Next;
        /// Where the old file is kept, under a name of its own that no other group shares, even in another process:
        /// neither removes nor puts back what the other kept. A file taken over keeps the name it had there.
        std::string KeptAs;
        /// The group has come to replace the file: only then does its undo put the old one back, for another IDE may
        /// have saved the file since the group kept it.
        bool Replaced = false;
        /// The file as the group kept it (0 if there was none), and whether it kept another group's old file for it:
        /// once it holds the folder, a group keeps again what another IDE has replaced since.
        ino_t Seen = 0;
        bool KeptFromOthers = false;
    };

public:
    /// A file whose bytes are made where the group is finished.
    struct TMadeLater {
        std::unique_ptr<TSafeFileStream> File;
        std::function<void(TSafeFileStream&)> Make;
        std::function<void()> Ended;
    };

private:
    /// Takes real paths; writes the journal once for those it did not have.
    void EnrollAll(std::span<const std::string> targets);
    /// Keeps the old files of those it does not have yet, as the journals of other groups keep them where they name
    /// them; false if one of those kept files went meanwhile.
    bool KeepAll(std::span<const std::string> targets, const std::vector<std::vector<saving::TKept>>& journals);
    /// Lets go of the files added after the first `before`, but for those taken over from a save on its way.
    void DropKept(size_t before);
    /// Once the group holds the folder, no other IDE replaces files there: what a killed one left half way is
    /// settled, and each file that the group kept as another group's journal keeps it, or that another IDE saved
    /// since, is kept again as it stands, so that an undo puts back what the group replaced and nothing older.
    void KeepAgainAsTheyStand();
    TMember* Member(const std::string& target);
    void WriteJournal();
    void ReleaseLocks();
    /// Settles the groups handed over that hold the file, before a save of it outside a group.
    static void FinishHandedOver(const std::string& target);
    /// What a group handed over kept of the file, which this group takes over, following that group; the groups
    /// that cannot give it up are settled first.
    std::optional<TMember> TakeOverHandedOver(const std::string& target);
    /// Lets the groups that this one follows end: only then is what it keeps of their files settled.
    void FinishEarlier();
    /// The journal as the first file replaces its old one, unless the group is of one file alone.
    void NameBeforeReplacing();
    /// Takes the folder, waiting for another IDE off the main thread, and lets the files held back replace their old
    /// ones in the order they were written.
    void ReplaceHeldBack();
    struct TDetached {};
    /// Takes over what `from` has under way, for a thread that finishes it; `from` is done with.
    TSaveTogether(TDetached, TSaveTogether& from);
    friend class TSafeFileStream;

    std::string FFolder;
    /// Names the group in its journal, for a later group that takes one of its files over: no other has it.
    std::string FId;
    std::string FJournal;
    /// On the journal, until Done has its bytes on the disk.
    int FJournalWritten = -1;
    std::vector<TMember> FMembers;
    std::vector<TMadeLater> FMadeLater;
    /// The ends of the groups handed over whose files it took over.
    std::vector<std::function<void()>> FEarlier;
    /// The folder's replace lock, from the first file that replaces its old one until the last has, or until the
    /// files are put back.
    std::shared_ptr<void> FReplacing;
    /// A new file that waits for the folder, which another IDE holds, to replace its old one.
    struct THeldBack {
        std::string Temporary, Target, FileName;
        /// On the new file, whose lock keeps it a running save's, until its member has it.
        int Written = -1;
        /// The target's time is the new file's meanwhile (AgeOfFileToCome).
        std::shared_ptr<void> Age;
    };
    std::vector<THeldBack> FHeldBack;
    /// While files are held back (MarkHeldBack).
    std::shared_ptr<void> FHeldBackMark;
    /// Finished on another thread than the one it was made on, whose current group it is not.
    bool FDetached = false;
    TSaveTogether* FOuter;
    /// Its files were named by Expect before the first was written, and the journal waits for a replacement.
    bool FPlanned = false;
    /// The one file of a plan replaced its old one without a journal.
    bool FReplacedAlone = false;
    bool FDone = false;
};

/// Whether a group handed over has still to make the bytes of that file (TSaveTogether::WriteWhenDone): until then
/// the file holds its old ones.
bool AwaitsItsBytes(std::string_view fileName);

/// Settles what saves of this folder left when they were cut short: an interrupted group is undone, the kept copies
/// of finished ones and the temporary files that no running save holds are removed. Answers how many groups it undid.
int FinishInterruptedSaves(std::string_view folder);

}  // namespace tessel
