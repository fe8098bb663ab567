#pragma once

#include "pellam/Pellam.h"

namespace pellam {

/// Component > Install Packages...: the packages page of the active project's options, or of the default options.
void InitInstallPackages();
void DoneInstallPackages();

}  // namespace pellam
