#pragma once

/// A plug-in that uses what the project manager offers only to outsiders, and traces what it is asked to do.
namespace outsider {

/// Opens "*.fproj": the folder "src" beside it as a tree, and the directories that the variable OUTSIDER_PATHS lists.
/// The variable OUTSIDER_WELCOME names its welcome page. With OUTSIDER_MOVE_FOLDERS set, it renames and deletes the
/// folders on the disk too. It traces the renamed and deleted folders that the IDE announces.
void InitFolderProjects();
void DoneFolderProjects();

}  // namespace outsider
