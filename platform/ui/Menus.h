#pragma once

#include <QMenu>
#include <string_view>

#include "base/Event.h"
#include "ui/Actions.h"
#include "ui/Components.h"

inline namespace tessel {

/// A menu that updates its actions as it opens. Separators at its ends or next to each other are not shown.
class TMenu : public QMenu, public virtual TObject {
public:
    explicit TMenu(std::string_view name, std::string_view caption = {}, QWidget* parent = nullptr);

    /// Shows an action that belongs to someone else. The item is found by the action's name, and by `itemName`.
    QAction* Add(QAction* action, std::string_view itemName = {});
    /// These three belong to the menu.
    TAction* Add(TActionInfo info);
    QAction* AddSeparator(std::string_view name = {});
    TMenu* AddSubMenu(std::string_view name, std::string_view caption);
    /// Removes all items and deletes those that are its own. An item's handler may call it.
    void Clear();

    /// Sends Opening and updates the actions, as showing the menu does.
    void Update();
    /// Opens it at a screen position and returns at once.
    void Popup(QPoint position) { popup(position); }

    /// For a menu that is filled anew each time.
    TEvent<> Opening;
};

/// The menu of that name, as an item of the root's menus or as a component below it; null when there is none.
/// The items themselves are found by FindMenuItem (ui/Components.h).
TMenu* FindMenu(const QWidget* root, std::string_view name);

enum class TMenuPlace { Before, After, LastChild };
/// Puts an item beside the named one, or into that submenu. Answers false when there is no such place.
bool InsertMenuItem(QWidget* root, TMenuPlace place, std::string_view anchor, QAction* item);
QAction* NewSeparator(QObject* owner, std::string_view name = {});

/// Opens the menu on a right click in the widget, and on the menu key.
void SetPopupMenu(QWidget* widget, QMenu* menu);
/// A text, such as a file name, as a caption that shows every "&".
std::string EscapeHotkeys(std::string_view text);

}  // namespace tessel
