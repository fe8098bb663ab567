#pragma once

#include <optional>

#include "base/Text.h"

namespace tavrin {

/// Lets the user choose, unless there is only one. Nothing when there is none, or they cancel.
std::optional<std::string> SelectPersonalityDlg(const TStrings& personalities, std::string_view prompt = {});

/// Asks for a name that is none of those taken, nor that of a standard configuration. For plug-ins.
std::optional<std::string> AskOptionSetName(const TStrings& takenNames);

}  // namespace tavrin
