/*
 * Builds named menus whose actions are brought up to date as the menu opens, and finds, extends or
 * pops up menus. Qt's aboutToShow runs Update, which lets listeners of Opening refill the menu
 * first and only then reads the list of actions to update. Items that the menu makes have it as
 * their parent, and Clear goes by that parent to tell what it deletes from what it only takes out.
 */
#include "ui/Menus.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {

TMenu::TMenu(std::string_view name, std::string_view caption, QWidget* parent) : QMenu(ToQt(caption), parent) {
    SetComponentName(this, name);
    SetComponentName(menuAction(), name);
    Connect(this, &QMenu::aboutToShow, this, &TMenu::Update);
}

QAction* TMenu::Add(QAction* action, std::string_view itemName) {
    if (!itemName.empty())
        SetMenuItemName(action, itemName);
    addAction(action);
    return action;
}

TAction* TMenu::Add(TActionInfo info) {
    auto* action = new TAction(this, std::move(info));
    addAction(action);
    return action;
}

QAction* TMenu::AddSeparator(std::string_view name) {
    return Add(NewSeparator(this, name));
}

TMenu* TMenu::AddSubMenu(std::string_view name, std::string_view caption) {
    auto* menu = new TMenu(name, caption, this);
    addMenu(menu);
    return menu;
}

void TMenu::Clear() {
    for (QAction* item : actions()) {
        removeAction(item);
        // A submenu's action is a child of the submenu itself, so ownership is tested on the
        // submenu, and deleting that takes the action along.
        QObject* owned = item->menu() ? static_cast<QObject*>(item->menu()) : item;
        if (owned->parent() == this) {
            // The object lives until the event loop deletes it, so it gives up its name now and
            // does not clash with a new item of the same name.
            SetComponentName(owned, {});
            SetComponentName(item, {});
            owned->deleteLater();
        }
    }
}

void TMenu::Update() {
    Opening.Send();
    const QList<QAction*> items = actions();
    // Updating one action may delete another; its guarded pointer is then null, the cast gives
    // null and the item is skipped.
    for (const auto& item : QList<QPointer<QAction>>(items.begin(), items.end()))
        if (auto* action = dynamic_cast<TAction*>(item.data()))
            action->Update();
}

TMenu* FindMenu(const QWidget* root, std::string_view name) {
    QAction* item = FindMenuItem(root, name);
    // An item of that name decides the answer, even when it has no TMenu and the result is null.
    return item ? dynamic_cast<TMenu*>(item->menu()) : FindComponent<TMenu>(root, name);
}

bool InsertMenuItem(QWidget* root, TMenuPlace place, std::string_view anchor, QAction* item) {
    const auto [container, found] = LocateMenuItem(root, anchor);
    if (!found || (place == TMenuPlace::LastChild && !found->menu()))
        return false;
    const QList<QAction*> items = container->actions();
    switch (place) {
        case TMenuPlace::Before: container->insertAction(found, item); break;
        // For the last of three items, value(3) is past the end and gives null, and insertAction
        // then appends.
        case TMenuPlace::After: container->insertAction(items.value(items.indexOf(found) + 1), item); break;
        case TMenuPlace::LastChild: found->menu()->addAction(item); break;
    }
    return true;
}

QAction* NewSeparator(QObject* owner, std::string_view name) {
    auto* separator = Named<QAction>(name, owner);
    separator->setSeparator(true);
    return separator;
}

void SetPopupMenu(QWidget* widget, QMenu* menu) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    Connect(widget, &QWidget::customContextMenuRequested, menu, [=](const QPoint& position) {
        // A scroll area reports the position in its viewport's coordinates, not its own.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        menu->popup((area ? area->viewport() : widget)->mapToGlobal(position));
    });
}

std::string EscapeHotkeys(std::string_view text) {
    return ReplaceStr(text, "&", "&&");
}

}  // namespace tessel
