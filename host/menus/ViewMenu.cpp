/*
 * Fills the View menu, two of whose submenus are built when they open. The desktops submenu keeps
 * fixed commands below a separator, and ListLayouts renews the saved layouts above it at each
 * opening; the toolbars submenu is filled in the same way.
 */
#include <QActionGroup>

#include "host/MainForm.h"
#include "host/ToolBars.h"
#include "host/menus/Menus.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/workbench/desktop/DesktopDialogs.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"

namespace host {
namespace {

using namespace tavrin;

/// Lists the layouts above `end`, in place of those of the last time, as items of which one is picked.
void ListLayouts(TMenu& menu, QAction* end, QActionGroup& choices) {
    // Deleting a QAction also takes it out of its menu and group, so the front moves on until it
    // is `end`. The loop relies on `end` being in the menu.
    while (menu.actions().front() != end)
        delete menu.actions().front();
    TStrings names = DesktopStates().Names();
    names.insert(names.begin(), NoLayoutName);
    for (const auto& name : names) {
        // Items keep the name and look the layout up at each use, so they hold no pointer to a
        // layout that may be gone by then.
        auto layout = [name] { return DesktopStates().Find(name); };
        auto* item = new TAction(&menu, {.Caption = EscapeHotkeys(name),
                                         .Execute = [=] { DesktopStates().LoadDesktop(layout()); },
                                         .Checked = [=] { return layout() == DesktopStates().Selected(); }});
        choices.addAction(item);
        // Inserting before `end` keeps the order: saved layouts A and B give NoLayoutName, A, B,
        // separator.
        menu.insertAction(end, item);
    }
}

void AddDesktopItems(TMainForm& form, TMenu& menu) {
    QAction* separator = menu.AddSeparator("ViewDesktopsSeparator");
    // Owned by the menu through its Qt parent, so it lives as long as the handler that uses it.
    auto* choices = new QActionGroup(&menu);
    menu.Opening.Add([&menu, separator, choices] { ListLayouts(menu, separator, *choices); });
    form.AddCommand(menu, {.Name = "ViewSaveDesktop",
                           .Caption = "&Save Desktop...",
                           .Icon = "desktop-layout-save",
                           .Hint = "Save current desktop",
                           .Execute = SaveDesktopDialog});
    form.AddCommand(menu, {.Name = "ViewDeleteDesktop",
                           .Caption = "&Delete Desktop...",
                           .Execute = DeleteDesktopDialog,
                           .Enabled = [] { return !DesktopStates().Items().empty(); }});
    form.AddCommand(menu, {.Name = "ViewSetDebugDesktop",
                           .Caption = "Set De&bug Desktop...",
                           .Icon = "desktop-layout-debug",
                           .Hint = "Set debug desktop",
                           .Execute = RuntimeDesktopDialog});
}

}  // namespace

void AddViewMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ViewsMenu", "&View");
    menu.AddSeparator("ViewWindowsSeparator");
    form.AddCommand(menu, {.Name = "ViewNewEditWindow",
                           .Caption = "New &Edit Window",
                           .Icon = "window-new",
                           .Execute = [] { OpenNewEditWindow(); },
                           .Enabled = [] { return GetTopEditView() != nullptr; }});
    AddDesktopItems(form, *menu.AddSubMenu("ViewDesktopsMenu", "Des&ktops"));
    menu.AddSeparator("ViewToolBarsSeparator");
    TMenu* toolbars = menu.AddSubMenu("ViewToolBarsItem", "&Toolbars");
    // `toolbars` is a local pointer and is copied, while `form` is captured by reference and must
    // outlive the menu.
    toolbars->Opening.Add([&form, toolbars] {
        FillToolbarMenu(*toolbars, ToolBarsOf(form), ShowMainToolbar, [&form] { CustomizeToolBars(form); });
    });
}

}  // namespace host
