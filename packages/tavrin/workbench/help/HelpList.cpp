/*
 * Keeps lower-cased keywords in a sorted vector beside a table that gives, for each two-byte
 * prefix, where its keywords begin. Add inserts a keyword and repairs the table from there on. A
 * look-up reads two neighbouring cells and compares only the strings between them.
 */
#include "tavrin/workbench/help/HelpList.h"

#include <algorithm>

namespace tavrin {
namespace {

std::pair<int, int> PrefixOf(std::string_view text) {
    // Unsigned, as std::string orders its bytes, so that cells rise with the list; a byte past the
    // end counts as 0.
    auto code = [&](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; };
    return {code(0), code(1)};
}

}  // namespace

THelpList::THelpList() : FIndices(Rank * Rank + 1, 0) {}

void THelpList::Clear() {
    FStrings.clear();
    std::ranges::fill(FIndices, 0);
}

void THelpList::Add(std::string_view keyword) {
    std::string lower = LowerCase(keyword);
    // Placed after its equals: a duplicate is kept, and GetMatches answers once for each.
    const auto place = std::ranges::upper_bound(FStrings, lower);
    const int index = static_cast<int>(place - FStrings.begin());
    FStrings.insert(place, std::move(lower));
    UpdateIndices(index);
}

void THelpList::UpdateIndices(int index) {
    // The cells up to the prefix of the keyword before still hold.
    int cell = index > 0 ? Cell(PrefixOf(FStrings[index - 1]).first, PrefixOf(FStrings[index - 1]).second) + 1 : 0;
    for (int i = index; i < Count(); ++i) {
        const auto [c1, c2] = PrefixOf(FStrings[i]);
        // With "ab" put between "aa" and "ac", filling starts at cell 24930, which gets 1; 24931
        // gets 2 and the rest 3. A later keyword with the same prefix is skipped, so the cell
        // keeps the first index.
        if (const int own = Cell(c1, c2); own >= cell) {
            std::fill(FIndices.begin() + cell, FIndices.begin() + own + 1, i);
            cell = own + 1;
        }
    }
    // Prefixes after the last one begin at the end of the list.
    std::fill(FIndices.begin() + cell, FIndices.end(), Count());
}

void THelpList::GetIndicesOf(std::string_view key, int& first, int& last) const {
    first = last = 0;
    if (key.size() < 2)
        return;
    const auto [c1, c2] = PrefixOf(LowerCase(key));
    first = FIndices[Cell(c1, c2)];
    // For the bytes 255, 255 this is the extra cell at the end.
    last = FIndices[Cell(c1, c2) + 1];
}

bool THelpList::Exists(std::string_view key) const {
    return !GetMatches(key).empty();
}

TStrings THelpList::GetMatches(std::string_view key) const {
    int first = 0, last = 0;
    GetIndicesOf(key, first, last);
    const std::string lower = LowerCase(key);
    TStrings matches;
    for (int index = first; index < last; ++index)
        if (FStrings[index] == lower)
            matches.emplace_back(key);
    return matches;
}

}  // namespace tavrin
