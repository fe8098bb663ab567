#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace msbuild {

using TProperties = TTextMap<std::string>;

/// Reads `A=1;B="x;y"`. A piece without "=" continues the value before it.
TProperties ParseProperties(std::string_view list);

/// Makes text stand for itself in a project: ";" becomes "%3B", and so on.
std::string Escape(std::string_view text);
std::string Unescape(std::string_view text);

/// An entry of an item list, mostly a file. Its separators are "/".
struct TItem {
    std::string Include;
    TProperties Metadata;
};
using TItems = std::vector<TItem>;

TItem Escape(TItem item);
TItem Unescape(TItem item);

/// Its own metadata, or that which every item has: Identity, FullPath, Filename and the like. All is escaped.
std::string GetMetadata(const TItem& item, std::string_view name, std::string_view directory);

/// The absolute form of a path from a project, as the disk spells it. Empty stays empty.
std::string ResolvePath(std::string_view path, std::string_view directory);

/// The files that an escaped pattern with "*", "?" or "**" finds; without those, the item itself.
TItems ExpandWildcards(TItem pattern, std::string_view directory);
/// Drops the items that one of the patterns names.
void RemoveMatching(TItems& items, const TItems& patterns, std::string_view directory);

}  // namespace msbuild
