#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

/// Help keywords, sorted and in lower case, with an index by their first two bytes for exact look-ups.
namespace tavrin {

class THelpList {
public:
    THelpList();

    /// Stored in lower case, in its place in the order. Every keyword is found as soon as it is added.
    void Add(std::string_view keyword);
    void Clear();
    const TStrings& Strings() const { return FStrings; }
    int Count() const { return static_cast<int>(FStrings.size()); }

    /// The keywords from `first` up to, not including, `last` share the key's first two bytes; both are 0 for a key
    /// of fewer than two.
    void GetIndicesOf(std::string_view key, int& first, int& last) const;
    /// Whether it is stored, ignoring case.
    bool Exists(std::string_view key) const;
    /// The key as it is passed, once for each stored keyword that equals it.
    TStrings GetMatches(std::string_view key) const;

private:
    static constexpr int Rank = 256;
    static int Cell(int first, int second) { return first * Rank + second; }

    /// Indexes the keywords from `index` on anew.
    void UpdateIndices(int index);

    TStrings FStrings;
    /// By the cell of a prefix: the first keyword whose prefix is not below it; one cell more holds Count.
    std::vector<int> FIndices;
};

}  // namespace tavrin
