#include "compiler/ppu/PpuUnitSource.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Memory.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "compiler/ppu/PpuUnitStore.h"

namespace ormic::ppu {

using namespace insight;

namespace {

/// How soon a dump in progress notices that the source is being destroyed.
constexpr TMilliseconds ClosingCheck(100);
/// The dumper writes the constants NaN and the infinities (of unit Math) as "Nan", "+Inf" and "-Inf".
constexpr TJsonOptions DumpSyntax{.NonFiniteNumbers = true};
constexpr std::string_view UnitFileExtensions[] = {".ppu", ".pas", ".pp", ".p"};

/// While this thread reads a unit ahead of any request: the unit files it read and kept in the cache folder.
thread_local std::vector<std::string>* KeptAhead = nullptr;

/// A folder's time of change in nanoseconds, which moves when a file is added, removed or renamed; -1 when there is
/// no such folder.
int64_t FolderTime(const std::string& folder) {
    struct stat info{};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

/// The unit's name as the file declares it ("StrUtils" in "strutils.ppu"), where it differs from the file's name in
/// case only, which is how the compiler's own units are installed; else the file's name. A compiled unit names
/// itself in its first entry, as a length and the name; a source in its heading, after `unit`.
std::string DeclaredCase(const std::filesystem::path& path, std::string name, bool compiled) {
    constexpr std::streamsize HeadSize = 4096;
    std::ifstream file(path, std::ios::binary);
    std::string head(size_t(HeadSize), '\0');
    file.read(head.data(), HeadSize);
    head.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
    const auto declaredAt = [&](size_t at) {
        if (at + name.size() < head.size() && IsNameChar(head[at + name.size()]))
            return false;
        if (compiled)
            return at > 0 && static_cast<unsigned char>(head[at - 1]) == name.size();
        size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(head[before - 1])))
            --before;
        return before < at && before >= 4 && SameText(std::string_view(head).substr(before - 4, 4), "unit") &&
               (before == 4 || !IsNameChar(head[before - 5]));
    };
    for (size_t at = 0; at + name.size() <= head.size(); ++at)
        if (SameText(std::string_view(head).substr(at, name.size()), name) && declaredAt(at))
            return head.substr(at, name.size());
    return name;
}

/// A unit's name as a file spells it ("sysutils", "System.Classes"): identifiers joined by dots.
bool IsUnitName(std::string_view name) {
    bool start = true;
    for (const char c : name) {
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        if (c == '.') {
            if (start)
                return false;
            start = true;
        } else if (letter || (!start && std::isdigit(static_cast<unsigned char>(c)))) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

}  // namespace

TPpuUnitSource::TPpuUnitSource(TPpuSourceOptions options)
    : FOptions(std::move(options)), FUnitPathKnown(FOptions.CompilerUnitPath.has_value()) {}

TPpuUnitSource::~TPpuUnitSource() {
    {
        std::lock_guard lock(FMutex);
        FClosing = true;
        for (const auto& worker : FWorkers)
            worker->Terminate();
    }
    FWorkArrived.notify_all();
    FReadAsideDone.notify_all();
    FWorkers.clear();
}

const TStrings& TPpuUnitSource::CompilerUnitPath() {
    std::call_once(FUnitPathAsked, [this] {
        FCompilerUnitPath = FOptions.CompilerUnitPath ? *FOptions.CompilerUnitPath : CompilerFacts().UnitPath;
        FUnitPathKnown = true;
    });
    return FCompilerUnitPath;
}

TStrings TPpuUnitSource::Folders(const std::vector<std::string>& searchPath) {
    TStrings folders(searchPath.begin(), searchPath.end());
    const TStrings& own = CompilerUnitPath();
    folders.insert(folders.end(), own.begin(), own.end());
    return folders;
}

std::string TPpuUnitSource::Locate(std::string_view unitName, const std::vector<std::string>& searchPath) {
    if (unitName.empty() || unitName.find('/') != unitName.npos)
        return {};
    // The compiler writes unit files in lower case, and finds them also as the name is written.
    const std::string lower = LowerCase(std::string(unitName)) + ".ppu";
    const std::string written = std::string(unitName) + ".ppu";
    for (const std::string& folder : Folders(searchPath))
        for (const std::string* name : {&lower, &written}) {
            const std::string path = JoinPath(folder, *name);
            struct stat info{};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                return path;
            if (name == &lower && lower == written)
                break;
        }
    // A unit file named in another case still is that unit: other units refer to "Controls.ppu" as "controls".
    // The folders' listings tell; off the main thread a folder is listed first, on it only one listed already is
    // looked through.
    const bool mayList = !IsMainThread();
    for (const std::string& folder : Folders(searchPath)) {
        if (mayList)
            ListFolder(folder);
        std::vector<std::string> spellings;
        {
            std::lock_guard lock(FMutex);
            if (const auto listed = FListings.find(folder); listed != FListings.end())
                for (const std::string& name : listed->second.Names)
                    if (SameText(name, unitName) && name + ".ppu" != lower && name + ".ppu" != written)
                        spellings.push_back(name);
        }
        for (const std::string& name : spellings) {
            const std::string path = JoinPath(folder, name + ".ppu");
            struct stat info{};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                return path;
        }
    }
    return {};
}

std::optional<TPpuUnitSource::TClaim> TPpuUnitSource::Claim(const std::string& path, bool mayCreate) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    const TFileId id{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    const int64_t modified = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    // The units of a file that changed are freed once the mutex is let go: a unit runs to a megabyte in many pieces,
    // and the main thread would wait for its freeing to claim another one.
    std::vector<std::shared_ptr<TEntry>> dropped;
    std::lock_guard lock(FMutex);
    if (const auto known = FPaths.find(path); known != FPaths.end() && known->second != id)
        if (const auto replaced = FEntries.find(known->second); replaced != FEntries.end()) {
            dropped.push_back(std::move(replaced->second));
            FEntries.erase(replaced);  // the file was replaced
        }
    FPaths[path] = id;
    if (const auto found = FEntries.find(id); found != FEntries.end())
        if (found->second->Modified == modified && found->second->Size == info.st_size)
            return TClaim{found->second, nullptr, nullptr};
    if (!mayCreate)
        return std::nullopt;
    TClaim claim{std::make_shared<TEntry>(), std::make_unique<std::promise<std::shared_ptr<const TPpuTypeNames>>>(),
                 std::make_unique<std::promise<std::shared_ptr<const TCodeUnit>>>()};
    claim.Entry->Modified = modified;
    claim.Entry->Size = info.st_size;
    claim.Entry->Names = claim.Names->get_future().share();
    claim.Entry->Unit = claim.Unit->get_future().share();
    std::shared_ptr<TEntry>& entry = FEntries[id];
    dropped.push_back(std::exchange(entry, claim.Entry));
    return claim;
}

void TPpuUnitSource::Dump(const std::string& path, TPpuUnitReader& reader) {
    // The dumper is reaped before the units that this one refers to are read: those reads nest, and each dumper left
    // unreaped would hold a process slot until the outermost unit is done. Its text goes to the reader as it comes
    // and is held nowhere whole: a unit's dump runs to megabytes.
    ++FDumpCount;
    const auto start = [&](std::vector<std::string> arguments) {
        TProcessOptions options;
        options.Arguments = std::move(arguments);
        options.Directory = ExtractFileDir(path);
        return std::make_unique<TChildProcess>(options);
    };
    // The limit is on the time spent waiting for the dumper: reading what it wrote is this side's work, which a slow
    // machine may take long over, and a dump cut short by it would be done again at every start.
    const auto reading = [&](TChildProcess& dumper) {
        return [&, waited = std::chrono::steady_clock::duration::zero()]() mutable -> std::optional<std::string> {
            for (;;) {
                if (FClosing)
                    throw Exception("The compiled units are no longer wanted.");
                const auto left = std::chrono::duration_cast<TMilliseconds>(FOptions.TimeLimit - waited);
                if (left <= TMilliseconds(0))
                    throw Exception(
                        Format("The unit dumper took longer than %d seconds.",
                               std::chrono::duration_cast<std::chrono::seconds>(FOptions.TimeLimit).count()));
                const auto asked = std::chrono::steady_clock::now();
                const TMilliseconds wait = std::min(left, ClosingCheck);
                std::optional<std::string> chunk = dumper.Read(wait);
                // A read never waits longer than it was given: what lies beyond that, the dumper was not to blame
                // for. This process was stopped meanwhile (the IDE stops an ahead reader while a build runs), or
                // not given a processor.
                waited += std::min<std::chrono::steady_clock::duration>(std::chrono::steady_clock::now() - asked, wait);
                if (!chunk || !chunk->empty())
                    return chunk;
            }
        };
    };
    // The JSON form names no calling convention: the text form, read beside it, gives those that routines state, by
    // the same definition numbers. Without them a routine is declared as the default one, which is no fault.
    std::shared_future<TCallingConventions> conventions =
        std::async(std::launch::async, [&] {
            TCallingConventions found;
            try {
                const std::unique_ptr<TChildProcess> text = start({FOptions.Dumper, path});
                auto next = reading(*text);
                while (std::optional<std::string> chunk = next())
                    found.Feed(*chunk);
                found.Feed("\n");
            } catch (const std::exception&) {
                return TCallingConventions();
            }
            return found;
        }).share();
    reader.SetCallingConventions([&]() -> const std::unordered_map<int64_t, std::string>& {
        return conventions.get().Found();
    });
    const std::unique_ptr<TChildProcess> dumper = start({FOptions.Dumper, "-Fj", path});
    TJsonReader json(reading(*dumper), DumpSyntax);
    reader.Read(json);
    // The reader may not have asked, and the text is read on this call's locals.
    conventions.wait();
    reader.SetCallingConventions(nullptr);
}

std::string TPpuUnitSource::StoredUnitOf(const std::string& path, int64_t modified, int64_t size) const {
    if (FOptions.CacheFolder.empty())
        return {};
    // The path's hash keeps the name short; its time and size tell a rebuilt unit from the one that was kept.
    return JoinPath(FOptions.CacheFolder, ExtractFileStem(path) + "-" + IntToHex(std::hash<std::string>{}(path), 16) +
                                              "-" + std::to_string(modified) + "-" + std::to_string(size) + ".unit");
}

bool TPpuUnitSource::LeftForARequest(std::string_view unitName, const std::vector<std::string>& searchPath) {
    const std::string path = Locate(unitName, searchPath);
    if (path.empty() || Claim(path, false))
        return false;
    const std::optional<TUnitFileStamp> stamp = StampOf(path);
    // A kept form that no longer holds is found out by the request, which then dumps the unit; that is rare.
    return stamp && FileExists(StoredUnitOf(path, stamp->Modified, stamp->Size));
}

std::optional<TStoredUnit> TPpuUnitSource::ReadStored(const std::string& file) {
    if (file.empty() || !FileExists(file))
        return std::nullopt;
    std::optional<TStoredUnit> stored;
    try {
        stored = LoadUnit(ReadFile(file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // What the references were named after has to be as it was: a unit that was rebuilt since may name its types
    // otherwise.
    if (stored && std::ranges::all_of(stored->Depends, [](const TUnitFileStamp& stamp) {
            return StampOf(stamp.Path) == stamp;
        }))
        return stored;
    DeleteFile(file);
    return std::nullopt;
}

void TPpuUnitSource::ReadClaimed(const std::string& path, TClaim& claim, const std::vector<std::string>& searchPath) {
    bool namesKept = false;
    try {
        if (FClosing)
            throw Exception("The compiled units are no longer wanted.");
        // A unit kept by an earlier session is read whole, without the dumper and without the units it refers to.
        const std::string stored = StoredUnitOf(path, claim.Entry->Modified, claim.Entry->Size);
        if (std::optional<TStoredUnit> kept = ReadStored(stored)) {
            if (KeptAhead)
                KeptAhead->push_back(path);
            claim.Names->set_value(std::move(kept->Names));
            namesKept = true;
            claim.Unit->set_value(std::move(kept->Unit));
            return;
        }
        TPpuUnitReader reader(path, searchPath);
        reader.SetSourceFinder([&](const std::string& name) { return FindCompilerSource(path, name); });
        Dump(path, reader);
        claim.Names->set_value(reader.Names());
        namesKept = true;
        // Finish asks for the names of the units that the types refer to: those are read side by side first.
        ReadNamesOf(reader.ReferencedUnits(), searchPath);
        std::shared_ptr<const TCodeUnit> unit =
            reader.Finish([&](const std::string& unitName) { return NamesOf(unitName, searchPath); });
        // Only a unit read whole is kept, in a form of our own: the dump was only the way here.
        if (unit && unit->Error.empty() && !stored.empty()) {
            std::vector<TUnitFileStamp> depends;
            for (const std::string& used : reader.ReferencedUnits())
                if (auto stamp = StampOf(Locate(used, searchPath)); stamp && stamp->Path != path)
                    depends.push_back(std::move(*stamp));
            KeepStored(stored, StoreUnit(*unit, *reader.Names(), depends));
            if (KeptAhead)
                KeptAhead->push_back(path);
            // Earlier versions kept the dumper's text itself, ten times as large, under the same name.
            DeleteFile(ChangeFileExt(stored, ".json"));
        }
        claim.Unit->set_value(std::move(unit));
    } catch (...) {
        // Nothing that fails here may leave a waiter waiting.
        if (!namesKept)
            claim.Names->set_value(std::make_shared<TPpuTypeNames>());
        claim.Unit->set_value(nullptr);
    }
}

std::shared_ptr<TPpuUnitSource::TEntry> TPpuUnitSource::ReadEntry(std::string_view unitName,
                                                                   const std::vector<std::string>& searchPath) {
    const std::string path = Locate(unitName, searchPath);
    if (path.empty())
        return nullptr;
    {
        // What the ahead reader keeps of this very unit is read in its place.
        std::unique_lock lock(FMutex);
        // A reader held for a build goes on for the request at its next look.
        const auto asked = FReadAsideAsked.insert(path);
        FReadAsideDone.wait(lock, [&] { return !FReadAside.contains(path) || FClosing; });
        FReadAsideAsked.erase(asked);
    }
    std::optional<TClaim> claim = Claim(path, true);
    if (!claim)
        return nullptr;
    if (claim->Unit)
        ReadClaimed(path, *claim, searchPath);
    return claim->Entry;
}

std::shared_ptr<const TPpuTypeNames> TPpuUnitSource::NamesOf(const std::string& unitName,
                                                             const std::vector<std::string>& searchPath) {
    const std::shared_ptr<TEntry> entry = ReadEntry(unitName, searchPath);
    return entry ? entry->Names.get() : nullptr;
}

void TPpuUnitSource::ReadNamesOf(const std::vector<std::string>& units, const std::vector<std::string>& searchPath) {
    std::atomic<size_t> next = 0;
    const auto readSome = [&] {
        for (size_t i = next++; i < units.size(); i = next++)
            try {
                NamesOf(units[i], searchPath);
            } catch (const std::exception&) {
                // A unit that cannot be read is named by number; Finish asks for it again and gets nothing.
            }
    };
    std::vector<std::jthread> helpers;
    // A unit's names are published before the units that it refers to are read, so a helper never waits for one
    // that waits for it; the count bounds the dumpers of all readings together.
    // Nobody waits for a reading ahead: one dump at a time keeps its memory to that of one unit.
    while (!KeptAhead && helpers.size() + 1 < units.size()) {
        size_t running = FHelpersRunning.load();
        if (running >= FOptions.Helpers)
            break;
        if (!FHelpersRunning.compare_exchange_weak(running, running + 1))
            continue;
        try {
            helpers.emplace_back([&] {
                readSome();
                --FHelpersRunning;
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one reads them all.
            --FHelpersRunning;
            break;
        }
    }
    readSome();
}

std::shared_ptr<const TCodeUnit> TPpuUnitSource::Find(std::string_view unitName,
                                                      const std::vector<std::string>& searchPath) {
    if (IsMainThread()) {
        // Never waits: what is not ready is read behind, for a later request.
        const bool folderKnown = FUnitPathKnown;
        const std::string path = folderKnown ? Locate(unitName, searchPath) : std::string();
        // A unit that none of the folders has is not read behind: asking again would only say so again.
        if (folderKnown && path.empty())
            return nullptr;
        if (!path.empty())
            if (const std::optional<TClaim> claim = Claim(path, false);
                claim && claim->Entry->Unit.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                MarkRequested(path);
                return claim->Entry->Unit.get();
            }
        ReadBehind(std::string(unitName), searchPath);
        return nullptr;
    }
    const std::shared_ptr<TEntry> entry = ReadEntry(unitName, searchPath);
    if (!entry)
        return nullptr;
    MarkRequested(Locate(unitName, searchPath));
    return entry->Unit.get();
}

void TPpuUnitSource::MarkRequested(const std::string& path) {
    std::lock_guard lock(FMutex);
    if (const auto known = FPaths.find(path); known != FPaths.end())
        if (const auto found = FEntries.find(known->second); found != FEntries.end())
            found->second->Requested = true;
}

void TPpuUnitSource::ReadAheadOf(const std::string& unitName, const std::vector<std::string>& searchPath,
                                 std::vector<std::string>& kept) {
    KeptAhead = &kept;
    try {
        ReadEntry(unitName, searchPath);
    } catch (...) {
        KeptAhead = nullptr;
        throw;
    }
    KeptAhead = nullptr;
}

bool TPpuUnitSource::KeepAhead(std::string_view unitName, const std::vector<std::string>& searchPath) {
    std::vector<std::string> kept;
    ReadAheadOf(std::string(unitName), searchPath, kept);
    return std::ranges::find(kept, Locate(unitName, searchPath)) != kept.end();
}

bool TPpuUnitSource::ReadAheadAside(const std::string& unitName, const std::vector<std::string>& searchPath) {
    if (FOptions.AheadReader.empty() || FOptions.CacheFolder.empty())
        return false;
    const std::string path = Locate(unitName, searchPath);
    if (path.empty())
        return false;
    TProcessOptions options;
    options.Arguments = {FOptions.AheadReader,
                         "--cache",
                         FOptions.CacheFolder,
                         "--dumper",
                         FOptions.Dumper,
                         "--time-limit",
                         std::to_string(FOptions.TimeLimit.count()),
                         "--sources",
                         FOptions.CompilerSources ? *FOptions.CompilerSources : CompilerFacts().Sources};
    for (const std::string& folder : CompilerUnitPath())
        options.Arguments.insert(options.Arguments.end(), {"--unit-folder", folder});
    for (const std::string& folder : searchPath)
        options.Arguments.insert(options.Arguments.end(), {"--search", folder});
    options.Arguments.insert(options.Arguments.end(), {"--", unitName});
    {
        std::lock_guard lock(FMutex);
        FReadAside.insert(path);
    }
    TFinally done([&] {
        {
            std::lock_guard lock(FMutex);
            FReadAside.erase(path);
        }
        FReadAsideDone.notify_all();
    });
    std::unique_ptr<TChildProcess> reader;
    try {
        reader = std::make_unique<TChildProcess>(options);
    } catch (const EOSError&) {
        return false;
    }
    // Its output only says why a unit was not kept, which the request for it finds out again. A reader that is no
    // longer wanted is killed with its dumpers as it goes. While a build runs it is stopped, unless a request waits for
    // what it reads; the dumper that it runs stops too once its output fills the pipe.
    bool stopped = false;
    while (!FClosing && reader->Read(ClosingCheck)) {
        bool hold = false;
        {
            std::lock_guard lock(FMutex);
            // Asked for by a worker's request that waits for it, or by the main thread's, listed for this worker.
            const bool asked = FReadAsideAsked.contains(path) || std::ranges::any_of(FWork, [&](const TWork& work) {
                                   return work.Taken && !work.Ahead && SameText(work.UnitName, unitName);
                               });
            // A request that no worker is free for would wait for the build too: this reader goes on and frees one.
            const bool workerWanted = FIdleWorkers == 0 && std::ranges::any_of(FWork, [](const TWork& work) {
                                          return !work.Taken && !work.Ahead;
                                      });
            hold = !asked && !workerWanted && AheadHeld();
        }
        if (hold != stopped) {
            ::kill(reader->Id(), hold ? SIGSTOP : SIGCONT);
            stopped = hold;
        }
    }
    return true;
}

void TPpuUnitSource::ForgetReadAhead(const std::vector<std::string>& paths) {
    // Freed once the mutex is let go, as Claim frees them.
    std::vector<std::shared_ptr<TEntry>> forgotten;
    std::lock_guard lock(FMutex);
    for (const std::string& path : paths)
        if (const auto known = FPaths.find(path); known != FPaths.end())
            if (const auto found = FEntries.find(known->second);
                found != FEntries.end() && !found->second->Requested &&
                found->second->Unit.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                forgotten.push_back(std::move(found->second));
                FEntries.erase(found);
            }
}

std::shared_ptr<const std::vector<std::string>> TPpuUnitSource::UnitNames(const std::vector<std::string>& searchPath) {
    if (IsMainThread()) {
        // Never waits: the folders that have changed, or were never listed, are listed behind.
        if (FUnitPathKnown)
            if (auto names = ListedNames(Folders(searchPath), true))
                return names;
        ReadBehind({}, searchPath);
        return nullptr;
    }
    const TStrings folders = Folders(searchPath);
    for (const std::string& folder : folders)
        ListFolder(folder);
    // A folder that changed again meanwhile gives the names of the listing before.
    return ListedNames(folders, false);
}

std::shared_ptr<const std::vector<std::string>> TPpuUnitSource::ListedNames(const TStrings& folders, bool current) {
    std::vector<int64_t> times;
    if (current)
        for (const std::string& folder : folders)
            times.push_back(FolderTime(folder));
    std::lock_guard lock(FMutex);
    std::vector<int64_t> listedTimes;
    for (size_t i = 0; i < folders.size(); ++i) {
        const auto listed = FListings.find(folders[i]);
        if (listed == FListings.end() || (current && listed->second.Modified != times[i]))
            return nullptr;
        listedTimes.push_back(listed->second.Modified);
    }
    // The editor asks at every key in a uses clause: the names are merged again only when a folder changed.
    TMergedNames& merged = FMerged[folders];
    if (merged.Names && merged.Times == listedTimes)
        return merged.Names;
    std::map<std::string, std::string> names;
    for (const std::string& folder : folders)
        for (const std::string& name : FListings[folder].Declared)
            names.try_emplace(IdentKey(name), name);
    auto list = std::make_shared<std::vector<std::string>>();
    for (auto& [key, name] : names)
        list->push_back(std::move(name));
    merged = {std::move(listedTimes), list};
    return list;
}

void TPpuUnitSource::ListFolder(const std::string& folder) {
    const int64_t modified = FolderTime(folder);
    {
        std::lock_guard lock(FMutex);
        if (const auto listed = FListings.find(folder); listed != FListings.end() && listed->second.Modified == modified)
            return;
    }
    TListing listing;
    listing.Modified = modified;
    std::error_code error;
    if (modified >= 0)
        for (auto entry = std::filesystem::directory_iterator(folder, error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const std::filesystem::path& path = entry->path();
            const std::string extension = path.extension().string();
            const bool unitFile = std::ranges::any_of(UnitFileExtensions, [&](std::string_view known) {
                return SameText(extension, known);
            });
            if (unitFile && IsUnitName(path.stem().string()) && !entry->is_directory(error)) {
                listing.Names.push_back(path.stem().string());
                listing.Declared.push_back(DeclaredCase(path, path.stem().string(), SameText(extension, ".ppu")));
            }
        }
    std::lock_guard lock(FMutex);
    FListings[folder] = std::move(listing);
}

bool TPpuUnitSource::Reading(std::string_view unitName) {
    std::lock_guard lock(FMutex);
    return std::ranges::any_of(FWork, [&](const TWork& work) {
        return !work.UnitName.empty() && SameText(work.UnitName, unitName);
    });
}

void TPpuUnitSource::ReadAhead(std::string_view unitName, const std::vector<std::string>& searchPath) {
    if (FUnitPathKnown) {
        const std::string path = Locate(unitName, searchPath);
        // One that no folder has, and one that is read or being read, needs nothing more.
        if (path.empty() || Claim(path, false))
            return;
    }
    ReadBehind(std::string(unitName), searchPath, true);
}

void TPpuUnitSource::ResumeAhead() {
    // Taken and let go, so that a worker that found reading ahead held is waiting by now.
    {
        std::lock_guard lock(FMutex);
    }
    FWorkArrived.notify_all();
}

void TPpuUnitSource::ReadBehind(std::string unitName, std::vector<std::string> searchPath, bool ahead) {
    std::lock_guard lock(FMutex);
    // The editor asks again at every key while a unit is being read; one reading is enough. A request for what
    // waits to be read ahead may need a worker of its own, though.
    const auto listed = std::ranges::find_if(FWork, [&](const TWork& work) {
        return SameText(work.UnitName, unitName) && work.SearchPath == searchPath;
    });
    if (listed != FWork.end()) {
        if (ahead || !std::exchange(listed->Ahead, false) || listed->Taken)
            return;
    } else {
        FWork.push_back({std::move(unitName), std::move(searchPath), false, ahead});
    }
    // Pascal looks a name up from the last unit named backwards, so the first asked for is often the largest, such as
    // Generics.Collections: a request that a small unit answers is not left waiting behind it. The workers live as
    // long as the source. Work ahead of any request starts no second one: nobody waits for it, and what one worker
    // reads, one after another, comes from one arena rather than leaving one more half-free for the session.
    const auto waiting = size_t(std::ranges::count(FWork, false, &TWork::Taken));
    const bool mayStart = !ahead || FWorkers.empty();
    if (mayStart && waiting > FIdleWorkers && FWorkers.size() < std::max<size_t>(1, FOptions.Helpers))
        FWorkers.push_back(std::make_unique<TWorkerThread>("compiled units", [this](TWorkerThread& self) {
            std::unique_lock lock(FMutex);
            for (;;) {
                ++FIdleWorkers;
                auto next = FWork.end();
                FWorkArrived.wait(lock, [&] {
                    // What is read ahead of any request waits while a build runs; requests go on beside it.
                    const bool held = AheadHeld();
                    next = std::ranges::find_if(
                        FWork, [held](const TWork& work) { return !work.Taken && !(held && work.Ahead); });
                    return next != FWork.end() || self.Terminated();
                });
                --FIdleWorkers;
                if (self.Terminated())
                    return;
                next->Taken = true;
                const std::string name = next->UnitName;
                const std::vector<std::string> path = next->SearchPath;
                const bool ahead = next->Ahead;
                lock.unlock();
                bool left = false;
                std::vector<std::string> keptAhead;
                if (name.empty())
                    UnitNames(path);
                else if (ahead && LeftForARequest(name, path))
                    left = true;
                else if (ahead && ReadAheadAside(name, path)) {
                    // What the ahead reader kept waits in the cache folder, unless a request for it came meanwhile.
                    lock.lock();
                    const bool asked = !next->Ahead;
                    lock.unlock();
                    if (asked)
                        Find(name, path);
                } else if (ahead)
                    ReadAheadOf(name, path, keptAhead);
                else
                    Find(name, path);
                if (!keptAhead.empty()) {
                    const std::string target = Locate(name, path);
                    lock.lock();
                    // A request for the unit itself that came meanwhile waits for the notice, and finds it here.
                    if (!next->Ahead)
                        std::erase(keptAhead, target);
                    lock.unlock();
                    ForgetReadAhead(keptAhead);
                }
                lock.lock();
                if (left) {
                    // A request that came meanwhile found this work listed, and waits for its notice.
                    if (!next->Ahead) {
                        next->Taken = false;
                        continue;
                    }
                    FWork.erase(next);
                    continue;
                }
                // Done before the notice, so that whoever it reaches no longer sees the unit as being read.
                FWork.erase(next);
                // The dumps that were read are gone, but the workers' arenas would keep their pages for the life of
                // the IDE: they go back to the system once nothing more waits. Only after a dump: a give-back walks
                // every arena, and a unit read from the cache folder leaves little that the next one does not reuse.
                const size_t dumps = FDumpCount;
                const bool giveBack = FWork.empty() && dumps != FDumpsGivenBack;
                if (giveBack)
                    FDumpsGivenBack = dumps;
                lock.unlock();
                if (giveBack) {
                    GiveBackFreedMemory();
                    ++FGiveBackCount;
                }
                if (name.empty())
                    NotifyUnitNamesListed();
                else
                    NotifyUnitRead(name);
                lock.lock();
            }
        }));
    FWorkArrived.notify_one();
}

}  // namespace ormic::ppu
