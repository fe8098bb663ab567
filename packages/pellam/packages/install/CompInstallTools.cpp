/*
 * Supplies the helpers behind the package install dialogs: lookups of personalities, searches
 * along semicolon-separated paths, reading of a package's description, and tests of which units a
 * package holds. They are free functions without shared state. Path functions build on DecodePath,
 * and ShownDescription refines what FindDescription returns.
 */
#include "pellam/packages/install/CompInstallTools.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

// Both lists name the same packages in the same order and differ only in extension, so a change to
// one usually belongs in the other.
constexpr std::string_view SarvikRequires[] = {"rtl.scp",        "Dravel.scp", "tessel.scp",
                                               "tesselbands.scp", "tesselx.scp", "xmlrtl.scp"};
constexpr std::string_view VelmoreRequires[] = {"rtl.qpi",        "Dravel.qpi", "tessel.qpi",
                                                "tesselbands.qpi", "tesselx.qpi", "xmlrtl.qpi"};
// Has to stay in upper case, because FindDescription looks for it in an upper-cased copy of the
// line.
constexpr std::string_view DescriptionDirective = "{$DESCRIPTION '";

bool IsCurrentPersonality(std::string_view personality) {
    const auto services = PersonalityServices();
    return services && services->GetCurrentPersonality() == personality;
}

}  // namespace

std::string_view PersonalityId(TPackagePersonality personality) {
    // Every value other than ppVelmore falls to the Sarvik personality, as it does in
    // RequiredPackages.
    return personality == TPackagePersonality::ppVelmore ? sCppPersonality : sSarvikPersonality;
}

std::span<const std::string_view> RequiredPackages(TPackagePersonality personality) {
    if (personality == TPackagePersonality::ppVelmore)
        return VelmoreRequires;
    return SarvikRequires;
}

std::string ResolveOrvoPath(std::string_view path) {
    return tavrin::ExpandRootMacro(path);
}

TStrings DecodePath(std::string_view path) {
    return path.empty() ? TStrings{} : Split(path, ";");
}

// Any folder in fileName is dropped and only the bare name is looked for, in path order, so the
// first folder that has it wins. For "src/Foo.pas" and the path "a;;b", it tries Foo.pas in a,
// skips the empty entry, then tries b. fullName is written only when the result is true.
bool FindFirstFileNameInPath(std::string_view fileName, std::string_view searchPath, std::string& fullName) {
    const std::string name = ExtractFileName(fileName);
    for (const std::string& folder : DecodePath(searchPath)) {
        if (folder.empty())
            continue;
        if (std::string candidate = JoinPath(folder, name); FileExists(candidate)) {
            fullName = std::move(candidate);
            return true;
        }
    }
    return false;
}

void CheckFileNamesInPath(const TStrings& names, std::string_view searchPath, const TFileNameInPathEvent& found) {
    std::string fullName;
    for (const std::string& name : names)
        if (FindFirstFileNameInPath(name, searchPath, fullName))
            found(name, std::string(searchPath));
}

bool IsCppPersonality() {
    return IsCurrentPersonality(sCppPersonality);
}

bool IsSarvikPersonality() {
    return IsCurrentPersonality(sSarvikPersonality);
}

bool HasPersonality(std::string_view personality) {
    const auto services = PersonalityServices();
    return services && services->PersonalityExists(personality);
}

std::optional<std::string> FindDescription(const TStrings& lines) {
    for (const std::string& line : lines) {
        // The search ignores case, but the text is cut from the original line. For {$DESCRIPTION
        // 'It''s new'} at the start of a line, opening is 0, first is 15 and closing is 24, which
        // gives the 9 characters It''s new.
        const size_t opening = UpperCase(line).find(DescriptionDirective);
        if (opening == std::string::npos)
            continue;
        const size_t first = opening + DescriptionDirective.size();
        // The last quote that the closing brace follows directly, so that doubled quotes stay inside.
        const size_t closing = line.rfind("'}");
        // In {$DESCRIPTION '} the only quote is the opening one: closing is 14 and first is 15, so
        // there is no description. The first line with the directive decides, and later lines are
        // not tried.
        if (closing == std::string::npos || closing < first)
            return std::nullopt;
        return line.substr(first, closing - first);
    }
    return std::nullopt;
}

std::string PascalLibraryPath(std::string_view platform) {
    // Personalities without options or with an empty path add no part, so no stray separator
    // arises. The lists "a;b" and "c" become "a;b;c".
    TStrings parts;
    for (const char* personality : {sSarvikPersonality, sDotNetPersonality})
        if (const auto options = tavrin::GetCompilerEnvOptions(personality))
            if (std::string path = options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, platform); !path.empty())
                parts.push_back(std::move(path));
    // Two lists make one list only with the separator of their entries between them.
    return Join(parts, ";");
}

std::string DefaultUserPackageFile() {
    return ResolveOrvoPath(tavrin::RootMacro() + "/lib/sclusr.spk");
}

}  // namespace pellam

namespace pellam {

bool ListsFileName(const TStrings& projectFiles, std::string_view fileName) {
    // Folders are ignored on both sides: "lib/Foo.pas" counts as listed when the project has
    // "src/Foo.pas".
    const std::string bare = ExtractFileName(fileName);
    return std::ranges::any_of(projectFiles, [&](const std::string& file) { return ExtractFileName(file) == bare; });
}

// Returns the extended path, or nothing when the folder is already in it. For "lib/a;lib/b", the
// folder "lib/b/" gives nothing because trailing delimiters are ignored, while "lib/c/" gives
// "lib/a;lib/b;lib/c".
std::optional<std::string> WithSearchFolder(std::string_view searchPath, std::string_view folder) {
    const std::string wanted = ExcludeTrailingPathDelimiter(folder);
    for (const std::string& entry : DecodePath(searchPath))
        if (SameFileName(ExcludeTrailingPathDelimiter(entry), wanted))
            return std::nullopt;
    return Concat({searchPath, ";", wanted});
}

TStrings WithoutHeldUnits(TStrings files, const TStrings& packageFiles) {
    // Both sides are reduced to module names, so a unit counts as held even if its path differs.
    // files is the function's own copy, and the caller's list stays whole.
    TStrings held;
    for (const std::string& file : packageFiles)
        held.push_back(tavrin::ExtractModuleName(file));
    std::erase_if(files, [&](const std::string& file) {
        return std::ranges::find(held, tavrin::ExtractModuleName(file)) != held.end();
    });
    return files;
}

std::optional<std::string> ShownDescription(const TStrings& lines) {
    auto description = FindDescription(lines);
    // Doubled quotes are folded only now, after the end of the text has been found, so It''s new
    // is shown as It's new. A missing description stays missing rather than becoming empty.
    if (description)
        *description = ReplaceStr(*description, "''", "'");
    return description;
}

std::string InstalledMessage(std::string_view target, const TStrings& components) {
    std::string text = Format("Package %s has been installed.", target);
    // With the components TFoo and TBar the second part ends in "TFoo, TBar."; without components
    // the message is the first sentence alone.
    if (!components.empty())
        text += "\nThe following new component(s) have been registered:\n" + Join(components, ", ") + ".";
    return text;
}

}  // namespace pellam
