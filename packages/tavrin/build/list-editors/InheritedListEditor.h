#pragma once

#include "tavrin/build/option-editors/OptionEditors.h"

namespace tavrin {

/// Whether its items are files or folders.
bool IsPathList(IOTAProjectOption& option);

/// Edits a configuration's own items of a list option, above those that it inherits and that the row gathers. It stores
/// whether the list inherits, and answers the own items for the row to store; nothing when the user cancels.
std::optional<std::string> InheritedListDialog(const TOptionContext& context, TOptionEditor& row);

}  // namespace tavrin
