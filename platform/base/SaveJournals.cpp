// The journals of the groups of SaveTogether.cpp, one a group, and what the next open puts back after a kill
// (FinishInterruptedSaves, Streams.h): each kept file of KeptFiles.cpp under its name, and no file where there was
// none.
#include "base/Streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SavingParts.h"
#include "base/Scope.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

using namespace saving;

constexpr std::string_view JournalSuffix = ".orvo-save", JournalHeader = "orvo save together";
constexpr std::string_view KeptWord = "kept ", NewWord = "new ";
/// Under a file, the kept file that its group owns ("copy <name>"); a journal without it keeps ".<name>.orvo-old".
constexpr std::string_view CopyWord = "copy ";
/// A journal names its group ("group <id>"), and under a file taken over from a group on its way, that group and the
/// second name of its bytes ("after <id> <name>"), the earliest first. Lines of other kinds are left alone, so that
/// a journal of either form is read by both.
constexpr std::string_view GroupWord = "group ", AfterWord = "after ";

/// Also for a symbolic link that leads nowhere.
bool NameIsTaken(const std::string& path) {
    struct stat status{};
    return lstat(path.c_str(), &status) == 0;
}

bool IsHeld(const std::string& path) {
    const int handle = HoldLock(path);
    if (handle >= 0)
        close(handle);
    return handle < 0 && FileExists(path);
}

/// What a journal says of its group.
struct TJournal {
    std::string Path;
    /// Empty in a journal written before groups were named.
    std::string Group;
    std::vector<TKept> Members;
    bool Held = false;
    /// This recovery's lock on the journal it read, while it settles it.
    int Lock = -1;
};

/// A journal that was cut short while it was first written names nothing: no file was replaced yet.
TJournal ReadJournal(const std::string& path) {
    const TStrings lines = SplitLines(ReadFile(path));
    TJournal journal{.Path = path};
    if (lines.empty() || lines.front() != JournalHeader)
        return journal;
    for (const std::string& line : lines) {
        if (ContainsStr(line, "/"))
            continue;
        for (const std::string_view word : {KeptWord, NewWord})
            if (line.starts_with(word) && line.size() > word.size())
                journal.Members.push_back({line.substr(word.size()), word == KeptWord});
        // Only a second name of the file itself, beside it, is ever taken for its kept file.
        if (line.starts_with(CopyWord) && !journal.Members.empty()) {
            TKept& member = journal.Members.back();
            const std::string copy = line.substr(CopyWord.size());
            if (copy.starts_with(Concat({".", member.Name, "."})) && copy.ends_with(KeptSuffix))
                member.KeptAs = copy;
        }
        if (line.starts_with(GroupWord))
            journal.Group = line.substr(GroupWord.size());
        if (line.starts_with(AfterWord) && !journal.Members.empty()) {
            const std::string_view rest = std::string_view(line).substr(AfterWord.size());
            const size_t space = rest.find(' ');
            journal.Members.back().After.push_back(
                {std::string(rest.substr(0, space)),
                 space == rest.npos ? std::string() : std::string(rest.substr(space + 1))});
        }
    }
    return journal;
}

/// What a journal's group puts back of each of its files, from what all journals of the folder say, read before any is
/// settled. A file that a later group took over is that group's to put back. One that this group took over from
/// earlier ones goes back as the last of them whose journal has gone left it: those before it in its journal's list
/// have gone too, for each ends before the next one does. The second name that one gave its bytes becomes the kept
/// file first, as that one would have done itself, so that a kill here, too, can be settled again. While all of them
/// are on their way still, the file goes back as the first of them found it.
std::vector<TKept> WhatGoesBack(const std::string& folder, const TJournal& journal,
                                const std::vector<TJournal>& journals) {
    const auto named = [&](const std::string& group) { return std::ranges::find(journals, group, &TJournal::Group); };
    const auto followed = [&](const std::string& name) {
        return !journal.Group.empty() && std::ranges::any_of(journals, [&](const TJournal& other) {
            return std::ranges::any_of(other.Members, [&](const TKept& member) {
                return member.Name == name &&
                       std::ranges::find(member.After, journal.Group, &TAfter::Group) != member.After.end();
            });
        });
    };
    std::vector<TKept> members;
    for (const TKept& member : journal.Members) {
        if (followed(member.Name))
            continue;
        if (member.After.empty()) {
            members.push_back(member);
            continue;
        }
        const TAfter* stood = nullptr;
        for (const TAfter& after : member.After)
            if (named(after.Group) == journals.end())
                stood = &after;
        if (!stood) {
            const auto first = named(member.After.front().Group);
            const auto found = std::ranges::find(first->Members, member.Name, &TKept::Name);
            members.push_back({.Name = member.Name,
                               .Kept = found == first->Members.end() ? member.Kept : found->Kept,
                               .KeptAs = member.KeptAs});
            continue;
        }
        const std::string next = JoinPath(folder, stood->Next), kept = KeptPath(folder, member);
        if (!stood->Next.empty() && FileExists(next) && rename(next.c_str(), kept.c_str()) != 0)
            throw EOSError(Format("Cannot put \"%s\" back as it was", JoinPath(folder, member.Name)), errno);
        members.push_back({.Name = member.Name, .Kept = true, .KeptAs = member.KeptAs});
    }
    return members;
}

}  // namespace

namespace saving {

std::string Hidden(std::string_view folder, std::string_view name, std::string_view suffix) {
    return Concat({IncludeTrailingPathDelimiter(folder), ".", name, suffix});
}

std::string KeptPath(std::string_view folder, const TKept& member) {
    return member.KeptAs.empty() ? Hidden(folder, member.Name, KeptSuffix) : JoinPath(folder, member.KeptAs);
}

std::string JournalText(std::string_view group, const std::vector<TKept>& members) {
    std::string text = Concat({JournalHeader, "\n", GroupWord, group, "\n"});
    for (const TKept& member : members) {
        text += Concat({member.Kept ? KeptWord : NewWord, member.Name, "\n"});
        if (!member.KeptAs.empty())
            text += Concat({CopyWord, member.KeptAs, "\n"});
        for (const TAfter& after : member.After)
            text += Concat({AfterWord, after.Group, " ", after.Next, "\n"});
    }
    return text;
}

std::pair<std::string, int> WriteNewJournal(const std::string& folder, const std::string& name, std::string_view text) {
    const auto named = [&](int number) {
        return Hidden(folder, number == 1 ? name : Format("%s.%d", name, number), JournalSuffix);
    };
    int number = 1;
    while (NameIsTaken(named(number)))
        ++number;
    // Written whole under a temporary name, locked, and only then given a free name, which only one can take: two
    // IDEs that look at once never pick the same name, and a recovery never finds one that names nothing yet.
    TSafeFileStream stream(named(number));
    stream.Write(text);
    for (;; ++number)
        if (const int written = stream.CommitWithoutWaitingAsNew(named(number)); written >= 0)
            return {named(number), written};
}

void PutBack(const std::string& folder, const std::vector<TKept>& members) {
    for (const TKept& member : members) {
        const std::string& name = member.Name;
        const bool kept = member.Kept;
        const std::string target = JoinPath(folder, name), copy = KeptPath(folder, member);
        if (kept && FileExists(copy) && rename(copy.c_str(), target.c_str()) != 0)
            throw EOSError(Format("Cannot put \"%s\" back as it was", target), errno);
        // A file that the group had not written yet is the kept one still, and the rename above left both names.
        if (kept)
            DeleteFile(copy);
        if (!kept && !DeleteFile(target))
            throw EOSError(Format("Cannot remove the half-saved \"%s\"", target), errno);
    }
}

std::optional<std::vector<std::vector<TKept>>> ReadOtherJournals(const std::string& folder,
                                                                 std::string_view ownJournal) {
    std::vector<std::string> paths;
    {
        DIR* listing = opendir(folder.c_str());
        if (!listing)
            return std::vector<std::vector<TKept>>();
        const TFinally closed([&] { closedir(listing); });
        while (const dirent* entry = readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name.starts_with('.') && name.ends_with(JournalSuffix) && name.size() > JournalSuffix.size() + 1 &&
                (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
                paths.push_back(JoinPath(folder, name));
        }
    }
    std::vector<std::vector<TKept>> journals;
    for (const std::string& path : paths) {
        if (path == ownJournal)
            continue;
        try {
            journals.push_back(ReadJournal(path).Members);
        } catch (const EOSError&) {
            if (!FileExists(path))
                return std::nullopt;
        }
    }
    return journals;
}

bool LeftByKilledSaves(const std::string& folder, std::string_view ownJournal) {
    for (const TFileInfo& listed : ListDirectory(folder, Concat({".*", JournalSuffix}))) {
        const std::string path = JoinPath(folder, listed.Name);
        if (!listed.IsRegular || path == ownJournal)
            continue;
        if (const int lock = HoldLock(path); lock >= 0) {
            close(lock);
            return true;
        }
    }
    return false;
}

std::optional<std::string> OldFileKeptByOthers(const std::string& folder,
                                               const std::vector<std::vector<TKept>>& journals, std::string_view name) {
    // A file that the group took over from another on its way is kept only once that one stands.
    for (const std::vector<TKept>& members : journals)
        for (const TKept& member : members)
            if (member.Name == name && member.After.empty())
                return member.Kept ? KeptPath(folder, member) : std::string();
    return std::nullopt;
}

bool NamesLocked(int lock, const std::string& path) {
    struct stat locked{}, named{};
    return lock >= 0 && fstat(lock, &locked) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(locked, named);
}

int HoldLock(const std::string& path) {
    const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0 && flock(handle, LOCK_EX | LOCK_NB) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

void RemoveUnlessHeld(const std::string& path) {
    const int lock = HoldLock(path);
    if (lock < 0)
        return;
    if (NamesLocked(lock, path))
        DeleteFile(path);
    close(lock);
}

}  // namespace saving

int FinishInterruptedSaves(std::string_view folder) {
    const std::string real = ExcludeTrailingPathDelimiter(RealPath(folder));
    std::vector<TJournal> journals;
    const TFinally unlocked([&] {
        for (const TJournal& journal : journals)
            if (journal.Lock >= 0)
                close(journal.Lock);
    });
    for (const TFileInfo& listed : ListDirectory(real, Concat({".*", JournalSuffix}))) {
        if (!listed.IsRegular)
            continue;
        const std::string path = JoinPath(real, listed.Name);
        // A group under way holds its journal, as it was written, until it is done: one of this process that is
        // still on its way to the disk, or another IDE's, even when all its files are new and none is kept. One that
        // nobody holds is held here until it is settled, so that another recovery leaves it alone meanwhile.
        const int lock = HoldLock(path);
        const bool held = lock < 0 && FileExists(path);
        try {
            journals.push_back(ReadJournal(path));
            journals.back().Held = held;
            journals.back().Lock = lock;
        } catch (const EOSError&) {
            if (lock >= 0)
                close(lock);
            // Done meanwhile: the group removed its journal.
            if (!FileExists(path))
                continue;
            throw;
        }
    }
    // Another IDE may be saving here now.
    const auto running = [&](const TJournal& journal) {
        return journal.Held || std::ranges::any_of(journal.Members, [&](const TKept& member) {
                   return member.Kept && IsHeld(KeptPath(real, member));
               });
    };
    // A group that a later one took a file over from is settled after it, so that a kill part way leaves journals
    // that say the same: the later one's journal goes first. One that a group under way follows is left to it.
    const auto followedBy = [&](const TJournal& earlier, const TJournal& later) {
        return !earlier.Group.empty() && &earlier != &later &&
               std::ranges::any_of(later.Members, [&](const TKept& member) {
                   return std::ranges::find(member.After, earlier.Group, &TAfter::Group) != member.After.end();
               });
    };
    std::vector<const TJournal*> left;
    for (const TJournal& journal : journals)
        left.push_back(&journal);
    // What it puts back replaces files as a group does: never between the replacements of another IDE's group. One
    // that holds the folder too long leaves the journals to the next open.
    std::shared_ptr<void> replacing;
    if (std::ranges::any_of(journals, [&](const TJournal& journal) { return !running(journal); })) {
        try {
            replacing = HoldReplaceLock(real, journals.front().Path);
        } catch (const EOSError&) {
            return 0;
        }
    }
    int undone = 0;
    for (bool settledOne = true; settledOne;) {
        settledOne = false;
        for (auto each = left.begin(); each != left.end(); ++each) {
            const TJournal& journal = **each;
            if (std::ranges::any_of(left, [&](const TJournal* later) { return followedBy(journal, *later); }) ||
                running(journal))
                continue;
            PutBack(real, WhatGoesBack(real, journal, journals));
            if (NamesLocked(journal.Lock, journal.Path))
                DeleteFile(journal.Path);
            ++undone;
            left.erase(each);
            settledOne = true;
            break;
        }
    }
    replacing.reset();
    // What is kept without a journal belongs to a group that was done, or that died before it named it.
    for (const TFileInfo& kept : ListDirectory(real, Concat({".*", KeptSuffix})))
        if (kept.IsRegular)
            RemoveUnlessHeld(JoinPath(real, kept.Name));
    RemoveStaleSaveTemporaries(real);
    RemoveStaleReplaceLock(real);
    return undone;
}

}  // namespace tessel
