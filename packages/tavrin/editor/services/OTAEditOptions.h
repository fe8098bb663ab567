#pragma once

#include "plugin-api/EditorServices.h"

namespace tavrin {

/// The options of the file type at that index of the source options. Their speed settings are the six built-in ones,
/// then those of plug-ins.
Ref<IOTAEditOptions> NewOTAEditOptions(int index);

}  // namespace tavrin
