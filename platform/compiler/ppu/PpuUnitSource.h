#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnit.h"
#include "compiler/ppu/PpuUnitStore.h"

namespace ormic::ppu {

struct TPpuSourceOptions {
    /// The unit dumper, looked up in PATH unless it holds a "/".
    std::string Dumper = "ppudump";
    /// The longest that the dumper of one unit may keep its reader waiting; the largest of fpc's own take about 3 s
    /// to dump. Reading what it wrote does not count, however slow the machine, nor a time that this process was
    /// stopped.
    TMilliseconds TimeLimit = std::chrono::seconds(60);
    /// The compiler, asked once for its unit folders, unless they are given.
    std::string Compiler = "fpc";
    std::optional<TStrings> CompilerUnitPath;
    /// The compiler's own sources, where the declarations of its units are shown; looked for beside the compiler
    /// unless given. Empty for none.
    std::optional<std::string> CompilerSources;
    /// How many threads at most help a reading with the units that it refers to, each running its own dumper; 0
    /// reads them one after another. As many units (at least one) that the main thread leaves behind are read side by
    /// side.
    size_t Helpers = 3;
    /// Where each unit's declarations are kept for later sessions, in a compact form of our own, under the unit
    /// file's path, time and size; empty keeps none. Only a unit that was read whole is kept; one whose kept form does
    /// not read whole, or whose referenced units were rebuilt since, is dropped and dumped again. The compiler's unit
    /// folders and the place of its sources are kept there too, under the compiler file's path, time and size.
    std::string CacheFolder;
    /// The program that reads a unit ahead of any request in a process of its own (`ppustore`) and keeps it in the
    /// cache folder, so that neither the dump nor the declarations read from it take this process's memory: the
    /// request that comes reads the kept form in a few milliseconds. Empty, or without a cache folder, or when it
    /// cannot be started, this process reads ahead itself.
    std::string AheadReader;
    /// Whether a build's compiler runs now. Reading ahead of any request does not start meanwhile, and the ahead
    /// reader that runs is stopped, so that neither takes the processors from the build; both go on at
    /// `ResumeAhead`. A request goes first all the same, also for the unit that the stopped reader reads. Asked on the
    /// workers, under the source's lock; null holds nothing.
    std::function<bool()> HoldAhead;
};

/// The compiler's unit folders as its configuration sets them, in its order of search; none when it cannot be run.
TStrings AskCompilerUnitPath(const std::string& compiler);

/// Where the compiled units' declarations and what the compiler said of itself are kept between sessions.
std::string CompiledUnitsCacheFolder();

/// The version that the compiler gives (3.2.2), or empty when it cannot be run. With a cache folder it is asked once
/// for each compiler file, time and size, and kept there for later sessions.
std::string CompilerVersion(const std::string& compiler, const std::string& cacheFolder = {});

/// The source tree that the compiler's packages install for its version ("share/fpcsrc/3.2.2" under its prefix),
/// or empty. The version is kept in the cache folder, as CompilerVersion keeps it.
std::string FindCompilerSources(const std::string& compiler, const std::string& cacheFolder = {});

/// What a compiler tells of itself.
struct TCompilerFacts {
    TStrings UnitPath;
    std::string Sources;
};
/// The compiler's unit folders and the place of its sources, read from the cache folder where they were kept for the
/// same compiler file, else asked of it (two runs) and kept there; with no cache folder, or where either is given,
/// nothing is kept. Not on the main thread.
TCompilerFacts AskCompilerFacts(const std::string& compiler, const std::string& cacheFolder,
                                const std::optional<TStrings>& unitPath = {},
                                const std::optional<std::string>& sources = {});

/// The files of the compiler's source trees ("rtl", "packages/fcl-base") by name in lower case, each tree listed once.
using TSourceTreeFiles = std::map<std::string, std::unordered_multimap<std::string, std::string>>;

/// The file of a name (without a folder) that a unit of one of the compiler's own unit folders names, in the tree of
/// the compiler's sources that the folder's units come from: of several files of the name, the one for the units'
/// target, as the compiler takes it. `files` keeps the trees listed so far; the caller guards it. Empty where the
/// tree holds none.
std::string FindInCompilerSources(const std::string& sources, const std::string& unitFolder,
                                  const std::string& fileName, TSourceTreeFiles& files);

/// Compiled units, read from their ".ppu" files through the unit dumper. Each file is read once for as long as its
/// device, inode, time and size stay the same; a request for a unit that is being read waits for that reading, so
/// the dumper runs once however many ask. A unit's references to the types of other units are named by reading
/// those units too. On the main thread Find never waits: it answers what is ready and reads the rest behind, with a
/// notice when it is done. The unit names of each folder are listed once for as long as the folder stays the same.
class TPpuUnitSource final : public insight::ICompiledUnitSource {
public:
    explicit TPpuUnitSource(TPpuSourceOptions options = {});
    ~TPpuUnitSource() override;

    std::shared_ptr<const insight::TCodeUnit> Find(std::string_view unitName,
                                                   const std::vector<std::string>& searchPath) override;
    /// Units compiled (".ppu") or as source (".pas", ".pp", ".p").
    std::shared_ptr<const std::vector<std::string>> UnitNames(const std::vector<std::string>& searchPath) override;
    bool Reading(std::string_view unitName) override;
    /// Only a unit that would need the dumper is read ahead. One that an earlier session kept is left to the request
    /// that needs it, which reads it in a few milliseconds: holding it meanwhile would cost a megabyte or more of a
    /// unit that may never be asked for.
    void ReadAhead(std::string_view unitName, const std::vector<std::string>& searchPath) override;
    /// Off the main thread: reads the unit now as reading ahead does, in this process, one dump at a time, and
    /// keeps it and the units that it refers to in the cache folder. Whether the unit is kept there now.
    bool KeepAhead(std::string_view unitName, const std::vector<std::string>& searchPath);
    /// The file that Find reads for the unit, or empty.
    std::string Locate(std::string_view unitName, const std::vector<std::string>& searchPath);
    /// The build that `HoldAhead` answered for has ended: what waits to be read ahead goes on. Any thread.
    void ResumeAhead();
    /// How often a unit has been dumped (its two forms, each by a dumper of its own, count once).
    size_t DumpCount() const { return FDumpCount; }
    /// How often the workers gave the system back what the units that they dumped left free.
    size_t GiveBackCount() const { return FGiveBackCount; }

private:
    struct TFileId {
        uint64_t Device = 0, Inode = 0;
        auto operator<=>(const TFileId&) const = default;
    };
    struct TEntry {
        int64_t Modified = 0, Size = 0;
        std::shared_future<std::shared_ptr<const TPpuTypeNames>> Names;
        std::shared_future<std::shared_ptr<const insight::TCodeUnit>> Unit;
        /// Asked for by a request, not only read ahead of one: it stays in memory. Guarded by FMutex.
        bool Requested = false;
    };
    struct TClaim {
        std::shared_ptr<TEntry> Entry;
        /// Set when the caller has to read the file and keep these promises.
        std::unique_ptr<std::promise<std::shared_ptr<const TPpuTypeNames>>> Names;
        std::unique_ptr<std::promise<std::shared_ptr<const insight::TCodeUnit>>> Unit;
    };

    /// The compiler's unit folders and sources, asked of it once, or read from the cache folder where they were kept
    /// for the same compiler file.
    const TCompilerFacts& CompilerFacts();
    const TStrings& CompilerUnitPath();
    TStrings Folders(const std::vector<std::string>& searchPath);
    std::optional<TClaim> Claim(const std::string& path, bool mayCreate);
    void ReadClaimed(const std::string& path, TClaim& claim, const std::vector<std::string>& searchPath);
    /// The unit's entry, read first when this call claims it; null when no file of the unit is found.
    std::shared_ptr<TEntry> ReadEntry(std::string_view unitName, const std::vector<std::string>& searchPath);
    /// Runs the dumper on the file and hands its text to the reader as it comes.
    void Dump(const std::string& path, TPpuUnitReader& reader);
    /// The file that keeps that unit file's declarations as it is now, in our own form; empty without a cache folder.
    std::string StoredUnitOf(const std::string& path, int64_t modified, int64_t size) const;
    /// Whether the unit is kept from an earlier session, and not read in this one yet, so that reading it ahead can
    /// wait for a request.
    bool LeftForARequest(std::string_view unitName, const std::vector<std::string>& searchPath);
    /// The unit kept in that file, if it is there, whole, and still holds; a file that does not is removed.
    static std::optional<TStoredUnit> ReadStored(const std::string& file);
    std::shared_ptr<const TPpuTypeNames> NamesOf(const std::string& unitName,
                                                 const std::vector<std::string>& searchPath);
    /// Reads the unit for work ahead of any request, and gives the unit files that it read and kept in the cache
    /// folder, itself and those it refers to.
    void ReadAheadOf(const std::string& unitName, const std::vector<std::string>& searchPath,
                     std::vector<std::string>& kept);
    /// Has the ahead reader read the unit into the cache folder and waits for it; false when it cannot be started.
    bool ReadAheadAside(const std::string& unitName, const std::vector<std::string>& searchPath);
    /// Marks the entry of the file as asked for, so that it stays in memory.
    void MarkRequested(const std::string& path);
    /// Lets go of the units read ahead of any request that were kept in the cache folder and that no request asked
    /// for meanwhile: the request that comes reads them from there in a few milliseconds.
    void ForgetReadAhead(const std::vector<std::string>& paths);
    /// Reads the names of the units, side by side on as many helpers as are free (one after another when reading
    /// ahead), and returns once all are known.
    void ReadNamesOf(const std::vector<std::string>& units, const std::vector<std::string>& searchPath);
    /// Leaves the work to the worker; an empty unit name lists the names of the folders. Work `ahead` of any request
    /// may be left for one (`LeftForARequest`); a request for it that comes meanwhile has it done after all.
    void ReadBehind(std::string unitName, std::vector<std::string> searchPath, bool ahead = false);
    /// Whether reading ahead waits for a build now. Under FMutex.
    bool AheadHeld() const { return FOptions.HoldAhead && FOptions.HoldAhead(); }
    /// The names of the folders, null when one was never listed or, when `current`, has changed since.
    std::shared_ptr<const std::vector<std::string>> ListedNames(const TStrings& folders, bool current);
    void ListFolder(const std::string& folder);
    /// The source of one of the compiler's own units, by the name that the unit gives it.
    std::string FindCompilerSource(const std::string& ppuFile, const std::string& fileName);

    const TPpuSourceOptions FOptions;
    std::once_flag FFactsAsked;
    TCompilerFacts FFacts;
    std::once_flag FUnitPathAsked;
    TStrings FCompilerUnitPath;
    std::atomic<bool> FUnitPathKnown;
    std::once_flag FSourcesAsked;
    std::string FCompilerSources;
    std::mutex FSourceMutex;
    /// The files of each part of the compiler's sources by their lower-case names, gathered when first needed.
    TSourceTreeFiles FSourceFiles;
    std::atomic<size_t> FDumpCount = 0;
    /// The helpers of ReadNamesOf that run, of all readings together.
    std::atomic<size_t> FHelpersRunning = 0;
    /// Set by the destructor: dumps in progress give up.
    std::atomic<bool> FClosing = false;

    std::mutex FMutex;
    /// The unit files that the ahead reader reads meanwhile: a request for one of them waits for it, then reads what
    /// it kept, rather than dumping the unit a second time.
    std::set<std::string> FReadAside;
    /// Those of them that a request waits for: their reader is not held for a build.
    std::multiset<std::string> FReadAsideAsked;
    std::condition_variable FReadAsideDone;
    std::map<TFileId, std::shared_ptr<TEntry>> FEntries;
    std::unordered_map<std::string, TFileId> FPaths;

    struct TListing {
        /// The folder's time when it was listed; -1 for a folder that is not there.
        int64_t Modified = -1;
        /// As the files are named, which is how they are found.
        TStrings Names;
        /// As the files declare them, in the order of Names: what the user is offered.
        TStrings Declared;
    };
    std::map<std::string, TListing> FListings;
    struct TMergedNames {
        /// The times of the listings that the names were merged from.
        std::vector<int64_t> Times;
        std::shared_ptr<const std::vector<std::string>> Names;
    };
    std::map<TStrings, TMergedNames> FMerged;

    struct TWork {
        /// Empty to list the names of the folders.
        std::string UnitName;
        std::vector<std::string> SearchPath;
        /// Set once a worker has taken it; it stays listed until that worker is done, for Reading to see.
        bool Taken = false;
        /// Read ahead of any request; cleared when one asks for the same.
        bool Ahead = false;
    };
    std::condition_variable FWorkArrived;
    std::list<TWork> FWork;
    /// Started as work arrives while all are busy, up to the helpers' count, so that a unit that takes long to read
    /// holds back none of those asked for after it.
    std::vector<std::unique_ptr<TWorkerThread>> FWorkers;
    size_t FIdleWorkers = 0;
    /// The dump count when the workers last gave memory back.
    size_t FDumpsGivenBack = 0;
    std::atomic<size_t> FGiveBackCount = 0;
};

}  // namespace ormic::ppu
