#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Streams.h"

/// What is left of a group of files saved as one once its files are written, where it runs on whichever thread comes
/// first (SaveFinishing.cpp): a group of SaveTogether.cpp hands it over to the thread that writes aside, or runs it
/// at once, and a later save of one of its files takes the file over from it while it is on its way. Only the files
/// that save include it, beside SavingParts.h.
inline namespace tessel {

/// What a save that took a file over from an earlier one on its way shares with it. Once the earlier one stands, its
/// bytes are what the later one puts back: the earlier one names them so, and Lock, on them, keeps them there as a
/// running save's own until the later one ends.
struct TSaveTogether::TTakenOver {
    TTakenOver() = default;
    TTakenOver(const TTakenOver&) = delete;
    TTakenOver& operator=(const TTakenOver&) = delete;
    ~TTakenOver();

    /// A second name of the earlier one's bytes, until they stand and take the kept name, or are given up. For bytes
    /// that the earlier one makes where it finishes, the name is chosen as the file is taken over, and the earlier one
    /// gives it to them before its journal goes.
    std::string Next;
    int Lock = -1;
    /// The earlier group, as its journal names it.
    std::string Earlier;
};

namespace saving {

/// What is left of a group once its files are written: the files made later are made, their bytes reach the disk,
/// then the journal goes and the new files stand, or the old ones are put back. It runs once, on whichever thread
/// comes first; a second one waits.
class TFinishing {
public:
    using TTaken = std::vector<std::shared_ptr<TSaveTogether::TTakenOver>>;

    struct TMember {
        std::string Name;
        bool Kept;
        int Lock, Written;
        /// What it took the file over with from the saves before it, the last of them last.
        TTaken Taken;
        /// A later save took the file over: its bytes from here are replaced, and its kept file is that save's, which
        /// it fills with its own bytes once they stand.
        bool Superseded = false;
        std::shared_ptr<TSaveTogether::TTakenOver> Successor;
        /// Where its old file is kept.
        std::string KeptAs;
    };

    /// What a later save takes a file over with.
    struct TGiven {
        std::string Name;
        bool Kept;
        int Lock;
        TTaken Taken;
        /// This group makes the file's bytes where it finishes, and names them for the later save itself.
        bool Made;
        std::string KeptAs;
    };

    /// `replacing` is the folder's replace lock, which the group holds while it has files to make here.
    TFinishing(std::string folder, std::string id, std::string journal, int journalWritten,
               std::vector<TMember> members, std::vector<TSaveTogether::TMadeLater> madeLater,
               std::vector<std::function<void()>> earlier, std::shared_ptr<void> replacing);
    ~TFinishing();

    /// As its journal names it.
    const std::string& Id() const { return FId; }

    /// Whether the file is one of those it makes, and it has not ended yet.
    bool Makes(const std::string& target);

    /// Whether the group has the file still to settle: its old one to put back or to let go.
    bool Holds(const std::string& target);

    /// Gives a later save of the file what this group kept of it, and `successor`, where this group's bytes of it
    /// are to be kept for the later save once they stand. Once given, the group neither puts the file back nor lets
    /// its kept one go, even while it is finishing; it still makes its bytes durable, which it was told it saved.
    std::optional<TGiven> GiveUp(const std::string& target, std::shared_ptr<TSaveTogether::TTakenOver> successor);

    /// Throws what made the group fail, to each caller.
    void Run();

private:
    enum class TState { Waiting, Running, Ended };

    /// For a caller that holds the lock, or once no other thread can take a file over.
    TMember* Member(const std::string& target);

    void Finish();

    /// Empties the journal that cannot be deleted, so that recovery finds it naming nothing and leaves the files be.
    void EndJournal();

    /// Once this group stands, the later save that took the file over puts back these bytes should it fail.
    void KeepForTheLaterSave(TMember& member, const std::string& kept);

    /// Puts every old file back, but those that a later save took over: they hold its bytes now, and that save keeps
    /// what this one kept of them.
    void Undo();

    /// Whether its journal's name is its own still: a later group that took its first file over names its own so.
    bool NamesItsJournal() const;

    void ReleaseHandles();

    const std::string FFolder, FId, FJournal;
    int FJournalWritten;
    std::vector<TMember> FMembers;
    std::vector<TSaveTogether::TMadeLater> FMadeLater;
    std::vector<std::string> FMadeNames;
    /// The ends of the groups handed over before whose files it took over.
    std::vector<std::function<void()>> FEarlier;
    /// The folder's replace lock, while files of the group replace their old ones here or are put back.
    std::shared_ptr<void> FReplacing;
    std::mutex FLock;
    std::condition_variable FEnded;
    TState FState = TState::Waiting;
    /// Its files are put back or let go: nothing of them is left to take over.
    bool FSettled = false;
    std::exception_ptr FError;
};

/// The groups handed over whose work has not run yet.
struct THandedOver {
    std::mutex Lock;
    std::vector<std::shared_ptr<TFinishing>> Groups;
    /// The list of the process this one was forked from, copied with it: never used here, and never freed.
    THandedOver* Parent = nullptr;

    void Remove(const TFinishing* finishing) {
        const std::lock_guard lock(Lock);
        std::erase_if(Groups, [&](const auto& group) { return group.get() == finishing; });
    }
};

/// The list of the groups handed over, this process's own.
THandedOver& HandedOver();
/// The groups handed over that hold the file.
std::vector<std::shared_ptr<TFinishing>> HoldingOf(const std::string& target);

/// Gives the file a second name of its own beside it, locked as a kept file is, into `taken`, or the one chosen there
/// already: for the bytes that a save of the file on its way wrote, which a later save puts back once they stand.
/// Nothing when the file is gone.
void NameAgain(const std::string& folder, const std::string& target, TSaveTogether::TTakenOver& taken);
/// Whether a group puts back a kept file for the file, once the saves it took the file over from have ended: a file
/// that was new to them was kept as soon as the first of them stood.
bool KeepsItsOldFile(const std::string& keptAs, bool kept,
                     const std::vector<std::shared_ptr<TSaveTogether::TTakenOver>>& taken);
/// Makes the bytes of a file of a group and lets it replace its old one by itself, for the group that finishes it.
void MakeAndReplace(TSaveTogether::TMadeLater& later);
/// Those whose bytes were never made hear that they ended all the same.
void TellUnmade(std::vector<TSaveTogether::TMadeLater>& laters);

}  // namespace saving
}  // namespace tessel
