#include "form-designer/DesignEnvironment.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "design-runtime/DesignAbi.h"
#include "form-designer/DesignClasses.h"
#include "form-designer/DesignNotify.h"

namespace designer {
namespace {

/// The files of a folder that a build reads, with their sizes and times.
void AddFolder(std::string& key, const std::string& folder) {
    key += folder + "\n";
    for (const auto& file : ListDirectory(folder))
        if (file.IsRegular)
            key += Format("%s %d %d\n", file.Name, file.Size, static_cast<int64_t>(file.Modified));
}

/// The folder of a library of these units: the key of what goes into it. A library kept by an IDE that speaks
/// another version of the design interface is not this one's, though its sources may look the same.
std::string FolderOf(const std::string& cacheDirectory, const TDesignLibraryMaker& maker,
                     const std::vector<TDesignUnit>& units) {
    std::string key = Format("design interface %d\n", design::abi::Version) + maker.Source(units);
    AddFolder(key, JoinPath(JoinPath(InstallDirectory(), "lib"), "tessel"));
    for (const auto& unit : units)
        AddFolder(key, unit.Directory);
    return JoinPath(cacheDirectory, Format("library-%.16x", static_cast<uint64_t>(std::hash<std::string>{}(key))));
}

/// The note in a library's folder of the units that the library was made of, one a line.
constexpr char UnitsNote[] = "made-of.txt";
/// What a library's folder is renamed to before it is deleted, so that one that a session ending midway left half
/// deleted is never taken for a library's.
constexpr char PrunedPrefix[] = "pruned-";

std::string UnitsNoteText(const std::vector<TDesignUnit>& units) {
    std::string text;
    for (const auto& unit : units)
        text += Format("%s\t%s\t%d\t%s\n", unit.Name, unit.Directory, unit.Registers ? 1 : 0, unit.Package);
    return text;
}

/// Notes in the folder what its library is made of, so that a later session finds it pruned once nothing can load it
/// any more, whether its build succeeded, failed or outlived its session. A note that cannot be written is left to
/// the library's use, which notes it again.
void NoteUnits(const std::string& folder, const std::vector<TDesignUnit>& units) {
    try {
        if (const std::string note = JoinPath(folder, UnitsNote), text = UnitsNoteText(units); !FileHolds(note, text))
            WriteFile(note, text);
    } catch (const EOSError&) {
    }
}

/// Nothing where the folder has no note, or one that cannot be read.
std::optional<std::vector<TDesignUnit>> ReadUnitsNote(const std::string& folder) {
    const std::string note = JoinPath(folder, UnitsNote);
    if (!FileExists(note))
        return {};
    std::vector<TDesignUnit> units;
    try {
        for (const auto& line : SplitLines(ReadFile(note))) {
            if (line.empty())
                continue;
            const TStrings fields = Split(line, "\t");
            if (fields.size() != 4)
                return {};
            units.push_back(
                {.Name = fields[0], .Directory = fields[1], .Registers = fields[2] == "1", .Package = fields[3]});
        }
    } catch (const EOSError&) {
        return {};
    }
    return units;
}

/// The classes of a new library are read on the thread that described them, and kept as the library takes over.
std::function<void()> ReadClasses(const std::string& libraryPath, const std::string& description) {
    Ref<IDesignClasses> classes = New<TDesignClasses>(description);
    return [libraryPath, classes = std::move(classes)] { KeepClassesOfLibrary(libraryPath, classes); };
}

}  // namespace

TDesignEnvironment::TDesignEnvironment(std::string cacheDirectory, std::vector<TDesignUnit> units,
                                       TDesignLibraryMaker maker)
    : FCacheDirectory(std::move(cacheDirectory)),
      FUnits(std::move(units)),
      FMaker(std::move(maker)),
      FRuntime(JoinPath(FCacheDirectory, "descriptions")) {}

std::string TDesignEnvironment::LibraryFolder(const std::vector<TDesignUnit>& units) const {
    return FolderOf(FCacheDirectory, FMaker, units);
}

std::string TDesignEnvironment::KeptLibrary(const std::string& folder) {
    const auto kept = ListDirectory(folder, "libdesign-*.so");
    return kept.empty() ? std::string() : JoinPath(folder, kept.back().Name);
}

void TDesignEnvironment::UseKept(const std::string& path) {
    // Counted as a build, whose end Finished announces.
    ++FBuilds;
    FRuntime.UseWhenDescribed(path, [this](const std::string& error) {
        if (error.empty())
            return Finished({});
        // A damaged or outdated copy is built anew.
        --FBuilds;
        Build(LibraryFolder(FUnits));
    }, &ReadClasses);
}

void TDesignEnvironment::Start() {
    if (FRuntime.Loaded() || FBuilds > 0 || FStarting)
        return;
    // Without a library kept from before, the first form that opens builds it.
    if (const std::string kept = KeptLibrary(LibraryFolder(FUnits)); !kept.empty())
        StartKept(kept);
}

void TDesignEnvironment::StartKept(const std::string& kept) {
    FFolderUnits[ExtractFileDir(kept)] = FUnits;
    // Loading is quick but runs the packages' start-up: after what the caller does now.
    FStarting = true;
    Post(this, [this, kept] {
        FStarting = false;
        if (FRuntime.Loaded() || FBuilds > 0)
            return;
        UseKept(kept);
    });
}

void TDesignEnvironment::Require() {
    if (FRuntime.Loaded() || FBuilds > 0 || FStarting)
        return;
    if (FHolds > 0) {
        FRequired = true;
        return;
    }
    // The folder's key lists the files that go into the library: made once for both ways on.
    const std::string folder = LibraryFolder(FUnits);
    if (const std::string kept = KeptLibrary(folder); !kept.empty())
        return StartKept(kept);
    Build(folder);
}

void TDesignEnvironment::SetUnits(std::vector<TDesignUnit> units) {
    FUnits = std::move(units);
    // With no library in use or on its way, a change of packages compiles and loads nothing yet: the first form
    // loads the library kept for the units as they are then, or builds it.
    if (!FRuntime.Loaded() && FBuilds == 0 && !FStarting)
        return;
    if (FHolds > 0) {
        FUnitsChanged = true;
        return;
    }
    Build(LibraryFolder(FUnits));
}

void TDesignEnvironment::Hold() {
    ++FHolds;
}

void TDesignEnvironment::Resume() {
    if (FHolds == 0 || --FHolds > 0)
        return;
    if (std::exchange(FUnitsChanged, false))
        Build(LibraryFolder(FUnits));
    else if (std::exchange(FRequired, false))
        Require();
}

void TDesignEnvironment::Build(const std::string& folder) {
    // Packages that load or are rebuilt one after another each change the units: fpc runs once for all of them.
    if (!FBuilding.empty()) {
        FBuildAsked = FBuildAsked || folder != FBuilding;
        return;
    }
    ForceDirectories(folder);
    FFolderUnits[folder] = FUnits;
    FBuilding = folder;
    ++FBuilds;
    auto build = [make = FMaker.Build, folder, units = FUnits](const std::function<bool()>& stopped) {
        // Noted only once the build has let go of the folder: a note beside a build that has not taken the folder's
        // lock yet would let another IDE's pruning remove the folder under it.
        try {
            std::string library = make(folder, units, stopped);
            NoteUnits(folder, units);
            return library;
        } catch (...) {
            NoteUnits(folder, units);
            throw;
        }
    };
    FRuntime.RebuildInBackground(
        std::move(build), [this](const std::string& error) { BuildEnded(error); }, &ReadClasses);
    BuildStarted.Send();
}

void TDesignEnvironment::BuildEnded(const std::string& error) {
    const std::string built = std::exchange(FBuilding, {});
    // Before Finished tells, so that a form waiting for a library goes on waiting for this one.
    if (std::exchange(FBuildAsked, false) && !design::LibraryBuildsStopped())
        if (const std::string folder = LibraryFolder(FUnits); folder != built)
            Build(folder);
    Finished(error);
}

void TDesignEnvironment::Finished(const std::string& error) {
    --FBuilds;
    FError = error;
    // The library is usable without the packages that failed to register; the user hears which.
    if (error.empty() && FRuntime.Loaded() && !FRuntime.Library().RegisterFailures().empty())
        Guarded([&] {
            throw Exception(Format("These design packages could not register their components:\n%s",
                                   FRuntime.Library().RegisterFailures()));
        });
    if (error.empty() && FRuntime.Loaded()) {
        LibraryReplaced.Send();
        PruneKept();
    }
    // The palette and the inspector refill from the classes of the library now in use.
    if (error.empty() && FRuntime.Loaded())
        if (auto classes = Classes())
            Notify([&](IDesignNotification& n) { n.ClassesChanged(classes); });
    Loaded.Send(error);
}

void TDesignEnvironment::WhenReady(const TObject* receiver, std::function<void(bool ready)> ready) {
    if (FRuntime.Loaded())
        return ready(true);
    Require();
    // Either a build ends, or the kept library loads (a failed load goes on to a build, announced as well).
    auto handler = std::make_shared<TEventBase::THandlerId>();
    *handler = Loaded.Add(receiver, [this, handler, ready = std::move(ready)](const std::string&) {
        // A build of the units as they are now follows the one that ended, loaded or not: its library is the one.
        if (Loading())
            return;
        Loaded.Remove(*handler);
        ready(FRuntime.Loaded());
    });
}

void TDesignEnvironment::AfterLoading(const TObject* receiver, std::function<void()> then) {
    if (!Loading())
        return then();
    auto handler = std::make_shared<TEventBase::THandlerId>();
    *handler = Loaded.Add(receiver, [this, handler, then = std::move(then)](const std::string&) {
        // A build of the units as they are now follows the one that ended.
        if (Loading())
            return;
        Loaded.Remove(*handler);
        then();
    });
}

void TDesignEnvironment::CheckReady() const {
    if (FRuntime.Loaded())
        return;
    // The system ends the session: nothing is designed any more, and nobody is to be asked about it.
    if (design::LibraryBuildsStopped())
        throw EAbort();
    if (FError.empty())
        throw Exception("The design library is not built yet");
    // The builder's own errors say so already.
    throw Exception(StartsText(FError, "The design library")
                        ? FError
                        : Format("The design library could not be built: %s", FError));
}

std::optional<TClassDescription> TDesignEnvironment::KnownClass(std::string_view name) {
    if (FRuntime.Loaded()) {
        const auto* described = Classes()->FindClass(name);
        return described ? std::optional(*described) : std::nullopt;
    }
    // The libraries kept from before, newest first: a class is declared in the same unit in each one that holds it.
    // The description of each is read and parsed when a class is first looked for in it, and an older one only for
    // a class that the newer ones lack.
    ListKept();
    for (auto path = FKeptLibraries.begin(); path != FKeptLibraries.end();) {
        auto classes = ClassesReadOfLibrary(*path);
        if (!classes) {
            auto description = FRuntime.CachedDescription(*path);
            // One that was never described tells nothing.
            if (!description) {
                path = FKeptLibraries.erase(path);
                continue;
            }
            classes = ClassesOfLibrary(*path, [&] { return std::move(*description); });
        }
        if (const auto* described = classes->FindClass(name))
            return *described;
        ++path;
    }
    return std::nullopt;
}

void TDesignEnvironment::ListKept() {
    if (std::exchange(FKeptListed, true))
        return;
    std::vector<std::pair<int64_t, std::string>> kept;
    for (const auto& folder : ListDirectory(FCacheDirectory, "library-*"))
        if (folder.IsDirectory)
            for (const auto& file : ListDirectory(JoinPath(FCacheDirectory, folder.Name), "libdesign-*.so"))
                kept.emplace_back(file.Modified, JoinPath(JoinPath(FCacheDirectory, folder.Name), file.Name));
    std::ranges::sort(kept, std::greater<>());
    for (auto& [modified, path] : kept)
        FKeptLibraries.push_back(std::move(path));
}

std::function<std::function<void()>()> TDesignEnvironment::KnownClassesAhead() {
    if (FRuntime.Loaded())
        return nullptr;
    ListKept();
    // All that are not read, newest first: a class that none of them holds, as a component new to this session,
    // has KnownClass parse every one, and the newest may never have been described. Handed out once: several loads
    // in a row would read the same ones.
    std::vector<std::string> unread;
    for (const std::string& path : FKeptLibraries)
        if (!ClassesReadOfLibrary(path) && std::ranges::find(FKeptAhead, path) == FKeptAhead.end())
            unread.push_back(path);
    if (unread.empty())
        return nullptr;
    FKeptAhead.insert(FKeptAhead.end(), unread.begin(), unread.end());
    return [unread = std::move(unread), cache = FRuntime.DescriptionCache()]() -> std::function<void()> {
        std::vector<std::function<void()>> keep;
        // One that was never described, or is damaged, is left to KnownClass.
        for (const std::string& path : unread)
            if (const auto description = cache.Find(path))
                keep.push_back(ReadClasses(path, *description));
        if (keep.empty())
            return nullptr;
        return [keep = std::move(keep)] {
            for (const auto& classes : keep)
                classes();
        };
    };
}

void TDesignEnvironment::PruneKept() {
    const std::string inUse = FRuntime.Library().Path();
    if (std::ranges::find(FUsedLibraries, inUse) == FUsedLibraries.end())
        FUsedLibraries.push_back(inUse);
    const auto made = FFolderUnits.find(ExtractFileDir(inUse));
    // Each library that the session takes into use prunes again, once the pruning before it has ended, what nothing
    // can load any more, such as the folder of a build that failed meanwhile; the libraries that the session mapped
    // stay, as they are never unmapped. One that comes while a pruning runs leaves it to the next.
    if ((FPruning && !FPruning->Finished()) || made == FFolderUnits.end())
        return;
    FPruning = SharedWorkers().Run(
        "Design library pruning",
        [cache = FCacheDirectory, maker = FMaker, inUseFolder = made->first, units = made->second,
         used = FUsedLibraries, descriptions = FRuntime.DescriptionCache()](const TKeptJob& job) {
            const auto usedHere = [&](const std::string& library) {
                return std::ranges::find(used, library) != used.end();
            };
            const auto deleteLibrary = [&](const std::string& library) {
                descriptions.Remove(library);
                DeleteFile(library);
            };
            const auto mayDelete = [&](const std::string& fileName) {
                return maker.MayDelete && maker.MayDelete(fileName);
            };
            // What cannot be read or deleted is left for the next session.
            try {
                for (const auto& entry : ListDirectory(cache, std::string(PrunedPrefix) + "*"))
                    DeleteTree(JoinPath(cache, entry.Name));
                NoteUnits(inUseFolder, units);
                for (const auto& entry : ListDirectory(cache, "library-*")) {
                    if (job.Terminated())
                        return;
                    const std::string folder = JoinPath(cache, entry.Name);
                    const auto madeOf = entry.IsDirectory ? ReadUnitsNote(folder) : std::nullopt;
                    // Made before such notes were kept, or still being made.
                    if (!madeOf)
                        continue;
                    // Another IDE's build, or this one's next, is writing in it: the folder is left to the build.
                    const auto lock = maker.LockFolder ? maker.LockFolder(folder) : nullptr;
                    if (!lock)
                        continue;
                    const auto libraries = ListDirectory(folder, "libdesign-*.so");
                    if (folder == inUseFolder || FolderOf(cache, maker, *madeOf) == folder) {
                        // Loadable still: only the copies that a library built anew in its place replaced go.
                        const std::string kept = KeptLibrary(folder);
                        for (const auto& library : libraries)
                            if (const std::string path = JoinPath(folder, library.Name);
                                path != kept && !usedHere(path) && mayDelete(library.Name))
                                deleteLibrary(path);
                        continue;
                    }
                    if (std::ranges::any_of(libraries, [&](const auto& library) {
                            return usedHere(JoinPath(folder, library.Name)) || !mayDelete(library.Name);
                        }))
                        continue;
                    for (const auto& library : libraries)
                        descriptions.Remove(JoinPath(folder, library.Name));
                    const std::string pruned = JoinPath(cache, PrunedPrefix + entry.Name);
                    try {
                        RenameFile(folder, pruned);
                    } catch (const EOSError&) {
                        // Another IDE's pruning took it first.
                        continue;
                    }
                    DeleteTree(pruned);
                }
            } catch (const EOSError&) {
            }
        });
}

Ref<IDesignClasses> TDesignEnvironment::Classes() {
    auto& runtime = FRuntime;
    return ClassesOfLibrary(runtime.Library().Path(), [&runtime] { return runtime.Description(); });
}

}  // namespace designer
