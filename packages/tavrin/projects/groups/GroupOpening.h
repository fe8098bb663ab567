#pragma once

#include <functional>

#include "base/Text.h"

/// How project groups come and go. Making one closes the open one first, and aborts if the user will not have that.
namespace tavrin {

class TProjectGroup;

/// Reads a group file of any format, unless it is open. An older one is converted, or if it was before, the file that
/// came of it is opened. A file that cannot be read throws, and leaves the open group alone.
TProjectGroup* OpenProjectGroup(std::string_view fileName, std::string_view fileSystem = {});
/// An empty group that is unnamed until it is saved. Without a file name it gets one in the start-up directory.
TProjectGroup* NewProjectGroup(std::string_view fileName = {}, std::string_view fileSystem = {});
/// Either of the two.
TProjectGroup* CreateProjectGroup(std::string_view fileName, std::string_view fileSystem, bool openExisting);

/// Whether projects may be opened, added or closed now. The host may ask the user.
bool CanChangeProjects();
/// Offers to save whatever has changes, then closes the group, all projects and all files. False when the user cancels
/// or a plug-in objects. `beforeClosing` runs when all questions are answered.
bool CloseAllDocuments(const std::function<void()>& beforeClosing = {});
/// The same for the IDE's own commands, which hold up no window: everything closes once the saves have reached the
/// disk, and a save that fails leaves it all open (CloseOnceSaved).
void CloseAllDocumentsOnceSaved();

/// A name that no file or open document has, nor would have with one of the other extensions. The number goes in the
/// place of "%d" in the file's own name; without one, the pattern itself is tried first.
std::string MakeUniqueFileName(std::string_view pattern, const TStrings& otherExtensions = {});
/// In the start-up directory, if none is given.
std::string NewProjectGroupName(std::string_view directory = {});

/// Gives the default personality its traits for groups and default options, and loads the default project.
void RegisterProjectGroupPersonalityTrait();

void InitProjectGroups();
void DoneProjectGroups();

}  // namespace tavrin
