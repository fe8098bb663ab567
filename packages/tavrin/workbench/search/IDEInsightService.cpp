/*
 * Opens the IDE's search window, runs what the user picks in it, and offers the search to plug-ins
 * as a service. The menu commands reach the manager through that service, so a command does
 * nothing while the service is not offered. The manager and the service are made and dropped as a
 * pair, with the service withdrawn first. The commands wait for the main form, because their menu
 * items are placed next to items that must already be there.
 */
#include "tavrin/workbench/search/IDEInsightService.h"

#include <QMenuBar>
#include <memory>

#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tavrin/workbench/search/IDEInsightItems.h"
#include "ui/Actions.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

std::unique_ptr<TIDEInsightManager> Manager;
TOTAExtensionSlot ServiceSlot;

}  // namespace

// The form unloads the manager's items when it hides, so the picked ones live on through the
// references in `items`. After Cancel that array is empty and the loop runs nothing, which is why
// the form's result is not looked at.
void TIDEInsightManager::Invoke() {
    INTAIDEInsightItemArray items;
    {
        // The window goes before the items run, so that a dialog that one opens is not hidden behind it.
        TIDEInsightForm form(*this);
        form.Execute(items);
    }
    for (const auto& item : items)
        item->Execute();
    UnloadItems();
}

void InitIDEInsightService() {
    // A manager that already exists is kept, along with the category states that it read when it
    // was made.
    if (!Manager)
        Manager = std::make_unique<TIDEInsightManager>();
    ServiceSlot.Add(New<TIDEInsightService>(*Manager));
}

void DoneIDEInsightService() {
    // The service was built on the manager, so it is withdrawn before the manager is destroyed.
    ServiceSlot.Remove();
    Manager.reset();
}

namespace {

/// The search's commands and the menu items that carry them; F6 runs the second, which no menu shows.
class TIDEInsightCommands {
public:
    TIDEInsightCommands() : ActionList1(nullptr, "IDEInsightActions"), PopupMenu1("IDEInsightPopup") {
        // The service is looked up at each run instead of being kept, so the commands hold nothing
        // that could outlive it.
        const auto invoke = [] {
            if (const auto service = Service<IOTAIDEInsightService>())
                service->Invoke();
        };
        actnIDEInsight = ActionList1.Add({.Name = "actnIDEInsight",
                                          .Caption = "VID Odudova...",
                                          .Category = "Search",
                                          .Icon = "search",
                                          .Hint = "VID Odudova",
                                          .Execute = invoke});
        actnIDEInsightAlternate = ActionList1.Add({.Name = "actnIDEInsightAlternate",
                                                   .Caption = "VID Odudova...",
                                                   .Category = "Search",
                                                   .Hint = "VID Odudova",
                                                   .Execute = invoke});
        IDEInsightSeparatorItem = PopupMenu1.AddSeparator("IDEInsightSeparatorItem");
        IDEInsightItem = PopupMenu1.Add(actnIDEInsight, "IDEInsightItem");
        IDEInsightItemAlternate = PopupMenu1.Add(actnIDEInsightAlternate, "IDEInsightItemAlternate");
    }

    void Install(INTAServices& services) {
        // Each call names the item placed by the call before it, so the three must stay in this
        // order.
        services.AddActionMenu("SearchGoToItem", nullptr, IDEInsightSeparatorItem);
        services.AddActionMenu("IDEInsightSeparatorItem", nullptr, IDEInsightItem);
        services.AddActionMenu("IDEInsightItem", nullptr, IDEInsightItemAlternate);
        // A hidden item keeps its shortcut: Qt runs the shortcuts of invisible menu items too.
        IDEInsightItemAlternate->setVisible(false);
        services.UpdateMenuAccelerators(services.GetMainMenu());
    }

private:
    // Members are destroyed in reverse order, so the menu goes before the list that owns the
    // actions its items carry.
    TActionList ActionList1;
    TMenu PopupMenu1;
    TAction *actnIDEInsight, *actnIDEInsightAlternate;
    QAction *IDEInsightSeparatorItem, *IDEInsightItem, *IDEInsightItemAlternate;
};

std::unique_ptr<TIDEInsightCommands> Commands;

void ProductStartup() {
    const auto services = Service<INTAServices>();
    // Without the services nothing is installed or registered. Once Commands exists, another run
    // would add the menu items and the built-in sources a second time, so it stops here.
    if (!services || Commands)
        return;
    Commands = std::make_unique<TIDEInsightCommands>();
    Commands->Install(*services);
    RegisterDefaultIDEInsights();
}

}  // namespace

void InitIDEInsightCommands() {
    MainFormCreated().Add(ProductStartup);
}

void DoneIDEInsightCommands() {
    // Takes back the sources before the commands. With Commands empty again, a later
    // ProductStartup could install anew.
    UnregisterDefaultIDEInsights();
    Commands.reset();
}

}  // namespace tavrin
