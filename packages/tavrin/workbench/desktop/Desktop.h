#pragma once

#include <functional>
#include <vector>

#include "base/Event.h"
#include "base/IniFile.h"

/// Desktops: the open documents, their pages and the layout, kept in a ".dsk" file beside a project or a group, or for
/// work without either in the user's folder. A failure to load or save one is shown, and never stops the caller.
namespace tavrin {

class TDocModule;

/// Projects come from a desktop only if they are among `initProjects`. What the file holds comes back once its large
/// files are read and its forms can show, which may be after this returns.
void LoadDeskFile(std::string_view fileName, bool isGroup, const std::vector<TDocModule*>& initProjects = {});
/// Calls `then` once the load of the desktop file that is under way has ended, whether it loaded or was cancelled;
/// at once when none is: what is to take the place of what the file holds, such as breakpoints recovered after a
/// crash, is set then, and not undone by the load.
void AfterDesktopLoad(std::string_view fileName, std::function<void()> then);
void SaveDeskFile(std::string_view fileName, bool isProject, bool isGroup);

/// Whether the project or group has a desktop file.
bool HasDesktop(TDocModule& module);
void LoadProjectDesktop(TDocModule* project);
void SaveProjectDesktop(TDocModule* project);
void LoadProjectGroupDesktop(TDocModule* group);
void SaveProjectGroupDesktop(TDocModule* group);
/// Before they close, if the options ask for it: saves the open group's desktop, or else its project's.
void AutoSaveProjectDesktop();

/// The selected layout, else the user's desktop, else the default layout.
void LoadDefaultDesktopState();

/// Start-up: opens the files of the command line, or else the last project, and arranges the windows. A name without
/// an extension stands for a project or a group. Those that cannot be found or opened are reported.
void LoadDesktop(const TStrings& fileParams, const std::function<void(const std::string& fileName)>& open);
/// Shut-down, while the documents are still open: saves the user's desktop, and notes the project for the next start.
void SaveDesktop();

/// The first project or group that exists under the name with one of their extensions, else the name.
std::string GetGroupFileName(std::string_view name);

void InitDesktop();
void DoneDesktop();

}  // namespace tavrin
