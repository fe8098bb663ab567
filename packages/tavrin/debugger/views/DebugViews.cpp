/*
 * Puts the debugger's windows into the IDE's main menu and starts and ends the units behind them.
 * InitDebugViews offers the TDebugWindows service first, then starts the windows' units, and
 * leaves the menu items to the event that tells of the main window. From then on a command goes
 * through its table row: the row's function picks the window from the service, and
 * FocusDebugWindow brings it up. DoneDebugViews goes backwards, so that the units end while the
 * service that holds their windows still stands.
 */
#include "tavrin/debugger/views/DebugViews.h"

#include <QMenuBar>

#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/views/BPList.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/ExpandableEvalTree.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

std::optional<TObject> Listener;
TOTAExtensionSlot WindowsSlot, MenuServiceSlot;

struct TDebugWindowItem {
    const char* Name;
    const char* ItemName;
    const char* Caption;
    const char* Hint;
    const char* Icon;
    // A function rather than a window, since the window is made only once Get asks for it.
    TDesktopForm& (*Form)(TDebugWindows& windows);
};

TDesktopForm& ShowBreakpoints(TDebugWindows& windows) {
    return windows.BreakpointWindow.Get();
}
TDesktopForm& ShowCallStack(TDebugWindows& windows) {
    return windows.CallStackWindow.Get();
}
TDesktopForm& ShowWatches(TDebugWindows& windows) {
    return windows.WatchWindow.Get();
}

// The service is asked for at each call, so a command that comes while it is not offered does
// nothing.
void FocusDebugWindow(TDesktopForm& (*form)(TDebugWindows& windows)) {
    if (const auto windows = Service<TDebugWindows>())
        FocusWindow(form(*windows));
}

// Their keys come from the key mapping, which names the items.
constexpr TDebugWindowItem DebugWindowItems[] = {
    {"DebugBreakPointsCommand", "ViewBreakpointsItem", "&Breakpoints", "View Breakpoints", "gutter-break",
     ShowBreakpoints},
    {"DebugCallStackCommand", "ViewCallStackItem", "Call &Stack", "View Call Stack", "view-list-tree", ShowCallStack},
    {"DebugWatchesCommand", "ViewWatchesItem", "&Watches", "View Watches", "view-visible", ShowWatches},
};

// Looks for the submenu by its item's name before making one, so that later callers get the same
// menu with whatever was put there before.
TMenu& DebugWindowsMenu() {
    QMenuBar* mainMenu = QuorvelIDE->GetMainMenu();
    if (QAction* item = FindMenuItem(mainMenu, "ViewDebugItem"))
        if (auto* windows = dynamic_cast<TMenu*>(item->menu()))
            return *windows;
    auto* windows = new TMenu("ViewDebugMenu", "&Debug Windows", mainMenu);
    SetMenuItemName(windows->menuAction(), "ViewDebugItem");
    // Where there is no ViewDesktopsMenu to stand before, the submenu goes to the end of
    // ViewsMenu.
    if (!InsertMenuItem(mainMenu, TMenuPlace::Before, "ViewDesktopsMenu", windows->menuAction()))
        InsertMenuItem(mainMenu, TMenuPlace::LastChild, "ViewsMenu", windows->menuAction());
    return *windows;
}

class TDebugWindowsMenu : public IDebugWindowsMenu {
public:
    TMenu& GetDebugWindowsMenu() override { return DebugWindowsMenu(); }
};

void AddDebugWindowsMenu() {
    TMenu& menu = DebugWindowsMenu();
    // The windows of the program come before whatever others put there first.
    QAction* before = menu.actions().empty() ? nullptr : menu.actions().front();
    // Each command goes before the same action, which keeps the table's order; in an empty menu
    // `before` is null and insertAction appends.
    for (const auto& item : DebugWindowItems) {
        TAction* command =
            QuorvelIDE->GetActionList()->Add({.Name = item.Name,
                                              .Caption = item.Caption,
                                              .Category = "Debug",
                                              .Icon = item.Icon,
                                              .Hint = item.Hint,
                                              .Execute = [form = item.Form] { FocusDebugWindow(form); }});
        SetMenuItemName(command, item.ItemName);
        menu.insertAction(before, command);
    }
}

}  // namespace

void InitDebugViews() {
    WindowsSlot.Add(New<TDebugWindows>());
    InitBreakpointWindow();
    InitCallStackWindow();
    InitWatchWindow();
    InitEvalMod();
    MenuServiceSlot.Add(New<TDebugWindowsMenu>());
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddDebugWindowsMenu);
    MainFormDestroyed().Add(&*Listener, DoneEvalToolTips);
}

void DoneDebugViews() {
    // The handlers go first, so that neither event reaches units that are about to end.
    Listener.reset();
    MenuServiceSlot.Remove();
    DoneEvalToolTips();
    DoneEvalMod();
    DoneWatchWindow();
    DoneCallStackWindow();
    DoneBreakpointWindow();
    WindowsSlot.Remove();
}

}  // namespace tavrin
