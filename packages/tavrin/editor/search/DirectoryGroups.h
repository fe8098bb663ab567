#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

/// The items of a list of directories or masks, trimmed. Commas, semicolons and line ends separate them, except inside
/// the quotes that an item may stand in.
TStrings SplitSearchList(std::string_view list);
/// The item as such a list has to hold it.
std::string QuoteSearchItem(std::string_view item);
/// The items as one list, ";" between them. An item that holds a blank, a control character, a separator or a double
/// quote stands in double quotes, with its own double quotes doubled; a single empty item is written "".
std::string JoinSearchList(const TStrings& items);

/// Named lists of directories to search. In any list, "@" and a name stand for that group. Names ignore case, as all
/// names in the settings do.
class TDirectoryGroups {
public:
    static constexpr std::string_view GroupPrefix = "@";
    static bool IsDirectoryGroup(std::string_view item) { return item.starts_with(GroupPrefix); }

    /// Drops the changes that were not saved.
    void Load();
    void Save() const;

    TStrings Names() const;
    bool Contains(std::string_view name) const { return FGroups.contains(name); }
    /// Whether the item refers to a group that exists.
    bool IsValidGroup(std::string_view item) const;
    /// As they were set; none for an unknown name.
    TStrings GetDirectoryList(std::string_view name) const;
    /// Leaves out the blank ones, but for the first: in its place the list begins with an empty entry.
    void SetDirectoryList(std::string_view name, TStrings directories);
    void Remove(std::string_view name) { FGroups.erase(std::string(name)); }

    /// The directories of a list, with those of its groups in their places.
    TStrings DirectoriesOf(std::string_view list) const;
    /// Adds the directories of the group (its name with or without the "@") to the list. With `recurse` the groups
    /// that it names give their directories in their places, each group once, so that one may name itself; without,
    /// their references are added as they stand.
    void Unwind(std::string_view name, TStrings& directories, bool recurse) const;
    /// The same directories as one list.
    std::string Unwind(std::string_view name, bool recurse) const;

private:
    void Unwind(std::string_view name, TStrings& directories, TTextSet* seen) const;

    TTextMap<std::string> FGroups;
};

/// The groups that Find in Files searches, as the settings hold them. Offered as `Service<TSearchDirectoryGroups>()`
/// from Find in Files' start to its end; while none is, a list's groups stand for no directories. Main thread only.
class TSearchDirectoryGroups : public virtual IInterface {
public:
    /// Loaded at the first call.
    TDirectoryGroups& Groups();

private:
    std::optional<TDirectoryGroups> FGroups;
};

}  // namespace tavrin
