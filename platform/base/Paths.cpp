/*
 * Cuts, joins, normalizes and compares paths as text. Apart from a query for the current
 * directory, nothing consults the file system, so a path need not exist and symbolic links are not
 * resolved. NameStart and ExtensionStart give the extracting functions their cutting points;
 * Components gives the resolved list of names on which normalizing and relative paths rest.
 */
#include "base/Paths.h"

#include <unistd.h>

#include <climits>

#include "base/Text.h"

inline namespace tessel {
namespace {

size_t NameStart(std::string_view path) {
    // Without a delimiter the search gives npos, and adding 1 wraps it to 0: the whole path is the
    // name.
    return path.find_last_of("/\\") + 1;
}

size_t ExtensionStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    // A dot before the name belongs to a directory, so "a.b/c" has no extension. A name like
    // ".profile" is all extension and has an empty stem.
    return dot == path.npos || dot < NameStart(path) ? path.size() : dot;
}

TStrings Components(std::string_view path) {
    TStrings components;
    for (auto& name : Split(NativePath(path), "/")) {
        // ".." removes the name before it, but not another "..": "a/../../b" gives "..", "b". At
        // the root of an absolute path it is dropped: "/../a" gives "a".
        if (name == ".." && !components.empty() && components.back() != "..")
            components.pop_back();
        else if (!name.empty() && name != "." && !(name == ".." && IsAbsolutePath(path)))
            components.push_back(std::move(name));
    }
    return components;
}

std::string StartDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "/";
}

}  // namespace

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && IsPathDelimiter(path.front());
}

std::string ExtractFilePath(std::string_view path) {
    return NativePath(path.substr(0, NameStart(path)));
}

std::string ExtractFileDir(std::string_view path) {
    return ExcludeTrailingPathDelimiter(ExtractFilePath(path));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ExtractFileStem(std::string_view path) {
    return ExtractFileName(path.substr(0, ExtensionStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    return std::string(path.substr(ExtensionStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    return Concat({path.substr(0, ExtensionStart(path)), extension});
}

bool HasExtension(std::string_view path, std::string_view extension) {
    return SameText(path.substr(ExtensionStart(path)), extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    return path.empty() || IsPathDelimiter(path.back()) ? std::string(path) : Concat({path, "/"});
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    // The last character always stays, so the root "/" does not become empty.
    while (path.size() > 1 && IsPathDelimiter(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    // An empty directory adds no delimiter, which keeps a relative name relative.
    return NativePath(IsAbsolutePath(name) ? name : IncludeTrailingPathDelimiter(directory).append(name));
}

std::string NativePath(std::string_view path) {
    std::string result(path);
    std::ranges::replace(result, '\\', '/');
    return result;
}

std::string StoredPath(std::string_view path) {
    return IsAbsolutePath(path) ? NativePath(path) : ReplaceStr(path, "/", "\\");
}

std::string NormalizePath(std::string_view path) {
    if (path.empty())
        return {};
    std::string result = (IsAbsolutePath(path) ? "/" : "") + Join(Components(path), "/");
    // Names can cancel out, as in "a/..".
    if (result.empty())
        result = ".";
    return IsPathDelimiter(path.back()) ? IncludeTrailingPathDelimiter(result) : result;
}

std::string ExpandFileName(std::string_view path, std::string_view baseDirectory) {
    if (path.empty())
        return {};
    const std::string joined = JoinPath(baseDirectory, path);
    // A relative base directory is itself resolved against the current directory.
    return NormalizePath(IsAbsolutePath(joined) ? joined : JoinPath(StartDirectory(), joined));
}

std::string ExtractRelativePath(std::string_view baseDirectory, std::string_view path) {
    if (!IsAbsolutePath(baseDirectory) || !IsAbsolutePath(path))
        return NativePath(path);
    const TStrings from = Components(baseDirectory), to = Components(path);
    const auto [inFrom, inTo] = std::ranges::mismatch(from, to);
    // From "/a/b" to "/a/c/d" the lists part after "a": one ".." for "b", then "c/d". Equal paths
    // give an empty string.
    TStrings way(from.end() - inFrom, "..");
    way.insert(way.end(), inTo, to.end());
    return IsPathDelimiter(path.back()) ? IncludeTrailingPathDelimiter(Join(way, "/")) : Join(way, "/");
}

int CompareFileName(std::string_view a, std::string_view b) {
    // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
    const auto code = [](char c) { return static_cast<unsigned char>(c == '\\' ? '/' : c); };
    for (size_t at = 0; at < a.size() && at < b.size(); ++at)
        if (code(a[at]) != code(b[at]))
            return code(a[at]) < code(b[at]) ? -1 : 1;
    return (a.size() > b.size()) - (a.size() < b.size());
}

bool SameFileName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a == b || CompareFileName(a, b) == 0);
}

bool IsInDirectory(std::string_view path, std::string_view directory) {
    // The closing delimiter keeps "/ab" from counting as inside "/a". A directory counts as inside
    // itself.
    const auto asDirectory = [](std::string_view name) { return IncludeTrailingPathDelimiter(NormalizePath(name)); };
    return !directory.empty() && asDirectory(path).starts_with(asDirectory(directory));
}

}  // namespace tessel
