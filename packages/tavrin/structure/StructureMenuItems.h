#pragma once

#include <QAction>
#include <functional>
#include <vector>

#include "plugin-api/StructureView.h"

class QIcon;
class QMenu;

namespace tavrin {

/// How a menu item of a node or a context finds its image.
using TImageOf = std::function<QIcon(int imageIndex)>;

/// A menu item that shows one item of a node or a context, with its items as a submenu. Its state is read again each
/// time its menu opens; choosing it calls the item's Invoke.
class TStructureMenuItem : public QAction {
public:
    TStructureMenuItem(QMenu& menu, TImageOf imageOf);

    void SetStructureNodeMenuItem(const Ref<IOTAStructureNodeMenuItem>& item);

private:
    void UpdateFromItem();

    Ref<IOTAStructureNodeMenuItem> FItem;
    TImageOf FImageOf;
};

/// Fills the menu with one item for each item of `items`, in order.
void AddStructureMenuItems(QMenu& menu, const Ref<IOTAStructureNodeMenuItem>& items, const TImageOf& imageOf);

/// A menu as a node or a context sees it: items that they insert go in before `fixed` (the window's own items),
/// and Clear removes them again.
class TStructureNodeMenuItem : public IOTAStructureNodeMenuItem {
public:
    TStructureNodeMenuItem(QMenu& menu, QAction* fixed, TImageOf imageOf);

    void Clear();

    std::string GetCaption() override { return {}; }
    std::string GetName() override { return {}; }
    bool GetChecked() override { return false; }
    bool GetEnabled() override { return true; }
    bool GetVisible() override { return true; }
    std::string GetShortCut() override { return {}; }
    int GetImageIndex() override { return -1; }
    int GetCount() override { return static_cast<int>(FItems.size()); }
    Ref<IOTAStructureNodeMenuItem> GetItem(int index) override;
    /// An index out of range appends.
    void InsertItem(int index, const Ref<IOTAStructureNodeMenuItem>& item) override;
    void DeleteItem(int index) override;
    void Invoke() override {}

private:
    struct TEntry {
        Ref<IOTAStructureNodeMenuItem> Item;
        QAction* Action;
    };

    QMenu& FMenu;
    QAction* FFixed;
    QAction* FSeparator;
    TImageOf FImageOf;
    std::vector<TEntry> FItems;
};

}  // namespace tavrin
