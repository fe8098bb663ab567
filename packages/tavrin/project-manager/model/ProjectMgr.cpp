/*
 * Holds the global project manager and the scope object that pairs its BeginUpdate and EndUpdate.
 */
#include "tavrin/project-manager/model/ProjectMgr.h"

#include "base/Errors.h"

namespace tavrin {

Ref<IProjectManager> ProjectManager;

TProjectManagerViewStyle CurrentViewStyle() {
    return ProjectManager ? ProjectManager->GetViewStyle() : TProjectManagerViewStyle::NestedDirs;
}

// Keeping the reference sends both calls to the same manager, even if ProjectManager changes in
// between.
TProjectManagerUpdate::TProjectManagerUpdate() : FManager(ProjectManager) {
    if (FManager)
        FManager->BeginUpdate();
}

TProjectManagerUpdate::~TProjectManagerUpdate() {
    if (FManager)
        Guarded([this] { FManager->EndUpdate(); });
}

}  // namespace tavrin
