#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Text.h"

inline namespace tessel {

/// The same for texts that are the same text, whatever their case, for tables looked up by a name that ignores case.
size_t HashText(std::string_view text);

struct THashText {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return HashText(text); }
};

struct TSameText {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

template <class T>
using TTextHashMap = std::unordered_map<std::string, T, THashText, TSameText>;

}  // namespace tessel
