#pragma once

#include "tavrin/projects/project/ProjectIntf.h"

/// The Remove From Project dialog. It only selects: removing is its caller's work.
namespace tavrin {

/// The project's entries, less its own source and the files that it saves along with itself.
TFileEntries GetRemovableEntries(ICustomProject& project);

/// The entries that the user chose, in the order of their names; none when cancelled. That of the current document
/// starts selected. Units go by their own names, unless `displayFileName` is set.
TFileEntries SelectModulesToRemove(const TFileEntries& entries, TDocModule* current, bool displayFileName = false);

}  // namespace tavrin
