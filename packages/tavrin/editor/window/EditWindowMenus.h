#pragma once

#include <QPoint>

class QWidget;

inline namespace tessel {
class TActionList;
class TForm;
class TMenu;
}  // namespace tessel

namespace tavrin {

class TEditWindowPages;
class TEditWindowViewTabs;

/// An edit window's actions and menus: the local menu of the editor panel, the menu of a file tab with its Pages
/// submenu, and the hidden items through which key bindings reach the window's commands. They own nothing of the
/// window but its pages and view tabs, and the window widget is only their parent.
class TEditWindowMenus {
public:
    TEditWindowMenus(TForm& window, TEditWindowPages& pages, TEditWindowViewTabs& viewTabs)
        : FWindow(window), FPages(pages), FViewTabs(viewTabs) {}

    /// Makes the actions and menus, once the window's panels are there; the local menu is the editor panel's.
    void Create(QWidget& editorPanel);
    TMenu& LocalMenu() const { return *FLocalMenu; }
    /// Selects the tab, and opens its menu there.
    void PopUpModuleMenu(int tab, QPoint position);

private:
    void CreateActions();
    /// A menu that never opens: through its items the key mapping reaches pages that are no editor control.
    void CreateKeyItems();
    void CreateMenus(QWidget& editorPanel);
    void FillLocalMenu();
    void FillPagesMenu();

    TForm& FWindow;
    TEditWindowPages& FPages;
    TEditWindowViewTabs& FViewTabs;
    TActionList* FActions = nullptr;
    TMenu* FModuleMenu = nullptr;
    TMenu* FPagesMenu = nullptr;
    TMenu* FLocalMenu = nullptr;
};

}  // namespace tavrin
