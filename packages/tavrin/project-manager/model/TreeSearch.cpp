/*
 * Turns key presses into a search text and moves the tree's focus to a location that matches it.
 * HandleKeyPress edits the text, then FindNode lists the tree in order, rotates the list to the
 * starting point and takes the first match.
 */
#include "tavrin/project-manager/model/TreeSearch.h"

#include <algorithm>

#include "base/Text.h"

namespace tavrin {
namespace {

constexpr std::chrono::seconds Pause(1);

void ListInTreeOrder(const Ref<IGraphLocation>& location, TGraphLocations& all) {
    all.push_back(location);
    auto check = Supports<ISubSearchCheck>(location);
    // A location that refuses the search is still listed itself; only what lies below it is left
    // out.
    if (location->HasChildren() && (!check || check->SearchSubNodes()))
        for (const auto& child : location->GetChildren())
            ListInTreeOrder(child, all);
}

}  // namespace

bool TTreeControlSearch::Matches(const Ref<IGraphLocation>& location, std::string_view text) {
    auto searchable = Supports<ISearchable>(location);
    return searchable && StartsText(searchable->GetString(), text);
}

Ref<IGraphLocation> TTreeControlSearch::FindNode(std::string_view text, const Ref<IGraphLocation>& start, bool next,
                                                 const Ref<IGraphLocation>& root) {
    TGraphLocations all;
    ListInTreeOrder(root, all);
    // With A, B, C and a start at B, the order is B, C, A, or C, A, B with `next`. A start that is
    // not listed leaves the tree order.
    if (auto from = std::ranges::find(all, start ? start : root); from != all.end())
        std::ranges::rotate(all, from + next);
    auto found = std::ranges::find_if(all, [&](const auto& location) { return Matches(location, text); });
    return found == all.end() ? nullptr : *found;
}

bool TTreeControlSearch::IsSearchKey(TKey key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == vkPeriod || key == vkBack ||
           key == vkSpace;
}

bool TTreeControlSearch::EditSearchString(TKey key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        FSearchString += static_cast<char>(key);
    } else if (key == vkPeriod) {
        if (!FSearchString.empty() && !FSearchString.ends_with('.'))
            FSearchString += '.';
    } else if (key == vkBack) {
        // The last character stays, so Backspace never empties the text.
        if (FSearchString.size() > 1)
            FSearchString.pop_back();
    } else if (key == vkSpace) {
        FSearchString = FLastSearchString;
    } else {
        return false;
    }
    return true;
}

void TTreeControlSearch::HandleKeyPress(TKey key, TClock::time_point now) {
    // The pause is measured from the previous key, not from the first.
    if (now - std::exchange(FLastKeyTime, now) >= Pause)
        Clear();
    const std::string before = FSearchString;
    if (!EditSearchString(key))
        return Clear();
    const auto root = FTree.GetRootLocation();
    if (!root)
        return;

    const bool next = key == vkSpace;
    // A first character searches from the root. Later ones start at the focus itself, which keeps
    // it while it still matches.
    if (auto found = FindNode(FSearchString, next || !before.empty() ? FTree.GetSubFocus() : nullptr, next, root))
        FTree.SetSubFocus(found);
    else if (key != vkBack && !next)
        FSearchString = before;
    // Clear leaves this copy alone, so Space can repeat a search that has ended.
    FLastSearchString = FSearchString;
}

}  // namespace tavrin
