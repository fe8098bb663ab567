#pragma once

#include <QPointer>
#include <vector>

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
    void UpdateAll();
    void EditorOptionChanged();

    /// The enabled item that the key stands for while that widget has the focus, unless Qt's own shortcuts serve it.
    QAction* FindItem(const QWidget& focus, TShortCut key) const;

private:
    void UpdateItem(QAction& item, bool clearOnly) const;

    const TKbdMac& FKbd;
    std::vector<QPointer<QWidget>> FMenus;
    bool FUseCtrlAltKeys = true;
};

}  // namespace tavrin
