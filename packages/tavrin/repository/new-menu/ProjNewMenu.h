#pragma once

#include <functional>
#include <string>

#include "base/Object.h"
#include "tavrin/project-manager/menus/StandardMenus.h"

inline namespace tessel {
class TMenu;
}

/// The New submenus. Their gallery entries are made each time they open, and stand before all their other items.
namespace tavrin {

struct IProjectContainer;

/// For File > New, whose other items are the host's.
void AttachFileNewMenu(TMenu& menu);

/// Fills the submenu of a node of the project manager. Its commands run with the node's project as the active one.
/// `newFolder` is for a node in which a folder can be made.
void AddNewMenuItems(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place = {},
                     std::function<void()> newFolder = {});

/// Offers New Items to the projects and the project manager as INewProjectItems and INewItemsMenu.
void InitNewItemsServices();
void DoneNewItemsServices();

}  // namespace tavrin
