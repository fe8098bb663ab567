#pragma once

#include "base/Event.h"
#include "base/Text.h"
#include "tavrin/build/CompIntf.h"

/// Building projects, and single files of one. The work itself is done by each project's IProjectBuilder.
namespace tavrin {

class TBaseProject;
class TProjectBuildList;

/// In its current configuration and platform.
TCompileResult BuildProject(const Ref<ICustomProject>& project, const TBuildControl& control);
/// Each after those that it depends on, unless it is a check or a clean. The first failure ends the build.
TCompileResult BuildProjects(const TProjectBuildList& projects, const TBuildControl& control);

// Building the open group's projects. Each answers whether the build succeeded, or goes on in the background.

bool CompileActiveProject(TCompileMode mode, bool wait);
/// The group's projects from `start` on, by default all.
bool CompileGroupProjects(TCompileMode mode, bool wait, const TBaseProject* start = nullptr);
bool CompileProjectArray(const std::vector<Ref<ICustomProject>>& projects, TCompileMode mode, bool wait,
                         bool clearMessages, bool changeActiveOnError);

TCompileResult CompileFile(const Ref<ICustomProject>& project, std::string_view fileName, const TBuildControl& control);
TCompileResult CompileFiles(const Ref<ICustomProject>& project, TStrings fileNames, const TBuildControl& control);

}  // namespace tavrin
