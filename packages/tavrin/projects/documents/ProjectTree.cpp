/*
 * Batches changes of the project tree for the length of a scope, if a tree exists, and answers
 * whether a background compile is active.
 */
#include "tavrin/projects/documents/ProjectTree.h"

#include "base/Errors.h"
#include "plugin-api/Services.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {

TProjectTreeUpdate::TProjectTreeUpdate() : FTree(Service<IProjectTree>()) {
    if (FTree)
        FTree->BeginUpdate();
}

TProjectTreeUpdate::~TProjectTreeUpdate() {
    if (FTree)
        Guarded([this] { FTree->EndUpdate(); });
}

bool ProjectsAreBusy() {
    return GetBackgroundCompileActive();
}

}  // namespace tavrin
