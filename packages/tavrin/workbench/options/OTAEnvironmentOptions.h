#pragma once

#include "plugin-api/Options.h"

/// The environment options as plug-ins see them, and the pages that plug-ins add.
namespace tavrin {

/// Offers INTAEnvironmentOptionsServices, and the environment options of IOTAServices.
void InitOTAEnvironmentOptions();
void DoneOTAEnvironmentOptions();

}  // namespace tavrin
