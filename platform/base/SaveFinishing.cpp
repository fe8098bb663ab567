// What is left of a group of files saved as one once its files are written (SaveFinishing.h): its files made later
// are made, their bytes reach the disk, then its journal goes and the new files stand, or the old ones are put back;
// and the groups handed over to the thread that writes aside until that has run, for a later save to take a file over
// from. The group itself, which writes the files and the journal, is in SaveTogether.cpp; the journals are read and
// put back in SaveJournals.cpp.
#include "base/SaveFinishing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {

TSaveTogether::TTakenOver::~TTakenOver() {
    if (!Next.empty())
        DeleteFile(Next);
    if (Lock >= 0)
        close(Lock);
}

namespace saving {

void NameAgain(const std::string& folder, const std::string& target, TSaveTogether::TTakenOver& taken) {
    if (taken.Next.empty())
        taken.Next = SecondName(folder, target);
    // What has the name can only be left by a killed process that had this one's number.
    DeleteFile(taken.Next);
    if (link(target.c_str(), taken.Next.c_str()) != 0) {
        if (!FileExists(target)) {
            taken.Next.clear();
            return;
        }
        // A file system without links keeps a copy.
        CopyFile(target, taken.Next);
    }
    taken.Lock = HoldLock(taken.Next);
}

bool KeepsItsOldFile(const std::string& keptAs, bool kept,
                     const std::vector<std::shared_ptr<TSaveTogether::TTakenOver>>& taken) {
    return taken.empty() ? kept : FileExists(keptAs);
}

void TellUnmade(std::vector<TSaveTogether::TMadeLater>& laters) {
    for (TSaveTogether::TMadeLater& later : laters)
        if (const auto ended = std::exchange(later.Ended, nullptr))
            Guarded(ended);
    laters.clear();
}

TFinishing::TFinishing(std::string folder, std::string id, std::string journal, int journalWritten,
                       std::vector<TMember> members, std::vector<TSaveTogether::TMadeLater> madeLater,
                       std::vector<std::function<void()>> earlier, std::shared_ptr<void> replacing)
    : FFolder(std::move(folder)),
      FId(std::move(id)),
      FJournal(std::move(journal)),
      FJournalWritten(journalWritten),
      FMembers(std::move(members)),
      FMadeLater(std::move(madeLater)),
      FEarlier(std::move(earlier)),
      FReplacing(std::move(replacing)) {
    for (const TSaveTogether::TMadeLater& later : FMadeLater)
        FMadeNames.push_back(RealPath(later.File->FileName()));
}

TFinishing::~TFinishing() {
    TellUnmade(FMadeLater);
    ReleaseHandles();
}

bool TFinishing::Makes(const std::string& target) {
    if (std::ranges::find(FMadeNames, target) == FMadeNames.end())
        return false;
    const std::scoped_lock lock(FLock);
    return FState != TState::Ended;
}

bool TFinishing::Holds(const std::string& target) {
    const std::scoped_lock lock(FLock);
    return !FSettled && Member(target) != nullptr;
}

std::optional<TFinishing::TGiven> TFinishing::GiveUp(const std::string& target,
                                                     std::shared_ptr<TSaveTogether::TTakenOver> successor) {
    const bool made = std::ranges::find(FMadeNames, target) != FMadeNames.end();
    const std::scoped_lock lock(FLock);
    TMember* member = FSettled ? nullptr : Member(target);
    if (!member)
        return std::nullopt;
    member->Superseded = true;
    member->Successor = std::move(successor);
    return TGiven{.Name = member->Name,
                  .Kept = member->Kept,
                  .Lock = std::exchange(member->Lock, -1),
                  .Taken = std::move(member->Taken),
                  .Made = made,
                  .KeptAs = member->KeptAs};
}

void TFinishing::Run() {
    std::unique_lock lock(FLock);
    // The main thread waits for the disk here, or for the thread that does.
    if (FState != TState::Ended)
        CountMainThreadDiskWait();
    if (FState == TState::Waiting) {
        FState = TState::Running;
        lock.unlock();
        std::exception_ptr error;
        try {
            Finish();
        } catch (...) {
            error = std::current_exception();
        }
        TellUnmade(FMadeLater);
        lock.lock();
        FSettled = true;
        ReleaseHandles();
        FError = error;
        FState = TState::Ended;
        FEnded.notify_all();
    }
    FEnded.wait(lock, [this] { return FState == TState::Ended; });
    if (FError)
        std::rethrow_exception(FError);
}

TFinishing::TMember* TFinishing::Member(const std::string& target) {
    if (ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder)
        return nullptr;
    const auto found = std::ranges::find_if(
        FMembers, [&](const TMember& member) { return !member.Superseded && member.Name == ExtractFileName(target); });
    return found == FMembers.end() ? nullptr : &*found;
}

void TFinishing::Finish() {
    // What this group keeps of the files it took over is settled once the saves before it have ended.
    for (const auto& earlier : std::exchange(FEarlier, {}))
        earlier();
    // The journal first: until the files' bytes are there too, a power cut finds it and puts the old files back.
    if (FJournalWritten >= 0)
        fdatasync(FJournalWritten);
    for (TSaveTogether::TMadeLater& later : FMadeLater) {
        try {
            if (!FReplacing)
                FReplacing = HoldReplaceLock(FFolder, RealPath(later.File->FileName()));
            MakeAndReplace(later);
        } catch (...) {
            Undo();
            throw;
        }
    }
    FMadeLater.clear();
    // Every file has replaced its old one: the disk is waited for with the folder free for other IDEs.
    FReplacing.reset();
    for (TMember& member : FMembers) {
        if (member.Written < 0 || SyncToDisk(member.Written, JoinPath(FFolder, member.Name)) == 0)
            continue;
        const int error = errno;
        Undo();
        throw EOSError(
            Format("Cannot save \"%s\": the data cannot be written to the disk", JoinPath(FFolder, member.Name)),
            error);
    }
    // From here on a later save of its files saves them as it would had this group ended.
    const std::scoped_lock lock(FLock);
    FSettled = true;
    // The later save's journal names the second name of these bytes, which must hold them before this journal
    // goes: then a kill at any point puts the file back as this group left it once it stood, and not before.
    for (TMember& member : FMembers)
        if (member.Successor && std::ranges::find(FMadeNames, JoinPath(FFolder, member.Name)) != FMadeNames.end())
            // Made here, they are the file's still: the later save makes its own only after this group.
            NameAgain(FFolder, JoinPath(FFolder, member.Name), *member.Successor);
    // The files in place are the save's now: a journal left behind must never put the old ones back over them.
    if (NamesItsJournal() && !DeleteFile(FJournal) && !DeleteFile(FJournal))
        EndJournal();
    for (TMember& member : FMembers) {
        const std::string& kept = member.KeptAs;
        if (!member.Superseded && (member.Kept || !member.Taken.empty()))
            DeleteFile(kept);
        if (member.Successor)
            KeepForTheLaterSave(member, kept);
    }
}

void TFinishing::EndJournal() {
    const int deleteError = errno;
    const bool ended = FJournalWritten >= 0 ? ftruncate(FJournalWritten, 0) == 0 && fdatasync(FJournalWritten) == 0
                                            : truncate(FJournal.c_str(), 0) == 0 || errno == ENOENT;
    std::fprintf(stderr, "Saved \"%s\", but its journal \"%s\" cannot be deleted (%s)%s\n",
                 JoinPath(FFolder, FMembers.front().Name).c_str(), FJournal.c_str(), std::strerror(deleteError),
                 ended ? "; it was emptied" : "");
}

void TFinishing::KeepForTheLaterSave(TMember& member, const std::string& kept) {
    TSaveTogether::TTakenOver& successor = *member.Successor;
    if (successor.Next.empty() || SaveFault(JoinPath(FFolder, member.Name), TSaveStep::PassOn) != 0)
        return;
    if (rename(successor.Next.c_str(), kept.c_str()) == 0)
        successor.Next.clear();
}

void TFinishing::Undo() {
    const std::scoped_lock lock(FLock);
    FSettled = true;
    Guarded([this] {
        std::vector<TKept> kept;
        for (TMember& each : FMembers)
            if (!each.Superseded)
                kept.push_back({.Name = each.Name,
                                .Kept = KeepsItsOldFile(each.KeptAs, each.Kept, each.Taken),
                                .KeptAs = ExtractFileName(each.KeptAs)});
            else if (each.Successor && !each.Successor->Next.empty())
                DeleteFile(std::exchange(each.Successor->Next, {}));
        // Put back as they were replaced, with no other IDE's replacements in between; should that IDE hold the
        // folder too long, the journal stays, and the next open puts them back.
        if (!kept.empty() && !FReplacing)
            FReplacing = HoldReplaceLock(FFolder, JoinPath(FFolder, kept.front().Name));
        PutBack(FFolder, kept);
        if (NamesItsJournal())
            DeleteFile(FJournal);
    });
    FReplacing.reset();
}

bool TFinishing::NamesItsJournal() const {
    if (FJournal.empty())
        return false;
    struct stat own{}, named{};
    return FJournalWritten < 0 ||
           (fstat(FJournalWritten, &own) == 0 && lstat(FJournal.c_str(), &named) == 0 && SameFile(own, named));
}

void TFinishing::ReleaseHandles() {
    if (FJournalWritten >= 0)
        close(std::exchange(FJournalWritten, -1));
    for (TMember& member : FMembers)
        for (int* handle : {&member.Lock, &member.Written})
            if (*handle >= 0)
                close(std::exchange(*handle, -1));
}

THandedOver& HandedOver() {
    // Never destroyed: the thread that runs the work may end after the exit's destructors. A child that a fork made
    // has none of its parent's threads, and what they had under way is theirs: it starts with a list of its own.
    static THandedOver* handedOver = nullptr;
    static pid_t owner = 0;
    if (owner != getpid()) {
        auto* own = new THandedOver;
        own->Parent = handedOver;
        handedOver = own;
        owner = getpid();
    }
    return *handedOver;
}

std::vector<std::shared_ptr<TFinishing>> HoldingOf(const std::string& target) {
    std::vector<std::shared_ptr<TFinishing>> holding;
    const std::lock_guard lock(HandedOver().Lock);
    for (const auto& group : HandedOver().Groups)
        if (group->Holds(target))
            holding.push_back(group);
    return holding;
}

}  // namespace saving
}  // namespace tessel
