#include "ui/Menus.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

constexpr char ItemNamesProperty[] = "ItemNames";

struct TItemPlace {
    QWidget* Container = nullptr;
    QAction* Item = nullptr;
};

bool HasName(const QAction& item, const QString& name) {
    auto named = [&](const QObject* object) {
        return object && object->objectName().compare(name, Qt::CaseInsensitive) == 0;
    };
    return named(&item) || named(item.menu()) ||
           item.property(ItemNamesProperty).toStringList().contains(name, Qt::CaseInsensitive);
}

TItemPlace Locate(QWidget* container, const QString& name) {
    if (!container || name.isEmpty())
        return {};
    for (QAction* item : container->actions()) {
        if (HasName(*item, name))
            return {container, item};
        if (auto place = Locate(item->menu(), name); place.Item)
            return place;
    }
    return {};
}

}  // namespace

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
        QObject* owned = item->menu() ? static_cast<QObject*>(item->menu()) : item;
        if (owned->parent() == this) {
            SetComponentName(owned, {});
            SetComponentName(item, {});
            owned->deleteLater();
        }
    }
}

void TMenu::Update() {
    Opening.Send();
    const QList<QAction*> items = actions();
    for (const auto& item : QList<QPointer<QAction>>(items.begin(), items.end()))
        if (auto* action = dynamic_cast<TAction*>(item.data()))
            action->Update();
}

QAction* FindMenuItem(const QWidget* root, std::string_view name) {
    return Locate(const_cast<QWidget*>(root), ToQt(name)).Item;
}

TMenu* FindMenu(const QWidget* root, std::string_view name) {
    QAction* item = FindMenuItem(root, name);
    return item ? dynamic_cast<TMenu*>(item->menu()) : FindComponent<TMenu>(root, name);
}

void SetMenuItemName(QAction* item, std::string_view name) {
    QStringList names = item->property(ItemNamesProperty).toStringList();
    if (!names.contains(ToQt(name)))
        item->setProperty(ItemNamesProperty, names << ToQt(name));
}

TStrings MenuItemNames(const QAction& item) {
    return FromQt(item.property(ItemNamesProperty).toStringList() << item.objectName());
}

bool InsertMenuItem(QWidget* root, TMenuPlace place, std::string_view anchor, QAction* item) {
    const auto [container, found] = Locate(root, ToQt(anchor));
    if (!found || (place == TMenuPlace::LastChild && !found->menu()))
        return false;
    const QList<QAction*> items = container->actions();
    switch (place) {
        case TMenuPlace::Before: container->insertAction(found, item); break;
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
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        menu->popup((area ? area->viewport() : widget)->mapToGlobal(position));
    });
}

std::string EscapeHotkeys(std::string_view text) {
    return ReplaceStr(text, "&", "&&");
}

}  // namespace tessel
