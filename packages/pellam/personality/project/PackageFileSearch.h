#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellam {

/// Where package files are looked for. What that takes of the IDE (the search path's macros, the files open in it,
/// the system's library path) is read when it is made, on the main thread; `Find` only reads the disk, on any thread.
class TPackageFileSearch {
public:
    explicit TPackageFileSearch(std::string_view searchPath);

    /// The package source or library of that name: as it stands, or along the search path, or on the system's.
    std::string Find(std::string_view package) const;

private:
    bool IsOpen(std::string_view file) const;

    std::string FSearchPath, FLibraryExt, FSystemPath;
    std::vector<std::string> FOpenFiles;
};

/// How a package's source is looked for: made on the main thread, it may look on any.
struct TPackageSourceSearch {
    /// Looked for along the search path, or as they stand, in this order.
    std::vector<std::string> Candidates;
    TPackageFileSearch Files;
    /// Then the names along the folders the user searched before.
    std::vector<std::string> Bare;
    std::string History;
    /// Last, a name in the start-up folder or below, or a full one: pairs of the two.
    std::vector<std::pair<std::string, std::string>> Below;
    std::string Root;

    /// Empty when none was found.
    std::string Find() const;
};

/// The package source or library of that name, looked for at once.
std::string FindPackageFile(std::string_view package, std::string_view searchPath);

}  // namespace pellam
