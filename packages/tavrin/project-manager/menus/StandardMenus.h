#pragma once

#include <functional>
#include <string>

#include "tavrin/projects/documents/NodeIntf.h"

inline namespace tessel {
class TMenu;
}

/// The menu objects that all kinds of nodes share. Whoever puts one into a menu sets the state that it is to have.
namespace tavrin {

/// Where in a project the new items go.
struct TNewItemPlace {
    /// With a trailing delimiter; empty for the project itself.
    std::string FolderPath;
    std::string VirtualFolderId;
};

/// Fills the New submenu of a node with the gallery's items, whose commands run with the node's project as the active
/// one; `newFolder` is for a node in which a folder can be made. The repository offers it at start-up.
struct INewItemsMenu : virtual IInterface {
    virtual void FillNewItemsMenu(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                                  std::function<void()> newFolder) = 0;
};

/// Fills the New submenu through the repository's INewItemsMenu; while there is none, the submenu stays empty.
void FillNewItemsMenu(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                      std::function<void()> newFolder);

using TMenuObject = Ref<IOTAProjectManagerMenu>;

// Files and projects
extern TMenuObject PMMOpen, PMMOpenAsText, PMMClose, PMMSave, PMMSaveAs, PMMRename, PMMDelete, PMMExplore;
extern TMenuObject PMMRemoveItem, PMMAddItemToProject, PMMBuildFile, PMMEditLocalOpts, PMMRemoveLocalOpts;

// Projects
extern TMenuObject PMMAdd, PMMNewMenu, PMMAddComponent, PMMAddReference, PMMRemoveFile;
extern TMenuObject PMMOptions, PMMViewSource, PMMActivate, PMMInstall, PMMDependencies;
extern TMenuObject PMMAddToProjectGroup, PMMRemoveProjectsFromGroup, PMMBuildSooner, PMMBuildLater;
extern TMenuObject PMMMake, PMMCompile, PMMBuild, PMMClean, PMMLink, PMMRun, PMMRunWithoutDebugging;
extern TMenuObject PMMFromHere, PMMMakeFromHere, PMMCompileFromHere, PMMBuildFromHere, PMMCleanFromHere;
extern TMenuObject PMMSort, PMMSortName, PMMSortModified, PMMSortType, PMMSortPath, PMMSortAuto;

// The group
extern TMenuObject PMMMakeAll, PMMCompileAll, PMMBuildAll, PMMCleanAll;
extern TMenuObject PMMCreateNewTarget, PMMAddNewTarget, PMMSaveGroup, PMMSaveGroupAs, PMMRenameGroup;

// Texts for the personalities' own menu objects
inline constexpr char _slcRemoveItem[] = "&Remove From Project";
inline constexpr char _slcBuild[] = "&Build";
inline constexpr char _slcMake[] = "&Make";
inline constexpr char _slcCompile[] = "&Compile";
inline constexpr char _slcClean[] = "Clean";
inline constexpr char _slcLink[] = "Link";
inline constexpr char _slcRun[] = "Run";
inline constexpr char _slcRunWithoutDebugging[] = "Run Without Debugging";
inline constexpr char _slcFileManager[] = "Show in File Manager";
inline constexpr char _slcViewMakefile[] = "View Ma&kefile";
inline constexpr char _slcUninstall[] = "&Uninstall";
inline constexpr char _slcLocalCommand[] = "&Local Command...";
inline constexpr char _sLocalCommand[] = "&Local Command";
inline constexpr char _sInputLocalCommand[] = "Specify Local Command String";
inline constexpr char _sRemoveFromProject[] = "Remove %s from project?";

/// Appends the "Sort By" submenu, ticked as the project is sorted.
void CommonProjectSortMenus(TOTALocalMenus& menus, const Ref<ICustomProjectGroupProject>& project);

void InitStandardMenus();
void DoneStandardMenus();

}  // namespace tavrin
