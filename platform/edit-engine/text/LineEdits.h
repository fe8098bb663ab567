#pragma once

#include <string_view>
#include <vector>

#include "edit-engine/text/UndoHistory.h"

namespace qvreditu {

/// The edits that change the text `before` into `after` byte for byte, of the lines that differ alone, as the shortest
/// edit script of their lines pairs them: each at its offset in the text that the edits before it leave, for
/// EditInPartsUntil. A run of changed lines is cut into edits of a few lines each, so that no edit of a long run holds
/// a part up. The lines put in keep their own line ends.
std::vector<TUndoEdit> LineEditsBetween(std::string_view before, std::string_view after);
/// One edit that does the same, from the first line that differs to the last, for when there is no time to compare
/// the lines between; none where the texts are the same.
std::vector<TUndoEdit> OneEditBetween(std::string_view before, std::string_view after);

}  // namespace qvreditu
