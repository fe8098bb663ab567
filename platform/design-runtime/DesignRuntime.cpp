#include "design-runtime/DesignRuntime.h"

#include <algorithm>
#include <atomic>

#include "base/DesignHooks.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "design-runtime/CallWatch.h"

namespace design {
namespace {

std::atomic<bool> BuildsStopped{false};
/// Counted on the application's thread: from the request to the call of its end.
int RunningBuilds = 0;

/// The end of a session reaches the runtime through these, once it is loaded.
[[maybe_unused]] const bool HooksFilled = [] {
    TDesignHooks& hooks = DesignHooks();
    hooks.StalledCall = [](char* buffer, size_t size, std::chrono::milliseconds after) noexcept {
        return StalledCall(buffer, size, after);
    };
    hooks.StopLibraryBuilds = &StopLibraryBuilds;
    hooks.LibraryBuildsRunning = &LibraryBuildsRunning;
    return true;
}();

}  // namespace

void StopLibraryBuilds() {
    BuildsStopped = true;
}

bool LibraryBuildsStopped() {
    return BuildsStopped;
}

bool LibraryBuildsRunning() {
    return RunningBuilds > 0;
}

const TDesignLibrary& TDesignRuntime::Library() const {
    if (!FLibrary)
        throw EDesignError("No design library is loaded");
    return *FLibrary;
}

void TDesignRuntime::Use(const std::string& libraryPath) {
    ++FAsked;
    Take(TDesignLibrary::Open(libraryPath));
}

void TDesignRuntime::UseWhenDescribed(const std::string& libraryPath,
                                      std::function<void(const std::string& error)> done, TPrepare prepare) {
    const uint64_t asked = ++FAsked;
    std::shared_ptr<TDesignLibrary> library;
    try {
        library = TDesignLibrary::Open(libraryPath);
    } catch (const std::exception& e) {
        return done(e.what());
    }
    if (prepare && FCache.MayHold(libraryPath))
        return ReadCachedAside(library, asked, std::move(done), std::move(prepare));
    if (!prepare && FCache.Find(libraryPath))
        return Arrived(library, done);
    DescribeAside(library, asked, std::move(done), std::move(prepare));
}

void TDesignRuntime::ReadCachedAside(const std::shared_ptr<TDesignLibrary>& library, uint64_t asked,
                                     std::function<void(const std::string& error)> done, TPrepare prepare) {
    // Reading a cached description and making what the caller makes of it took a turn of its own: both happen on a
    // thread of ours, which touches no Pascal code.
    std::erase_if(FReadings, [](const auto& reading) { return reading->Finished(); });
    std::weak_ptr<TDesignRuntime*> self = FSelf;
    FReadings.push_back(std::make_shared<TWorkerThread>(
        "design description", [cache = FCache, self, asked, library, done = std::move(done),
                               prepare = std::move(prepare)](TWorkerThread&) mutable {
            std::function<void()> prepared;
            bool read = false;
            try {
                if (const auto description = cache.Find(library->Path())) {
                    prepared = prepare(library->Path(), *description);
                    read = true;
                }
            } catch (const std::exception&) {
                // An entry that the caller cannot read is described anew.
            }
            Post(nullptr, [self = std::move(self), asked, library = std::move(library), done = std::move(done),
                           prepare = std::move(prepare), prepared = std::move(prepared), read]() mutable {
                const auto runtime = self.lock();
                if (!runtime)
                    return;
                if ((*runtime)->FAsked != asked)
                    return done({});
                if (!read)
                    return (*runtime)->DescribeAside(library, asked, std::move(done), std::move(prepare));
                if (prepared)
                    prepared();
                (*runtime)->Arrived(library, done);
            });
        }));
}

void TDesignRuntime::DescribeAside(const std::shared_ptr<TDesignLibrary>& library, uint64_t asked,
                                   std::function<void(const std::string& error)> done, TPrepare prepare) {
    // Describing a library's classes takes a good part of its arrival; the forms that wait for it wait on.
    std::weak_ptr<TDesignRuntime*> self = FSelf;
    library->DescribeAside([self, asked, library, done = std::move(done), prepare = std::move(prepare)](
                               std::string description, std::string error) mutable {
        // On the library's thread: what it holds goes on to the application's, and ends there.
        std::function<void()> prepared;
        if (error.empty() && prepare)
            try {
                prepared = prepare(library->Path(), description);
            } catch (const std::exception& e) {
                error = e.what();
            }
        Post(nullptr, [self = std::move(self), asked, library = std::move(library), done = std::move(done),
                       prepared = std::move(prepared), description = std::move(description),
                       error = std::move(error)] {
            const auto runtime = self.lock();
            if (!runtime)
                return;
            // A library asked for since is the one to use: this one would bring back older classes. It goes with
            // this call, and what waited for it goes on with the newer one.
            if ((*runtime)->FAsked != asked)
                return done({});
            if (!error.empty())
                return done(Format("The design library could not describe its classes: %s", error));
            (*runtime)->FCache.Store(library->Path(), description);
            if (prepared)
                prepared();
            (*runtime)->Arrived(library, done);
        });
    });
}

void TDesignRuntime::Arrived(const std::shared_ptr<TDesignLibrary>& library,
                             const std::function<void(const std::string& error)>& done) {
    std::string failure;
    try {
        Take(library);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    done(failure);
}

void TDesignRuntime::Take(const std::shared_ptr<TDesignLibrary>& library) {
    auto previous = std::exchange(FLibrary, library);
    if (!previous)
        return;
    TStrings failures;
    std::erase_if(FRoots, [](const auto& root) { return root.expired(); });
    for (const auto& weak : FRoots) {
        const auto root = weak.lock();
        if (!root || root->FLibrary == library)
            continue;
        try {
            const THandle moved = library->LoadDesign(root->FBaseClass, "", root->FAncestors, root->Save(),
                                                      root->FHost, {}, FFindFrame);
            const auto old = std::exchange(root->FLibrary, library);
            const THandle oldHandle = std::exchange(root->FHandle, moved);
            old->Free(oldHandle);
        } catch (const Exception& e) {
            failures.push_back(e.Message());
        }
    }
    if (!failures.empty())
        throw EDesignError(Format("These forms stay with the design library they were opened in:\n%s",
                                  Join(failures, "\n")));
}

void TDesignRuntime::RebuildInBackground(TLibraryBuild build, std::function<void(const std::string& error)> done,
                                         TPrepare prepare) {
    std::erase_if(FBuilds, [](const auto& build) { return build->Finished(); });
    // One build at a time: the next waits for the one before it, which shares its folder.
    std::shared_ptr<TWorkerThread> before = FBuilds.empty() ? nullptr : FBuilds.back();
    std::weak_ptr<TDesignRuntime*> self = FSelf;
    ++RunningBuilds;
    FBuilds.push_back(std::make_shared<TWorkerThread>(
        "design library", [build = std::move(build), done = std::move(done), prepare = std::move(prepare), before,
                           self](TWorkerThread&) {
            if (before)
                before->WaitFor();
            std::string path, error;
            try {
                // A build that the IDE's own close finds running is waited for, so that the next start has its
                // library; only the end of the session stops one.
                if (LibraryBuildsStopped())
                    throw EAbort("The design library was not built: its build was stopped");
                path = build(LibraryBuildsStopped);
                // Here rather than in the turn that loads it: Tessel's bridge and the libraries of the components,
                // which the first library of a session brings into the process.
                TDesignLibrary::MapNeededLibraries(path);
            } catch (const std::exception& e) {
                error = e.what();
            }
            Post(nullptr, [self, path, error, done, prepare] {
                // The build counts until its end has been told, or the runtime has gone without telling it.
                const std::shared_ptr<void> counted(nullptr, [](void*) { --RunningBuilds; });
                const auto runtime = self.lock();
                if (!runtime)
                    return;
                auto tell = [done, counted](const std::string& failure) {
                    if (done)
                        done(failure);
                };
                if (!error.empty())
                    return tell(error);
                (*runtime)->UseWhenDescribed(path, std::move(tell), prepare);
            });
        }));
}

std::string TDesignRuntime::Description() {
    const auto& library = Library();
    if (auto cached = FCache.Find(library.Path()))
        return *cached;
    std::string description = library.Describe();
    FCache.Store(library.Path(), description);
    return description;
}

TDesignRootRef TDesignRuntime::Adopt(THandle handle, std::string_view baseClass, void* host,
                                     std::vector<std::string> ancestors) {
    TDesignRootRef root(new TDesignRoot(FLibrary, handle, std::string(baseClass), host));
    root->FAncestors = std::move(ancestors);
    std::erase_if(FRoots, [](const auto& weak) { return weak.expired(); });
    FRoots.push_back(root);
    return root;
}

TDesignRootRef TDesignRuntime::CreateRoot(std::string_view baseClass, std::string_view designClass, void* host) {
    return Adopt(Library().CreateRoot(baseClass, designClass, host), baseClass, host);
}

TDesignRootRef TDesignRuntime::LoadRoot(std::string_view baseClass, std::string_view stream, void* host) {
    return Adopt(Library().Load(baseClass, stream, host), baseClass, host);
}

TDesignRootRef TDesignRuntime::LoadDesign(std::string_view baseClass, std::string_view designClass,
                                          std::vector<std::string> ancestors, std::string_view stream, void* host,
                                          const TDesignLibrary::TReadError& onError,
                                          const TDesignLibrary::TRecover& recover) {
    const THandle handle =
        Library().LoadDesign(baseClass, designClass, ancestors, stream, host, onError, FFindFrame, recover);
    return Adopt(handle, baseClass, host, std::move(ancestors));
}

void TDesignRuntime::Reload(TDesignRoot& root, std::vector<std::string> ancestors, std::string_view stream,
                            const TDesignLibrary::TReadError& onError, const TDesignLibrary::TRecover& recover) {
    if (!root.FOpen)
        throw EDesignError("The form is closed");
    const THandle fresh =
        root.FLibrary->LoadDesign(root.FBaseClass, "", ancestors, stream, root.FHost, onError, FFindFrame, recover);
    root.FLibrary->Free(std::exchange(root.FHandle, fresh));
    root.FAncestors = std::move(ancestors);
}

void TDesignRuntime::Close(TDesignRoot& root) {
    if (!root.FOpen)
        return;
    root.FLibrary->Free(root.FHandle);
    root.FOpen = false;
    std::erase_if(FRoots, [&](const auto& weak) {
        const auto held = weak.lock();
        return !held || held.get() == &root;
    });
}

}  // namespace design
