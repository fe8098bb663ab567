#pragma once

#include <string>
#include <string_view>

/// The IDE's own commands that open files: File > Open, File > Open Project, and bringing up a file that may be open
/// already. Which document opens a file, they ask the open handlers (OpenHandlers.h).
namespace tavrin {

class TFilterList;

/// As TFilterList::OpenFile with `show`: when the file's handler stops a build in the background, the user is asked
/// first, and the file opens once the compile thread has ended. The window goes on meanwhile, and a file of this kind
/// asked for again meanwhile takes the place of the first.
void OpenOnceTheBuildHasStopped(const TFilterList& filters, const std::string& fileName, int dialogFilterIndex = -1);
/// Shows the file if it is open, else opens and shows it as OpenOnceTheBuildHasStopped does.
void ShowOrOpenOnceTheBuildHasStopped(std::string_view fileName);
/// Brings an open file to the front, or activates an open project. Answers whether it was open.
bool ShowIfOpen(std::string_view fileName);

/// File > Open.
void FileOpenDialog();
/// File > Open Project.
void ProjectOpenDialog();

}  // namespace tavrin
