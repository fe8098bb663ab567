#pragma once

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

/// The uses entries of the project's units that the module could use and does not yet, each unit once, in the
/// project's order.
tavrin::TFileEntries UnitsToUse(tavrin::IProject& project, tavrin::IModuleUpdater& module, std::string_view moduleName);

/// The commands of the Pascal personality in the main menu: File > Use Unit and Help > Sarvik Home Page. They go with
/// the main window, or with RemoveSarvikCommands. Also gives Pascal files their icons where the IDE shows files.
void InitSarvikCommands();
void RemoveSarvikCommands();

}  // namespace pellam
