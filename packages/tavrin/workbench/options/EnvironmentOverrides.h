#pragma once

#include "base/Text.h"

/// The environment variables that the user sets for the IDE and its children, as "NAME=value".
namespace tavrin {

/// Without one for the root variable, which cannot be overridden.
TStrings StoredEnvironmentOverrides();
/// Makes them the only overrides: in the process, the settings and the environment file.
void StoreEnvironmentOverrides(const TStrings& overrides);
/// Gives the process the variables that it had, and the stored overrides.
void RestoreEnvironment(const TStrings& block);

}  // namespace tavrin
