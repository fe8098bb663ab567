#include "pellam/packages/designpackages/CachedMenuItems.h"

#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Settings.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "ui/Actions.h"
#include "ui/Images.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

QMenuBar* MainMenu() {
    const auto services = Service<INTAServices>();
    return services ? services->GetMainMenu() : nullptr;
}

/// The name that finds the item: the first of its menu item names, else its own.
std::string ItemName(const QAction& item) {
    // Empty names are passed over. If none is left the result is empty, and AddedMenuItems drops
    // the item.
    for (const std::string& name : MenuItemNames(item))
        if (!name.empty())
            return name;
    return {};
}

/// Each item of the container and of its menus below it, with the container that holds it.
void CollectItems(QWidget& container, std::vector<std::pair<QAction*, QWidget*>>& items) {
    for (QAction* item : container.actions()) {
        items.emplace_back(item, &container);
        if (QMenu* menu = item->menu())
            CollectItems(*menu, items);
    }
}

std::vector<std::pair<QAction*, QWidget*>> AllItems() {
    std::vector<std::pair<QAction*, QWidget*>> items;
    if (QMenuBar* menu = MainMenu())
        CollectItems(*menu, items);
    return items;
}

std::vector<TAction*> HostCommands() {
    const auto services = Service<INTAServices>();
    TActionList* actions = services ? services->GetActionList() : nullptr;
    return actions ? actions->Actions() : std::vector<TAction*>();
}

/// The item whose menu the container is.
const QAction* MenuItemOf(const QWidget& container) {
    // A menu bar is no QMenu and gives null, so the first item of the bar itself has nothing to be
    // anchored to.
    const auto* menu = qobject_cast<const QMenu*>(&container);
    return menu ? menu->menuAction() : nullptr;
}

/// Puts the item at the top of the menu of the item of that name.
bool InsertFirst(QMenuBar& root, const std::string& menuName, QAction* item) {
    QAction* owner = FindMenuItem(&root, menuName);
    QMenu* menu = owner ? owner->menu() : nullptr;
    if (!menu)
        return false;
    // In an empty menu value(0) is null, and Qt then appends the item.
    menu->insertAction(menu->actions().value(0), item);
    return true;
}

}  // namespace

TMenuSnapshot HostMenuItems() {
    TMenuSnapshot snapshot;
    for (const auto& [item, container] : AllItems())
        snapshot.Items.push_back(item);
    for (const TAction* command : HostCommands())
        snapshot.Commands.push_back(command);
    return snapshot;
}

std::vector<TMenuItemCacheItem> AddedMenuItems(const TMenuSnapshot& before) {
    const auto items = AllItems();
    const std::vector<TAction*> commands = HostCommands();
    const auto isNew = [](const std::vector<const QAction*>& known, const QAction* item) {
        return item && std::ranges::find(known, item) == known.end();
    };
    // A menu of its own, with what it holds, is beyond what a stand-in offers.
    const auto isPackageCommand = [&](const QAction* item) {
        // The item must be missing from both snapshots and yet be among the host's commands now,
        // so an old command that was merely put into a menu does not count. Null is allowed
        // because siblingOf may pass it.
        return item && !item->isSeparator() && !item->menu() && isNew(before.Items, item) &&
               isNew(before.Commands, item) && std::ranges::find(commands, item) != commands.end();
    };
    const auto siblingOf = [&](const QAction* item, QWidget* container, int offset) -> const QAction* {
        const QList<QAction*> siblings = container->actions();
        // Past either end of the menu, value() gives null rather than failing.
        return siblings.value(siblings.indexOf(const_cast<QAction*>(item)) + offset);
    };
    std::vector<const QAction*> taken;
    std::vector<TMenuItemCacheItem> added;
    for (const auto& [item, container] : items) {
        // A new separator goes along when the item above it was taken or the one below is a
        // package command. In Open, separator, Build, separator, Exit with only the middle three
        // new, the first is kept for the Build below it and the second for the Build above it.
        const bool separatorBeside =
            item->isSeparator() && isNew(before.Items, item) &&
            (std::ranges::find(taken, siblingOf(item, container, -1)) != taken.end() ||
             isPackageCommand(siblingOf(item, container, +1)));
        if (!isPackageCommand(item) && !separatorBeside)
            continue;
        TMenuItemCacheItem cached;
        cached.Name = ItemName(*item);
        const QList<QAction*> siblings = container->actions();
        const qsizetype index = siblings.indexOf(item);
        // The anchor is the item just above or, for the first in a menu, the item that opens the
        // menu; FirstInMenu tells the two apart. Without a name for both item and anchor the place
        // could not be found again, so the item is skipped.
        const QAction* anchor = index > 0 ? siblings[index - 1] : MenuItemOf(*container);
        if (cached.Name.empty() || !anchor || ItemName(*anchor).empty())
            continue;
        cached.Anchor = ItemName(*anchor);
        cached.FirstInMenu = index == 0;
        // A separator keeps an empty ActionName, by which TMenuStandIns recognises it.
        if (!item->isSeparator()) {
            const auto* command = dynamic_cast<const TAction*>(item);
            cached.ActionName = command ? command->Name() : FromQt(item->objectName());
            cached.Caption = FromQt(item->text());
            cached.Category = command ? command->Category() : std::string();
            cached.Hint = FromQt(item->statusTip());
            const QIcon icon = item->icon();
            cached.Glyph = GlyphBytes(&icon);
        }
        taken.push_back(item);
        added.push_back(std::move(cached));
    }
    return added;
}

// The pointers turn null by themselves if something else deletes an item first, which the
// destructor checks for.
struct TMenuStandIns::TItems {
    std::vector<QPointer<QAction>> Items;
};

TMenuStandIns::TMenuStandIns(const std::vector<TMenuItemCacheItem>& items, std::function<void(const std::string&)> run)
    : FItems(std::make_unique<TItems>()) {
    QMenuBar* menu = MainMenu();
    if (!menu)
        return;
    for (const TMenuItemCacheItem& cached : items) {
        QAction* item = nullptr;
        if (cached.ActionName.empty()) {
            item = NewSeparator(nullptr, cached.Name);
        } else {
            // The callback and the name are copied into the command, so it does not depend on the
            // items passed in staying alive.
            auto* command = new TAction(nullptr, {.Name = cached.ActionName,
                                                  .Caption = cached.Caption,
                                                  .Category = cached.Category,
                                                  .Hint = cached.Hint,
                                                  .Execute = [run, name = cached.Name] { run(name); }});
            if (!cached.Glyph.empty())
                try {
                    command->setIcon(QIcon(DecodeImage(cached.Glyph)));
                } catch (const EConvertError&) {
                    // A damaged picture in the cache leaves the command without one until its package loads.
                }
            item = command;
        }
        SetMenuItemName(item, cached.Name);
        if (!(cached.FirstInMenu ? InsertFirst(*menu, cached.Anchor, item)
                                 : InsertMenuItem(menu, TMenuPlace::After, cached.Anchor, item))) {
            // An item that found no place has no parent to delete it, so it is deleted here. Later
            // ones anchored to it then find no place either, unless another item bears that name.
            delete item;
            continue;
        }
        FItems->Items.emplace_back(item);
    }
}

TMenuStandIns::~TMenuStandIns() {
    // A stand-in may be running just now: it leaves the menus at once and goes once its run is over.
    for (const QPointer<QAction>& item : FItems->Items)
        if (item) {
            // An action can sit in several widgets, and it is taken out of each at once so that
            // the real item can take over the name while this one waits for deletion.
            for (QObject* container : item->associatedObjects())
                if (auto* widget = qobject_cast<QWidget*>(container))
                    widget->removeAction(item);
            item->deleteLater();
        }
}

bool TriggerHostMenuItem(const std::string& name) {
    QMenuBar* menu = MainMenu();
    QAction* item = menu ? FindMenuItem(menu, name) : nullptr;
    if (!item)
        return false;
    if (auto* command = dynamic_cast<TAction*>(item))
        command->Execute();
    else
        item->trigger();
    return true;
}

}  // namespace pellam
