/*
 * Finds package sources and libraries by name, on disk and, for sources, also among the files open
 * in the IDE. The constructor copies the IDE state it needs, so a file opened later does not count
 * as open. TPackageFileSearch::Find resolves one name, and TPackageSourceSearch::Find tries
 * several names through it before falling back to the folder history and a walk below a root
 * folder. The first hit ends a search, and an empty string means that nothing was found.
 */
#include "pellam/personality/project/PackageFileSearch.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "pellam/Pellam.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

constexpr char PackageSourceExt[] = ".spk", PlatformPackageSourceExt[] = ".spkw";
/// How deep the search for a package's source goes below the start-up folder.
constexpr int SourceSearchDepth = 8;

/// The first of the names in the folder or below, following no link and entering each folder once.
std::string FindBelow(const std::string& root, const std::vector<std::pair<std::string, std::string>>& candidates) {
    std::set<std::string> visited;
    const std::function<std::string(const std::string&, int)> walk = [&](const std::string& folder,
                                                                         int depth) -> std::string {
        // The root has depth 0, so a folder eight levels below it is still searched and one nine
        // levels below is not. Comparing real paths keeps a folder that is reachable under two
        // names from being walked twice.
        if (depth > SourceSearchDepth || !visited.insert(RealPath(folder)).second)
            return {};
        for (const auto& [bare, full] : candidates) {
            // A folder's own names are tried before its subfolders, but the walk goes depth first:
            // a deep hit in the first subfolder wins over a shallow one in the second.
            if (const std::string here = JoinPath(folder, bare); FileExists(here))
                return here;
            // A full name does not depend on the folder, so one that exists ends the search in the
            // root.
            if (!full.empty() && FileExists(full))
                return full;
        }
        for (const TFileInfo& entry : ListDirectory(folder))
            if (entry.IsDirectory && !entry.IsLink && !entry.Name.starts_with("."))
                if (std::string found = walk(JoinPath(folder, entry.Name), depth + 1); !found.empty())
                    return found;
        return {};
    };
    return walk(root, 0);
}

}  // namespace

TPackageFileSearch::TPackageFileSearch(std::string_view searchPath)
    : FSearchPath(ExpandRootMacro(searchPath)),
      FLibraryExt(FileExtension(TOTAFileType::Package, "")),
      FSystemPath(ReplaceStr(GetEnvironmentVariable("LD_LIBRARY_PATH"), ":", ";") + ";" + fnBinDir()) {
    for (TDocModule* module : tavrin::ModuleList())
        FOpenFiles.push_back(module->GetFileName());
}

bool TPackageFileSearch::IsOpen(std::string_view file) const {
    return std::ranges::any_of(FOpenFiles, [&](const std::string& open) { return SameFileName(open, file); });
}

std::string TPackageFileSearch::Find(std::string_view package) const {
    // A name with a folder is settled in this block and never falls through to the search paths.
    // Without an extension, "lib/foo" is tried as it stands, then as "lib/foo.spk", then as
    // "lib/foo" with the library extension.
    if (!ExtractFilePath(package).empty()) {
        std::string file(package);
        if (FileExists(file))
            return file;
        if (ExtractFileExt(file).empty()) {
            if (std::string source = file + PackageSourceExt; FileExists(source) || IsOpen(source))
                return source;
            std::string library = file + FLibraryExt;
            return FileExists(library) ? library : "";
        }
        // The file is not on disk here, so a source counts only when it is open in the IDE, as one
        // not saved yet may be.
        const bool source = HasExtension(file, PackageSourceExt) || HasExtension(file, PlatformPackageSourceExt);
        return source && IsOpen(file) ? file : "";
    }
    // "foo" is tried as "foo.spk" and then as "foo.spkw". A name with the library extension skips
    // the search path and goes on to the system's.
    for (const char* extension : {PackageSourceExt, PlatformPackageSourceExt}) {
        std::string found;
        if (ExtractFileExt(package).empty())
            found = FileSearch(std::string(package) + extension, FSearchPath);
        else if (!SameText(ExtractFileExt(package), FLibraryExt))
            found = FileSearch(package, FSearchPath);
        if (!found.empty())
            return found;
    }
    // A library that is named alone is looked for where the system looks for libraries.
    const std::string library =
        ExtractFileExt(package).empty() ? std::string(package) + FLibraryExt : ChangeFileExt(package, FLibraryExt);
    return FileSearch(library, FSystemPath);
}

std::string TPackageSourceSearch::Find() const {
    for (const std::string& candidate : Candidates)
        if (std::string found = Files.Find(candidate); !found.empty())
            return found;
    for (const std::string& name : Bare)
        if (std::string found = FileSearch(name, History); !found.empty())
            return found;
    return FindBelow(Root, Below);
}

std::string FindPackageFile(std::string_view package, std::string_view searchPath) {
    return TPackageFileSearch(searchPath).Find(package);
}

}  // namespace pellam
