#pragma once

#include <set>

#include "tavrin/tools/KeyMapSource.h"

namespace tavrin::tools {

/// Answers the image. Throws EKeyMapSourceError, also for a call of anything but the commands given.
std::string CompileKeyMap(const TKeyMapSource& source, const std::set<std::string>& commands);

}  // namespace tavrin::tools
