#include "tavrin/services/files/Recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <map>
#include <mutex>
#include <ranges>
#include <set>
#include <utility>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"

namespace tavrin {
namespace {

/// Earlier sessions wrote each copy "<time>-<pid>-<n>-<name>" on its own, with a note "<copy>.origin" that holds the
/// original's full name, written last: a copy without one was cut short and is not offered.
constexpr std::string_view NoteExtension = ".origin";
constexpr std::string_view ManifestExtension = ".set", AliveExtension = ".alive", ManifestHeader = "orvo recovery set";
/// A manifest line of a kind that this session does not know, written by a later one, is not read.
constexpr std::string_view KindNames[] = {"text", "form", "options", "resources", "group", "debug", "project"};
/// A line "place\t<caret line>\t<caret column>\t<top line>\t<left column>" after a text's line says where its
/// editor stood; it names no copy, and sessions that do not know it pass over it.
constexpr std::string_view PlaceLine = "place";
/// A line "nopage" after a text's line says that no editor page showed it; sessions that do not know it pass over it
/// too, and open the text in a page.
constexpr std::string_view NoPageLine = "nopage";
/// A line "view\t<identifier>" after a form's or a text's line names the view tab that its unit's page showed; sessions
/// that do not know it pass over it, and open the unit on its code. After a text, it comes after the place line, which
/// the sessions that knew it only after a form would not read otherwise.
constexpr std::string_view ViewLine = "view";
/// A line "front" after a form's or a text's line, last of its lines, says that its page was the one in front; sessions
/// that do not know it pass over it, and leave in front the page that opened last.
constexpr std::string_view FrontLine = "front";
/// A line "recovered" after a copy's lines, last of them, says that the file on the disk was written from a recovered
/// copy and not saved by the user since: a copy that the disk holds as it is was never saved, and stays on offer.
/// Sessions that do not know it pass over it.
constexpr std::string_view RecoveredLine = "recovered";

std::string NoteOf(std::string_view copy) {
    return Concat({copy, NoteExtension});
}

/// Edits may hold what others should not read. Written whole under a name of its own, and only then under this one:
/// a session killed meanwhile leaves what was there.
using TPieceWriter = std::function<void(std::string_view)>;

void WritePrivate(const std::string& name, const std::function<void(const TPieceWriter&)>& bytes) {
    TSafeFileStream file(name, TSafeFileStream::TAccess::OwnerOnly);
    bytes([&](std::string_view piece) { file.Write(piece); });
    file.Commit();
}

void WritePrivate(const std::string& name, std::string_view bytes) {
    WritePrivate(name, [&](const auto& write) { write(bytes); });
}

std::optional<TRecoveryKind> KindNamed(std::string_view name) {
    for (size_t kind = 0; kind < std::size(KindNames); ++kind)
        if (KindNames[kind] == name)
            return static_cast<TRecoveryKind>(kind);
    return std::nullopt;
}

/// One line of a manifest: "<kind>\t<original>\t<copy's name>", or "project\t<file>" for the project that was open,
/// which has no copy and which sessions that do not know it pass over; a text's with the place line after it.
struct TManifestLine {
    TRecoveryKind Kind;
    std::string Original, Copy;
    TRecoveryPlace Place = {};
    bool WrittenByRecovery = false;
};

std::optional<TRecoveryPlace> PlaceRead(const TStrings& fields) {
    // A later version may add fields after these.
    if (fields.size() < 5 || fields[0] != PlaceLine)
        return std::nullopt;
    int numbers[4] = {};
    for (size_t at = 0; at < 4; ++at) {
        const auto number = TryStrToInt(fields[at + 1]);
        if (!number || *number < 1)
            return std::nullopt;
        numbers[at] = *number;
    }
    return TRecoveryPlace{numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool NamesCopies(const std::vector<TManifestLine>& entries) {
    return std::ranges::any_of(entries, [](const TManifestLine& line) { return !line.Copy.empty(); });
}

std::vector<TManifestLine> ReadManifest(const std::string& manifest) {
    const TStrings lines = SplitLines(ReadFile(manifest));
    std::vector<TManifestLine> entries;
    if (lines.empty() || lines.front() != ManifestHeader)
        return entries;
    // A place line is that of the text read from the line right before it, and of no line that was passed over.
    bool placeFollowsText = false;
    for (size_t index = 1; index < lines.size(); ++index) {
        const TStrings fields = Split(lines[index], "\t");
        if (fields.size() == 1 && fields[0] == NoPageLine) {
            if (!entries.empty() && entries.back().Kind == TRecoveryKind::Text)
                entries.back().Place.InPage = false;
            continue;
        }
        const auto ofASource = [&] {
            return !entries.empty() && !entries.back().Copy.empty() &&
                   (entries.back().Kind == TRecoveryKind::Form || entries.back().Kind == TRecoveryKind::Text);
        };
        if (fields.size() == 2 && fields[0] == ViewLine) {
            if (ofASource())
                entries.back().Place.View = fields[1];
            placeFollowsText = false;
            continue;
        }
        if (fields.size() == 1 && fields[0] == RecoveredLine) {
            if (!entries.empty() && !entries.back().Copy.empty())
                entries.back().WrittenByRecovery = true;
            placeFollowsText = false;
            continue;
        }
        if (fields.size() == 1 && fields[0] == FrontLine) {
            if (ofASource())
                entries.back().Place.Front = true;
            placeFollowsText = false;
            continue;
        }
        if (const auto place = PlaceRead(fields)) {
            if (std::exchange(placeFollowsText, false))
                entries.back().Place = *place;
            continue;
        }
        placeFollowsText = false;
        const auto kind = fields.empty() ? std::nullopt : KindNamed(fields[0]);
        if (fields.size() == 2 && kind == TRecoveryKind::Project)
            entries.push_back({*kind, fields[1], {}});
        else if (fields.size() == 3 && kind && kind != TRecoveryKind::Project && !fields[2].empty() &&
                 !ContainsStr(fields[2], "/")) {
            entries.push_back({*kind, fields[1], fields[2]});
            placeFollowsText = kind == TRecoveryKind::Text;
        }
    }
    return entries;
}

/// The copies that the manifest names; none where it cannot be read.
TStrings ManifestCopies(const std::string& manifest) {
    TStrings copies;
    try {
        for (const auto& line : ReadManifest(manifest))
            copies.push_back(line.Copy);
    } catch (const EOSError&) {
    }
    return copies;
}

std::string ManifestText(const std::vector<TManifestLine>& entries) {
    std::string text = Concat({ManifestHeader, "\n"});
    for (const auto& entry : entries) {
        text += entry.Copy.empty()
                    ? Concat({KindNames[static_cast<int>(entry.Kind)], "\t", entry.Original, "\n"})
                    : Concat({KindNames[static_cast<int>(entry.Kind)], "\t", entry.Original, "\t", entry.Copy, "\n"});
        if (const TRecoveryPlace& place = entry.Place; entry.Kind == TRecoveryKind::Text && place.Kept())
            text += Format("%s\t%d\t%d\t%d\t%d\n", PlaceLine, place.Line, place.Column, std::max(place.TopLine, 1),
                           std::max(place.LeftColumn, 1));
        if (entry.Kind == TRecoveryKind::Text && !entry.Place.InPage)
            text += Concat({NoPageLine, "\n"});
        const bool source = entry.Kind == TRecoveryKind::Form || entry.Kind == TRecoveryKind::Text;
        if (source && !entry.Place.View.empty() && !ContainsStr(entry.Place.View, "\n") &&
            !ContainsStr(entry.Place.View, "\t"))
            text += Concat({ViewLine, "\t", entry.Place.View, "\n"});
        if (source && entry.Place.Front)
            text += Concat({FrontLine, "\n"});
        if (!entry.Copy.empty() && entry.WrittenByRecovery)
            text += Concat({RecoveredLine, "\n"});
    }
    return text;
}

/// Writes the manifest whole and durable, on the recovery writer's thread; one that names no copy goes.
void WriteManifest(const std::string& manifest, const std::vector<TManifestLine>& entries) {
    if (!NamesCopies(entries)) {
        DeleteFile(manifest);
        return;
    }
    WritePrivate(manifest, ManifestText(entries));
}

/// Writes the manifest again without the copies that go, and deletes them only once it is on the disk: it takes its
/// name at once, so that a kill from now on finds the set without them, and its bytes are made durable on the thread
/// that writes aside, which deletes the copies after that, and then runs `then` there. Until then a power loss leaves
/// the old set, whose copies are all there still: at every instant the set names only copies that exist. Throws,
/// deleting nothing, where the manifest cannot be written; a copy that cannot be deleted is told of, and is taken
/// for a leftover at a later start, since no set names it.
void WriteManifestThenDelete(const std::string& manifest, const std::vector<TManifestLine>& entries, TStrings gone,
                             std::function<void()> then = {}) {
    int handle = -1;
    if (NamesCopies(entries)) {
        TSafeFileStream file(manifest, TSafeFileStream::TAccess::OwnerOnly);
        file.Write(ManifestText(entries));
        handle = file.CommitWithoutWaiting();
    } else if (!DeleteFile(manifest) && FileExists(manifest)) {
        throw EOSError(Format("Cannot delete the recovery set \"%s\"", manifest), errno);
    }
    RunAside([handle, manifest, gone = std::move(gone), then = std::move(then)] {
        if (handle >= 0)
            TSafeFileStream::FinishWithoutWaiting(handle, manifest);
        std::optional<EOSError> failure;
        for (const std::string& copy : gone)
            if (!DeleteFile(copy) && FileExists(copy) && !failure)
                failure.emplace(Format("Cannot delete the recovery copy \"%s\"", copy), errno);
        if (then)
            then();
        if (failure)
            throw *failure;
    });
}

std::string AliveOf(const std::string& folder, std::string_view session) {
    return JoinPath(folder, Concat({session, AliveExtension}));
}

/// The locks of the ended sessions' sets that this session took over, by their files: held until it ends, or until
/// the set they stand for is gone, so that no other running session offers them meanwhile. Never destroyed, as what
/// follows: the search for the copies, left to a worker, may run on while the process ends.
std::mutex HeldLock;
std::map<std::string, int>& HeldSets() {
    static auto& held = *new std::map<std::string, int>;
    return held;
}

/// Copies of ended sessions whose edits this session brought back, which go once its own set holds them: this session
/// keeps them meanwhile, and they are not offered.
std::set<std::string>& Replacing() {
    static auto& replacing = *new std::set<std::string>;
    return replacing;
}

/// The files that this session wrote from recovered copies and that the user has not saved since.
std::set<std::string>& WrittenByRecovery() {
    static auto& written = *new std::set<std::string>;
    return written;
}

bool RecoveryWrote(const std::string& original) {
    const std::scoped_lock lock(HeldLock);
    return WrittenByRecovery().contains(original);
}

bool BeingReplaced(const std::string& copy) {
    const std::scoped_lock lock(HeldLock);
    return Replacing().contains(copy);
}

bool HeldHere(const std::string& alive) {
    const std::scoped_lock lock(HeldLock);
    return HeldSets().contains(alive);
}

/// Takes the lock of an ended session's set for this session, making it where a session that ran before there were
/// locks left none; a copy of its own, as earlier sessions wrote them, is held by its note. False where a running
/// session holds it.
bool TakeSet(const std::string& alive, bool make = true) {
    const std::scoped_lock lock(HeldLock);
    if (HeldSets().contains(alive))
        return true;
    const int handle = open(alive.c_str(), O_RDWR | (make ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        return false;
    // The lock holds the file that has the name still: a session that emptied the set may have removed it meanwhile.
    struct stat held{}, named{};
    if (flock(handle, LOCK_EX | LOCK_NB) != 0 || fstat(handle, &held) != 0 || lstat(alive.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        close(handle);
        return false;
    }
    HeldSets().emplace(alive, handle);
    return true;
}

/// The set is gone: its lock, removed while it is held, is let go.
void ReleaseSet(const std::string& alive) {
    const std::scoped_lock lock(HeldLock);
    DeleteFile(alive);
    if (const auto held = HeldSets().find(alive); held != HeldSets().end()) {
        close(held->second);
        HeldSets().erase(held);
    }
}

/// Whether a running session holds the lock, whether it made the set or took it over.
bool IsHeld(const std::string& alive) {
    if (HeldHere(alive))
        return false;
    const int handle = open(alive.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0)
        return false;
    const bool held = flock(handle, LOCK_SH | LOCK_NB) != 0;
    close(handle);
    return held;
}

/// Whether the set may be offered here: for one that is taken, whether this session now holds it.
bool MayOffer(const std::string& folder, std::string_view session, bool take) {
    return take ? TakeSet(AliveOf(folder, session)) : !IsHeld(AliveOf(folder, session));
}

/// What an ended session left beyond its manifest's set: copies that no set names and its lock. The copies `going`
/// are left to the rewrite of the set that deletes them once the set is on the disk.
void RemoveLeftovers(const std::string& folder, std::string_view session, const std::vector<TManifestLine>& named,
                     const TStrings& going = {}) {
    for (const TFileInfo& file : ListDirectory(folder, Concat({session, "-*"})))
        if (std::ranges::none_of(named, [&](const TManifestLine& line) { return line.Copy == file.Name; }) &&
            std::ranges::find(going, JoinPath(folder, file.Name)) == going.end() && !file.Name.ends_with(NoteExtension))
            DeleteFile(JoinPath(folder, file.Name));
    if (!NamesCopies(named))
        ReleaseSet(AliveOf(folder, session));
}

/// Whether the file on the disk holds what the copy holds, as saving it wrote it: its bytes, or for a form its
/// stream in whichever form the file has it. Opening such a copy would bring back nothing. A copy that cannot be
/// compared is not the same.
bool SavedAsCopied(const TManifestLine& line, const std::string& copy) {
    try {
        const auto original = GetFileInfo(line.Original), copied = GetFileInfo(copy);
        // A text of another size is not read: only a form may be held on the disk in another form.
        if (!original || !copied || (line.Kind != TRecoveryKind::Form && original->Size != copied->Size))
            return false;
        const std::string bytes = ReadFile(copy);
        if (FileHolds(line.Original, bytes))
            return true;
        return line.Kind == TRecoveryKind::Form && FormStreamToBinary(ReadFile(line.Original)) == bytes;
    } catch (const std::exception&) {
        return false;
    }
}

/// A session killed after a save reached the disk, before its set was written again, left copies of what was saved:
/// they go, and the set is rewritten without them. Whatever holds text that the disk does not stays, and so does a copy
/// of a file that recovery wrote and the user never saved. Answers the copies that go once the set is on the disk.
TStrings RemoveSaved(const std::string& folder, const std::string& manifest, std::vector<TManifestLine>& entries) {
    std::vector<TManifestLine> kept, gone;
    for (const auto& line : entries) {
        const bool saved =
            !line.Copy.empty() && !line.WrittenByRecovery && SavedAsCopied(line, JoinPath(folder, line.Copy));
        (saved ? gone : kept).push_back(line);
    }
    if (gone.empty())
        return {};
    // Before the window shows: the main thread waits for no disk. Killed first, the next start finds the same.
    TStrings going;
    for (const auto& line : gone)
        going.push_back(JoinPath(folder, line.Copy));
    WriteManifestThenDelete(manifest, kept, going);
    entries = std::move(kept);
    return going;
}

/// A copy deleted while no session ran leaves its name in its set: its file is told of as missing, once, and the set
/// is rewritten without it, so that the rest of it is offered as it is.
void RemoveMissing(const std::string& folder, const std::string& manifest, std::vector<TManifestLine>& entries,
                   bool take, std::vector<TRecoveryCopy>* missing) {
    std::vector<TManifestLine> kept;
    bool anyMissing = false;
    for (const auto& line : entries) {
        const std::string copy = JoinPath(folder, line.Copy);
        if (line.Copy.empty() || FileExists(copy) || BeingReplaced(copy)) {
            kept.push_back(line);
            continue;
        }
        anyMissing = true;
        if (missing)
            missing->push_back({line.Original, copy, NoTime, line.Kind, manifest});
    }
    if (!anyMissing || !take)
        return;
    WriteManifestThenDelete(manifest, kept, {});
    entries = std::move(kept);
}

}  // namespace

std::string RecoveryDirectory() {
    return JoinPath(DataDirectory(), "Olvanta/recovery");
}

namespace {

std::vector<TRecoveryCopy> ListCopies(bool take, std::vector<TRecoveryCopy>* missing) {
    std::vector<TRecoveryCopy> copies;
    const std::string folder = RecoveryDirectory();
    // Each start asks once, aside as its window shows: the folder is listed once, and what goes meanwhile is looked for
    // again.
    const std::vector<TFileInfo> listed = ListDirectory(folder);
    // The time of each set's newest copy, by manifest.
    std::map<std::string, TTimeStamp> setWritten;
    const auto named = [&](std::string_view extension) {
        return listed |
               std::views::filter([extension](const TFileInfo& file) { return EndsText(file.Name, extension); });
    };
    for (const TFileInfo& note : named(NoteExtension)) {
        const std::string copy = JoinPath(folder, note.Name.substr(0, note.Name.size() - NoteExtension.size()));
        try {
            const std::string noted = JoinPath(folder, note.Name);
            if (note.IsRegular && FileExists(copy) && !BeingReplaced(copy) &&
                (take ? TakeSet(noted, false) : !IsHeld(noted)))
                copies.push_back({ReadFile(JoinPath(folder, note.Name)), copy, FileAge(copy)});
        } catch (const EOSError&) {
            // Unreadable: not offered, and left for the user to look at.
        }
    }
    for (const TFileInfo& set : named(ManifestExtension)) {
        const std::string session = set.Name.substr(0, set.Name.size() - ManifestExtension.size());
        const std::string manifest = JoinPath(folder, set.Name);
        if (!set.IsRegular || !MayOffer(folder, session, take))
            continue;
        // Emptied by the session that held it between the listing and the lock.
        if (take && !FileExists(manifest)) {
            ReleaseSet(AliveOf(folder, session));
            continue;
        }
        try {
            auto entries = ReadManifest(manifest);
            RemoveMissing(folder, manifest, entries, take, missing);
            const TStrings going = RemoveSaved(folder, manifest, entries);
            RemoveLeftovers(folder, session, entries, going);
            const auto project = std::ranges::find(entries, TRecoveryKind::Project, &TManifestLine::Kind);
            // Each copy tells when its own edits were made, and the set takes its place among the others as of its
            // last edit, the time of its newest copy: the manifest is written again as copies leave it, here or at a
            // start that ended before the user had answered.
            TTimeStamp& newest = setWritten[manifest];
            for (const auto& entry : entries)
                if (const std::string copy = JoinPath(folder, entry.Copy);
                    !entry.Copy.empty() && FileExists(copy) && !BeingReplaced(copy)) {
                    copies.push_back({entry.Original, copy, FileAge(copy), entry.Kind, manifest,
                                      project != entries.end() ? project->Original : std::string(), entry.Place,
                                      entry.WrittenByRecovery});
                    newest = std::max(newest, copies.back().Written);
                }
        } catch (const EOSError&) {
        }
    }
    // A session killed before its first set leaves only its lock, and maybe a copy that no manifest names.
    for (const TFileInfo& alive : named(AliveExtension)) {
        const std::string session = alive.Name.substr(0, alive.Name.size() - AliveExtension.size());
        if (!FileExists(JoinPath(folder, Concat({session, ManifestExtension}))) && MayOffer(folder, session, take))
            RemoveLeftovers(folder, session, {});
    }
    RemoveStaleSaveTemporaries(folder);
    std::ranges::stable_sort(copies, {}, [&setWritten](const TRecoveryCopy& copy) {
        return copy.Manifest.empty() ? copy.Written : setWritten[copy.Manifest];
    });
    return copies;
}

}  // namespace

std::vector<TRecoveryCopy> RecoveryCopies(std::vector<TRecoveryCopy>* missing) {
    return ListCopies(false, missing);
}

std::vector<TRecoveryCopy> TakeRecoveryCopies(std::vector<TRecoveryCopy>* missing) {
    return ListCopies(true, missing);
}

void DiscardRecoveryCopies(std::span<const TRecoveryCopy> copies, std::vector<TRecoveryCopy>* kept) {
    // Each set is written again once, without the copies that go, before any of them is deleted; a set that cannot be
    // written keeps its copies, and keeps the others' from nothing: it is told of once those are written.
    std::map<std::string, TStrings> gone;
    std::optional<EOSError> failure;
    for (const TRecoveryCopy& copy : copies) {
        if (!copy.Manifest.empty()) {
            gone[copy.Manifest].push_back(copy.Copy);
            continue;
        }
        // A copy of its own goes before its note, which alone makes it one.
        if (!DeleteFile(copy.Copy) && FileExists(copy.Copy)) {
            if (kept)
                kept->push_back(copy);
            if (!failure)
                failure.emplace(Format("Cannot delete the recovery copy \"%s\"", copy.Copy), errno);
            continue;
        }
        ReleaseSet(NoteOf(copy.Copy));
    }
    for (auto& [manifest, names] : gone) {
        try {
            auto entries = FileExists(manifest) ? ReadManifest(manifest) : std::vector<TManifestLine>{};
            std::erase_if(entries, [&](const TManifestLine& line) {
                return !line.Copy.empty() && std::ranges::any_of(names, [&](const std::string& copy) {
                    return ExtractFileName(copy) == line.Copy;
                });
            });
            std::function<void()> release;
            if (!NamesCopies(entries)) {
                const std::string name = ExtractFileName(manifest);
                release = [alive = AliveOf(ExtractFileDir(manifest),
                                           name.substr(0, name.size() - ManifestExtension.size()))] {
                    ReleaseSet(alive);
                };
            }
            WriteManifestThenDelete(manifest, entries, std::move(names), std::move(release));
        } catch (const EOSError& error) {
            if (kept)
                std::ranges::copy_if(copies, std::back_inserter(*kept),
                                     [&](const TRecoveryCopy& copy) { return copy.Manifest == manifest; });
            if (!failure)
                failure = error;
        }
    }
    if (failure)
        throw *failure;
}

void DiscardRecoveryCopy(const TRecoveryCopy& copy) {
    DiscardRecoveryCopies({&copy, 1});
}

void RecoveryWroteFile(const std::string& original) {
    const std::scoped_lock lock(HeldLock);
    WrittenByRecovery().insert(original);
}

void TRecoveryItem::Write(const std::function<void(std::string_view)>& write) const {
    if (Pieces.empty())
        return write(Bytes);
    for (const TPiece& piece : Pieces)
        write(piece.Bytes);
}

std::string TRecoveryItem::Whole() const {
    std::string bytes;
    bytes.reserve(Size());
    Write([&](std::string_view piece) { bytes += piece; });
    return bytes;
}

size_t TRecoveryItem::Size() const {
    size_t size = 0;
    Write([&](std::string_view piece) { size += piece.size(); });
    return size;
}

bool TRecoveryItem::operator==(const TRecoveryItem& other) const {
    return Kind == other.Kind && Original == other.Original && Size() == other.Size() && Whole() == other.Whole();
}

// The keeper of this session's set

TRecoveryKeeper::TRecoveryKeeper() : FFolder(RecoveryDirectory()) {
    FSession = Format("%d-%d", Now() / NanosecondsPerSecond, getpid());
    FManifest = JoinPath(FFolder, Concat({FSession, ManifestExtension}));
    ForceDirectories(FFolder);
    const std::string alive = JoinPath(FFolder, Concat({FSession, AliveExtension}));
    FAlive = open(alive.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FAlive >= 0)
        flock(FAlive, LOCK_EX | LOCK_NB);
}

TRecoveryKeeper::~TRecoveryKeeper() {
    {
        const std::scoped_lock lock(FLock);
        FStopping = true;
    }
    FWake.notify_one();
    FWriter.reset();
    if (FAlive >= 0) {
        if (!FileExists(FManifest))
            DeleteFile(JoinPath(FFolder, Concat({FSession, AliveExtension})));
        close(FAlive);
    }
}

void TRecoveryKeeper::Keep(TRecoverySnapshot snapshot) {
    // Most sessions change nothing for a while, or ever: the writer starts with the first set it has to write, and
    // an empty snapshot before it, with no set written, would remove nothing.
    if (!FWriter && snapshot.empty() && NothingWritten())
        return;
    std::call_once(
        FStarted, [this] { FWriter = std::make_unique<TWorkerThread>("recovery", [this](TWorkerThread&) { Run(); }); });
    {
        const std::scoped_lock lock(FLock);
        FPending = std::move(snapshot);
        std::ranges::move(FReplacedByNext, std::back_inserter(FReplacedByPending));
        FReplacedByNext.clear();
    }
    FWake.notify_one();
}

void TRecoveryKeeper::Replaces(std::vector<TRecoveryCopy> copies) {
    {
        const std::scoped_lock held(HeldLock);
        for (const TRecoveryCopy& copy : copies)
            Replacing().insert(copy.Copy);
    }
    const std::scoped_lock lock(FLock);
    std::ranges::move(copies, std::back_inserter(FReplacedByNext));
}

void TRecoveryKeeper::DiscardReplaced(const std::vector<TRecoveryCopy>& replaced) {
    if (replaced.empty())
        return;
    try {
        DiscardRecoveryCopies(replaced);
    } catch (const std::exception&) {
        // What is left of them is offered again, beside this session's copies.
    }
    // Their set no longer names them, but they are deleted on the thread that writes aside: until then a search that
    // read the set before it was written again must not offer them.
    RunAside([replaced] {
        const std::scoped_lock held(HeldLock);
        for (const TRecoveryCopy& copy : replaced)
            Replacing().erase(copy.Copy);
    });
}

bool TRecoveryKeeper::NothingWritten() {
    const std::scoped_lock writing(FWriting);
    return FWritten.empty() && !FileExists(FManifest);
}

void TRecoveryKeeper::KeepNow(TRecoverySnapshot snapshot) {
    std::vector<TRecoveryCopy> replaced;
    {
        const std::scoped_lock lock(FLock);
        FPending.reset();
        replaced = std::exchange(FReplacedByPending, {});
        std::ranges::move(FReplacedByNext, std::back_inserter(replaced));
        FReplacedByNext.clear();
    }
    const std::scoped_lock writing(FWriting);
    try {
        Store(snapshot);
    } catch (...) {
        const std::scoped_lock lock(FLock);
        std::ranges::move(replaced, std::back_inserter(FReplacedByPending));
        throw;
    }
    DiscardReplaced(replaced);
}

bool TRecoveryKeeper::Idle() const {
    const std::scoped_lock lock(FLock);
    return !FPending && !FBusy;
}

void TRecoveryKeeper::Run() {
    NameCurrentThread("recovery");
    std::unique_lock lock(FLock);
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || FPending; });
        if (FStopping)
            return;
        TRecoverySnapshot snapshot = std::move(*FPending);
        FPending.reset();
        std::vector<TRecoveryCopy> replaced = std::exchange(FReplacedByPending, {});
        FBusy = true;
        // The session's main thread may write at its end meanwhile; it takes the writing lock first.
        const std::scoped_lock writing(FWriting);
        lock.unlock();
        try {
            Store(snapshot);
            FFailing = false;
            DiscardReplaced(replaced);
        } catch (...) {
            {
                const std::scoped_lock again(FLock);
                std::ranges::move(replaced, std::back_inserter(FReplacedByPending));
            }
            // The last good set stays, and the next change tries again; the user hears of the failure once, until a
            // set is written again, rather than after every pause in typing.
            if (!std::exchange(FFailing, true))
                Guarded([failure = std::current_exception()] { std::rethrow_exception(failure); });
        }
        lock.lock();
        FBusy = false;
    }
}

TRecoveryKeeper::TWritten::TWritten(const TRecoveryItem& item)
    : Kind(item.Kind), Original(item.Original), Place(item.Place) {
    // A changed text that both hashes took for the old one would not be written: two unrelated ones make that as
    // good as impossible. Both go byte by byte, so that they do not depend on where the pieces are cut.
    uint64_t fnv = 14695981039346656037u, mixed = 0x9E3779B97F4A7C15u;
    item.Write([&](std::string_view piece) {
        Size += piece.size();
        for (const char c : piece) {
            fnv = (fnv ^ uint8_t(c)) * 1099511628211u;
            mixed = std::rotl(mixed ^ uint8_t(c), 29) * 0xBF58476D1CE4E5B9u;
        }
    });
    Hashes[0] = mixed;
    Hashes[1] = fnv;
}

bool TRecoveryKeeper::TWritten::Alike(const TWritten& other) const {
    return Kind == other.Kind && Original == other.Original && Size == other.Size &&
           std::ranges::equal(Hashes, other.Hashes);
}

void TRecoveryKeeper::Store(const TRecoverySnapshot& snapshot) {
    std::vector<TWritten> items;
    items.reserve(snapshot.size());
    for (const TRecoveryItem& item : snapshot) {
        items.emplace_back(item);
        items.back().WrittenByRecovery = item.Kind != TRecoveryKind::Project && RecoveryWrote(item.Original);
    }
    if (items.size() == FWritten.size() &&
        std::ranges::equal(items, FWritten,
                           [](const auto& a, const auto& b) {
                               return a.Alike(b) && a.Place == b.Place && a.WrittenByRecovery == b.WrittenByRecovery;
                           }) &&
        (!snapshot.empty() || !FileExists(FManifest)))
        return;
    ForceDirectories(FFolder);
    ++FGeneration;
    std::vector<TWritten> written;
    std::vector<TManifestLine> lines;
    int number = 0;
    try {
        for (size_t at = 0; at < snapshot.size(); ++at) {
            const TRecoveryItem& item = snapshot[at];
            if (ContainsStr(item.Original, "\t") || ContainsStr(item.Original, "\n"))
                continue;
            if (item.Kind == TRecoveryKind::Project) {
                lines.push_back({item.Kind, item.Original, {}});
                written.push_back(std::move(items[at]));
                continue;
            }
            // A copy that has not changed since the last set stays as it is, under the same name.
            const auto same =
                std::ranges::find_if(FWritten, [&](const TWritten& each) { return each.Alike(items[at]); });
            std::string copy = same != FWritten.end() ? same->Copy
                                                      : Format("%s-%d-%d-%s", FSession, FGeneration, ++number,
                                                               ExtractFileName(item.Original));
            if (same == FWritten.end()) {
                // Named before it is written: a copy cut short by a full disk may still be there.
                FUnnamed.push_back(copy);
                WritePrivate(JoinPath(FFolder, copy), [&](const auto& write) { item.Write(write); });
            }
            lines.push_back({item.Kind, item.Original, copy, item.Place, items[at].WrittenByRecovery});
            items[at].Copy = std::move(copy);
            written.push_back(std::move(items[at]));
        }
        WriteManifest(FManifest, lines);
    } catch (...) {
        // The set was not written, and the last good one stays: what this one wrote of its copies goes, unless the
        // manifest names it after all.
        RemoveUnnamed(FileExists(FManifest) ? ManifestCopies(FManifest) : TStrings{});
        throw;
    }
    TStrings named;
    for (const auto& line : lines)
        if (!line.Copy.empty())
            named.push_back(line.Copy);
    RemoveUnnamed(named);
    for (const TWritten& old : FWritten)
        if (!old.Copy.empty() &&
            std::ranges::none_of(written, [&](const TWritten& now) { return now.Copy == old.Copy; }))
            DeleteFile(JoinPath(FFolder, old.Copy));
    FWritten = std::move(written);
}

void TRecoveryKeeper::Saved(const TStrings& originals) {
    {
        // Saved by the user: from now on the disk holds that work, as with any other file.
        const std::scoped_lock lock(HeldLock);
        for (const std::string& original : originals)
            WrittenByRecovery().erase(original);
    }
    Leave([&](const TWritten& item) {
        return (item.Kind == TRecoveryKind::Text || item.Kind == TRecoveryKind::Form) &&
               std::ranges::find(originals, item.Original) != originals.end();
    });
}

void TRecoveryKeeper::LetGo(const TRecoverySnapshot& unsaved) {
    // The open project is named for the sake of the copies: with none left it names nothing to come back in.
    Leave([&](const TWritten& item) {
        return item.Kind != TRecoveryKind::Project && std::ranges::none_of(unsaved, [&](const TRecoveryItem& kept) {
                   return kept.Kind == item.Kind && kept.Original == item.Original;
               });
    });
    // A set taken before the close, that the writer is at work on or is yet to take up, still names them: the next one
    // it writes is this snapshot, which does not, and which is no set to write again if it is what stands now.
    Keep(unsaved);
}

void TRecoveryKeeper::Leave(const std::function<bool(const TWritten&)>& gone) {
    const std::scoped_lock lock(FLock);
    // The writer takes the writing lock while it holds the other: one that has it now writes the next set soon.
    const std::unique_lock writing(FWriting, std::try_to_lock);
    if (FBusy || !writing.owns_lock())
        return;
    if (std::ranges::none_of(FWritten, gone))
        return;
    std::vector<TManifestLine> lines;
    TStrings going;
    for (const TWritten& item : FWritten)
        if (!gone(item))
            lines.push_back({item.Kind, item.Original, item.Copy, item.Place, item.WrittenByRecovery});
        else if (!item.Copy.empty())
            going.push_back(JoinPath(FFolder, item.Copy));
    WriteManifestThenDelete(FManifest, lines, std::move(going));
    std::erase_if(FWritten, gone);
}

void TRecoveryKeeper::RemoveUnnamed(const TStrings& named) {
    // A copy that cannot be removed now, as in a folder that became read-only, is tried again after the next set.
    std::erase_if(FUnnamed, [&](const std::string& copy) {
        return std::ranges::find(named, copy) != named.end() || DeleteFile(JoinPath(FFolder, copy)) ||
               !FileExists(JoinPath(FFolder, copy));
    });
}

}  // namespace tavrin
