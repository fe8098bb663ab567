#pragma once

#include <QAction>
#include <QObject>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/Text.h"

class QWidget;

/// Every control, action and menu item has a name, by which packages, key maps and tests find it. Names ignore case.
inline namespace tessel {

std::string ComponentName(const QObject* component);
void SetComponentName(QObject* component, std::string_view name);

/// Makes a component. A widget made without a parent gets one, and its place in the tab order, from its layout.
template <class T, class... TArgs>
T* Named(std::string_view name, TArgs&&... args) {
    auto* component = new T(std::forward<TArgs>(args)...);
    SetComponentName(component, name);
    return component;
}

/// Where a component may be: below the root only, or also among the items of its menus and toolbars.
enum class TComponentPlaces { Children, ChildrenAndMenuItems };
QObject* FindComponent(const QObject* root, std::string_view name, bool (*accepts)(QObject*),
                       TComponentPlaces places = TComponentPlaces::ChildrenAndMenuItems);

/// The T of that name below the root, or else among the items of its menus and toolbars; null when there is none.
template <class T = QObject>
T* FindComponent(const QObject* root, std::string_view name) {
    // Going through every menu of every widget is for what an item can be.
    constexpr auto places = std::is_base_of_v<T, QAction> || std::is_base_of_v<QAction, T>
                                ? TComponentPlaces::ChildrenAndMenuItems
                                : TComponentPlaces::Children;
    return dynamic_cast<T*>(
        FindComponent(root, name, [](QObject* found) { return dynamic_cast<T*>(found) != nullptr; }, places));
}

/// The item of that name in a menu, menu bar or toolbar, or in any menu below it; null when there is none.
QAction* FindMenuItem(const QWidget* root, std::string_view name);
/// That item and the menu, menu bar or toolbar that holds it; both null when there is none.
struct TMenuItemPlace {
    QWidget* Container = nullptr;
    QAction* Item = nullptr;
};
TMenuItemPlace LocateMenuItem(QWidget* root, std::string_view name);
/// Gives an item a second name, beside its action's.
void SetMenuItemName(QAction* item, std::string_view name);
/// Those further names, then its action's.
TStrings MenuItemNames(const QAction& item);
/// Names that an item or its action had before it was renamed: stored keys, toolbars and plug-ins that name them
/// still reach it.
void SetFormerNames(QAction* item, std::initializer_list<std::string_view> names);

/// The topic that F1 and the Help button ask for. A widget without one has its parent's.
int HelpContextOf(const QWidget* widget);
void SetHelpContext(QWidget* widget, int context);

/// Brings forward the pages that hold the control, gives it the focus and selects an edit's text.
void FocusControl(QWidget* control);
/// Whether the focus is in the widget or one inside it.
bool ContainsFocus(const QWidget* widget);
/// Makes the widget's window forget a focused widget inside it, before the widget leaves that window. Qt does not
/// do this for a widget that becomes a window of its own; such a widget often dies first, and the old window then
/// points at freed memory for as long as it stays the focus window.
void ForgetFocusBeforeLeaving(QWidget& widget);

}  // namespace tessel
