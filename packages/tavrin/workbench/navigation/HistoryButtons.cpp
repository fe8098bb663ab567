/*
 * Builds the Back and Forward commands once the main form exists, and puts them in a History
 * submenu and on a toolbar. No position is kept here: the enabled state and the lists of places
 * are asked of the history service each time they are needed. Each command has a drop-down menu
 * that ListPlaces refills whenever it opens.
 */
#include "tavrin/workbench/navigation/HistoryButtons.h"

#include <QMainWindow>
#include <QToolBar>

#include "plugin-api/History.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Components.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int HistoryHelp = 8124;

TOTAHistoryStatus Status() {
    const auto history = Service<IOTAHistoryServices>();
    return history ? history->GetStackStatus() : TOTAHistoryStatus();
}

/// The nearest place comes first.
void ListPlaces(TMenu& menu, bool forward) {
    menu.Clear();
    const auto history = Service<IOTAHistoryServices>();
    const int count = !history ? 0 : forward ? history->GetForwardCount() : history->GetBackwardCount();
    // Backward items are numbered from the oldest, forward items from the next one. With four
    // places and the third current, Back asks for items 1 and 0, and Forward for item 0. Empty
    // entries are left out.
    for (int step = 0; step < count; ++step)
        if (const auto item = forward ? history->GetForwardItem(step) : history->GetBackwardItem(count - 1 - step))
            menu.Add({.Caption = EscapeHotkeys(item->GetItemCaption()),
                      .Execute = [item] { Service<IOTAHistoryServices>()->Execute(item); }});
}

// The name is also the stem of the component names: "Back" gives BackCommand, BackMenu,
// BackMenuItem and BackButton.
void AddStepCommand(TMenu& historyMenu, const std::string& name, bool forward) {
    TAction* command = QuorvelIDE->GetActionList()->Add({
        .Name = name + "Command",
        .Caption = name,
        .Category = "History",
        .Icon = forward ? "go-next" : "go-previous",
        .Hint = name,
        .Execute = [=] { Service<IOTAHistoryServices>()->Execute(forward); },
        .Enabled = [=] { return forward ? Status().CanGoForward : Status().CanGoBack; },
    });
    auto* places = new TMenu(name + "Menu", {}, QuorvelIDE->GetMainForm());
    places->Opening.Add([=] { ListPlaces(*places, forward); });
    SetDropDownMenu(*command, places);
    historyMenu.Add(command, name + "MenuItem");
    Service<INTAServices>()->AddToolButton("BrowserToolBar", name + "Button", command);
}

void InitHistoryCommands() {
    const auto services = Service<INTAServices>();
    // The toolbar is made first because AddStepCommand adds its buttons to it by name.
    QToolBar* toolbar = services->NewToolbar("BrowserToolBar", "Browser", "CustomToolBar");

    auto* menu = new TMenu("HistoryMenuItem", "History", QuorvelIDE->GetMainForm());
    SetHelpContext(menu, HistoryHelp);
    // The separator goes in first, since the next call uses it as its anchor. The result is
    // History, the separator, then ViewToolBarsItem.
    services->AddActionMenu("ViewToolBarsItem", nullptr, NewSeparator(menu, "HistorySeparator"), TOTAMenuPlace::Before);
    services->AddActionMenu("HistorySeparator", nullptr, menu->menuAction(), TOTAMenuPlace::Before);
    if (TMenu* view = FindMenu(QuorvelIDE->GetMainForm(), "ViewsMenu"))
        view->Opening.Add(menu, [=] { menu->menuAction()->setEnabled(Status().CanGoBack || Status().CanGoForward); });

    AddStepCommand(*menu, "Back", false);
    AddStepCommand(*menu, "Forward", true);
    if (toolbar)
        toolbar->show();
}

}  // namespace

void InitHistoryButtons() {
    MainFormCreated().Add(InitHistoryCommands);
}

}  // namespace tavrin
