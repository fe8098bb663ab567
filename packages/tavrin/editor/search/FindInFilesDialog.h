#pragma once

namespace tavrin {

/// Asks what to find in which files. When it answers true, the choices are in the environment options.
bool SearchDialog();
/// Asks what to search for, and where, and starts the search.
void PerformFindInFiles();

}  // namespace tavrin
