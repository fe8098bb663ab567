#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/DesignUnit.h"
#include "base/Text.h"

namespace ormic {

using tessel::TDesignUnit;

/// "@Unit@Register$qqrv", the unit's name in lower case but its first letter, "." as "_": the key under which a
/// package's export table holds a unit's registration routine.
std::string RegistrationSymbol(std::string_view unitName);

/// Whether the library of an earlier build, by the name of its file, may be deleted: one of this process's, or of a
/// process that has ended, or named as builds were before they named their process. Another running IDE may be about
/// to load its own, or have it loaded.
bool EarlierBuildMayGo(std::string_view fileName);

/// Links the one design library: the design bridge, Tessel, and the units of every installed design package (Tessel's
/// own palette pages among them, while the standard package is installed), in one Pascal run-time. A loaded library
/// stays mapped for the rest of the session, and a path once opened always gives its first code, so each build gets a
/// name that no earlier build had.
class TDesignLibraryBuilder {
public:
    /// The library's source, its units and the libraries go to `directory`. Builds of one folder from several
    /// processes (two IDEs of one user share the cache) take turns, and each keeps its library.
    explicit TDesignLibraryBuilder(std::string directory) : FDirectory(std::move(directory)) {}

    /// Compiles and links, and answers the new library's path; the libraries of earlier builds are deleted, but for
    /// those of another process that still runs. Throws with fpc's messages when that fails, and keeps the last
    /// library then. `stopped` is asked while fpc runs, and while another process's build of the folder is waited
    /// for: when it answers true, fpc and all it started are killed, and Build throws EAbort.
    std::string Build(std::span<const TDesignUnit> units, const std::function<bool()>& stopped = {});

    /// The Pascal source of the library for these units.
    static std::string LibrarySource(std::span<const TDesignUnit> units);

private:
    std::string FDirectory;
};

/// How many builds of a design library this process has begun, each one run of fpc.
unsigned DesignLibraryBuildsBegun();

/// The build lock of a library's folder, taken without waiting and held while the answer lives, as a build of the
/// folder holds it: null while a build of the folder, in this process or another, holds it, and where the folder is
/// gone or its lock file cannot be made. Whoever deletes a folder or a library in it takes the lock first, so that no
/// build finds its folder gone under it.
std::shared_ptr<void> TryLockDesignLibraryFolder(const std::string& directory);

/// Builds the library of these units in the folder, as a builder of that folder does.
std::string BuildDesignLibrary(const std::string& directory, std::span<const TDesignUnit> units,
                               const std::function<bool()>& stopped);

}  // namespace ormic
