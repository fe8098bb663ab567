#pragma once

#include <QPoint>

inline namespace tessel {
class TActionList;
class TMenu;
}  // namespace tessel

namespace tavrin {

class TEditWindow;

/// An edit window's actions and menus: the local menu of the editor panel, the menu of a file tab with its Pages
/// submenu, and the hidden items through which key bindings reach the window's commands.
class TEditWindowMenus {
public:
    explicit TEditWindowMenus(TEditWindow& window) : FWindow(window) {}

    /// Makes the actions and menus, once the window's panels are there.
    void Create();
    TMenu& LocalMenu() const { return *FLocalMenu; }
    /// Selects the tab, and opens its menu there.
    void PopUpModuleMenu(int tab, QPoint position);

private:
    void CreateActions();
    /// A menu that never opens: through its items the key mapping reaches pages that are no editor control.
    void CreateKeyItems();
    void CreateMenus();
    void FillLocalMenu();
    void FillPagesMenu();

    TEditWindow& FWindow;
    TActionList* FActions = nullptr;
    TMenu* FModuleMenu = nullptr;
    TMenu* FPagesMenu = nullptr;
    TMenu* FLocalMenu = nullptr;
};

}  // namespace tavrin
