#pragma once

#include "plugin-api/Options.h"

/// The environment options as plug-ins see them, and the pages that plug-ins add.
namespace tavrin {

/// The area of the pages that name none.
inline constexpr char sThirdPartyArea[] = "Third Party";

/// Offers INTAEnvironmentOptionsServices, and the environment options of IOTAServices.
void InitOTAEnvironmentOptions();
void DoneOTAEnvironmentOptions();

}  // namespace tavrin
