#pragma once

/// The dialogs of options by the first part of their pages' area paths, under which any area of the IDE or a plug-in
/// adds a page.
namespace tavrin {

/// Tools > Options.
inline constexpr char EnvironmentOptionsArea[] = "Environment Options";

}  // namespace tavrin
