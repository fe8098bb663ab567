/*
 * Joins a module's image lists and menus to the IDE's, then hooks it to its source module's
 * notifications. The merge moves the actions themselves, placed by group number, so the module's
 * own menu bar ends up empty.
 */
#include "tavrin/workbench/help/IDESourceModule.h"

#include <QMenuBar>

#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

int GroupOf(const QAction* item) {
    return item->property(MenuGroupIndexProperty).toInt();
}

}  // namespace

TCustomIDESourceModule::TCustomIDESourceModule(Ref<IOTAModule> sourceModule) : FSourceModule(std::move(sourceModule)) {}

void TCustomIDESourceModule::AfterConstruction() {
    if (const auto services = Service<INTAServices>())
        for (const TImageList* images : ImageLists)
            services->AddImages(images);
    MergeIDEMenus(MainMenu);
    FNotifier.Add(FSourceModule, this);
}

void TCustomIDESourceModule::BeforeDestruction() {
    FNotifier.Remove();
}

void TCustomIDESourceModule::MergeIDEMenus(QMenuBar* menu) {
    const auto services = Service<INTAServices>();
    QMenuBar* ideMenu = services ? services->GetMainMenu() : nullptr;
    // Without the services `ideMenu` is null too, so past this check `services` is set.
    if (!menu || !ideMenu)
        return;
    while (!menu->actions().isEmpty()) {
        QAction* item = menu->actions().front();
        // Read anew on each pass, so that menus already moved count and those of equal group keep
        // their order.
        const QList<QAction*> ideItems = ideMenu->actions();
        QAction* after = nullptr;
        // The last match wins: among groups 0, 2 and 5, a menu of group 3 follows the 2.
        for (QAction* ideItem : ideItems)
            if (GroupOf(ideItem) <= GroupOf(item))
                after = ideItem;
        menu->removeAction(item);
        // A menu whose group comes before every other one leads the main menu.
        if (after)
            services->AddActionMenu(after->objectName().toStdString(), nullptr, item, TOTAMenuPlace::After);
        else
            ideMenu->insertAction(ideItems.value(0), item);
    }
    services->UpdateMenuAccelerators(ideMenu);
}

}  // namespace tavrin
