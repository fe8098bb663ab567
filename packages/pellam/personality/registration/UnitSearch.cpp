/*
 * Resolves a unit or file name met in a source to a file on disk and opens it. FindModuleSource
 * asks the active project's own list first and otherwise builds a TUnitSearch, which gathers
 * directories and namespace prefixes in its constructor and answers Find from them. Gathering must
 * be over before the first Find, because the directory list is fixed and listings are cached from
 * then on. The cache lives for one call of FindModuleSource.
 */
#include "pellam/personality/registration/UnitSearch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

// The project is asked for the name as written and then, where that is "Foo.pas", for "Foo". Other
// extensions get no second try.
std::string FindInActiveProject(std::string_view name) {
    const auto project = Supports<IProject>(ActiveProjectModule());
    const std::string found = project ? project->GetUnitFileName(name) : "";
    return project && found.empty() && HasExtension(name, ".pas") ? project->GetUnitFileName(ChangeFileExt(name, ""))
                                                                  : found;
}

// The file's own personality goes before the current one. If neither is in the list, the first of
// the list that is installed is taken, and sDefaultPersonality when none is.
std::string PersonalityFor(std::string_view sourceFile) {
    const auto services = PersonalityServices();
    const TStrings pascal{sSarvikPersonality, sDotNetPersonality, sCppPersonality};
    for (const std::string& likely : {services->GetFilePersonality(sourceFile), services->GetCurrentPersonality()})
        if (IndexText(likely, pascal) >= 0)
            return likely;
    const auto installed = std::ranges::find_if(pascal, IsInstalledPersonality);
    return installed == pascal.end() ? sDefaultPersonality : *installed;
}

class TUnitSearch {
public:
    // Directories are searched in the order they are added: the source's, the project's, the
    // project's search paths, then the library's. FDirectories reads FBaseDirectory, so
    // FBaseDirectory has to stay declared before it.
    TUnitSearch(std::string_view sourceFile, const Ref<ICustomProject>& project)
        : FBaseDirectory(project ? project->GetProjectDirectory() : ExtractFileDir(sourceFile)),
          FDirectories{ExtractFileDir(sourceFile), FBaseDirectory} {
        if (project)
            AddProject(project, sourceFile);
        const auto library = GetCompilerEnvOptions(project ? project->GetPersonality() : PersonalityFor(sourceFile));
        if (!library)
            return;
        // The platform is that of the active project, even when the source belongs to another one.
        const auto active = MainProjectGroup().GetActiveProject();
        const std::string platform = active ? active->GetCurrentPlatform() : cLinux64Platform;
        AddPath(library->GetValue(TCompilerEnvOption::LibraryPath, platform));
        AddPath(library->GetValue(TCompilerEnvOption::BrowsingPath, platform));
        AddNamespaces(library->GetValue(TCompilerEnvOption::Namespaces, platform));
    }

    // With the prefix "Vcl", "Forms" is looked up as "Vcl.Forms" and then as "Forms". A name such
    // as "Forms.TForm.Create" is next shortened to "Forms.TForm" and "Forms"; shortened names get
    // no prefix.
    std::string Find(std::string name) const {
        for (const auto& prefix : FNamespaces)
            if (auto found = InPath(Concat({prefix, prefix.ends_with('.') ? "" : ".", name})); !found.empty())
                return found;
        // The name at the cursor may be a unit's followed by one of its members.
        for (;; name = ChangeFileExt(name, ""))
            if (auto found = InPath(name); !found.empty() || ExtractFileExt(name).empty())
                return found;
    }

private:
    void AddProject(const Ref<ICustomProject>& project, std::string_view sourceFile) {
        if (const auto configurations = ConfigurationsOf(project);
            configurations && configurations->GetActiveConfiguration())
            for (const char* option : {"ORMIC_UnitSearchPath", "ORMIC_IncludePath"})
                AddPath(configurations->GetActiveConfiguration()->GetValue(option));
        if (const auto trait = PersonalityServices()->GetFileTrait<IOpenFileAtCursorFileTrait>(
                project->GetPersonality(), sourceFile, TUseDefault::Yes))
            AddPath(trait->GetProjectSearchPath(*project));
        if (TCompilerOptions* options = CompilerOptionsOf(project->GetOptions()))
            AddNamespaces(options->Get(opt::NamespacePrefix));
    }

    // Macros are expanded before the list is split, so one that stands for several directories
    // yields an entry for each.
    void AddPath(std::string_view path) {
        for (const auto& directory : SplitList(ExpandRootMacro(path)))
            FDirectories.push_back(ExpandFileName(directory, FBaseDirectory));
    }

    void AddNamespaces(std::string_view list) { std::ranges::copy(SplitList(list), std::back_inserter(FNamespaces)); }

    // An extension is tried over all directories before the next one: a "Classes.pas" in the last
    // directory wins over a "Classes.pp" in the first.
    std::string InPath(const std::string& name) const {
        if (std::string found = Search(name); !found.empty() || HasExtension(name, ".pas"))
            return found;
        if (std::string found = Search(name + ".pas"); !found.empty())
            return found;
        // The compiler's own units, and many of its users', are named ".pp".
        return HasExtension(name, ".pp") ? "" : Search(name + ".pp");
    }

    /// The file on the path named so in any case. Each directory is listed once for the whole search, however
    /// many prefixes and extensions are tried: the library's folders hold thousands of files.
    std::string Search(const std::string& name) const {
        if (ContainsStr(name, "/"))
            return TranslatedFileSearch(name, Join(FDirectories, ";"));
        if (!FSearched)
            FSearched = SplitList(InjectTranslatedDirectories(Join(FDirectories, ";")));
        for (const auto& directory : *FSearched) {
            if (std::string exact = JoinPath(directory, name); FileExists(exact))
                return exact;
            const TStrings& names = Listing(directory);
            // The listing also holds subdirectories and may be out of date, so the match is
            // checked on disk before it counts.
            if (const int index = IndexText(name, names); index >= 0)
                if (std::string path = JoinPath(directory, names[index]); FileExists(path))
                    return path;
        }
        return {};
    }

    // A directory that can't be read gets an empty or partial list, which is kept and not read
    // again. The returned reference stays valid because map entries don't move when others are
    // added.
    const TStrings& Listing(const std::string& directory) const {
        auto [entry, added] = FListings.try_emplace(directory);
        if (!added)
            return entry->second;
        std::error_code error;
        for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
            entry->second.push_back(it->path().filename().string());
        // Directory iteration has no fixed order. Sorting makes the choice repeatable when names
        // differ only in case: "Utils.pas" is taken before "utils.pas".
        std::ranges::sort(entry->second);
        return entry->second;
    }

    std::string FBaseDirectory;
    TStrings FDirectories, FNamespaces;
    mutable std::optional<TStrings> FSearched;
    mutable std::map<std::string, TStrings, std::less<>> FListings;
};

}  // namespace

std::string FindModuleSource(std::string_view name, std::string_view sourceFile) {
    if (std::string listed = FindInActiveProject(name); !listed.empty())
        return listed;
    // The source may itself be an open project; otherwise FindProject supplies one. A null project
    // leaves the source's directory and the library to search.
    auto project = Supports<ICustomProject>(FindDocModule(sourceFile));
    if (!project)
        project = FindProject(sourceFile, {});
    return ExpandFileName(TUnitSearch(sourceFile, project).Find(NativePath(name)));
}

void OpenModuleFile(std::string_view name, std::string_view sourceFile) {
    const std::string found = name.empty() ? "" : FindModuleSource(name, sourceFile);
    if (found.empty())
        return QuorvelIDE->OpenFile({});
    // Reading a device or a pipe would never end.
    if (const auto info = GetFileInfo(found); info && !info->IsRegular)
        throw Exception(Format("'%s' is an invalid filename", name));
    if (TDocModule* module = OpenProjectFile(found, false))
        module->ShowEditorName(found, true);
}

}  // namespace pellam
