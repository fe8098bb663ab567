#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Threads.h"
#include "design-runtime/DescriptionCache.h"
#include "design-runtime/DesignLibrary.h"

namespace design {

class TDesignRuntime;

/// A designed form, frame or module, open in the design library of the moment. When the library is rebuilt the
/// root moves to the new one; its handle changes then, and so do those of its components.
class TDesignRoot {
public:
    const TDesignLibrary& Library() const { return *FLibrary; }
    THandle Handle() const { return FHandle; }
    const std::string& BaseClass() const { return FBaseClass; }
    void* Host() const { return FHost; }
    /// The binary streams of its ancestor forms, the farthest first; none for a plain form.
    const std::vector<std::string>& Ancestors() const { return FAncestors; }

    /// Where the changes made to the root stand: two equal marks mean that nothing changed it between them. A root
    /// that moved to another library has another mark.
    struct TChangeMark {
        const TDesignLibrary* Library = nullptr;
        uint64_t Changes = 0;
        bool operator==(const TChangeMark&) const = default;
    };
    TChangeMark ChangeMark() const { return {FLibrary.get(), FLibrary->Changes()}; }

    std::string Save() const { return FLibrary->Save(FHandle); }
    /// A state of the root to go back to in this library, never to be stored: see TDesignLibrary::Snapshot.
    std::string Snapshot() const { return FLibrary->Snapshot(FHandle); }
    /// See TDesignLibrary::SaveUnlessWaiting.
    std::optional<std::string> SaveUnlessWaiting() const { return FLibrary->SaveUnlessWaiting(FHandle); }
    std::vector<TDesignComponent> Components() const { return FLibrary->ListComponents(FHandle); }

private:
    friend class TDesignRuntime;
    TDesignRoot(std::shared_ptr<TDesignLibrary> library, THandle handle, std::string baseClass, void* host)
        : FLibrary(std::move(library)), FHandle(handle), FBaseClass(std::move(baseClass)), FHost(host) {}

    std::shared_ptr<TDesignLibrary> FLibrary;
    THandle FHandle;
    std::string FBaseClass;
    void* FHost;
    std::vector<std::string> FAncestors;
    bool FOpen = true;
};

using TDesignRootRef = std::shared_ptr<TDesignRoot>;

/// The system ends the session: the design library builds that run are killed with all they started, and none
/// starts any more, so that the end waits for no compiler. Safe on any thread.
void StopLibraryBuilds();
/// Whether StopLibraryBuilds was called.
bool LibraryBuildsStopped();
/// Whether a build asked for in the background has not yet handed its end to the application's thread.
bool LibraryBuildsRunning();

/// The design library the designer works with, the roots open in it, and the descriptions of libraries.
/// Everything runs on the application's thread.
class TDesignRuntime {
public:
    explicit TDesignRuntime(std::string cacheDirectory) : FCache(std::move(cacheDirectory)) {}

    /// Makes the library at path the one new roots are made in, and moves the open roots to it as form streams.
    /// A root that the new library cannot read stays where it was, and the error names it.
    void Use(const std::string& libraryPath);
    /// What the caller makes of a new library's description, on the thread that described it; what it answers runs
    /// on the application's thread as the library takes over, so that reading the description holds no turn either.
    /// What it throws is the library's error.
    using TPrepare =
        std::function<std::function<void()>(const std::string& libraryPath, const std::string& description)>;
    /// Makes the library at path the one in use as Use does, but its classes are described without holding the
    /// application's thread: the library loads in this turn and, unless the cache holds its description, describes
    /// them on a thread of its own meanwhile; a cached description is read, and prepared, on a thread too, and one
    /// that cannot be prepared is described anew. Once they are described, in a later turn, the open roots move to it
    /// and done gets the error's text, empty when all went well. Without prepare, a cached library takes over at once.
    /// Until then the library before stays the one in use.
    /// Only the library asked for last takes over: one asked for before it (here or by Use) that is described later
    /// is dropped, its prepared classes unused, and done hears nothing failed, the newer being the one that counts.
    /// Not called once the runtime has gone.
    void UseWhenDescribed(const std::string& libraryPath, std::function<void(const std::string& error)> done,
                          TPrepare prepare = {});
    /// Builds a design library and answers the path of its file, on a worker thread; it gives up by throwing once
    /// `stopped` answers true.
    using TLibraryBuild = std::function<std::string(const std::function<bool()>& stopped)>;
    /// Builds on a worker thread and then, on the application's thread, uses the new library and calls done with
    /// the error's text, empty when all went well. A rebuild asked for while one runs follows it. Whatever the build
    /// uses must outlive the runtime.
    void RebuildInBackground(TLibraryBuild build, std::function<void(const std::string& error)> done,
                             TPrepare prepare = {});
    bool Loaded() const { return FLibrary != nullptr; }
    /// Throws EDesignError when no library is loaded.
    const TDesignLibrary& Library() const;

    /// The classes of the library in use, from the cache when it has them.
    std::string Description();
    /// The cached description of a library that need not be loaded, or nothing.
    std::optional<std::string> CachedDescription(const std::string& libraryPath) const {
        return FCache.Find(libraryPath);
    }
    /// The cache of descriptions, to copy for a worker.
    const TDescriptionCache& DescriptionCache() const { return FCache; }

    TDesignRootRef CreateRoot(std::string_view baseClass, std::string_view designClass, void* host);
    TDesignRootRef LoadRoot(std::string_view baseClass, std::string_view stream, void* host);
    /// A root read as the designer reads one: over its ancestor forms' streams, asking about reading errors.
    TDesignRootRef LoadDesign(std::string_view baseClass, std::string_view designClass,
                              std::vector<std::string> ancestors, std::string_view stream, void* host,
                              const TDesignLibrary::TReadError& onError = {},
                              const TDesignLibrary::TRecover& recover = {});
    /// Reads the root anew, in place, from a stream over these ancestors; its handle changes. When that fails the
    /// root stays as it was, and the error is thrown.
    void Reload(TDesignRoot& root, std::vector<std::string> ancestors, std::string_view stream,
                const TDesignLibrary::TReadError& onError = {}, const TDesignLibrary::TRecover& recover = {});
    /// Frees the root with all it holds.
    void Close(TDesignRoot& root);
    size_t OpenRoots() const { return FRoots.size(); }
    /// Where the roots read from now on find the streams of the frames placed on them.
    void SetFrameFinder(TDesignLibrary::TFindFrame finder) { FFindFrame = std::move(finder); }
    const TDesignLibrary::TFindFrame& FrameFinder() const { return FFindFrame; }

private:
    /// Makes the library the one in use, and moves the open roots to it.
    void Take(const std::shared_ptr<TDesignLibrary>& library);
    /// Reads the library's cached description on a worker, prepares it there, and takes the library over in a later
    /// turn; without an entry that prepares, it is described as DescribeAside does.
    void ReadCachedAside(const std::shared_ptr<TDesignLibrary>& library, uint64_t asked,
                         std::function<void(const std::string& error)> done, TPrepare prepare);
    /// Describes the library's classes on its own thread, stores them in the cache, and takes it over then.
    void DescribeAside(const std::shared_ptr<TDesignLibrary>& library, uint64_t asked,
                       std::function<void(const std::string& error)> done, TPrepare prepare);
    /// Takes the library, then tells done how that went.
    void Arrived(const std::shared_ptr<TDesignLibrary>& library,
                 const std::function<void(const std::string& error)>& done);
    TDesignRootRef Adopt(THandle handle, std::string_view baseClass, void* host,
                         std::vector<std::string> ancestors = {});

    TDescriptionCache FCache;
    TDesignLibrary::TFindFrame FFindFrame;
    std::shared_ptr<TDesignLibrary> FLibrary;
    std::vector<std::weak_ptr<TDesignRoot>> FRoots;
    /// Counts the libraries asked for: a description that ends under an older count than this came too late.
    uint64_t FAsked = 0;
    /// What the posted end of a rebuild looks at: the runtime may be gone by then.
    std::shared_ptr<TDesignRuntime*> FSelf = std::make_shared<TDesignRuntime*>(this);
    /// The builds, and the readings of cached descriptions under way. Declared last: waited for before the rest goes.
    std::vector<std::shared_ptr<TWorkerThread>> FBuilds;
    std::vector<std::shared_ptr<TWorkerThread>> FReadings;
};

}  // namespace design
