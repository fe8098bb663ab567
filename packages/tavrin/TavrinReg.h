#pragma once

/// The last step of the core package's start-up, and the first of its end.
namespace tavrin {

/// Defines the environment variables that tools and builds see, and loads the "Known IDE Packages".
void LoadIDEPackages();

void RegisterStartupServices();
void UnregisterStartupServices();

}  // namespace tavrin
