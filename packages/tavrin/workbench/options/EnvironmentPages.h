#pragma once

namespace tavrin {

/// Registers the general page, the designer's and that of the environment variables.
void InitEnvironmentPages();
void DoneEnvironmentPages();

}  // namespace tavrin
