/*
 * Builds menu bars, popup menus and menu items behind C functions that take handles and answer a
 * status code. An item is a QAction and holds further items through a QMenu of its own, so ItemsOf
 * turns a parent's handle into the widget whose list of actions is changed. Items are created
 * alone and placed by tq_menu_insert later; tq_menu_remove takes one out of the list but leaves
 * the action and its handle alive.
 */
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"
#include "ui/Connect.h"
#include "ui/Keys.h"

using namespace tesselqt;

namespace {

/// The widget that an item is inserted into: a bar, a popup menu, or an item's submenu, made on first use.
QWidget* ItemsOf(tq_handle parent, bool make) {
    QObject* target = Registry().Object(parent, TKind::Menu);
    if (auto* action = dynamic_cast<QAction*>(target)) {
        auto* menu = action->menu<QMenu*>();
        if (!menu && make) {
            menu = new QMenu;
            menu->setTitle(action->text());
            WireMenu(menu);
            action->setMenu(menu);
            // The submenu goes with its item.
            Connect(action, &QObject::destroyed, menu, [menu] { menu->deleteLater(); });
            menu->setObjectName(action->objectName());
        }
        return menu;
    }
    if (auto* widget = dynamic_cast<QWidget*>(target))
        return widget;
    Fail(TQ_BAD_HANDLE, "The handle names no menu");
}

}  // namespace

extern "C" {

TQ_API int32_t tq_menu_create(int32_t kind, tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        QObject* menu;
        switch (kind) {
            case TQ_MENUBAR: menu = new QMenuBar; break;
            case TQ_POPUPMENU: {
                auto* popup = new QMenu;
                WireMenu(popup);
                menu = popup;
                break;
            }
            case TQ_MENUITEM: {
                auto* action = new QAction;
                WireAction(action);
                menu = action;
                break;
            }
            default: Fail(TQ_BAD_ARGUMENT, "There is no menu of kind " + std::to_string(kind));
        }
        *result = Registry().Add(TKind::Menu, menu);
    });
}

// Puts an item at a place or moves it there; -1 and the item count both append. The count is taken
// after the item has left the list, so moving A of A, B, C to index 2 finds B, C and gives B, C,
// A.
TQ_API int32_t tq_menu_insert(tq_handle parent, tq_handle item, int32_t index) {
    return Entry([&] {
        auto* action = Get<QAction>(item, TKind::Menu);
        auto* items = ItemsOf(parent, true);
        // ItemsOf has made the submenu by now, so an item given as its own parent shows up as the
        // same pointer.
        if (action->menu<QMenu*>() == items)
            Fail(TQ_BAD_ARGUMENT, "An item cannot hold itself");
        items->removeAction(action);
        const auto actions = items->actions();
        if (index < -1 || index > actions.size())
            Fail(TQ_BAD_ARGUMENT, "Menu index out of bounds (" + std::to_string(index) + ")");
        items->insertAction(index == -1 || index == actions.size() ? nullptr : actions[index], action);
    });
}

TQ_API int32_t tq_menu_remove(tq_handle parent, tq_handle item) {
    return Entry([&] {
        auto* action = Get<QAction>(item, TKind::Menu);
        // Nothing is made here: an item without a submenu has nothing to remove.
        if (auto* items = ItemsOf(parent, false))
            items->removeAction(action);
    });
}

TQ_API int32_t tq_menu_item_set(tq_handle item, int32_t checkable, int32_t radioGroup, uint32_t shortCut) {
    return Entry([&] {
        auto* action = Get<QAction>(item, TKind::Menu);
        // A nonzero radioGroup is enough to make the item checkable; the group itself is not set
        // up here.
        action->setCheckable(checkable || radioGroup);
        action->setShortcut(ToKeySequence(TShortCut(shortCut)));
        action->setShortcutContext(Qt::WindowShortcut);
    });
}

TQ_API int32_t tq_menu_popup(tq_handle menu, int32_t x, int32_t y) {
    return Entry([&] { Get<QMenu>(menu, TKind::Menu)->popup(QPoint(x, y)); });
}

TQ_API int32_t tq_menu_item_set_image(tq_handle item, tq_handle image) {
    return Entry([&] {
        auto* action = Get<QAction>(item, TKind::Menu);
        // The pixmap is a copy, so later drawing on the image does not reach the item. A zero
        // handle clears the icon.
        action->setIcon(image ? QIcon(QPixmap::fromImage(*Registry().Image(image))) : QIcon());
    });
}

}
