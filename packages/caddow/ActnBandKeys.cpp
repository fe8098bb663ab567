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

/// The item gets the keys and shows in the Object Inspector, where its values are set.
void Focus(const Ref<IDesigner>& designer, const TBarItems& items, int index) {
    Highlight(items.Bar(), items.ShownOf(index));
    auto& focus = FocusedItem();
    focus.Designer = designer.Get();
    focus.Bar = items.Bar()->GetName();
    focus.Index = index;
    const auto item = InspectedItem(items, index);
    if (const auto inspector = Service<INTAPropInspServices>())
        inspector->SelectObjects({item});
    MarkStructureItem(designer, item);
}

/// The keys go back to the bar, and the Object Inspector with them.
void Unfocus(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar) {
    Highlight(bar, -1);
    FocusedItem().Clear();
    designer->SelectComponent(bar);
    MarkStructureItem(designer, nullptr);
}

}  // namespace

void FocusItem(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int index) {
    const TBarItems items(designer, bar);
    if (index < 0 || index >= items.Count())
        throw EListError(Format("%s has no item %d", bar->GetName(), index));
    const auto selection = designer->GetSelection();
    if (selection.size() != 1 || selection.front().Identity() != bar.Identity())
        designer->SelectComponent(bar);
    Focus(designer, items, index);
}

/// The control that the user clicked runs its own click in the design library, which tells the designer what it
/// selects; a bar that is not in a design library is focused here.
void ClickItem(const Ref<IDesigner>& designer, const TBarItems& items, int shown, int index) {
    items.Bar()->GetPropValue(Format("?Click %d", shown));
    if (!FocusedItem().Holds(designer.Get(), items.Bar()->GetName()) || FocusedItem().Index != index)
        Focus(designer, items, index);
}

bool TItemFocus::Holds(const IDesigner* designer, std::string_view bar) const {
    return Index >= 0 && designer == Designer && SameText(bar, Bar);
}

TItemFocus& FocusedItem() {
    static TItemFocus focus;
    return focus;
}

void TItemFocus::Release(const Ref<IDesigner>& designer) {
    if (Index >= 0 && designer.Get() == Designer)
        if (const auto bar = designer->FindComponent(Bar))
            Highlight(bar, -1);
    Clear();
}

bool ItemKey(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, const TSelectionMessage& message) {
    if (message.Kind != TSelectionMessage::TKind::KeyDown || !FocusedItem().Holds(designer.Get(), bar->GetName()))
        return false;
    TBarItems items(designer, bar);
    const int count = items.Count();
    int index = FocusedItem().Index;
    if (index >= count) {
        FocusedItem().Clear();
        return false;
    }
    const TShiftState mods = Modifiers(message);
    const TShiftState ctrl(TShift::Ctrl), shiftCtrl = TShiftState(TShift::Shift) | TShift::Ctrl;
    switch (message.Key) {
        case vkTab: {
            const int next = mods == TShiftState(TShift::Shift) ? index - 1 : index + 1;
            if (next < 0 || next >= count)
                return false;
            Focus(designer, items, next);
            return true;
        }
        case vkEscape: Unfocus(designer, bar); return true;
        case vkHome:
        case vkEnd: Focus(designer, items, message.Key == vkHome ? 0 : count - 1); return true;
        case vkLeft:
        case vkUp:
        case vkRight:
        case vkDown: {
            // A menu bar's arrows open and walk its menus.
            if (items.IsMenuBar())
                return false;
            const bool back = message.Key == vkLeft || message.Key == vkUp;
            if (mods == ctrl || mods == shiftCtrl) {
                const int to = mods == shiftCtrl ? (back ? 0 : count - 1) : (back ? index - 1 : index + 1);
                if (to >= 0 && to < count && to != index) {
                    items.Move(index, to);
                    Focus(designer, items, to);
                }
                return true;
            }
            if (!mods.Empty())
                return false;
            Focus(designer, items, back ? (index + count - 1) % count : (index + 1) % count);
            return true;
        }
        case vkInsert:
            items.Insert(index);
            Focus(designer, items, index);
            return true;
        case vkDelete:
            items.Delete(index);
            if (count == 1)
                Unfocus(designer, bar);
            else
                Focus(designer, items, std::min(index, count - 2));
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
    if (!bar->GetWidget())
        return false;
    const int at = ShownControlAt(bar, x, y);
    const TBarItems items(designer, bar);
    const int index = at < 0 ? -1 : items.ShownItem(at);
    if (index < 0) {
        if (FocusedItem().Holds(designer.Get(), bar->GetName()))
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
        if (FocusedItem().Holds(GetDesigner().Get(), control->GetName()))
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
