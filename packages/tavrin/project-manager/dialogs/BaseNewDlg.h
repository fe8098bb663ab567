#pragma once

#include "tavrin/project-manager/dialogs/NewProjectPlace.h"

namespace tavrin {

/// The New Application dialog. True when the user confirmed a place, whose folder then exists.
bool ExecNewAppDlg(TNewProjectPlace& place, int helpContext);

/// Starts it with the proposal for these names, and answers the project's full name. Aborts when the user cancels.
std::string PromptForNewProjectFileName(std::string_view projectName, std::string_view folderName = {});

}  // namespace tavrin
