/*
 * Shows the menu items of nodes and contexts as actions of a QMenu. An action copies its item's
 * state when it is given the item and again whenever the owning menu opens; submenus are filled
 * one level at a time, as they open. A menu is itself offered as such an item, whose entries and
 * the actions before its separator are changed together, so that an index means the same in both.
 */
#include "tavrin/structure/StructureMenuItems.h"

#include <QMenu>

#include "base/Errors.h"
#include "ui/Connect.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {

TStructureMenuItem::TStructureMenuItem(QMenu& owner, TImageOf imageOf) : QAction(&owner), FImageOf(std::move(imageOf)) {
    Connect(this, &QAction::triggered, this, [this] {
        if (FItem && !menu())
            FItem->Invoke();
    });
    // The item may change between two openings of its menu.
    Connect(&owner, &QMenu::aboutToShow, this, &TStructureMenuItem::UpdateFromItem);
}

void TStructureMenuItem::SetStructureNodeMenuItem(const Ref<IOTAStructureNodeMenuItem>& item) {
    FItem = item;
    delete menu();
    if (item && item->GetCount() > 0) {
        auto* submenu = new QMenu(qobject_cast<QWidget*>(parent()));
        // An action does not own its menu, and this one's parent is the outer menu, so without
        // this it would outlive its action until that menu goes.
        Connect(this, &QObject::destroyed, submenu, [submenu] { submenu->deleteLater(); });
        Connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu] {
            // Clearing deletes the actions that the submenu owns, so each opening starts from the
            // item's present children.
            submenu->clear();
            AddStructureMenuItems(*submenu, FItem, FImageOf);
        });
        setMenu(submenu);
    }
    UpdateFromItem();
}

void TStructureMenuItem::UpdateFromItem() {
    if (!FItem)
        return;
    // A caption of "-" stands for a line between the items, as in every menu of the IDE.
    setSeparator(FItem->GetCaption() == "-");
    setText(ToQt(FItem->GetCaption()));
    setObjectName(ToQt(FItem->GetName()));
    // A radio item stays checkable while unchecked; another item is checkable only while checked.
    setCheckable(FItem->GetChecked() || FItem->GetRadioItem());
    setChecked(FItem->GetChecked());
    setEnabled(FItem->GetEnabled());
    setVisible(FItem->GetVisible());
    setShortcut(ToKeySequence(TextToShortCut(FItem->GetShortCut())));
    if (FImageOf)
        setIcon(FImageOf(FItem->GetImageIndex()));
}

namespace {

QAction* AddStructureMenuItem(QMenu& menu, QAction* before, const Ref<IOTAStructureNodeMenuItem>& item,
                              const TImageOf& imageOf) {
    auto* action = new TStructureMenuItem(menu, imageOf);
    action->SetStructureNodeMenuItem(item);
    menu.insertAction(before, action);
    return action;
}

}  // namespace

void AddStructureMenuItems(QMenu& menu, const Ref<IOTAStructureNodeMenuItem>& items, const TImageOf& imageOf) {
    for (int index = 0; index < items->GetCount(); ++index)
        if (auto item = items->GetItem(index))
            AddStructureMenuItem(menu, nullptr, item, imageOf);
}

TStructureNodeMenuItem::TStructureNodeMenuItem(QMenu& menu, QAction* fixed, TImageOf imageOf)
    : FMenu(menu), FFixed(fixed), FSeparator(new QAction(&menu)), FImageOf(std::move(imageOf)) {
    FSeparator->setSeparator(true);
    FSeparator->setVisible(false);
    FMenu.insertAction(FFixed, FSeparator);
}

void TStructureNodeMenuItem::Clear() {
    // Deleting an action also takes it out of the menu; the entries must then go too, as they hold
    // its pointer.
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
    // With two entries, index 0 goes before the first one's action, while 2, -1 or 7 goes before
    // the separator and so comes last.
    QAction* action = AddStructureMenuItem(FMenu, index < GetCount() ? FItems[index].Action : FSeparator, item, FImageOf);
    FItems.insert(FItems.begin() + index, {item, action});
    FSeparator->setVisible(true);
}

void TStructureNodeMenuItem::DeleteItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    delete FItems[index].Action;
    FItems.erase(FItems.begin() + index);
    // The line goes with the last entry, leaving none above the fixed items.
    FSeparator->setVisible(!FItems.empty());
}

}  // namespace tavrin
