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
/// or a plug-in objects. `beforeClosing` runs when all questions are answered. What the user chose not to save in a
/// close that still waits for the disk, as a command's does, is not asked about again unless it changed since.
bool CloseAllDocuments(const std::function<void()>& beforeClosing = {});
/// The same for the IDE's own commands, which hold up no window: everything closes once the saves have reached the
/// disk, and a save that fails leaves it all open (CloseOnceSaved). `beforeClosing` runs as for CloseAllDocuments, and
/// `closed` once everything has closed, at once when no save was on its way.
void CloseAllDocumentsOnceSaved(std::function<void()> beforeClosing = {}, std::function<void()> closed = {});

/// A command of the IDE's own that opens or makes projects or groups runs inside one, on the main thread, so that a
/// project or group that starts a new group closes the open one as Close All does, holding up no window: once the
/// user has answered about the changes, and their saves have reached the disk. While a save is still on its way,
/// the command stops there, having made nothing, and runs again (`again`) once the open group has closed; a save
/// that fails, or a plug-in that keeps the group open, leaves everything open. Without one, as for a plug-in's call,
/// the open group closes at once, and waits for the disk.
class TOpenOnceClosed {
public:
    explicit TOpenOnceClosed(std::function<void()> again);
    TOpenOnceClosed(const TOpenOnceClosed&) = delete;
    TOpenOnceClosed& operator=(const TOpenOnceClosed&) = delete;
    ~TOpenOnceClosed();

    /// The command has stopped, to run again once the open group has closed, or the user kept the group: it opens
    /// nothing more now.
    bool Stopped() const { return FStopped; }
    /// The command of this thread, if one runs.
    static TOpenOnceClosed* Current();

private:
    friend bool CloseForNewGroup();

    std::function<void()> FAgain;
    TOpenOnceClosed* FOuter;
    bool FStopped = false;
};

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
