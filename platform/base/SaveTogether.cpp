// Files saved as one (TSaveTogether, Streams.h), and saves that take a file over from one on its way. A group keeps
// the old files through KeptFiles.cpp, names them in a journal of SaveJournals.cpp, which the next open puts back
// after a kill, and is finished by SaveFinishing.cpp, at once or on the thread that writes aside (WritesAside.cpp).
#include "base/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SaveFinishing.h"
#include "base/SavingParts.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"

inline namespace tessel {

namespace {

using namespace saving;

thread_local TSaveTogether* CurrentGroup = nullptr;

}  // namespace

namespace saving {

void MakeAndReplace(TSaveTogether::TMadeLater& later) {
    const TScopedValue alone(CurrentGroup, nullptr);
    const TFinally told([&] {
        if (const auto ended = std::exchange(later.Ended, nullptr))
            Guarded(ended);
    });
    later.Make(*later.File);
    later.File->Commit();
    later.File.reset();
}

}  // namespace saving

namespace {

/// A name for a group that no other has, in this process or any before or beside it.
std::string NewGroupId() {
    static std::atomic<uint64_t> count = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return Concat({std::to_string(getpid()), "-", std::to_string(std::chrono::nanoseconds(now).count()), "-",
                   std::to_string(++count)});
}

}  // namespace

TSaveTogether::TSaveTogether(std::string_view folder)
    : FFolder(ExcludeTrailingPathDelimiter(RealPath(folder))), FId(NewGroupId()), FOuter(CurrentGroup) {
    CurrentGroup = this;
}

TSaveTogether::TSaveTogether(TDetached, TSaveTogether& from)
    : FFolder(from.FFolder),
      FId(from.FId),
      FJournal(from.FJournal),
      FJournalWritten(std::exchange(from.FJournalWritten, -1)),
      FMembers(std::exchange(from.FMembers, {})),
      FMadeLater(std::exchange(from.FMadeLater, {})),
      FEarlier(std::exchange(from.FEarlier, {})),
      FReplacing(std::exchange(from.FReplacing, nullptr)),
      FHeldBack(std::exchange(from.FHeldBack, {})),
      FHeldBackMark(std::exchange(from.FHeldBackMark, nullptr)),
      FDetached(true),
      FOuter(nullptr),
      FPlanned(from.FPlanned),
      FReplacedAlone(from.FReplacedAlone) {
    from.FDone = true;
}

TSaveTogether::~TSaveTogether() {
    if (!FDetached)
        CurrentGroup = FOuter;
    TellUnmade(FMadeLater);
    if (FDone || FMembers.empty()) {
        ReleaseLocks();
        return;
    }
    Guarded([this] {
        FinishEarlier();
        // A file that the group never came to replace is left as it is: another IDE may have saved it since.
        std::vector<TKept> members;
        for (const TMember& member : FMembers)
            if (member.Replaced || !member.Taken.empty())
                members.push_back({.Name = member.Name,
                                   .Kept = KeepsItsOldFile(member.KeptAs, member.Kept, member.Taken),
                                   .KeptAs = ExtractFileName(member.KeptAs)});
            else if (member.Kept)
                DeleteFile(member.KeptAs);
        // Put back as they were replaced, with no other IDE's replacements in between. Should that IDE hold the
        // folder too long, the journal stays, and the next open puts them back.
        if (!members.empty() && !FReplacing)
            FReplacing = HoldReplaceLock(FFolder, JoinPath(FFolder, members.front().Name));
        PutBack(FFolder, members);
        if (!FJournal.empty())
            DeleteFile(FJournal);
    });
    FReplacing.reset();
    ReleaseLocks();
}

void TSaveTogether::ReleaseLocks() {
    // What was held back and never replaced its old file goes.
    for (THeldBack& held : std::exchange(FHeldBack, {})) {
        unlink(held.Temporary.c_str());
        if (held.Written >= 0)
            close(held.Written);
    }
    FHeldBackMark.reset();
    if (FJournalWritten >= 0)
        close(std::exchange(FJournalWritten, -1));
    for (TMember& member : FMembers) {
        for (int* handle : {&member.Lock, &member.Written})
            if (*handle >= 0)
                close(std::exchange(*handle, -1));
        member.Taken.clear();
    }
}

void TSaveTogether::FinishEarlier() {
    for (const auto& earlier : std::exchange(FEarlier, {}))
        earlier();
}

TSaveTogether* TSaveTogether::Current() {
    return CurrentGroup;
}

TSaveTogether::TMember* TSaveTogether::Member(const std::string& target) {
    if (ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder)
        return nullptr;
    const auto found = std::ranges::find(FMembers, ExtractFileName(target), &TMember::Name);
    return found == FMembers.end() ? nullptr : &*found;
}

void TSaveTogether::WriteWhenDone(std::unique_ptr<TSafeFileStream> file, std::function<void(TSafeFileStream&)> make,
                                  std::function<void()> ended) {
    FMadeLater.push_back({std::move(file), std::move(make), std::move(ended)});
}

bool TSaveTogether::WaitsForTheDisk() const {
    return !FMadeLater.empty() || !FEarlier.empty() || !FHeldBack.empty() ||
           std::ranges::any_of(FMembers, [](const TMember& member) { return member.Written >= 0; });
}

std::function<void()> TSaveTogether::HandOver() {
    if (!FHeldBack.empty()) {
        // Files wait for the folder, which another IDE holds: the whole group is finished where it is handed, which
        // takes the folder there, and is undone there should that fail. A later group of the folder holds its files
        // back as well, and keeps again what this one replaced once it has the folder.
        std::shared_ptr<TSaveTogether> detached(new TSaveTogether(TDetached{}, *this));
        FMembers.clear();
        auto finishing = std::make_shared<TFinishing>(
            FFolder, FId, std::string(), -1, std::vector<TFinishing::TMember>(), std::vector<TMadeLater>(),
            std::vector<std::function<void()>>{[detached = std::move(detached)]() mutable {
                const std::shared_ptr<TSaveTogether> group = std::move(detached);
                group->ReplaceHeldBack();
                group->Done();
            }},
            nullptr);
        return [finishing] { finishing->Run(); };
    }
    std::vector<TFinishing::TMember> members;
    for (TMember& member : FMembers)
        members.push_back({.Name = member.Name,
                           .Kept = member.Kept,
                           .Lock = std::exchange(member.Lock, -1),
                           .Written = std::exchange(member.Written, -1),
                           .Taken = std::move(member.Taken),
                           .KeptAs = member.KeptAs});
    // Its files have replaced their old ones, but for those made where it is finished, which keep the folder held.
    std::shared_ptr<void> replacing = std::exchange(FReplacing, nullptr);
    if (FMadeLater.empty())
        replacing.reset();
    auto finishing =
        std::make_shared<TFinishing>(FFolder, FId, FJournal, std::exchange(FJournalWritten, -1), std::move(members),
                                     std::exchange(FMadeLater, {}), std::exchange(FEarlier, {}), std::move(replacing));
    FDone = true;
    FMembers.clear();
    {
        const std::lock_guard lock(HandedOver().Lock);
        HandedOver().Groups.push_back(finishing);
    }
    return [finishing] {
        const TFinally forget([&] { HandedOver().Remove(finishing.get()); });
        finishing->Run();
    };
}

void TSaveTogether::FinishHandedOver(const std::string& target) {
    const auto holding = HoldingOf(target);
    // What became of the earlier save is told where it was handed over; this one starts from what it left.
    for (const auto& group : holding) {
        try {
            group->Run();
        } catch (...) {
        }
        HandedOver().Remove(group.get());
    }
}

std::optional<TSaveTogether::TMember> TSaveTogether::TakeOverHandedOver(const std::string& target) {
    const auto holding = HoldingOf(target);
    for (const auto& group : holding) {
        // The file holds that save's bytes now, unless it makes them where it finishes: then it names them itself.
        auto taken = std::make_shared<TTakenOver>();
        taken->Earlier = group->Id();
        if (!group->Makes(target))
            NameAgain(FFolder, target, *taken);
        else
            taken->Next = SecondName(FFolder, target);
        // Once given, the save before renames it as it stands, on its own thread.
        std::string next = taken->Next;
        auto given = group->GiveUp(target, taken);
        if (!given)
            continue;
        FEarlier.push_back([group] {
            try {
                group->Run();
            } catch (...) {
                // Told where it was handed over.
            }
            HandedOver().Remove(group.get());
        });
        given->Taken.push_back(std::move(taken));
        return TMember{.Name = given->Name,
                       .Kept = given->Kept,
                       .Lock = given->Lock,
                       .Taken = std::move(given->Taken),
                       .AfterMade = given->Made,
                       .Next = std::move(next),
                       .KeptAs = std::move(given->KeptAs)};
    }
    FinishHandedOver(target);
    return std::nullopt;
}

void TSaveTogether::Enroll(const std::string& target) {
    EnrollAll({&target, 1});
}

void TSaveTogether::Expect(std::span<const std::string> targets) {
    std::vector<std::string> real;
    for (const std::string& target : targets)
        if (!target.empty())
            real.push_back(RealPath(target));
    // The journal waits for the first file to replace its old one, when the group knows whether it saves more.
    FPlanned = FPlanned || FJournal.empty();
    EnrollAll(real);
}

void TSaveTogether::EnrollAll(std::span<const std::string> targets) {
    const TScopedValue alone(CurrentGroup, nullptr);
    const size_t before = FMembers.size();
    // Each file that the group writes comes here again, and all but the first of a planned group have nothing to keep.
    if (FDone || std::ranges::all_of(targets, [&](const std::string& target) { return Member(target) != nullptr; }))
        return;
    // What the group keeps of its files is one whole pair: a save of them in another IDE that replaces one of them
    // meanwhile, or that began before and has replaced some, would have it keep one file new and another old, which
    // its recovery, or a kill of both, would put back. So a file that another journal keeps is kept as that journal
    // keeps it, and the files are kept again should one be replaced, or a kept file go, while they are kept.
    const auto identities = [&] {
        std::vector<ino_t> seen;
        for (const std::string& target : targets) {
            struct stat status{};
            seen.push_back(stat(target.c_str(), &status) == 0 ? status.st_ino : 0);
        }
        return seen;
    };
    constexpr int KeepingTries = 8;
    bool settled = !FMembers.empty();
    try {
        for (int tries = 1;; ++tries) {
            const auto seen = identities();
            // While the group holds the folder its files stand whole, as the last group that replaced them left them.
            const auto journals =
                FReplacing ? std::optional(std::vector<std::vector<TKept>>()) : ReadOtherJournals(FFolder, FJournal);
            if (!journals && tries < KeepingTries)
                continue;
            // What a killed IDE's save left half way is settled first, as the next open of the folder would settle
            // it: kept as its journal keeps them, these files would be put back to that save's old ones by that open,
            // once this save had stood. Only before the group has replaced anything of its own.
            if (journals && !journals->empty() && !std::exchange(settled, true) &&
                LeftByKilledSaves(FFolder, FJournal)) {
                FinishInterruptedSaves(FFolder);
                continue;
            }
            const bool whole = KeepAll(targets, journals ? *journals : std::vector<std::vector<TKept>>());
            if (tries == KeepingTries || (whole && identities() == seen))
                break;
            DropKept(before);
        }
        // A planned group names its files when the first of them is replaced; one that the plan left out, and that
        // comes after a file was replaced, is named at once.
        if (FMembers.size() > before && (!FPlanned || FReplacedAlone || !FJournal.empty()))
            WriteJournal();
    } catch (...) {
        // Then these files are not saved at all: the save fails with the reason, and the others are undone. A file
        // taken over from a save on its way stays the group's: the kept file is that save's too, which the group's
        // end puts back once that save has ended, as it would after a failed write of the file.
        DropKept(before);
        throw;
    }
}

void TSaveTogether::DropKept(size_t before) {
    const auto added = FMembers.begin() + static_cast<std::ptrdiff_t>(before);
    const auto dropped =
        std::stable_partition(added, FMembers.end(), [](const TMember& member) { return !member.Taken.empty(); });
    for (auto member = dropped; member != FMembers.end(); ++member) {
        if (member->Lock >= 0)
            close(member->Lock);
        if (member->Kept && !member->KeptAs.empty())
            DeleteFile(member->KeptAs);
    }
    FMembers.erase(dropped, FMembers.end());
}

void TSaveTogether::KeepAgainAsTheyStand() {
    const TScopedValue alone(CurrentGroup, nullptr);
    if (LeftByKilledSaves(FFolder, FJournal))
        FinishInterruptedSaves(FFolder);
    const auto keptBefore = [&](const TMember& member) {
        if (!member.Taken.empty() || member.Replaced)
            return false;
        struct stat status{};
        const bool exists = stat(JoinPath(FFolder, member.Name).c_str(), &status) == 0;
        return member.KeptFromOthers || exists != member.Kept || (exists && status.st_ino != member.Seen);
    };
    std::vector<std::string> again;
    for (auto member = FMembers.begin(); member != FMembers.end();) {
        if (!keptBefore(*member)) {
            ++member;
            continue;
        }
        again.push_back(JoinPath(FFolder, member->Name));
        if (member->Lock >= 0)
            close(member->Lock);
        if (member->Kept && !member->KeptAs.empty())
            DeleteFile(member->KeptAs);
        member = FMembers.erase(member);
    }
    if (!again.empty())
        EnrollAll(again);
}

bool TSaveTogether::KeepAll(std::span<const std::string> targets, const std::vector<std::vector<TKept>>& journals) {
    for (const std::string& target : targets) {
        const std::string name = ExtractFileName(target);
        if (FDone || ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder || name.empty() ||
            ContainsStr(name, "\n") || Member(target))
            continue;
        // The old file is kept beside it, which a folder that takes no new file refuses: say so of the file.
        if (const auto refusal = FolderRefusal(target); refusal && FileExists(target))
            throw EOSError(Format("Cannot save \"%s\": %s", target, refusal->first), refusal->second);
        // A save of the file still on its way gives it over: its kept file is the old one of this save too
        // until that save stands, and then the bytes it wrote, which it still makes durable.
        if (auto taken = TakeOverHandedOver(target)) {
            FMembers.push_back(std::move(*taken));
            continue;
        }
        const std::optional<std::string> keptByOthers = OldFileKeptByOthers(FFolder, journals, name);
        if (keptByOthers && !keptByOthers->empty() && !FileExists(*keptByOthers))
            return false;
        struct stat status{};
        TMember& member =
            FMembers.emplace_back(TMember{.Name = name,
                                          .Kept = keptByOthers ? !keptByOthers->empty() : FileExists(target),
                                          .Seen = stat(target.c_str(), &status) == 0 ? status.st_ino : 0,
                                          .KeptFromOthers = keptByOthers.has_value()});
        // A link keeps the old bytes under a second name of the group's own while the save gives the first name
        // new ones. They are held before they have that name, so that a recovery that sweeps the folder meanwhile
        // leaves them be; bytes that another group keeps and holds, and a file system without links, get a copy,
        // held as it is named. A file that was new has its name all the same, for the bytes of this group that a
        // later one of this process keeps once they stand.
        if (member.Kept) {
            const std::string& source = keptByOthers ? *keptByOthers : target;
            try {
                std::tie(member.KeptAs, member.Lock) = KeepUnderOwnName(FFolder, target, HoldLock(target), source);
            } catch (const EOSError&) {
                FMembers.pop_back();
                if (source != target && !FileExists(source))
                    return false;
                throw;
            }
        } else {
            member.KeptAs = SecondName(FFolder, target);
        }
        if (const int error = member.Kept ? SaveFault(target, TSaveStep::Keep) : 0)
            throw EOSError(Format("Cannot save \"%s\": its old file cannot be kept", target), error);
    }
    return true;
}

TSaveTogether::TReplacing TSaveTogether::SyncsInDone(const std::string& target, int handle,
                                                     const std::string& temporary, std::string_view fileName) {
    TMember* member = FDone ? nullptr : Member(target);
    if (!member)
        return TReplacing::Alone;
    // The save before makes its bytes where it finishes, which would replace these ones.
    if (std::exchange(member->AfterMade, false))
        FinishEarlier();
    // From the first file to the last, the group's replacements follow each other with no other IDE's in between.
    // The main thread does not wait for another IDE's hold of the folder, nor replaces before a group of its own that
    // waits for it: its files are held back for where the group is finished, which takes the folder there.
    const bool mainThread = IsMainThread();
    bool holdBack = !FReplacing && mainThread && (!FHeldBack.empty() || HeldBackIn(FFolder));
    if (!FReplacing && !holdBack) {
        if (mainThread) {
            auto taken = TryHoldReplaceLock(FFolder, target);
            holdBack = !taken;
            if (taken)
                FReplacing = std::move(*taken);
        } else {
            FReplacing = HoldReplaceLock(FFolder, target);
        }
        if (FReplacing) {
            KeepAgainAsTheyStand();
            member = Member(target);
            if (!member)
                return TReplacing::Alone;
        }
    }
    const int written = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (written < 0) {
        if (holdBack)
            throw EOSError(Format("Cannot save \"%s\": no handle is left to finish it with", fileName), errno);
        return TReplacing::Alone;
    }
    // Under way now, the bytes take less of the wait in Done.
    StartWritingOffTheMainThread(written);
    if (holdBack) {
        // A file written again replaces what it held back before, which need not reach the disk.
        const auto again = std::ranges::find(FHeldBack, target, &THeldBack::Target);
        if (again != FHeldBack.end()) {
            unlink(again->Temporary.c_str());
            close(again->Written);
            FHeldBack.erase(again);
        }
        FHeldBack.push_back({.Temporary = temporary,
                             .Target = target,
                             .FileName = std::string(fileName),
                             .Written = written,
                             .Age = AgeOfFileToCome(target, temporary)});
        if (!FHeldBackMark)
            FHeldBackMark = MarkHeldBack(FFolder);
        return TReplacing::HeldBack;
    }
    member->Replaced = true;
    NameBeforeReplacing();
    // What an earlier write of the same file in this group left is replaced now, and need not reach the disk.
    if (member->Written >= 0)
        close(member->Written);
    member->Written = written;
    return TReplacing::SyncedInDone;
}

void TSaveTogether::NameBeforeReplacing() {
    // A plan of one file needs no journal: its new file replaces the old one whole, and the kept one goes back if
    // its bytes cannot reach the disk.
    if (FJournal.empty() && FMembers.size() == 1)
        FReplacedAlone = true;
    else if (FJournal.empty())
        WriteJournal();
}

void TSaveTogether::ReplaceHeldBack() {
    if (FHeldBack.empty())
        return;
    const TScopedValue alone(CurrentGroup, nullptr);
    // After the groups of the folder held back before it, whose replacements come first; the thread that writes
    // aside finishes them in that order, and the main thread, which does not wait, only a group whose turn it is.
    if (!HeldBackFirst(FHeldBackMark))
        FailAsTheFolderIsHeld(FHeldBack.front().FileName, EWOULDBLOCK);
    if (!FReplacing && (FReplacing = HoldReplaceLock(FFolder, FHeldBack.front().FileName)))
        KeepAgainAsTheyStand();
    while (!FHeldBack.empty()) {
        THeldBack& held = FHeldBack.front();
        TMember* member = Member(held.Target);
        if (!member)
            throw EOSError(Format("Cannot save \"%s\": its old file cannot be kept", held.FileName), ENOENT);
        member->Replaced = true;
        NameBeforeReplacing();
        if (member->Written >= 0)
            close(member->Written);
        member->Written = std::exchange(held.Written, -1);
        if (RenameOver(held.Temporary, held.Target) != 0)
            throw EOSError(
                Format("Cannot save \"%s\": the temporary file cannot replace \"%s\"", held.FileName, held.Target),
                errno);
        NoteOwnChangeOf(held.Target);
        FHeldBack.erase(FHeldBack.begin());
    }
    FHeldBackMark.reset();
}

void TSaveTogether::WriteJournal() {
    // The journal is no member of its group.
    const TScopedValue alone(CurrentGroup, nullptr);
    // One taken over from a save on its way is kept once that one stands, even if it was new to it.
    std::vector<TKept> members;
    for (const TMember& member : FMembers) {
        TKept& named = members.emplace_back(TKept{.Name = member.Name,
                                                  .Kept = member.Kept || !member.Taken.empty(),
                                                  .KeptAs = ExtractFileName(member.KeptAs)});
        for (const auto& taken : member.Taken)
            named.After.push_back({taken->Earlier, ExtractFileName(taken->Next)});
    }
    const std::string text = JournalText(FId, members);
    auto [journal, written] =
        FJournal.empty() ? WriteNewJournal(FFolder, FMembers.front().Name, text) : std::pair{FJournal, -1};
    if (written < 0) {
        TSafeFileStream stream(journal);
        stream.Write(text);
        written = stream.CommitWithoutWaiting();
    }
    if (FJournalWritten >= 0)
        close(FJournalWritten);
    FJournalWritten = written;
    FJournal = std::move(journal);
}

bool TSaveTogether::KeepsTheOldFile(std::string_view target) {
    const TMember* member = Member(RealPath(target));
    struct stat file{};
    if (!member || stat(std::string(target).c_str(), &file) != 0 || file.st_nlink != 2)
        return false;
    const auto names = [&](const std::string& other) {
        struct stat status{};
        return !other.empty() && stat(other.c_str(), &status) == 0 && SameFile(file, status);
    };
    return (member->Kept && names(member->KeptAs)) || names(member->Next);
}

void TSaveTogether::Done() {
    FinishEarlier();
    ReplaceHeldBack();
    // What throws here leaves the group undone, which its end puts back.
    for (TMadeLater& later : FMadeLater) {
        const std::string target = RealPath(later.File->FileName());
        if (!FReplacing && (FReplacing = HoldReplaceLock(FFolder, target)))
            KeepAgainAsTheyStand();
        if (TMember* member = Member(target))
            member->Replaced = true;
        MakeAndReplace(later);
    }
    FMadeLater.clear();
    // Every file has replaced its old one: the disk is waited for with the folder free for other IDEs.
    FReplacing.reset();
    if (FDone || FMembers.empty()) {
        FDone = true;
        return;
    }
    // A journal of files none of which was written keeps nothing that must last: it goes.
    if (std::ranges::any_of(FMembers, [](const TMember& member) { return member.Written >= 0; })) {
        // A plug-in's save that must be on the disk before it returns waits for it here.
        CountMainThreadDiskWait();
        if (FJournalWritten >= 0)
            fdatasync(FJournalWritten);
    }
    for (TMember& member : FMembers) {
        if (member.Written < 0)
            continue;
        if (SyncToDisk(member.Written, JoinPath(FFolder, member.Name)) != 0) {
            const int error = errno;
            throw EOSError(
                Format("Cannot save \"%s\": the data cannot be written to the disk", JoinPath(FFolder, member.Name)),
                error);
        }
        close(std::exchange(member.Written, -1));
    }
    FDone = true;
    if (!FJournal.empty() && !DeleteFile(FJournal)) {
        const int error = errno;
        // The files in place are the save's now: a journal left behind must never put the old ones back over them,
        // so it is emptied, which the next open reads as naming nothing.
        const bool emptied = FJournalWritten >= 0
                                 ? ftruncate(FJournalWritten, 0) == 0 && fdatasync(FJournalWritten) == 0
                                 : truncate(FJournal.c_str(), 0) == 0;
        if (!emptied)
            std::fprintf(stderr, "The journal \"%s\" names old files that the next open puts back\n", FJournal.c_str());
        throw EOSError(Format("Cannot finish saving \"%s\"", JoinPath(FFolder, FMembers.front().Name)), error);
    }
    for (const TMember& member : FMembers)
        if (member.Kept || !member.Taken.empty())
            DeleteFile(member.KeptAs);
    ReleaseLocks();
}

bool AwaitsItsBytes(std::string_view fileName) {
    const std::string target = RealPath(fileName);
    THandedOver& handedOver = HandedOver();
    const std::lock_guard lock(handedOver.Lock);
    return std::ranges::any_of(handedOver.Groups, [&](const auto& group) { return group->Makes(target); });
}

}  // namespace tessel
