#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin-api/DesignEditors.h"
#include "plugin-api/SelectionClick.h"

/// Keys on the items of an action bar that is selected in the form designer. The designer selects components
/// only, so the bar stays selected and one of its items has the keys and shows in the Object Inspector: Right and
/// Left give them to the first or last item, and then the arrows walk the items, Ctrl with an arrow moves the item
/// (with Shift, to the end), Insert adds one before it, Delete removes it and Escape gives the keys back to the bar.
/// A menu bar's item opens its menu on the form, whose items take the keys the same way, Up and Down walking them;
/// Escape there gives the keys back to the item that opened the menu, and closes it.
namespace caddow {

/// The item that has the keys: its bar, on which designer, and its place. The action-bar designer keeps the one of
/// the package.
struct TItemFocus {
    /// Compared only, never called: it may be gone.
    const IDesigner* Designer = nullptr;
    std::string Bar;
    int Index = -1;
    /// Below the bar's item Index, the place of the item in the open menus: its index among that item's items, then
    /// among those of the item there, and so on; empty for one of the bar's own items.
    std::vector<int> Menu;

    bool Holds(const IDesigner* designer, std::string_view bar) const;
    void Clear() { *this = {}; }
    /// The keys go back to the designer, which still shows the bar: its item is no longer shown as selected.
    void Release(const Ref<IDesigner>& designer);
};
/// The action-bar designer's, null while it is not installed: then no item has the keys.
TItemFocus* FocusedItem();
/// Whether an item of the bar on that designer has the keys.
bool HoldsItemFocus(const IDesigner* designer, std::string_view bar);

/// The item of the bar gets the keys and shows in the Object Inspector and the Structure view; the bar becomes the
/// designer's selection when it was not.
void FocusItem(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int index,
               const std::vector<int>& menu = {});

/// The keys of the item that has them; answers whether the key was handled.
bool ItemKey(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, const TSelectionMessage& message);
/// The keys of a selected bar whose items have none: Left and Right give them to the last or first item.
bool BarKey(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, const TSelectionMessage& message);

/// The selection editor of action-client items: the keys of the item that has them.
class TActionClientSelectionEditor : public TSelectionEditor, public ISelectionMessage {
public:
    using TSelectionEditor::TSelectionEditor;
    bool IsSelectionMessage(const Ref<IDesignComponent>& control, const TSelectionMessage& message) override;
};

/// The place among the bar's shown item controls of the one under the point, in the bar's coordinates; -1 for none.
int ShownControlAt(const Ref<IDesignComponent>& bar, int x, int y);

/// A click on a selected bar: on one of its items or of the menus it has open, the item gets the keys; elsewhere on
/// the bar they go back to the bar. Answers whether an item took the click.
bool BarClick(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int x, int y);

/// The selection editor of action bars: the bar's own keys, or its item's while one has them, clicks on items, and
/// the drag of an item with the mouse onto another bar, or to another place of its own.
class TActionBarSelectionEditor : public TSelectionEditor,
                                  public ISelectionMessage,
                                  public ISelectionClick,
                                  public ISelectionDrag {
public:
    using TSelectionEditor::TSelectionEditor;
    bool IsSelectionMessage(const Ref<IDesignComponent>& control, const TSelectionMessage& message) override;
    bool IsSelectionClick(const Ref<IDesignComponent>& control, int x, int y) override;
    /// In ActnBandDrag.cpp, with the drops it makes.
    std::unique_ptr<QMimeData> SelectionDragData(const Ref<IDesignComponent>& control, int x, int y) override;
};

}  // namespace caddow
