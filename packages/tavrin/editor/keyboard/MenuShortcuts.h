#pragma once

#include <QPointer>
#include <vector>

#include "base/Object.h"
#include "ui/Keys.h"

class QAction;
class QWidget;

namespace tavrin {

class TKbdMac;

/// Keeps the shortcuts of menu items in step with the hot keys of the mapping in force. An item that the mapping does
/// not name has its own.
class TMenuShortcuts {
public:
    explicit TMenuShortcuts(const TKbdMac& kbd) : FKbd(kbd) {}

    void Register(QWidget* menu);
    void Unregister(QWidget* menu);
    void Update(QWidget* menu, bool clearOnly);
    /// Gives the menu's items their keys from the event loop, once for all the requests made until then: the packages
    /// ask this for the whole main menu after each adds its items, several times as the IDE starts. A menu that is
    /// updated in the meantime is left out.
    void UpdateSoon(QWidget* menu);
    void UpdateAll();
    void EditorOptionChanged();

    /// The enabled item that the key stands for while that widget has the focus, unless Qt's own shortcuts serve it.
    QAction* FindItem(const QWidget& focus, TShortCut key) const;

private:
    void UpdateItem(QAction& item, bool clearOnly) const;
    void UpdateWaiting();

    const TKbdMac& FKbd;
    std::vector<QPointer<QWidget>> FMenus;
    bool FUseCtrlAltKeys = true;
    /// The menus that UpdateSoon was asked for since the last posted update ran.
    std::vector<QPointer<QWidget>> FWaiting;
    bool FUpdatePosted = false;
    /// Receives the posted update, which is dropped once this ends.
    TObject FPosts;
};

}  // namespace tavrin
