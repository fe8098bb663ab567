#include "base/SaveTogether.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

thread_local TSaveTogether* CurrentGroup = nullptr;

constexpr std::string_view JournalSuffix = ".orvo-save", KeptSuffix = ".orvo-old", JournalHeader = "orvo save together";
constexpr std::string_view KeptWord = "kept ", NewWord = "new ";

std::string Hidden(std::string_view folder, std::string_view name, std::string_view suffix) {
    return Concat({IncludeTrailingPathDelimiter(folder), ".", name, suffix});
}

struct TKept {
    std::string Name;
    bool Kept;
};

/// Puts back what the group replaced: each kept file under its name, and no file where there was none. Safe to
/// repeat after a kill part way.
void PutBack(const std::string& folder, const std::vector<TKept>& members) {
    for (const auto& [name, kept] : members) {
        const std::string target = JoinPath(folder, name), copy = Hidden(folder, name, KeptSuffix);
        if (kept && FileExists(copy) && rename(copy.c_str(), target.c_str()) != 0)
            throw EOSError(Format("Cannot put \"%s\" back as it was", target), errno);
        if (!kept && !DeleteFile(target))
            throw EOSError(Format("Cannot remove the half-saved \"%s\"", target), errno);
    }
}

/// A running group holds a lock on each file that it keeps, and loses it with its process however that ends.
int HoldLock(const std::string& path) {
    const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0 && flock(handle, LOCK_EX | LOCK_NB) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

bool IsHeld(const std::string& path) {
    const int handle = HoldLock(path);
    if (handle >= 0)
        close(handle);
    return handle < 0 && FileExists(path);
}

/// A journal that was cut short while it was first written names nothing: no file was replaced yet.
std::vector<TKept> ReadJournal(const std::string& journal) {
    const TStrings lines = SplitLines(ReadFile(journal));
    std::vector<TKept> members;
    if (lines.empty() || lines.front() != JournalHeader)
        return members;
    for (const std::string& line : lines)
        for (const std::string_view word : {KeptWord, NewWord})
            if (line.starts_with(word) && line.size() > word.size() && !ContainsStr(line, "/"))
                members.push_back({line.substr(word.size()), word == KeptWord});
    return members;
}

}  // namespace

TSaveTogether::TSaveTogether(std::string_view folder)
    : FFolder(ExcludeTrailingPathDelimiter(RealPath(folder))), FOuter(CurrentGroup) {
    CurrentGroup = this;
}

TSaveTogether::~TSaveTogether() {
    CurrentGroup = FOuter;
    if (FDone || FJournal.empty()) {
        ReleaseLocks();
        return;
    }
    Guarded([this] {
        std::vector<TKept> members;
        for (const TMember& member : FMembers)
            members.push_back({member.Name, member.Kept});
        PutBack(FFolder, members);
        DeleteFile(FJournal);
    });
    ReleaseLocks();
}

void TSaveTogether::ReleaseLocks() {
    for (TMember& member : FMembers)
        if (member.Lock >= 0)
            close(std::exchange(member.Lock, -1));
}

TSaveTogether* TSaveTogether::Current() {
    return CurrentGroup;
}

std::string TSaveTogether::KeptName(std::string_view name) const {
    return Hidden(FFolder, name, KeptSuffix);
}

void TSaveTogether::Enroll(const std::string& target) {
    const std::string name = ExtractFileName(target);
    if (FDone || ExcludeTrailingPathDelimiter(ExtractFilePath(target)) != FFolder || name.empty() ||
        ContainsStr(name, "\n") || std::ranges::any_of(FMembers, [&](const TMember& m) { return m.Name == name; }))
        return;
    const TScopedValue alone(CurrentGroup, nullptr);
    const std::string kept = KeptName(name);
    DeleteFile(kept);
    TMember member{.Name = name, .Kept = FileExists(target)};
    // A link keeps the old bytes under the second name while the save gives the first name new ones.
    if (member.Kept && link(target.c_str(), kept.c_str()) != 0)
        CopyFile(target, kept);
    if (member.Kept)
        member.Lock = HoldLock(kept);
    FMembers.push_back(std::move(member));
    try {
        WriteJournal();
    } catch (...) {
        // Then the file is not saved at all: the save fails with the reason, and the others are undone.
        if (FMembers.back().Lock >= 0)
            close(FMembers.back().Lock);
        FMembers.pop_back();
        DeleteFile(kept);
        throw;
    }
}

void TSaveTogether::WriteJournal() {
    std::string text = Concat({JournalHeader, "\n"});
    for (const TMember& member : FMembers)
        text += Concat({member.Kept ? KeptWord : NewWord, member.Name, "\n"});
    const std::string journal = FJournal.empty() ? Hidden(FFolder, FMembers.front().Name, JournalSuffix) : FJournal;
    WriteFile(journal, text);
    FJournal = journal;
}

void TSaveTogether::Done() {
    if (std::exchange(FDone, true) || FJournal.empty())
        return;
    if (!DeleteFile(FJournal))
        throw EOSError(Format("Cannot finish saving \"%s\"", JoinPath(FFolder, FMembers.front().Name)), errno);
    for (const TMember& member : FMembers)
        if (member.Kept)
            DeleteFile(KeptName(member.Name));
    ReleaseLocks();
}

int FinishInterruptedSaves(std::string_view folder) {
    const std::string real = ExcludeTrailingPathDelimiter(RealPath(folder));
    int undone = 0;
    for (const TFileInfo& journal : ListDirectory(real, Concat({".*", JournalSuffix}))) {
        if (!journal.IsRegular)
            continue;
        const std::string path = JoinPath(real, journal.Name);
        const auto members = ReadJournal(path);
        // Another IDE may be saving here now.
        const auto running = [&](const TKept& member) {
            return member.Kept && IsHeld(Hidden(real, member.Name, KeptSuffix));
        };
        if (std::ranges::any_of(members, running))
            continue;
        PutBack(real, members);
        DeleteFile(path);
        ++undone;
    }
    // What is kept without a journal belongs to a group that was done, or that died before it named it.
    for (const TFileInfo& kept : ListDirectory(real, Concat({".*", KeptSuffix})))
        if (kept.IsRegular && !IsHeld(JoinPath(real, kept.Name)))
            DeleteFile(JoinPath(real, kept.Name));
    RemoveStaleSaveTemporaries(real);
    return undone;
}

}  // namespace tessel
