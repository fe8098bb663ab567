#include "tavrin/structure/StructureMenuItems.h"

#include <QMenu>

#include "base/Errors.h"
#include "ui/Connect.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// Reads the item's state into the action; the item may change between two openings of its menu.
void UpdateFromItem(QAction& action, IOTAStructureNodeMenuItem& item, const TImageOf& imageOf) {
    action.setText(ToQt(item.GetCaption()));
    action.setObjectName(ToQt(item.GetName()));
    action.setCheckable(item.GetChecked() || item.GetRadioItem());
    action.setChecked(item.GetChecked());
    action.setEnabled(item.GetEnabled());
    action.setVisible(item.GetVisible());
    action.setShortcut(ToKeySequence(TextToShortCut(item.GetShortCut())));
    if (imageOf)
        action.setIcon(imageOf(item.GetImageIndex()));
}

}  // namespace

QAction* NewStructureMenuItem(QMenu& menu, const Ref<IOTAStructureNodeMenuItem>& item, const TImageOf& imageOf) {
    QAction* action;
    if (item->GetCount() > 0) {
        auto* submenu = new QMenu(&menu);
        action = submenu->menuAction();
        Connect(submenu, &QMenu::aboutToShow, submenu, [submenu, item, imageOf] {
            Guarded([&] {
                submenu->clear();
                AddStructureMenuItems(*submenu, item, imageOf);
            });
        });
    } else {
        action = new QAction(&menu);
        Connect(action, &QAction::triggered, action, [item] { Guarded([&] { item->Invoke(); }); });
    }
    UpdateFromItem(*action, *item, imageOf);
    Connect(&menu, &QMenu::aboutToShow, action,
                     [action, item, imageOf] { Guarded([&] { UpdateFromItem(*action, *item, imageOf); }); });
    return action;
}

void AddStructureMenuItems(QMenu& menu, const Ref<IOTAStructureNodeMenuItem>& items, const TImageOf& imageOf) {
    for (int index = 0; index < items->GetCount(); ++index)
        if (auto item = items->GetItem(index))
            menu.addAction(NewStructureMenuItem(menu, item, imageOf));
}

TStructureNodeMenuItem::TStructureNodeMenuItem(QMenu& menu, QAction* fixed, TImageOf imageOf)
    : FMenu(menu), FFixed(fixed), FSeparator(new QAction(&menu)), FImageOf(std::move(imageOf)) {
    FSeparator->setSeparator(true);
    FSeparator->setVisible(false);
    FMenu.insertAction(FFixed, FSeparator);
}

void TStructureNodeMenuItem::Clear() {
    for (const TEntry& entry : FItems)
        delete entry.Action;
    FItems.clear();
    FSeparator->setVisible(false);
}

Ref<IOTAStructureNodeMenuItem> TStructureNodeMenuItem::GetItem(int index) {
    return index >= 0 && index < GetCount() ? FItems[index].Item : nullptr;
}

void TStructureNodeMenuItem::InsertItem(int index, const Ref<IOTAStructureNodeMenuItem>& item) {
    if (!item)
        return;
    if (index < 0 || index > GetCount())
        index = GetCount();
    QAction* action = NewStructureMenuItem(FMenu, item, FImageOf);
    FMenu.insertAction(index < GetCount() ? FItems[index].Action : FSeparator, action);
    FItems.insert(FItems.begin() + index, {item, action});
    FSeparator->setVisible(true);
}

void TStructureNodeMenuItem::DeleteItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    delete FItems[index].Action;
    FItems.erase(FItems.begin() + index);
    FSeparator->setVisible(!FItems.empty());
}

}  // namespace tavrin
