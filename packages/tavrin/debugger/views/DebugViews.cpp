#include "tavrin/debugger/views/DebugViews.h"

#include <QMenuBar>

#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/views/BPList.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/ExpandableEvalTree.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

std::optional<TObject> Listener;

struct TDebugWindowItem {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Icon;
    TDesktopForm& (*Form)();
};

TDesktopForm& ShowBreakpoints() {
    return BreakpointWindow();
}
TDesktopForm& ShowCallStack() {
    return CallStackWindow();
}
TDesktopForm& ShowWatches() {
    return WatchWindow();
}
TDesktopForm& ShowEvaluator() {
    return EvaluateModify("");
}

constexpr TDebugWindowItem DebugWindowItems[] = {
    {"ViewBreakpointsCommand", "&Breakpoints", "Ctrl+Alt+B", "debug-breakpoints", ShowBreakpoints},
    {"ViewCallStackCommand", "Call &Stack", "Ctrl+Alt+S", "view-list-tree", ShowCallStack},
    {"ViewWatchesCommand", "&Watches", "Ctrl+Alt+W", "view-visible", ShowWatches},
    {"ViewEvaluateModifyCommand", "&Evaluate/Modify...", "Ctrl+F7", "system-run", ShowEvaluator},
};

void AddDebugWindowsMenu() {
    QMenuBar* mainMenu = QuorvelIDE->GetMainMenu();
    // The event log may have made the submenu already.
    TMenu* menu = FindMenu(mainMenu, "ViewDebugMenu");
    if (!menu) {
        menu = new TMenu("ViewDebugMenu", "&Debug Windows", mainMenu);
        SetMenuItemName(menu->menuAction(), "ViewDebugItem");
        if (!InsertMenuItem(mainMenu, TMenuPlace::After, "ViewMessagesItem", menu->menuAction()))
            InsertMenuItem(mainMenu, TMenuPlace::LastChild, "ViewsMenu", menu->menuAction());
    }
    for (const auto& item : DebugWindowItems) {
        TAction* command = QuorvelIDE->GetActionList()->Add({.Name = item.Name,
                                                             .Caption = item.Caption,
                                                             .Category = "Debug Windows",
                                                             .Shortcut = item.Shortcut,
                                                             .Icon = item.Icon,
                                                             .Execute = [form = item.Form] { FocusWindow(form()); }});
        menu->Add(command);
    }
}

}  // namespace

void InitDebugViews() {
    InitBreakpointWindow();
    InitCallStackWindow();
    InitWatchWindow();
    InitEvalMod();
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddDebugWindowsMenu);
    MainFormDestroyed().Add(&*Listener, DoneEvalToolTips);
}

void DoneDebugViews() {
    Listener.reset();
    DoneEvalToolTips();
    DoneEvalMod();
    DoneWatchWindow();
    DoneCallStackWindow();
    DoneBreakpointWindow();
}

}  // namespace tavrin
