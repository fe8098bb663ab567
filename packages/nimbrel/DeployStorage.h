#pragma once

#include "nimbrel/DeployTypes.h"

/// The deploy settings of the active project, read from and written to its project file.
namespace nimbrel {

/// The current settings with the section and the project that they were read from. The package offers them as
/// `Service<TDeployStorage>()` from its start to its end, and the wizard hands them to its pages. Main thread only.
class TDeployStorage : public virtual IInterface {
public:
    /// Empty before the first load. The same object for the storage's whole life: a load replaces what it holds.
    TStorageOptions& Options() { return FOptions; }
    /// Reads the active project's section into new current settings. A password entered earlier for the same project
    /// stays when the project file holds none. False when the IDE offers no project-file storage.
    bool Load();
    /// Rewrites the active project's section from the current settings and marks the project modified. Without
    /// project-file storage it says so in an error box and writes nothing.
    void Save();

private:
    TStorageOptions FOptions;
    /// The project whose settings are current, so that a password entered for it is not lost on the next load.
    std::string FProjectFile;
    Ref<IXMLNode> FSection;
};

/// Those of the offered storage: false, and nothing saved, while none is offered.
bool LoadProjectStorageValues();
void SaveProjectStorageValues();

/// Offers new, empty settings; forgets them, as unloading the package does.
void InitDeployStorage();
void DoneDeployStorage();

}  // namespace nimbrel
