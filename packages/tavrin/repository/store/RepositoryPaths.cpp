/*
 * Works out which folder and which XML file hold the user's object repository, and fills them from
 * the installed templates when they are first needed. A folder named in the options wins in both
 * lookups, and then nothing is copied. Otherwise existence is the only test, made separately for
 * the template folder and for the list, so a later change to the shipped files does not reach a
 * copy that is already there.
 */
#include "tavrin/repository/store/RepositoryPaths.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/WritesAside.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

constexpr char RepositoryFile[] = "LinteraRepository.xml";

// The callers take an empty result to mean that no folder is configured.
std::string ConfiguredDir() {
    return IncludeTrailingPathDelimiter(ExpandFileName(ExpandRootMacro(EnvironmentOptions().RepositoryDir.Value())));
}

/// By its contents alone: what is installed may be read-only, and the copy must not be. The copy can be read at
/// once, and reaches the disk aside.
void Seed(std::string_view shipped, std::string_view copy) {
    WriteFileAside(copy, ReadFile(shipped));
}

/// Leaves no half of it behind, which would be taken for the whole next time.
void SeedTemplates(const std::string& directory) {
    const std::string shipped = fnTemplateDir();
    ForceDirectories(directory);
    // With nothing shipped the folder stays, empty, and later calls find it and do not look again.
    if (!DirectoryExists(shipped))
        return;
    TFinally undo([&] { DeleteTree(directory); });
    ScanFiles(shipped, true, [&](const std::string& path, bool isDirectory) {
        const std::string copy = JoinPath(directory, ExtractRelativePath(shipped, path));
        // The list is skipped at any depth, language folders included: ObjectRepositoryFileName
        // copies it to a place beside this folder.
        if (isDirectory)
            ForceDirectories(copy);
        else if (ExtractFileName(path) != RepositoryFile)
            Seed(path, copy);
    });
    undo.Dismiss();
}

}  // namespace

std::string GalleryDir() {
    if (std::string configured = ConfiguredDir(); !configured.empty())
        return configured;
    const std::string directory = fnAppDataDir() + "ObjRepos/";
    if (!DirectoryExists(directory))
        SeedTemplates(directory);
    return directory;
}

std::string ObjectRepositoryFileName() {
    if (const std::string configured = ConfiguredDir(); !configured.empty())
        return configured + RepositoryFile;
    const std::string own = fnAppDataDir() + RepositoryFile;
    if (const std::string shipped = LocalizedFile(fnTemplateDir() + RepositoryFile);
        !GetFileInfo(own) && FileExists(shipped))
        Seed(shipped, own);
    return own;
}

// With LANGDIR set to "de", "/t/a.xml" becomes "/t/de/a.xml" if that file exists. A language
// folder that lacks the file falls through to the name as given.
std::string LocalizedFile(std::string_view fileName) {
    if (const auto directory = LocalizedDirectory(ExtractFileDir(fileName)))
        if (std::string localized = JoinPath(*directory, ExtractFileName(fileName)); FileExists(localized))
            return localized;
    return std::string(fileName);
}

std::optional<std::string> LocalizedDirectory(std::string_view directory) {
    const std::string language = GetEnvironmentVariable("LANGDIR");
    const std::string localized = JoinPath(directory, language);
    // Without the test for an empty language, the directory itself could pass for its own language
    // folder.
    return !language.empty() && DirectoryExists(localized) ? std::optional(localized) : std::nullopt;
}

}  // namespace tavrin
