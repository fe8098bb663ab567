#pragma once

#include "nimbrel/DeployTypes.h"

/// The deploy settings of the active project, read from and written to its project file.
namespace nimbrel {

/// The current settings; empty ones before the first load.
TStorageOptions& StorageOptions();
/// Reads the active project's section into new current settings. A password entered earlier for the same project
/// stays when the project file holds none. False when the IDE offers no project-file storage.
bool LoadProjectStorageValues();
/// Rewrites the active project's section from the current settings and marks the project modified. Without
/// project-file storage it says so in an error box and writes nothing.
void SaveProjectStorageValues();
/// Forgets the settings and the section, as unloading the package does.
void DoneDeployStorage();

}  // namespace nimbrel
