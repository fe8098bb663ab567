#pragma once

#include "tavrin/build/configurations/ConfigurationIntf.h"

namespace tavrin {

/// Lets the user choose an option set, for the configurations to refer to or to copy. False when they cancel.
bool ApplyOptionSet(const TConfigurationArray& configs, bool allowReferences);

}  // namespace tavrin
