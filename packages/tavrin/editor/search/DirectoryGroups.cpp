/*
 * Parses and writes lists of directories, and keeps the named groups that "@" references in such
 * lists stand for. A group is stored as one ";"-separated string, in memory as in the settings,
 * and is split only when asked for. Resolving a list splits it and replaces each reference by the
 * directories of its group, following nested references. Changes stay in memory until Save.
 */
#include "tavrin/editor/search/DirectoryGroups.h"

#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

constexpr char Section[] = "Search\\DirectoryLists";
constexpr char Separators[] = ",;\r\n";

// Needs the closing quote as well: a quote without a partner is an ordinary character of the item.
bool IsQuoted(std::string_view text) {
    return (text.starts_with('"') || text.starts_with('\'')) && text.find(text.front(), 1) != text.npos;
}

}  // namespace

TStrings SplitSearchList(std::string_view list) {
    TStrings items;
    while (!(list = TrimView(list)).empty()) {
        // The quoted part is taken off the front of the list first, so its separators don't count.
        // What follows up to the next separator joins the same item: "a,b"c; d gives the items
        // a,bc and d.
        std::string item = IsQuoted(list) ? ExtractQuotedStr(list, list.front()) : "";
        const size_t end = std::min(list.find_first_of(Separators), list.size());
        item += TrimView(list.substr(0, end));
        // Drops the separator too, without going past the end after the last item. Empty items, as
        // in ";;", are skipped below.
        list.remove_prefix(std::min(end + 1, list.size()));
        if (!item.empty())
            items.push_back(std::move(item));
    }
    return items;
}

// Unlike JoinSearchList, this leaves blanks inside an item unquoted. An item that already looks
// quoted is quoted again, so that its quotes survive the splitting.
std::string QuoteSearchItem(std::string_view item) {
    const bool plain = item.find_first_of(Separators) == item.npos && !IsQuoted(item);
    return plain ? std::string(item) : QuotedStr(item, '"');
}

std::string JoinSearchList(const TStrings& items) {
    if (items.size() == 1 && items.front().empty())
        return "\"\"";
    std::string list;
    for (const std::string& item : items) {
        const bool plain = std::ranges::none_of(item, [](char c) {
            // The cast keeps the bytes of non-ASCII characters from being negative where char is
            // signed, which would make them pass for control characters.
            return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',' || c == ';';
        });
        list.append(list.empty() ? "" : ";").append(plain && !IsQuoted(item) ? item : QuotedStr(item, '"'));
    }
    return list;
}

void TDirectoryGroups::Load() {
    FGroups.clear();
    for (const std::string& name : AppIniFile().ReadSection(Section))
        FGroups[name] = AppIniFile().ReadString(Section, name);
}

void TDirectoryGroups::Save() const {
    // Erasing first is what removes deleted groups from the settings, as the loop writes only
    // those that remain.
    AppIniFile().EraseSection(Section);
    for (const auto& [name, content] : FGroups)
        AppIniFile().WriteString(Section, name, content);
}

TStrings TDirectoryGroups::Names() const {
    TStrings names;
    for (const auto& [name, content] : FGroups)
        names.push_back(name);
    return names;
}

bool TDirectoryGroups::IsValidGroup(std::string_view item) const {
    return IsDirectoryGroup(item) && Contains(item.substr(GroupPrefix.size()));
}

TStrings TDirectoryGroups::GetDirectoryList(std::string_view name) const {
    const auto found = FGroups.find(name);
    return found == FGroups.end() || found->second.empty() ? TStrings() : Split(found->second, ";");
}

// The lines "a", "" and "b" are stored as "a;b", but "" and "b" as ";b".
void TDirectoryGroups::SetDirectoryList(std::string_view name, TStrings directories) {
    std::string content;
    for (size_t index = 0; index < directories.size(); ++index) {
        // A blank first line still leaves its place: the next follows a ";", as the lines after the first do.
        if (TrimView(directories[index]).empty())
            continue;
        content.append(index == 0 ? "" : ";").append(directories[index]);
    }
    FGroups[std::string(name)] = std::move(content);
}

TStrings TDirectoryGroups::DirectoriesOf(std::string_view list) const {
    TStrings directories;
    for (const std::string& item : SplitSearchList(list)) {
        // Each reference is resolved on its own: a group that the list names twice gives its
        // directories twice.
        if (IsDirectoryGroup(item))
            Unwind(item, directories, true);
        else
            directories.push_back(item);
    }
    return directories;
}

void TDirectoryGroups::Unwind(std::string_view name, TStrings& directories, bool recurse) const {
    TTextSet seen;
    Unwind(name, directories, recurse ? &seen : nullptr);
}

std::string TDirectoryGroups::Unwind(std::string_view name, bool recurse) const {
    TStrings directories;
    Unwind(name, directories, recurse);
    return JoinSearchList(directories);
}

// Here `seen` also carries the mode: null means that references are copied instead of followed.
void TDirectoryGroups::Unwind(std::string_view name, TStrings& directories, TTextSet* seen) const {
    if (IsDirectoryGroup(name))
        name.remove_prefix(GroupPrefix.size());
    const auto found = FGroups.find(name);
    // A group is marked before its items are read, which ends cycles. If A holds "x;@B" and B
    // holds "y;@A", unwinding A gives x and y, and the second visit to A adds nothing.
    if (found == FGroups.end() || (seen && !seen->insert(std::string(name)).second))
        return;
    for (const std::string& item : SplitSearchList(found->second)) {
        if (seen && IsDirectoryGroup(item))
            Unwind(item, directories, seen);
        else
            directories.push_back(item);
    }
}

TDirectoryGroups& TSearchDirectoryGroups::Groups() {
    if (!FGroups)
        FGroups.emplace().Load();
    return *FGroups;
}

}  // namespace tavrin
