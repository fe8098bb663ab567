#include "pellam/personality/project/PackageFileSearch.h"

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

}  // namespace

std::string FindPackageFile(std::string_view package, std::string_view searchPath) {
    const std::string libraryExt = FileExtension(TOTAFileType::Package, "");
    const auto isOpen = [](const std::string& file) { return FindDocModule(file) != nullptr; };
    if (!ExtractFilePath(package).empty()) {
        std::string file(package);
        if (FileExists(file))
            return file;
        if (ExtractFileExt(file).empty()) {
            if (std::string source = file + PackageSourceExt; FileExists(source) || isOpen(source))
                return source;
            std::string library = file + libraryExt;
            return FileExists(library) ? library : "";
        }
        const bool source = HasExtension(file, PackageSourceExt) || HasExtension(file, PlatformPackageSourceExt);
        return source && isOpen(file) ? file : "";
    }
    const std::string path = ExpandRootMacro(searchPath);
    for (const char* extension : {PackageSourceExt, PlatformPackageSourceExt}) {
        std::string found;
        if (ExtractFileExt(package).empty())
            found = FileSearch(std::string(package) + extension, path);
        else if (!SameText(ExtractFileExt(package), libraryExt))
            found = FileSearch(package, path);
        if (!found.empty())
            return found;
    }
    // A library that is named alone is looked for where the system looks for libraries.
    const std::string library = ExtractFileExt(package).empty() ? std::string(package) + libraryExt
                                                                : ChangeFileExt(package, libraryExt);
    return FileSearch(library, ReplaceStr(GetEnvironmentVariable("LD_LIBRARY_PATH"), ":", ";") + ";" + fnBinDir());
}

}  // namespace pellam
