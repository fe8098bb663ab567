#pragma once

#include "tavrin/projects/documents/NodeIntf.h"
#include "ui/Menus.h"

/// How menu objects become menu items.
namespace tavrin {

/// An item that shows a menu object as it was when the menu was built. It belongs to its menu.
class TIDEMenuItem : public TAction {
public:
    TIDEMenuItem(TMenu& owner, Ref<IOTALocalMenu> menuObject, TInterfaceArray selection);

    const Ref<IOTALocalMenu>& MenuObject() const { return FMenuObject; }
    const TInterfaceArray& Selection() const { return FSelection; }
    /// Made on first use.
    TMenu& SubMenu();

protected:
    virtual void Click() = 0;

private:
    Ref<IOTALocalMenu> FMenuObject;
    TInterfaceArray FSelection;
};

/// Runs its menu object on the nodes that were selected.
class TProjectManagerMenuItem : public TIDEMenuItem {
public:
    using TIDEMenuItem::TIDEMenuItem;

protected:
    void Click() override;
};

using TMenuItemCreator =
    std::function<TIDEMenuItem*(TMenu& owner, const Ref<IOTALocalMenu>& menuObject, const TInterfaceArray& selection)>;

/// Appends an item for each object, in the order of their positions. Throws when one names a parent that is missing.
void CreateLocalMenu(TMenu& menu, TOTALocalMenus objects, const TInterfaceArray& selection,
                     const TMenuItemCreator& creator);
void CreateProjectManagerMenu(TMenu& menu, TOTALocalMenus objects, const TInterfaceArray& selection);
/// The menu's own item with exactly that caption, or null.
TIDEMenuItem* FindLocalCommand(std::string_view caption, const TMenu& menu);

/// Inserts an item for each creator that has one for the node.
void AddToolMenuItems(TMenu& menu, QAction* before, const TItemContainer& node, const Ref<ICustomProject>& project);

}  // namespace tavrin
