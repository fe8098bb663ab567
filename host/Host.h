#pragma once

namespace tavrin {
struct TPackageProfileRequest;
}

namespace host {

/// Starts the IDE, runs it until its main window closes, and shuts it down. Answers the process's exit code.
/// The command line must be set and the application must exist.
int RunIDE();
/// Starts the IDE without showing it, as a process of its own that only loads the requested design packages and
/// writes what they registered into the request's cache file, for the IDE that asked. Answers the exit code: what a
/// package's load threw is written beside the cache, and fails only the whole run when it cannot be written.
int ProfileDesignPackages(const tavrin::TPackageProfileRequest& request);

}  // namespace host
