#pragma once

#include "pellam/Pellam.h"
#include "tavrin/projects/project/ProjectIntf.h"

/// The Resources dialog, which edits the resource items of a project: the files that the build links into the
/// program, with their types and identifiers. It works on copies; only OK changes the project.
namespace pellam {

/// True when the dialog closed with OK.
bool ProjectEditResources(const Ref<ICustomProject>& project);

/// The command "Resources and Images..." of the Project menu, for the projects of Pascal and C++.
void InitResourceMgrDlg();
void DoneResourceMgrDlg();

}  // namespace pellam
