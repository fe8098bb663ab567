// The keys and the local menu of the design surface.

#include <QKeyEvent>
#include <QMenu>

#include "base/Scope.h"
#include "form-designer/surface/DesignSurface.h"
#include "form-designer/surface/SurfaceQt.h"
#include "ui/Keys.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"

namespace design {

// The keys

namespace {

TTypedOnSelection& TypedOnSelection() {
    static TTypedOnSelection handler;
    return handler;
}

TSurfaceKeyHook& SurfaceKeyHook() {
    static TSurfaceKeyHook hook;
    return hook;
}

/// The character that a key types, when it types one: no Ctrl or Alt with it, nothing below the space.
char32_t TypedCharacter(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const auto text = event.text().toUcs4();
    return text.size() == 1 && text.front() >= U' ' && text.front() != 0x7F ? text.front() : 0;
}

}  // namespace

void SetTypedOnSelection(TTypedOnSelection handler) { TypedOnSelection() = std::move(handler); }
void SetSurfaceKeyHook(TSurfaceKeyHook hook) { SurfaceKeyHook() = std::move(hook); }

bool TDesignSurface::Key(QKeyEvent& event) {
    // The selection's editors in design packages (an action bar walking its items) see the key first.
    if (FMode == TMode::None)
        if (const TSelectionMessage message{TSelectionMessage::TKind::KeyDown, KeyOf(event), ShiftStateOf(event)};
            message.Key && SelectionMessage(FDesigner, message))
            return true;
    if (const auto& hook = SurfaceKeyHook(); hook && FMode == TMode::None && hook(*this, event))
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier), shift = modifiers.testFlag(Qt::ShiftModifier);
    // Ctrl goes by the grid's spacing.
    const int stepX = ctrl ? SurfaceGrid().X : 1, stepY = ctrl ? SurfaceGrid().Y : 1;
    switch (event.key()) {
        case Qt::Key_Left: Nudge(-stepX, 0, shift); return true;
        case Qt::Key_Right: Nudge(stepX, 0, shift); return true;
        case Qt::Key_Up: Nudge(0, -stepY, shift); return true;
        case Qt::Key_Down: Nudge(0, stepY, shift); return true;
        case Qt::Key_Tab: Walk(1); return true;
        case Qt::Key_Backtab: Walk(-1); return true;
        case Qt::Key_Escape:
            if (FMode != TMode::None) {
                CancelDrag();
                FTool = nullptr;
            } else if (const auto palette = SelectedPaletteTool() ? Service<IOTAPaletteServices>() : nullptr) {
                // Escape puts the picked tool back first.
                palette->SetSelectedTool(nullptr);
            } else {
                SelectParent();
            }
            return true;
        case Qt::Key_Delete:
            if (ctrl || shift)
                return false;
            FDesigner->EditAction(TEditAction::Delete);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const std::vector<int> selected = SelectedIndexes(); !selected.empty())
                Edit(selected.front());
            else if (const auto selection = FDesigner->GetSelection(); selection.size() == 1)
                EditHolder(selection.front());
            return true;
        case Qt::Key_Menu: ContextMenu({}, true); return true;
        case Qt::Key_F1:
            // Help on the selected component, as the Object Inspector asks it, which shows the designer's selection.
            if (const auto inspector = Service<IOTAPropInspServices>())
                if (const auto selection = inspector->GetSelection())
                    selection->InvokeHelp(nullptr);
            return true;
        default: {
            // A character typed on a selected component starts editing it in the Object Inspector.
            const char32_t typed = TypedCharacter(event);
            const auto& handler = TypedOnSelection();
            if (!typed || !handler || FMode != TMode::None)
                return false;
            const auto selection = FDesigner->GetSelection();
            return !selection.empty() && handler(selection.front(), typed);
        }
    }
}

void TDesignSurface::Nudge(int dx, int dy, bool size) {
    if (Locked())
        return;
    const std::vector<int> movable = Movable();
    if (movable.empty())
        return;
    TFinally invalidate([this] { Invalidate(); });
    bool changed = false;
    try {
        for (int index : movable) {
            const TSurfaceItem& item = FLayout.Items()[index];
            const auto set = [&](std::string_view property, int value) {
                item.Component->SetPropValue(property, std::to_string(value));
                changed = true;
            };
            if (!item.Control) {
                // A box has no size; it moves unless it would come to lie on another one or off the form's corner.
                const TPoint to{item.Local.Left + dx, item.Local.Top + dy};
                if (size || to.X < 0 || to.Y < 0 || FLayout.FreeNonVisualPlace(index, to, movable, SurfaceGrid()) != to)
                    continue;
                if (dx || !item.Placed)
                    set("Left", to.X);
                if (dy || !item.Placed)
                    set("Top", to.Y);
                continue;
            }
            if (size) {
                if (dx)
                    set("Width", std::max(item.Local.Width + dx, 0));
                if (dy)
                    set("Height", std::max(item.Local.Height + dy, 0));
            } else {
                if (dx)
                    set("Left", item.Local.Left + dx);
                if (dy)
                    set("Top", item.Local.Top + dy);
            }
        }
    } catch (...) {
        if (changed)
            FDesigner->Modified();
        throw;
    }
    if (changed)
        FDesigner->Modified();
}

void TDesignSurface::Walk(int step) {
    const auto& items = Layout().Items();
    if (items.size() < 2)
        return;
    const std::vector<int> selected = SelectedIndexes();
    const int count = static_cast<int>(items.size()) - 1;
    const int current = selected.empty() || selected.front() == 0 ? (step > 0 ? 0 : 1) : selected.front();
    Select({(current - 1 + step + count) % count + 1});
}

void TDesignSurface::SelectParent() {
    const std::vector<int> selected = SelectedIndexes();
    if (!selected.empty()) {
        if (selected.front() != 0)
            Select({Layout().Items()[selected.front()].Parent});
        return;
    }
    // A part of a component, such as an item of the menu bar, has no place on the surface: its holder is selected.
    if (const auto selection = FDesigner->GetSelection(); selection.size() == 1)
        if (const auto parent = selection.front()->GetParentComponent())
            FDesigner->SelectComponent(parent);
}

void TDesignSurface::Edit(int index) {
    const Ref<IDesignComponent> component = Layout().Items()[index].Component;
    if (const auto editor = FDesigner->GetComponentEditor(component))
        editor->Edit();
}

void TDesignSurface::EditHolder(Ref<IDesignComponent> part) {
    while (const auto parent = part->GetParentComponent()) {
        if (parent->IsRoot())
            break;
        part = parent;
    }
    if (const auto editor = FDesigner->GetComponentEditor(part))
        editor->Edit();
}

void TDesignSurface::ContextMenu(QPoint position, bool fromKeyboard) {
    const TSurfaceLayout& layout = Layout();
    if (layout.Empty())
        return;
    std::vector<int> selected = SelectedIndexes();
    if (fromKeyboard) {
        const int index = selected.empty() ? 0 : selected.front();
        const TRect& bounds = layout.Items()[index].Bounds;
        position = {bounds.Left + bounds.Width / 2, bounds.Top + bounds.Height / 2};
    } else if (const int index = layout.HitTest(FromQt(position));
               index >= 0 && std::ranges::find(selected, index) == selected.end()) {
        Select({index});
    }
    // A command of the menu may close the form and this surface with it (View as Text): the menu belongs to the
    // window, which stays.
    auto* menu = new QMenu(Overlay()->window());
    menu->setObjectName("DesignerLocalMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FDesigner->FillLocalMenu(*menu);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(Overlay()->mapToGlobal(position));
}

}  // namespace design
