/*
 * Looks for a build status on the project first, and on its options only if it has none.
 */
#include "tavrin/projects/project/ProjectOptionsIntf.h"

#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

Ref<IProjectBuildStatus> GetBuildStatus(ICustomProject& project) {
    auto status = Supports<IProjectBuildStatus>(&project);
    return status ? status : Supports<IProjectBuildStatus>(project.GetOptions());
}

}  // namespace tavrin
