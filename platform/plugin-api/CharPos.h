#pragma once

#include <compare>

inline namespace dravel {

/// A place in a text: a line, counted from 1, and a byte of it, counted from 0.
struct TOTACharPos {
    int Line = 0;
    int CharIndex = 0;

    auto operator<=>(const TOTACharPos&) const = default;
};

}  // namespace dravel
