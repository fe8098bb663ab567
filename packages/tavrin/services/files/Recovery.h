#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/DateTime.h"
#include "base/Threads.h"

/// Copies of what was not saved when the session ended, kept in the user's data folder until the user opens,
/// compares or discards them at a later start. The user's own files are never written here.
///
/// A running session keeps one set of copies, "<session>-<generation>-<n>-<name>", and a manifest "<session>.set"
/// that names the copies of the newest set. Each set is written whole before the manifest names it, so whatever
/// ends the session, the manifest names a unit, its form and the project options as they were together. A session
/// holds a lock on "<session>.alive" while it runs: its copies are offered only once it is gone, to the one session
/// that takes the lock over and holds it in turn until it ends.
namespace tavrin {

/// What a copy holds: an editor's text, a designed form's binary stream, the project file with its options, the
/// compiled resource file of a project, which holds its icon and version information, a project group's file, which
/// lists its projects, or the breakpoints and watches as the desktop file of a project or group keeps them. A set also
/// names the project or group that was open, without a copy, so that its edits come back inside it.
enum class TRecoveryKind { Text, Form, Options, Resources, Group, Debug, Project };

/// Where the caret of a text's editor stood, by line and column from 1, and the line and column at the top left of its
/// window; 0 where the copy keeps no place. A text that no editor page showed, such as the source of a project that
/// was never saved, comes back in none.
struct TRecoveryPlace {
    int Line = 0, Column = 0, TopLine = 0, LeftColumn = 0;
    bool InPage = true;
    /// Of a form or a unit's text: the view tab that the unit's page showed, or showed again when the user turned to
    /// it, by its identifier; empty where that is unknown.
    std::string View;
    /// Of a form or a text: whether its page was the one in front.
    bool Front = false;

    bool Kept() const { return Line > 0 && Column > 0; }
    bool operator==(const TRecoveryPlace&) const = default;
};

struct TRecoveryCopy {
    /// The file whose edits these are.
    std::string Original;
    /// The copy, whose bytes are the edited document's.
    std::string Copy;
    TTimeStamp Written = NoTime;
    TRecoveryKind Kind = TRecoveryKind::Text;
    /// The manifest that names the copy together with those of its set; empty for a copy of its own.
    std::string Manifest;
    /// The project or group that was open when the set was written; empty if none was, or it was never saved.
    std::string Project;
    /// Of a text: where its editor stood.
    TRecoveryPlace Place;
    /// The file was written from a recovered copy, its project never saved, and the user had not saved it since: the
    /// copy is offered even where the disk holds what it does.
    bool WrittenByRecovery = false;
};

/// One document of a snapshot.
struct TRecoveryItem {
    TRecoveryKind Kind = TRecoveryKind::Text;
    std::string Original;
    std::string Bytes;
    /// Bytes that nobody changes, of a block that stays for as long as the piece.
    struct TPiece {
        std::shared_ptr<const void> Block;
        std::string_view Bytes;
    };
    /// Where not empty, the bytes in place of `Bytes`: pieces such as those of an editor's text, which later edits
    /// leave alone, so that a large unsaved text is written without a copy of it.
    std::vector<TPiece> Pieces;
    /// Of a text: where its editor stands. Not part of the document: a set whose places alone moved is written again
    /// without a new copy.
    TRecoveryPlace Place;

    /// Hands over the bytes in order, whichever way they are held.
    void Write(const std::function<void(std::string_view)>& write) const;
    std::string Whole() const;
    size_t Size() const;
    /// The same document with the same bytes.
    bool operator==(const TRecoveryItem& other) const;
};
using TRecoverySnapshot = std::vector<TRecoveryItem>;

/// <data folder>/Olvanta/recovery.
std::string RecoveryDirectory();
/// The copies that ended sessions left, oldest first, each set's together; a set's open project is no copy. A copy
/// whose note or manifest is missing or unreadable is not one. What a running session keeps is not offered. A copy that
/// holds what its file on the disk holds, saved before the set could be written again, is not offered either, and
/// leaves its set, unless that file was written from a recovered copy and never saved by the user. A copy that its set
/// names but whose file is gone, deleted while no session ran, is not offered: `missing` gets it, its `Written`
/// unknown.
std::vector<TRecoveryCopy> RecoveryCopies(std::vector<TRecoveryCopy>* missing = nullptr);
/// As RecoveryCopies, for the session that offers them: it holds each set it finds until it ends or the set is gone,
/// and is offered none that another running session holds, made or took over itself, or a set emptied meanwhile. A
/// missing copy leaves its set as it is told of, so that the next start tells of it no more.
std::vector<TRecoveryCopy> TakeRecoveryCopies(std::vector<TRecoveryCopy>* missing = nullptr);
/// The file was written from a recovered copy and opened as unsaved edits: until the user saves it, this session's sets
/// say so, and a later start offers its copy even where the disk holds what the copy does, since the user was never
/// told where that work went. Saving it through the keeper ends that.
void RecoveryWroteFile(const std::string& original);
/// Removes the copy, and its name from its set.
void DiscardRecoveryCopy(const TRecoveryCopy& copy);
/// Removes the copies, and their names from their sets, each set written again once by replacing its manifest, so that
/// a kill meanwhile leaves the old one or the new. No copy is deleted before the set that no longer names it is on the
/// disk: that happens on the thread that writes aside, so that a power loss too leaves a set whose copies are all
/// there. A set that cannot be written keeps its copies, which `kept` gets, and the first such failure is thrown once
/// the others are written; a copy that cannot be deleted afterwards is told of, and no set offers it.
void DiscardRecoveryCopies(std::span<const TRecoveryCopy> copies, std::vector<TRecoveryCopy>* kept = nullptr);

/// The recovery set of this session, written off the caller's thread: the newest snapshot replaces the one before
/// as a whole, and one that nobody has written yet is replaced by a newer one unwritten.
class TRecoveryKeeper {
public:
    TRecoveryKeeper();
    TRecoveryKeeper(const TRecoveryKeeper&) = delete;
    TRecoveryKeeper& operator=(const TRecoveryKeeper&) = delete;
    /// Stops the writer. The set stays for the next start unless Clear removed it.
    ~TRecoveryKeeper();

    /// Handed to the writer. An empty snapshot removes the set.
    void Keep(TRecoverySnapshot snapshot);
    /// Writes the snapshot on this thread, after what the writer is doing; for the end of a session. Throws.
    void KeepNow(TRecoverySnapshot snapshot);
    /// Everything was saved or closed on purpose: the set goes.
    void Clear() { KeepNow({}); }
    /// The texts and forms were saved as they are: their copies leave the written set now, on this thread, rather
    /// than with the next snapshot, so that a kill right after the save offers none of them; the manifest is written
    /// without waiting for the disk, which the writer's next set does. While the writer is busy with a set they leave
    /// with the next one. Throws.
    void Saved(const std::vector<std::string>& originals);
    /// What the user closed unsaved on purpose, having answered that its changes may go: the copies of what
    /// `unsaved`, the snapshot taken since, no longer holds leave the written set now, on this thread, as saved ones
    /// do, so that no later start offers them, even after a kill; while the writer is busy, or has a set to take up,
    /// they leave with the next set it writes, which is `unsaved`. Throws.
    void LetGo(const TRecoverySnapshot& unsaved);

    /// Copies of ended sessions whose edits were just brought back, unsaved: they stay on the disk until the set of a
    /// snapshot handed over from now on is, so that a kill meanwhile still finds them at the next start, and go
    /// then. Where no such set is ever written they stay for the next start.
    void Replaces(std::vector<TRecoveryCopy> copies);

    /// The manifest of this session's set, whether or not it exists yet.
    const std::string& Manifest() const { return FManifest; }
    /// Whether the writer is done with every snapshot handed to it so far: its set is written, or it failed and the
    /// failure is on its way to the user, if it is to be told.
    bool Idle() const;

private:
    /// What a copy was written of: the item without its bytes, which only their size and two unrelated hashes of
    /// them stand for, so that a large unit's text is not held once more for as long as it stays unsaved.
    struct TWritten {
        TRecoveryKind Kind = TRecoveryKind::Text;
        std::string Original;
        size_t Size = 0;
        uint64_t Hashes[2] = {};
        std::string Copy;
        TRecoveryPlace Place;
        /// Of a file written from a recovered copy, not saved since.
        bool WrittenByRecovery = false;

        explicit TWritten(const TRecoveryItem& item);
        /// Whether it stands for the same item, its bytes alike.
        bool Alike(const TWritten& other) const;
    };

    void Run();
    /// No set of this session is on the disk, nor known to the writer.
    bool NothingWritten();
    void Store(const TRecoverySnapshot& snapshot);
    /// After a set was written.
    static void DiscardReplaced(const std::vector<TRecoveryCopy>& replaced);
    /// Removes the copies of failed sets, and the new ones of a set, that `named`, the written set, does not name.
    void RemoveUnnamed(const std::vector<std::string>& named);
    /// Removes the copies that `gone` picks from the written set, unless the writer is at work on a set, which leaves
    /// them out in turn.
    void Leave(const std::function<bool(const TWritten&)>& gone);

    std::string FFolder, FSession, FManifest;
    int FAlive = -1;

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::optional<TRecoverySnapshot> FPending;
    /// Ended sessions' copies that go once a set is written: those that a snapshot handed over from now on replaces,
    /// and those that the pending one, or one that failed to be written, was to replace.
    std::vector<TRecoveryCopy> FReplacedByNext, FReplacedByPending;
    /// The writer took a snapshot up and has not finished with it.
    bool FBusy = false;
    bool FStopping = false;

    /// Taken by whoever writes; guards what follows.
    std::mutex FWriting;
    /// The writer's last set failed and the user was told: a full disk fails each set alike, and is told of once.
    bool FFailing = false;
    std::vector<TWritten> FWritten;
    int FGeneration = 0;
    /// Copies written since the last good set: a set that fails leaves them, which only its writer can tell apart.
    std::vector<std::string> FUnnamed;

    std::once_flag FStarted;
    /// Made at the first set to write, by the thread maker when the main thread asks for it.
    std::unique_ptr<TWorkerThread> FWriter;
};

}  // namespace tavrin
