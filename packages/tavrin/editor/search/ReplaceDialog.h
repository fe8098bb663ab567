#pragma once

#include <string_view>

#include "tavrin/editor-core/options/EditorTypes.h"

class QRect;

namespace tavrin {

/// Asks what to replace, and answers whether to do so. The choices, ReplaceAll among them, are then in the
/// environment options.
bool ReplaceDialog();
/// Asks about one match, in a window that leaves the caret's line free. The caret's cell is given on the screen.
TReplaceResult ReplaceQuery(std::string_view searchText, const QRect& caret);

}  // namespace tavrin
