#pragma once

namespace tavrin {

inline constexpr char EnvironmentOptionsArea[] = "Environment Options";

/// Registers the general page, the designer's and that of the environment variables.
void InitEnvironmentPages();
void DoneEnvironmentPages();

}  // namespace tavrin
