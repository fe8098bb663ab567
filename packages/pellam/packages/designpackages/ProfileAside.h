#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Object.h"
#include "base/Text.h"

inline namespace tessel {
class TRegistryIniFile;
class TSettingsStore;
class TWorkerThread;
}

/// What design packages register, learnt in a process of its own: the IDE's program loads them there as the IDE
/// would (`orvo --design-package-profile`, `IDesignPackageProfiler`) and writes the package cache into a file, which
/// the IDE takes into its own. Their libraries, the form designer and what those map never enter the IDE's memory,
/// and the IDE's main thread waits for none of it. Main thread only, but for the process's own side.
namespace pellam {

/// What one run of the process left for the IDE.
struct TProfileAsideResult {
    /// The packages that it wrote an entry of the cache for.
    TStrings Profiled;
    /// Those whose load failed there, with the message of that failure; when the process failed as a whole, all of
    /// them with what it said.
    std::vector<std::pair<std::string, std::string>> Failures;
};

/// Takes what the process wrote (`written`, its settings) below the cache's base key into the cache: the entry of
/// each package that it wrote replaces the one before, so that nothing of an older build stays. `files` are the
/// packages that it was asked for.
TProfileAsideResult TakeProfile(const TSettingsStore& written, TRegistryIniFile& cache, const TStrings& files);

/// One run of the process over some packages. Once it has ended, what it learnt is in the package cache
/// (`tavrin::ComponentPackageCache`), and `done` is called on the main thread; destroyed before, it ends the process
/// and `done` never comes.
class TProfileAside {
public:
    TProfileAside(TStrings files, std::function<void(const TProfileAsideResult&)> done);
    ~TProfileAside();
    TProfileAside(const TProfileAside&) = delete;
    TProfileAside& operator=(const TProfileAside&) = delete;

    /// Whether the program to run is there; without it, packages are learnt by loading them in the IDE.
    static bool Available();

private:
    TObject FReceiver;
    std::unique_ptr<TWorkerThread> FWorker;
};

/// Offers the process's own side, `IDesignPackageProfiler`, while the design packages are registered.
void InitPackageProfiler();
void DonePackageProfiler();

}  // namespace pellam
