#pragma once

#include "base/NotifierList.h"
#include "plugin-api/EditorServices.h"

namespace tavrin {

/// The options of the file type at that index of the source options.
Ref<IOTAEditOptions> NewOTAEditOptions(int index);

/// The six built-in ones, then those of plug-ins.
TNotifierList<IOTASpeedSetting>& SpeedSettings();

}  // namespace tavrin
