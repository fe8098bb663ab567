#pragma once

#include <optional>
#include <string_view>

inline namespace kiriv {

/// Where the pattern first occurs in the text, as a byte offset. Case is ignored; "*" stands for any run of characters
/// and "?" for one.
std::optional<size_t> PatternMatch(std::string_view text, std::string_view pattern);

}  // namespace kiriv
