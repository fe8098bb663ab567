#include "caddow/ActnBandKeys.h"

#include <QWidget>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "caddow/ActnBandItems.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"

namespace caddow {
namespace {

TShiftState Modifiers(const TSelectionMessage& message) {
    return message.Shift & (TShiftState(TShift::Shift) | TShift::Ctrl | TShift::Alt);
}

/// The bar shows the control of its shown-th item as the selected one, or none for -1. A bar that is not in a design
/// library has nothing to show.
void Highlight(const Ref<IDesignComponent>& bar, int shown) {
    try {
        bar->GetPropValue(Format("?Highlight %d", shown));
    } catch (const Exception&) {
        // It answers no questions, or went meanwhile: there is nothing to show on it.
    }
}

/// The items that hold the item at the place: the bar's own, or those of the item whose menu shows it.
TBarItems Level(const TBarItems& items, int index, const std::vector<int>& menu) {
    if (menu.empty())
        return items;
    TBarItems level = items.Below(index);
    for (size_t i = 0; i + 1 < menu.size(); ++i)
        level = level.Below(menu[i]);
    return level;
}

/// "0.2": the place as the bar names it.
std::string MenuPath(int index, const std::vector<int>& menu) {
    std::string path = std::to_string(index);
    for (int each : menu)
        path += "." + std::to_string(each);
    return path;
}

/// The bar opens its menus down to the item at the place and shows it as the selected one.
void ShowMenuItem(const Ref<IDesignComponent>& bar, int index, const std::vector<int>& menu) {
    try {
        bar->GetPropValue("?ShowMenuItem " + MenuPath(index, menu));
    } catch (const Exception&) {
        // A bar that is not in a design library shows nothing.
    }
}

void CloseMenus(const Ref<IDesignComponent>& bar) {
    try {
        bar->GetPropValue("?CloseMenu");
    } catch (const Exception&) {
    }
}

/// The item gets the keys and shows in the Object Inspector, where its values are set.
void Focus(const Ref<IDesigner>& designer, const TBarItems& items, int index, const std::vector<int>& menu = {}) {
    if (menu.empty())
        Highlight(items.Bar(), items.ShownOf(index));
    else
        ShowMenuItem(items.Bar(), index, menu);
    if (TItemFocus* focus = FocusedItem()) {
        focus->Designer = designer.Get();
        focus->Bar = items.Bar()->GetName();
        focus->Index = index;
        focus->Menu = menu;
    }
    // A value set anew remakes the bar's controls, which closes its menus: the menu that shows the item opens again.
    std::function<void()> changed;
    if (!menu.empty())
        changed = [bar = items.Bar(), index, menu] { ShowMenuItem(bar, index, menu); };
    const auto item = InspectedItem(Level(items, index, menu), menu.empty() ? index : menu.back(), changed);
    if (const auto inspector = Service<INTAPropInspServices>())
        inspector->SelectObjects({item});
    MarkStructureItem(designer, item);
}

/// The keys go back to the bar, and the Object Inspector with them.
void Unfocus(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar) {
    Highlight(bar, -1);
    if (TItemFocus* focus = FocusedItem())
        focus->Clear();
    designer->SelectComponent(bar);
    MarkStructureItem(designer, nullptr);
}

}  // namespace

void FocusItem(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int index,
               const std::vector<int>& menu) {
    const TBarItems items(designer, bar);
    if (index < 0 || index >= items.Count())
        throw EListError(Format("%s has no item %d", bar->GetName(), index));
    if (!menu.empty() && (menu.back() < 0 || menu.back() >= Level(items, index, menu).Count()))
        throw EListError(Format("%s has no item %s", bar->GetName(), MenuPath(index, menu)));
    const auto selection = designer->GetSelection();
    if (selection.size() != 1 || selection.front().Identity() != bar.Identity())
        designer->SelectComponent(bar);
    Focus(designer, items, index, menu);
}

/// The control that the user clicked runs its own click in the design library, which tells the designer what it
/// selects; a bar that is not in a design library is focused here.
void ClickItem(const Ref<IDesigner>& designer, const TBarItems& items, int shown, int index) {
    items.Bar()->GetPropValue(Format("?Click %d", shown));
    const TItemFocus* focus = FocusedItem();
    if (!focus || !focus->Holds(designer.Get(), items.Bar()->GetName()) || focus->Index != index ||
        !focus->Menu.empty())
        Focus(designer, items, index);
}

/// The arrows on a menu bar's items, as an open menu takes them: Left and Right go to the bar's item beside and
/// open its menu, Down goes into the menu of the bar's item, and Up and Down walk the menu's items.
bool MenuArrow(const Ref<IDesigner>& designer, const TBarItems& items, int key) {
    // Only an item that has the keys hears the arrows.
    const int index = FocusedItem()->Index;
    std::vector<int> menu = FocusedItem()->Menu;
    const int count = items.Count();
    if (key == vkLeft || key == vkRight) {
        const int to = key == vkLeft ? (index + count - 1) % count : (index + 1) % count;
        CloseMenus(items.Bar());
        if (const int shown = items.ShownOf(to); shown >= 0)
            ClickItem(designer, items, shown, to);
        else
            Focus(designer, items, to);
        return true;
    }
    if (menu.empty()) {
        if (key != vkDown || items.Below(index).Count() == 0)
            return false;
        Focus(designer, items, index, {0});
        return true;
    }
    const int inMenu = Level(items, index, menu).Count();
    menu.back() = key == vkUp ? (menu.back() + inMenu - 1) % inMenu : (menu.back() + 1) % inMenu;
    Focus(designer, items, index, menu);
    return true;
}

bool TItemFocus::Holds(const IDesigner* designer, std::string_view bar) const {
    return Index >= 0 && designer == Designer && SameText(bar, Bar);
}

bool HoldsItemFocus(const IDesigner* designer, std::string_view bar) {
    const TItemFocus* focus = FocusedItem();
    return focus && focus->Holds(designer, bar);
}

void TItemFocus::Release(const Ref<IDesigner>& designer) {
    if (Index >= 0 && designer.Get() == Designer)
        if (const auto bar = designer->FindComponent(Bar))
            Highlight(bar, -1);
    Clear();
}

bool ItemKey(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, const TSelectionMessage& message) {
    if (message.Kind != TSelectionMessage::TKind::KeyDown || !HoldsItemFocus(designer.Get(), bar->GetName()))
        return false;
    TBarItems items(designer, bar);
    const int index = FocusedItem()->Index;
    const std::vector<int> menu = FocusedItem()->Menu;
    const bool inMenu = !menu.empty();
    if (index >= items.Count() || (inMenu && menu.back() >= Level(items, index, menu).Count())) {
        FocusedItem()->Clear();
        return false;
    }
    // The keys work on the items beside the one that has them: the bar's, or those of the menu that shows it.
    TBarItems level = Level(items, index, menu);
    const int count = level.Count(), at = inMenu ? menu.back() : index;
    const auto focusAt = [&](int to) {
        if (!inMenu)
            return Focus(designer, items, to);
        std::vector<int> place = menu;
        place.back() = to;
        Focus(designer, items, index, place);
    };
    const TShiftState mods = Modifiers(message);
    const TShiftState ctrl(TShift::Ctrl), shiftCtrl = TShiftState(TShift::Shift) | TShift::Ctrl;
    switch (message.Key) {
        case vkTab: {
            const int next = mods == TShiftState(TShift::Shift) ? at - 1 : at + 1;
            if (next < 0 || next >= count)
                return false;
            focusAt(next);
            return true;
        }
        case vkEscape:
            if (!inMenu) {
                Unfocus(designer, bar);
                return true;
            }
            // The item whose menu this is gets the keys back, and its menu closes.
            CloseMenus(bar);
            Focus(designer, items, index, std::vector<int>(menu.begin(), menu.end() - 1));
            return true;
        case vkHome:
        case vkEnd: focusAt(message.Key == vkHome ? 0 : count - 1); return true;
        case vkLeft:
        case vkUp:
        case vkRight:
        case vkDown: {
            const bool back = message.Key == vkLeft || message.Key == vkUp;
            if (items.IsMenuBar() && mods.Empty())
                return MenuArrow(designer, items, message.Key);
            if (inMenu && (message.Key == vkLeft || message.Key == vkRight))
                return false;
            if (mods == ctrl || mods == shiftCtrl) {
                const int to = mods == shiftCtrl ? (back ? 0 : count - 1) : (back ? at - 1 : at + 1);
                if (to >= 0 && to < count && to != at) {
                    level.Move(at, to);
                    focusAt(to);
                }
                return true;
            }
            if (!mods.Empty())
                return false;
            focusAt(back ? (at + count - 1) % count : (at + 1) % count);
            return true;
        }
        case vkInsert:
            level.Insert(at);
            focusAt(at);
            return true;
        case vkDelete:
            level.Delete(at);
            if (count > 1)
                focusAt(std::min(at, count - 2));
            else if (inMenu)
                Focus(designer, items, index, std::vector<int>(menu.begin(), menu.end() - 1));
            else
                Unfocus(designer, bar);
            return true;
        default: return false;
    }
}

bool BarKey(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, const TSelectionMessage& message) {
    if (message.Kind != TSelectionMessage::TKind::KeyDown)
        return false;
    if (message.Shift.HasAny(TShiftState(TShift::Shift) | TShift::Ctrl))
        return false;
    if (message.Key != vkLeft && message.Key != vkRight)
        return false;
    const TBarItems items(designer, bar);
    const int count = items.Count();
    if (count == 0)
        return false;
    const int index = message.Key == vkLeft ? count - 1 : 0;
    Focus(designer, items, index);
    // The button of a menu bar's item is clicked, which makes its menu the one open.
    if (items.IsMenuBar())
        if (const int shown = items.ShownOf(index); shown >= 0)
            ClickItem(designer, items, shown, index);
    return true;
}

int ShownControlAt(const Ref<IDesignComponent>& bar, int x, int y) {
    const QWidget* widget = bar ? bar->GetWidget() : nullptr;
    if (!widget)
        return -1;
    // The bar makes one control for each item it shows, in item order.
    int shown = 0, at = -1;
    for (const QWidget* control : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The widget's own parts, such as a tool bar's extension button, are none of them.
        if (control->objectName().startsWith("qt_"))
            continue;
        if (control->geometry().contains(x, y))
            at = shown;
        ++shown;
    }
    return at;
}

bool BarClick(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int x, int y) {
    const QWidget* widget = bar->GetWidget();
    if (!widget)
        return false;
    // The menus that a menu bar has open lie beside it, on the form; its controls' clicks select their items.
    if (TBarItems(designer, bar).IsMenuBar()) {
        try {
            if (bar->GetPropValue(Format("?ClickMenu %d %d", x, y)) == "1")
                return true;
        } catch (const Exception&) {
            // A bar that is not in a design library has no menus open.
        }
    }
    if (!widget->rect().contains(x, y))
        return false;
    const int at = ShownControlAt(bar, x, y);
    const TBarItems items(designer, bar);
    const int index = at < 0 ? -1 : items.ShownItem(at);
    if (index < 0) {
        if (HoldsItemFocus(designer.Get(), bar->GetName()))
            Unfocus(designer, bar);
        return false;
    }
    ClickItem(designer, items, at, index);
    return true;
}

bool TActionClientSelectionEditor::IsSelectionMessage(const Ref<IDesignComponent>& control,
                                                      const TSelectionMessage& message) {
    return control && ItemKey(GetDesigner(), control, message);
}

bool TActionBarSelectionEditor::IsSelectionMessage(const Ref<IDesignComponent>& control,
                                                   const TSelectionMessage& message) {
    if (!control)
        return false;
    try {
        if (HoldsItemFocus(GetDesigner().Get(), control->GetName()))
            return ItemKey(GetDesigner(), control, message);
        return BarKey(GetDesigner(), control, message);
    } catch (const EInvalidOperation&) {
        // A bar without a manager has no items to walk.
        return false;
    }
}

bool TActionBarSelectionEditor::IsSelectionClick(const Ref<IDesignComponent>& control, int x, int y) {
    if (!control)
        return false;
    try {
        return BarClick(GetDesigner(), control, x, y);
    } catch (const EInvalidOperation&) {
        return false;
    }
}

}  // namespace caddow
