#pragma once

#include "plugin-api/DeskUtil.h"
#include "tavrin/project-manager/window/ProjectFrm.h"

/// The Project Manager, as the desktop answers it by its section: made on first use.
inline tavrin::TProjectManagerForm& DesktopProjectManager() {
    return dynamic_cast<tavrin::TProjectManagerForm&>(*GetDesktopForm(tavrin::ProjectManagerSection));
}
