#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/DesignUnit.h"
#include "base/Event.h"
#include "base/Threads.h"
#include "design-runtime/DesignRuntime.h"
#include "plugin-api/DesignIntf.h"

namespace designer {

/// How the design library of a set of units is made. The host fills it in with its compiler.
struct TDesignLibraryMaker {
    /// The library's source for these units: a part of the key that a built library is kept under.
    std::function<std::string(std::span<const TDesignUnit> units)> Source;
    /// Builds the library of these units in the folder, which is the library's own, and answers the path of its file.
    /// Runs on a worker thread, and gives up by throwing once `stopped` answers true.
    std::function<std::string(const std::string& folder, std::span<const TDesignUnit> units,
                              const std::function<bool()>& stopped)>
        Build;
    /// Whether a library in a folder, by the name of its file, may be deleted, as far as the processes that build
    /// them go: another IDE that runs on the same folders may be about to load the one it built, or have it loaded.
    /// Where empty, the kept libraries are never deleted.
    std::function<bool(std::string_view fileName)> MayDelete;
    /// Takes the build lock of a library's folder without waiting, held while the answer lives, as a build of the
    /// folder holds it: null while a build of the folder holds it. Where empty, no folder is pruned.
    std::function<std::shared_ptr<void>(const std::string& folder)> LockFolder;
};

/// The design library of the IDE: built of the installed design packages' units, kept on disk between sessions
/// under a key made of what goes into it (the units, their files and Tessel's), and loaded when the first form
/// needs it, so that a start that designs nothing maps none of it and the first form opens without a build when
/// nothing changed. The members that the IDE's packages call are virtual: they reach the environment through the
/// form designer's library entry. Main thread only.
class TDesignEnvironment : public virtual TObject {
public:
    /// `cacheDirectory` is private to the environment.
    TDesignEnvironment(std::string cacheDirectory, std::vector<TDesignUnit> units, TDesignLibraryMaker maker);

    /// Loads the library kept for these units after what the caller does now; without one, the first form builds it.
    void Start();
    /// The packages changed: builds anew in the background, and the open forms move to the new library. Before any
    /// library is in use or being built, nothing is loaded or built.
    virtual void SetUnits(std::vector<TDesignUnit> units);
    /// The units that the library is built of, or is being built of.
    const std::vector<TDesignUnit>& Units() const { return FUnits; }
    bool Ready() const { return FRuntime.Loaded(); }
    /// A library is being built in the background, or waits for the build before it.
    bool Building() const { return FBuilds > 0; }
    /// A library is being built or about to be loaded: `Loaded` follows.
    bool Loading() const { return FBuilds > 0 || FStarting; }
    /// The libraries kept from before that nothing can load any more have been looked at, and those that could go are
    /// gone.
    bool Pruned() const { return FPruning && FPruning->Finished(); }
    /// The error of the last build that failed, empty while none did.
    const std::string& LastError() const { return FError; }
    /// Makes sure that a library is on its way, without waiting for it: the one kept for these units loads after what
    /// the caller does now, else a build starts. Loaded follows, unless a library is in use already.
    virtual void Require();
    /// Until as many Resume calls, no library is loaded or built, as the units are still changing: the design packages
    /// load one in each turn of the event loop. What was asked for meanwhile follows the last Resume, for the units as
    /// they are then, so that a form opened meanwhile opens with their components. A library in use stays in use.
    virtual void Hold();
    virtual void Resume();
    bool Held() const { return FHolds > 0; }
    /// Calls `ready` once a library is in use: at once when one is, else when the library kept for these units has
    /// loaded or the build under way has ended (one is started when none is), with whether a library is in use then.
    /// Not called once the receiver has died.
    virtual void WhenReady(const TObject* receiver, std::function<void(bool ready)> ready);
    /// Calls `then` once no library is being built or about to be loaded: at once when none is, else when the last
    /// one on its way, of the units as they are then, has ended, whether it loaded or failed. Nothing is started.
    /// Virtual, as WhenReady is, for the packages that reach the environment without linking the designer.
    virtual void AfterLoading(const TObject* receiver, std::function<void()> then);
    /// Throws why no library is in use: the build's error, or a silent abort once the session ends.
    void CheckReady() const;

    design::TDesignRuntime& Runtime() { return FRuntime; }
    /// The classes of the library in use. Throws when none is loaded.
    Ref<IDesignClasses> Classes();
    /// The class as the library in use describes it, else as the newest library kept from before that holds it was
    /// described, without loading any; nothing when none holds it.
    virtual std::optional<TClassDescription> KnownClass(std::string_view name);
    /// While no library is in use: the reads that KnownClass would make, of the libraries kept from before whose
    /// classes are not read yet, for a worker to make ahead. It answers the call that keeps what it read, for the main
    /// thread; null where no description can be read. Null when there is nothing to read.
    virtual std::function<std::function<void()>()> KnownClassesAhead();

    /// The folder that the library for these units is kept in: the key of what goes into it.
    std::string LibraryFolder(const std::vector<TDesignUnit>& units) const;

    /// A build began in the background: a root that waits for a library says so.
    TEvent<> BuildStarted;
    /// The open forms moved to the library now in use: their roots take up the new components and widgets. Sent
    /// before the designers hear of the new classes and before Loaded.
    TEvent<> LibraryReplaced;
    /// After each build or load, with its error or empty.
    TEvent<const std::string&> Loaded;

private:
    /// Builds the library of the units in their folder, as LibraryFolder names it. One build at a time: asked for while
    /// one runs, it joins that build when it is of the same folder, and else follows it, once for all that were asked
    /// meanwhile, of the units as they are then.
    void Build(const std::string& folder);
    /// The build of FBuilding ended: the one asked for meanwhile starts, then Finished tells.
    void BuildEnded(const std::string& error);
    /// The library kept in the units' folder, or empty.
    static std::string KeptLibrary(const std::string& folder);
    /// Loads the library kept from before after what the caller does now.
    void StartKept(const std::string& kept);
    /// Loads it as the library in use, or builds the library anew when it cannot be loaded.
    void UseKept(const std::string& path);
    void Finished(const std::string& error);
    /// Lists FKeptLibraries the first time.
    void ListKept();
    /// Once in a session, when a library has come into use: on a worker, notes the units that the library in use was
    /// made of beside it, and deletes the libraries kept from before whose units are no longer as they were made of,
    /// so that no project or package can load them any more, and the copies beside a kept library that it replaced.
    /// A folder without such a note is left alone, and so is every library that this session used.
    void PruneKept();

    std::string FCacheDirectory;
    std::vector<TDesignUnit> FUnits;
    TDesignLibraryMaker FMaker;
    std::string FError;
    /// Builds started whose end has not come yet.
    int FBuilds = 0;
    /// The folder of the build that runs, empty while none does; whether another build was asked for meanwhile.
    std::string FBuilding;
    bool FBuildAsked = false;
    /// The kept library is about to be loaded.
    bool FStarting = false;
    int FHolds = 0;
    /// What was asked for while the environment was held: a library, or a build of the changed units.
    bool FRequired = false, FUnitsChanged = false;
    /// The libraries kept from before, newest first, as KnownClass listed them.
    std::vector<std::string> FKeptLibraries;
    bool FKeptListed = false;
    /// Those whose classes KnownClassesAhead handed out to be read.
    std::vector<std::string> FKeptAhead;
    /// The units that each library folder of this session was asked to hold, by folder.
    std::map<std::string, std::vector<TDesignUnit>> FFolderUnits;
    /// The libraries that this session used, which a form may still need.
    std::vector<std::string> FUsedLibraries;
    std::unique_ptr<TKeptJob> FPruning;
    design::TDesignRuntime FRuntime;
};

}  // namespace designer
