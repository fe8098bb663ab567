#pragma once

#include "base/Object.h"
#include "pellam/Pellam.h"

namespace tavrin {
class TDocModule;
struct ICustomProject;
}  // namespace tavrin

/// Opening units and projects, and making a project for a source that has none.
namespace pellam {

/// Either routine may be left out.
using TAfterProjectImport = std::function<void(const Ref<ICustomProject>& project)>;
using TProjectImportType = std::function<std::string(std::string_view sourceFileName)>;

/// Offers the personality for a ".spr" or ".spk" that is opened without a project file.
void ProjectImportRegister(std::string_view personality, std::string_view displayName,
                           TAfterProjectImport afterProjectImport, TProjectImportType getProjectType);
void ProjectImportUnRegister(std::string_view personality);

/// Opens the ".sproj" that is named like the file, if there is one.
TDocModule* CheckAndOpenUpgradedProject(std::string_view fileName, bool show = true);
std::string GetCommonDebugFileFilter();

void RegisterPascalOpenHandlers();
void UnregisterPascalOpenHandlers();

}  // namespace pellam
