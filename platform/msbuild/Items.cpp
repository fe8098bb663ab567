/*
 * Handles items and their escaped text: escaping, metadata, wildcards and removal. Includes stay
 * escaped while they are passed around, so "%2A" is an ordinary star where "*" is a wildcard; they
 * are unescaped when a path is resolved or compared. ExpandWildcards and RemoveMatching both split
 * paths at "/" and leave the comparison to MatchesPath.
 */
#include "msbuild/Items.h"

#include "base/Files.h"
#include "base/Paths.h"

namespace msbuild {
namespace {

using TSegments = std::span<const std::string>;

constexpr std::string_view AnyDirectories = "**";

bool HasWildcard(std::string_view pattern) {
    return pattern.find_first_of("*?") != pattern.npos;
}

TItem Convert(TItem item, std::string (*convert)(std::string_view)) {
    item.Include = convert(item.Include);
    for (auto& [name, value] : item.Metadata)
        value = convert(value);
    return item;
}

bool MatchesSegment(std::string_view name, std::string_view pattern) {
    // In a mask "[" would open a character set, so it is wrapped to stand for itself: "a[1]*"
    // becomes "a[[]1]*".
    return HasWildcard(pattern) ? MatchesMask(name, ReplaceStr(Unescape(pattern), "[", "[[]"))
                                : name == Unescape(pattern);
}

bool MatchesPath(TSegments path, TSegments pattern) {
    if (path.empty() || pattern.empty())
        return path.empty() && pattern.empty();
    if (pattern[0] == AnyDirectories)
        return pattern.size() == 1 || MatchesPath(path, pattern.subspan(1)) || MatchesPath(path.subspan(1), pattern);
    return MatchesSegment(path[0], pattern[0]) && MatchesPath(path.subspan(1), pattern.subspan(1));
}

/// Adds the files, to a depth or without limit if that is negative, as paths from `root`.
void ListFiles(const std::string& root, const std::string& below, int depth, TStrings& files) {
    // `below` is empty or ends with "/", so names can be appended directly. A negative depth only
    // gets more negative and thus never stops the descent.
    for (const TFileInfo& entry : ListDirectory(JoinPath(root, below))) {
        if (!entry.IsDirectory)
            files.push_back(below + entry.Name);
        else if (depth > 0 || (depth < 0 && !entry.IsLink))  // A link could lead in a circle.
            ListFiles(root, below + entry.Name + "/", depth - 1, files);
    }
}

}  // namespace

std::string Escape(std::string_view text) {
    std::string result;
    for (char c : text) {
        // "%" is escaped as well, so that Unescape restores the text: "a;b" becomes "a%3Bb", and
        // "%" becomes "%25".
        if (std::string_view("%;$@*?").find(c) == std::string_view::npos)
            result += c;
        else
            result += "%" + IntToHex(c, 2);
    }
    return result;
}

std::string Unescape(std::string_view text) {
    std::string result;
    for (size_t at = 0; at < text.size(); ++at) {
        // A "%" without two hex digits after it stays as it is. What was decoded is not looked at
        // again: "%2541" gives "%41", not "A".
        if (text[at] == '%' && at + 2 < text.size() && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2])) {
            result += *HexToBytes(text.substr(at + 1, 2));
            at += 2;
        } else {
            result += text[at];
        }
    }
    return result;
}

TItem Escape(TItem item) {
    return Convert(std::move(item), Escape);
}

TItem Unescape(TItem item) {
    return Convert(std::move(item), Unescape);
}

// The built-in names are tried first, so metadata of the same name on the item is not seen.
// Unknown names give an empty text.
std::string GetMetadata(const TItem& item, std::string_view name, std::string_view directory) {
    auto fullPath = [&] { return Escape(ResolvePath(Unescape(item.Include), directory)); };
    if (SameText(name, "Identity"))
        return item.Include;
    if (SameText(name, "Filename"))
        return ExtractFileStem(item.Include);
    if (SameText(name, "Extension"))
        return ExtractFileExt(item.Include);
    if (SameText(name, "RelativeDir"))
        return ExtractFilePath(item.Include);
    if (SameText(name, "FullPath"))
        return fullPath();
    if (SameText(name, "RootDir"))
        return "/";
    // Drops the leading "/", which RootDir supplies: "/p/src/a.c" gives "p/src/".
    if (SameText(name, "Directory"))
        return ExtractFilePath(fullPath()).erase(0, 1);
    auto found = item.Metadata.find(name);
    return found == item.Metadata.end() ? "" : found->second;
}

std::string ResolvePath(std::string_view path, std::string_view directory) {
    // An empty path stays empty instead of turning into the directory itself.
    return path.empty() ? "" : FindPathIgnoringCase(ExpandFileName(path, directory));
}

TItems ExpandWildcards(TItem pattern, std::string_view directory) {
    if (!HasWildcard(pattern.Include))
        return {std::move(pattern)};
    std::string fixed = ExtractFilePath(pattern.Include.substr(0, pattern.Include.find_first_of("*?")));
    TStrings segments = SplitList(pattern.Include.substr(fixed.size()), '/');
    int depth = std::ranges::count(segments, AnyDirectories) ? -1 : static_cast<int>(segments.size()) - 1;

    TStrings files;
    // The "." keeps the path from being empty when the pattern starts with a wildcard, as
    // ResolvePath would answer "" then.
    ListFiles(ResolvePath(Unescape(fixed) + ".", directory), "", depth, files);
    TItems items;
    for (const std::string& file : files)
        if (MatchesPath(Split(file, "/"), segments)) {
            items.push_back({fixed + Escape(file), pattern.Metadata});
            items.back().Metadata["RecursiveDir"] = Escape(ExtractFilePath(file));
        }
    return items;
}

void RemoveMatching(TItems& items, const TItems& patterns, std::string_view directory) {
    if (patterns.empty())
        return;
    std::set<std::string> names;
    std::vector<TStrings> masks;
    for (const TItem& pattern : patterns) {
        // Both sides are compared as full paths. The directory is escaped here so that a "*" in
        // its own name is not taken for a wildcard.
        if (HasWildcard(pattern.Include))
            masks.push_back(Split(ExpandFileName(pattern.Include, Escape(directory)), "/"));
        else
            names.insert(ExpandFileName(Unescape(pattern.Include), directory));
    }
    std::erase_if(items, [&](const TItem& item) {
        std::string path = ExpandFileName(Unescape(item.Include), directory);
        return names.contains(path) ||
               std::ranges::any_of(masks, [&](const TStrings& mask) { return MatchesPath(Split(path, "/"), mask); });
    });
}

TProperties ParseProperties(std::string_view list) {
    TStrings pieces(1);
    bool quoted = false;
    // Quotes are dropped and protect the ";" between them.
    for (char c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }

    TProperties properties;
    std::string* last = nullptr;
    for (std::string_view piece : pieces) {
        // A piece without "=" continues the value before it: "A=1;2;B=3" gives A "1;2" and B "3".
        // One that comes before any property is ignored. The first "=" divides, so a value may
        // contain more of them.
        if (size_t equals = piece.find('='); equals != piece.npos)
            last = &(properties[Trim(piece.substr(0, equals))] = Trim(piece.substr(equals + 1)));
        else if (last && !TrimView(piece).empty())
            *last += ";" + Trim(piece);
    }
    return properties;
}

}  // namespace msbuild
