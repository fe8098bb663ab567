/*
 * Translates file names, directories and semicolon-separated search paths between a spelling with
 * $(NAME) macros, an absolute one and one relative to a base file. The searches and the clean-up
 * of a path expand macros before they ask the disk or compare directories, then fold what they
 * found back into a form fit for storing. Expansion takes a name from the caller's table first,
 * where there is one, and from the environment otherwise. Nothing is kept between calls, so a
 * result follows the environment, the root directory and the disk as they are reported at that
 * moment.
 */
#include "tavrin/services/files/RootMacros.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

constexpr size_t npos = std::string_view::npos;

// These stop a variable whose value names itself.
constexpr int MaxExpansionRounds = 1000;
// The rounds end a value that never grows, such as A set to "$(A)"; the length ends one that does,
// such as A set to "$(A)$(A)", which doubles each time and stops in round 12 rather than 1000.
constexpr size_t MaxExpansionLength = 32 * 1024;

std::string Macro(std::string_view name) {
    return Concat({"$(", name, ")"});
}

struct TReference {
    size_t Start, End;
    std::string Name;
};

// The first ")" after "$(" closes the reference, so names do not nest. One test covers both
// failures: without "$(" the second search starts at npos and finds nothing either.
std::optional<TReference> FindReference(std::string_view text, size_t from = 0) {
    const size_t start = text.find("$(", from);
    const size_t close = text.find(')', start);
    if (close == npos)
        return std::nullopt;
    return TReference{start, close + 1, std::string(text.substr(start + 2, close - start - 2))};
}

/// Macro names ignore case, but of two variables that differ only in case the exact one wins.
std::optional<std::string> FindVariable(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (auto value = FindEnvironmentVariable(name))
        return value;
    for (const std::string& entry : EnvironmentBlock())
        if (SameText(NameOf(entry), name))
            return std::string(ValueOf(entry));
    return std::nullopt;
}

// Counts without overlap. The part must not be empty, or the search would never move on; a macro
// has at least its "$()".
size_t CountOccurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Expands the variable and whatever references its value brings in, one name per round. An unknown
// name becomes %NAME%, which holds no "$(" and so ends the search for it.
std::string ExpandVariable(std::string_view name) {
    std::string text = Macro(name);
    for (int round = 0; round < MaxExpansionRounds; ++round) {
        const auto reference = FindReference(text);
        if (!reference)
            break;
        const std::string macro = Macro(reference->Name);
        const std::string value = FindVariable(reference->Name).value_or('%' + reference->Name + '%');
        // Tested before the replacement, so that a huge text is never built; the macros about to
        // vanish are not subtracted, which makes the sum an upper bound. The first round is
        // exempt: a long plain value comes back whole.
        if (round > 0 && text.size() + CountOccurrences(text, macro) * value.size() > MaxExpansionLength)
            break;
        text = ReplaceStr(text, macro, value);
    }
    return text;
}

/// Where a path that begins with the directory starts in the text. Without drive letters, "/opt/" would otherwise also
/// be found in the middle of "/home/me/opt/".
size_t FindLeadingDirectory(std::string_view text, std::string_view directory, size_t from = 0) {
    for (size_t at = text.find(directory, from); at != npos; at = text.find(directory, at + 1)) {
        const std::string_view before = text.substr(0, at);
        // The word is what stands between the last separator and the match. In "-I/opt/x" it is
        // "-I", a switch joined to its path, and the match counts; in "-I/home/me/opt/x" it is
        // "-I/home/me", whose slash shows that the match lies inside a longer path.
        const std::string_view word = before.substr(before.find_last_of(";=\"' \t\r\n") + 1);
        if (word.empty() || (word.starts_with('-') && !ContainsStr(word, "/")))
            return at;
    }
    return npos;
}

/// "/home/" of "/home/me/a.pas".
std::string TopFolder(std::string_view fileName) {
    const std::string path = NativePath(ExtractFilePath(fileName));
    const size_t end = path.find('/', 1);
    return end == npos ? path : path.substr(0, end + 1);
}

std::string RelativeToFile(std::string_view baseFileName, std::string_view path) {
    if (!IsAbsolutePath(baseFileName) || !IsAbsolutePath(path))
        return std::string(path);
    return ExtractRelativePath(ExtractFilePath(baseFileName), path);
}

/// The path through the macro, if it lies in the macro's directory.
std::optional<std::string> ThroughMacro(std::string_view path, std::string_view name, std::string_view directory) {
    if (!IsAbsolutePath(path) || !IsAbsolutePath(directory) || !IsInDirectory(path, directory))
        return std::nullopt;
    return Macro(name) + '/' + ExtractRelativePath(directory, path);
}

/// A bare name becomes the file of that name beside the base file or in the start directory, if there is one.
std::string LocateBareName(std::string_view baseFileName, std::string name) {
    if (!ExtractFilePath(name).empty())
        return name;
    for (const std::string& candidate : {ExtractFilePath(baseFileName) + name, ExpandFileName(name)})
        if (FileExists(candidate))
            return candidate;
    return name;
}

/// One spelling for all forms of a directory.
std::string CanonicalDirectory(std::string_view directory, std::string_view baseDirectory) {
    const std::string path = JoinPath(ExpandRootMacro(baseDirectory), ExpandRootMacro(StripQuotes(directory)));
    return ExcludeTrailingPathDelimiter(NormalizePath(path));
}

}  // namespace

std::string RootMacro() {
    return Macro(RootMacEnv);
}

// Goes through the text once, copying what lies between references. A value from the table is
// inserted as it is, even if it holds a reference itself, while a variable is expanded to the end.
// A "$(" that is never closed stays in the text.
std::string ExpandRootMacro(std::string_view text, const TNameValueHash* values) {
    std::string result;
    size_t done = 0;
    while (const auto reference = FindReference(text, done)) {
        result += text.substr(done, reference->Start - done);
        const bool inTable = values && values->contains(reference->Name);
        result += inTable ? values->at(reference->Name) : ExpandVariable(reference->Name);
        done = reference->End;
    }
    return result += text.substr(done);
}

std::string CollapseRootMacro(std::string_view text, bool exeRelative) {
    std::string result(text);
    if (exeRelative) {
        const std::string bin = fnBaseExePath();
        // One match is enough here: the first is replaced and the root directory is then not
        // tried.
        if (const size_t at = FindLeadingDirectory(result, bin); at != npos)
            return result.replace(at, bin.size(), Macro(BinMacEnv) + '/');
    }
    // The trailing delimiter keeps a root of "/opt/tav" from matching in "/opt/tav2/x". Each
    // search resumes behind the macro just inserted, so all paths of a list are folded.
    const std::string root = IncludeTrailingPathDelimiter(fnRootDir()), macro = RootMacro() + '/';
    for (size_t at = 0; (at = FindLeadingDirectory(result, root, at)) != npos; at += macro.size())
        result.replace(at, root.size(), macro);
    return result;
}

std::string ExpandRootFileName(std::string_view fileName) {
    return ExpandFileName(ExpandRootMacro(fileName));
}

std::string ExpandRootFileNames(std::string_view fileNames, const TNameValueHash* values) {
    TStrings names = Split(fileNames, ";");
    for (std::string& name : names)
        name = ExpandFileName(ExpandRootMacro(name, values));
    return Combine(names, ";");
}

std::string ExpandEnvironment(std::string_view text) {
    const TStrings pieces = Split(text, "%");
    std::string result = pieces.front();
    // Splitting at "%" puts the names at odd places: "a%B%c" gives a, B, c. An unknown name yields
    // nothing here, unlike in ExpandVariable, and inserted values are not looked through again.
    for (size_t name = 1; name + 1 < pieces.size(); name += 2)
        result += FindVariable(pieces[name]).value_or("") + pieces[name + 1];
    return result;
}

std::string PathSearch(std::string_view fileName, std::string_view searchPath) {
    return FileExists(ExpandRootMacro(fileName)) ? CollapseRootMacro(fileName) : PathSearchOnly(fileName, searchPath);
}

// The first directory with a match wins, and each is tried in both ways before the next, so a file
// spelled in another case beats an exact one further down the path. The exact match keeps the
// macros of the search path; the respelled one comes from the expanded name, so only
// CollapseRootMacro can bring a macro back. Empty if nothing is found.
std::string PathSearchOnly(std::string_view fileName, std::string_view searchPath) {
    for (const std::string& directory : SplitList(searchPath)) {
        const std::string stored = NativePath(Concat({IncludeTrailingPathDelimiter(directory), fileName}));
        const std::string expanded = ExpandRootMacro(stored);
        if (FileExists(expanded))
            return CollapseRootMacro(stored);
        if (const std::string respelled = FindPathIgnoringCase(expanded); FileExists(respelled))
            return CollapseRootMacro(respelled);
    }
    return {};
}

bool IsAbsoluteMacroPath(std::string_view path) {
    return IsAbsolutePath(ExpandRootMacro(StripQuotes(path)));
}

std::string MakeAbsolutePath(std::string_view baseDirectory, std::string_view path) {
    const std::string expanded = NativePath(ExpandRootMacro(path));
    // An empty path is not joined, since it would otherwise turn into the base directory. Quotes
    // are ignored for the test but stay in the result.
    if (path.empty() || IsAbsolutePath(StripQuotes(expanded)))
        return expanded;
    return ExpandFileName(IncludeTrailingPathDelimiter(ExpandRootMacro(baseDirectory)) + expanded);
}

// Compares just the topmost folders: "/home/me/a.pas" and "/home/you/b.pas" share "/home/", while
// a file below "/usr/" does not.
bool CommonBaseDir(std::string_view a, std::string_view b) {
    return SameFileName(TopFolder(a), TopFolder(b));
}

std::string MakeRelativePath(std::string_view baseFileName, std::string_view path, bool expandMacros) {
    if (expandMacros)
        return MakeRelativePath(ExpandRootMacro(baseFileName), ExpandRootMacro(path));
    return CommonBaseDir(baseFileName, path) ? RelativeToFile(baseFileName, path) : std::string(path);
}

// A macro is preferred to a relative path. The root macro excludes the other one: with
// UseRootMacro set, a path outside the root goes straight on to the relative form. If SystemRoot
// is unset, its expansion is "%SystemRoot%", which is not absolute, so nothing is folded.
std::string MakeRelativeDir(std::string_view baseFileName, std::string_view directory, TRelativeForms forms) {
    const std::string path = LocateBareName(baseFileName, NativePath(ExpandRootMacro(directory)));
    std::optional<std::string> folded;
    if (forms.UseRootMacro)
        folded = ThroughMacro(path, RootMacEnv, fnRootDir());
    else if (forms.UseSystemRoot)
        folded = ThroughMacro(path, "SystemRoot", ExpandVariable("SystemRoot"));
    if (folded)
        return *folded;
    if (!forms.Relative || (forms.RequireCommonBase && !CommonBaseDir(baseFileName, path)))
        return path;
    return RelativeToFile(baseFileName, path);
}

std::string MakeRelativeFileNames(std::string_view baseFileName, std::string_view fileNames) {
    TStrings names = Split(fileNames, ";");
    std::erase(names, "");
    for (std::string& name : names)
        name = MakeRelativePath(baseFileName, name);
    return Join(names, ";");
}

// Puts each entry on an indented line of its own: two entries a and b give a line break, "    a;",
// a line break, "    b", and a last break with two blanks. An empty list gives an empty text,
// without those breaks.
std::string MakeRelativeFileNamesText(std::string_view baseFileName, std::string_view fileNames) {
    TStrings lines = SplitList(fileNames);
    for (std::string& line : lines)
        line = "\r\n    " + StoredPath(MakeRelativeDir(baseFileName, line, {.UseSystemRoot = true}));
    return lines.empty() ? std::string() : Join(lines, ";") + "\r\n  ";
}

bool DirInPath(std::string_view path, std::string_view directory, std::string_view baseDirectory) {
    const std::string wanted = CanonicalDirectory(directory, baseDirectory);
    return std::ranges::any_of(SplitOutsideQuotes(path, ';'), [&](const std::string& entry) {
        return SameFileName(CanonicalDirectory(entry, baseDirectory), wanted);
    });
}

std::string CleanUpPath(std::string_view path, std::string_view baseDirectory, TCleanupOptions options) {
    using enum TCleanupOption;
    // RelativeToFile cuts its base back to the last delimiter, so without one here the base
    // directory's own name would be lost.
    const std::string base = IncludeTrailingPathDelimiter(baseDirectory);
    const TRelativeForms forms{.Relative = !options.Has(NoRelative), .UseRootMacro = true};

    std::string result;
    std::set<std::string> seen;
    for (const std::string& entry : SplitOutsideQuotes(path, ';')) {
        // Two forms of each entry: the canonical one serves for comparing and for asking the disk,
        // the converted one for the result.
        const std::string directory = CanonicalDirectory(entry, base);
        std::string converted = MakeRelativeDir(base, IncludeTrailingPathDelimiter(StripQuotes(entry)), forms);
        // The first of several spellings of a directory stays, in its place. With KeepDups the set
        // is not even filled, and entries that convert to nothing pass too.
        if (!options.Has(KeepDups) && (converted.empty() || !seen.insert(directory).second))
            continue;
        if (options.Has(DelNotFound) && !DirectoryExists(FindPathIgnoringCase(directory)))
            continue;

        converted = ExcludeTrailingPathDelimiter(converted);
        // A semicolon inside a directory's name would split the entry at the next reading, hence
        // the quotes.
        if (ContainsStr(converted, ";"))
            converted = '"' + converted + '"';
        // Without ExpandDir, an entry outside the root directory keeps the spelling it came with;
        // the converted form replaces it only where it goes through the root macro.
        result = AppendPath(result, options.Has(ExpandDir) || ContainsStr(converted, RootMacro()) ? converted : entry);
    }
    return result;
}

}  // namespace tavrin
