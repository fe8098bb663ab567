/*
 * Picks the options a project runs with: a merged copy for its current platform where options are
 * kept per platform, otherwise the project's own options object.
 */
#include "tavrin/projects/project/DebugParamOptions.h"

#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace tavrin {

Ref<IDebugParamOptions> GetDebugParamOptionsFromProject(ICustomProject& project) {
    if (auto platforms = Supports<IDebugParamOptionsPlatforms>(project.GetOptions()))
        return platforms->GetMergedOptionsForPlatform(project.GetCurrentPlatform());
    return Supports<IDebugParamOptions>(project.GetOptions());
}

}  // namespace tavrin
