#pragma once

#include <string>
#include <string_view>

#include "base/Object.h"

inline namespace dravel {
struct IOTAProject;
}

/// Questions about all open projects.
namespace tavrin {

struct ICustomProject;

/// The full name of a file that a tool reported: beside the active project, else in an editor, else in a project's
/// list. Empty when there is none.
std::string FindFileName(std::string_view fileName);

/// The project that owns the file; of several, or without one, preferably the active one. An empty personality
/// accepts any.
Ref<ICustomProject> FindProject(std::string_view fileName, std::string_view personality);
/// The project that lists the file, if that is the current module's; the active project first.
Ref<IOTAProject> FindProject(std::string_view fileName);
/// By the full name of its file, in the group or beside it.
Ref<ICustomProject> FindProjectFromProjectName(std::string_view projectName);
/// Unlike PersonalityExists this minds case, and asks for no trait.
bool IsInstalledPersonality(std::string_view personality);

/// Whether a project that it depends on, directly or not, was never compiled or has changed since.
bool DependenciesModified(const Ref<ICustomProject>& project);
/// Activates the project whose program a debugged process runs, unless the active one claims the process.
void ActivateProjectOfProcess(int processId, std::string_view executable);

}  // namespace tavrin
