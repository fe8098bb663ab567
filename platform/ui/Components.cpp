#include "ui/Components.h"

#include <algorithm>
#include <unordered_map>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

constexpr char HelpContextProperty[] = "HelpContext";

/// The names that menu items answer to beside their own, until they are destroyed. A look-up by name goes over every
/// item of the menus, as start-up does dozens of times while packages register theirs: a property of the item would
/// search the item's class for a property of that name at each one.
std::unordered_map<const QAction*, QStringList>& ItemNames() {
    static auto& names = *new std::unordered_map<const QAction*, QStringList>;
    return names;
}

const QStringList* ItemNamesOf(const QAction& item) {
    const auto found = ItemNames().find(&item);
    return found == ItemNames().end() ? nullptr : &found->second;
}

/// Two names that are the same but for case are of one length, as each of their UTF-16 units folds to one. A look-up
/// by name compares the name with that of every object and item below the root, which start-up does hundreds of
/// times, and most names differ in length.
bool SameName(const QString& name, const QString& wanted) {
    return name.size() == wanted.size() && name.compare(wanted, Qt::CaseInsensitive) == 0;
}

QObject* FindChild(const QObject& parent, const QString& name, bool (*accepts)(QObject*)) {
    for (QObject* child : parent.children())
        if (SameName(child->objectName(), name) && accepts(child))
            return child;
    for (QObject* child : parent.children())
        if (QObject* found = FindChild(*child, name, accepts))
            return found;
    return nullptr;
}

bool HasName(const QAction& item, const QMenu* menu, const QString& name) {
    auto named = [&](const QObject* object) { return object && SameName(object->objectName(), name); };
    if (named(&item) || named(menu))
        return true;
    const QStringList* names = ItemNamesOf(item);
    return names && std::ranges::any_of(*names, [&](const QString& other) { return SameName(other, name); });
}

TMenuItemPlace Locate(QWidget* container, const QString& name) {
    if (!container || name.isEmpty())
        return {};
    for (QAction* item : container->actions()) {
        QMenu* menu = item->menu();
        if (HasName(*item, menu, name))
            return {container, item};
        if (auto place = Locate(menu, name); place.Item)
            return place;
    }
    return {};
}

}  // namespace

std::string ComponentName(const QObject* component) {
    return FromQt(component->objectName());
}

void SetComponentName(QObject* component, std::string_view name) {
    component->setObjectName(ToQt(name));
}

QObject* FindComponent(const QObject* root, std::string_view name, bool (*accepts)(QObject*), TComponentPlaces places) {
    if (!root || name.empty())
        return nullptr;
    if (QObject* child = FindChild(*root, ToQt(name), accepts))
        return child;
    if (places == TComponentPlaces::Children)
        return nullptr;
    QList<const QWidget*> widgets = root->findChildren<const QWidget*>();
    widgets.prepend(qobject_cast<const QWidget*>(root));
    for (const QWidget* widget : widgets)
        if (QAction* item = FindMenuItem(widget, name); item && accepts(item))
            return item;
    return nullptr;
}

QAction* FindMenuItem(const QWidget* root, std::string_view name) {
    return Locate(const_cast<QWidget*>(root), ToQt(name)).Item;
}

TMenuItemPlace LocateMenuItem(QWidget* root, std::string_view name) {
    return Locate(root, ToQt(name));
}

void SetMenuItemName(QAction* item, std::string_view name) {
    const auto [entry, added] = ItemNames().try_emplace(item);
    if (added)
        Connect(item, &QObject::destroyed, item, [item] { ItemNames().erase(item); });
    if (!entry->second.contains(ToQt(name)))
        entry->second << ToQt(name);
}

TStrings MenuItemNames(const QAction& item) {
    const QStringList* own = ItemNamesOf(item);
    QStringList names = own ? *own : QStringList();
    return FromQt(names << item.objectName());
}

void SetFormerNames(QAction* item, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        SetMenuItemName(item, name);
}

int HelpContextOf(const QWidget* widget) {
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (int context = widget->property(HelpContextProperty).toInt())
            return context;
    return 0;
}

void SetHelpContext(QWidget* widget, int context) {
    widget->setProperty(HelpContextProperty, context);
}

void FocusControl(QWidget* control) {
    for (QWidget* page = control; !page->isWindow(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(page);
        else if (stack)
            stack->setCurrentWidget(page);
    }
    if (!control->isEnabled())
        return;
    control->setFocus();
    auto* combo = qobject_cast<QComboBox*>(control);
    if (auto* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

bool ContainsFocus(const QWidget* widget) {
    return widget && widget->isAncestorOf(QApplication::focusWidget());
}

void ForgetFocusBeforeLeaving(QWidget& widget) {
    if (QWidget* remembered = widget.isWindow() ? nullptr : widget.window()->focusWidget();
        remembered && (remembered == &widget || widget.isAncestorOf(remembered)))
        remembered->clearFocus();
}

}  // namespace tessel
