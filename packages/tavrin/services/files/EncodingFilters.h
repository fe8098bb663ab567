#pragma once

#include "plugin-api/FileFilter.h"

namespace tavrin {

/// Adds a filter for each text encoding and makes plain UTF-8 the default. A filter takes only files that it can write
/// back byte for byte; any other file falls to the default, which leaves its bytes alone.
void RegisterEncodingFilters(IOTAFileFilterServices& services);

}  // namespace tavrin
