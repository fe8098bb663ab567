#pragma once

#include "base/Text.h"

namespace tavrin {

inline constexpr std::string_view ValidMenuHotkeys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// The captions, as many as possible with an "&" hotkey of their own. The first to claim a hotkey keeps it.
/// In the far-east manner a caption with characters beyond U+FFFF gets its hotkey in brackets at its end.
TStrings AssignHotkeys(TStrings captions, bool farEast = false);

}  // namespace tavrin
