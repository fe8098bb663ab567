#pragma once

#include <string>
#include <string_view>

namespace pellam::semantics {

/// The comment right above `position` in `text`, with only blanks between, as hints show it with a declaration: a run
/// of line comments is one, each line's leading slashes and blanks and trailing blanks left out; that at the end of
/// the line before counts too. Empty where a directive or code stands between, or where there is none.
std::string CommentAboveIn(std::string_view text, int position);

}  // namespace pellam::semantics
