#pragma once

#include "base/Event.h"
#include "base/Text.h"
#include "tavrin/build/CompIntf.h"

/// Building projects, and single files of one. The work itself is done by each project's IProjectBuilder.
namespace tavrin {

class TProjectBuildList;

/// In its current configuration and platform.
TCompileResult BuildProject(const Ref<ICustomProject>& project, const TBuildControl& control);
/// Each after those that it depends on, unless it is a check or a clean. The first failure ends the build.
TCompileResult BuildProjects(const TProjectBuildList& projects, const TBuildControl& control);

TCompileResult CompileFile(const Ref<ICustomProject>& project, std::string_view fileName, const TBuildControl& control);
TCompileResult CompileFiles(const Ref<ICustomProject>& project, TStrings fileNames, const TBuildControl& control);

// All are sent on the main thread.
extern TEvent<const TBuildControl&> EvProjectGroupCompileStarted;
extern TEvent<TProjectBuildInfo&, const TBuildControl&> EvProjectCompileStarted, EvProjectCompileFinished;
extern TEvent<TCompileResult, const TBuildControl&> EvProjectGroupCompileFinished;

}  // namespace tavrin
