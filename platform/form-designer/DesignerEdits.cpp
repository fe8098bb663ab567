#include <QAction>
#include <QMenu>
#include <algorithm>
#include <map>

#include "base/Format.h"
#include "base/Text.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormSurface.h"
#include "form-designer/ProjectForms.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/EventInfo.h"
#include "plugin-api/Services.h"
#include "ui/Connect.h"

namespace designer {

Ref<IComponentEditor> TFormDesigner::GetComponentEditor(const Ref<IDesignComponent>& component) {
    Own(component);
    return dravel::GetComponentEditor(component, GetDesigner());
}

// ---------------------------------------------------------------------------------------------------------------
// Edit commands

TEditState TFormDesigner::GetEditState() {
    TEditState state;
    if (!FDesign)
        return state;
    if (FChanges.CanUndo())
        state |= TEditAbility::CanUndo;
    if (FChanges.CanRedo())
        state |= TEditAbility::CanRedo;
    bool any = false, deletable = true;
    for (const auto& weak : FSelection)
        if (auto held = weak.Lock(); held && !held->FIsRoot) {
            any = true;
            deletable = deletable && !held->FInherited;
        }
    if (any) {
        state |= TEditAbility::CanCopy;
        if (deletable)
            state |= TEditState{TEditAbility::CanCut, TEditAbility::CanDelete};
    }
    if (CanPaste())
        state |= TEditAbility::CanPaste;
    if (!SelectedControls().empty())
        state |= TEditState{TEditAbility::CanZOrder, TEditAbility::CanAlignGrid};
    if (FComponents.size() > 1)
        state |= TEditState{TEditAbility::CanTabOrder, TEditAbility::CanSelectAll};
    return state;
}

bool TFormDesigner::EditAction(TEditAction action) {
    if (!FDesign)
        return false;
    switch (action) {
    case TEditAction::Undo:
        return FChanges.Undo();
    case TEditAction::Redo:
        return FChanges.Redo();
    case TEditAction::Copy:
        return FClipboard.Copy();
    case TEditAction::Cut:
        return FClipboard.Cut();
    case TEditAction::Paste:
        return FClipboard.Paste();
    case TEditAction::Delete:
        FEdits.DeleteSelection();
        return true;
    case TEditAction::SelectAll: {
        TDesignSelection all;
        for (size_t index = 1; index < FComponents.size(); ++index)
            all.emplace_back(FComponents[index]);
        SetSelection(all);
        return true;
    }
    case TEditAction::BringToFront:
        BringToFront();
        return true;
    case TEditAction::SendToBack:
        SendToBack();
        return true;
    case TEditAction::AlignToGrid:
        AlignToGrid();
        return true;
    default:
        return false;
    }
}

bool TFormDesigner::CanPaste() { return FClipboard.CanPaste(); }

Ref<IDesignComponent> TFormDesigner::PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent,
                                                 const TRect& /*rect*/) {
    // The stream places its components itself.
    return FClipboard.PasteStream(stream, parent);
}

std::string TFormDesigner::CopySelectionStream() { return FClipboard.CopySelectionStream(); }

bool TFormDesigner::IsFrame(std::string_view formName) {
    for (const auto& open : OpenDesigners())
        if (SameText(open->GetName(), formName))
            return OpenFrame(open->GetDesignClassName()) != nullptr;
    const auto form = FindProjectForm(formName);
    return form && IsProjectFrame(*form, Classes());
}

void TFormDesigner::Align(THorzAlign horizontal, TVertAlign vertical) {
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    FChanges.Begin();
    std::vector<TRect> bounds;
    for (auto* control : controls)
        bounds.push_back(control->Bounds());
    const TRect first = bounds.front();
    auto spaceEqually = [&](bool horizontalAxis) {
        if (bounds.size() < 3)
            return;
        std::vector<size_t> order(bounds.size());
        for (size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        auto start = [&](size_t i) { return horizontalAxis ? bounds[i].Left : bounds[i].Top; };
        auto extent = [&](size_t i) { return horizontalAxis ? bounds[i].Width : bounds[i].Height; };
        std::ranges::stable_sort(order, {}, start);
        const int from = start(order.front()), to = start(order.back());
        const int step = (to - from) / int(order.size() - 1);
        for (size_t rank = 1; rank + 1 < order.size(); ++rank)
            (horizontalAxis ? bounds[order[rank]].Left : bounds[order[rank]].Top) = from + int(rank) * step;
        (void)extent;
    };
    for (size_t index = 0; index < controls.size(); ++index) {
        TRect& r = bounds[index];
        switch (horizontal) {
        case THorzAlign::LeftSides: r.Left = first.Left; break;
        case THorzAlign::Centers: r.Left = first.Left + (first.Width - r.Width) / 2; break;
        case THorzAlign::RightSides: r.Left = first.Left + first.Width - r.Width; break;
        case THorzAlign::CenterInWindow:
            r.Left = (controls[index]->ParentClientExtent(true) - r.Width) / 2;
            break;
        default: break;
        }
        switch (vertical) {
        case TVertAlign::Tops: r.Top = first.Top; break;
        case TVertAlign::Centers: r.Top = first.Top + (first.Height - r.Height) / 2; break;
        case TVertAlign::Bottoms: r.Top = first.Top + first.Height - r.Height; break;
        case TVertAlign::CenterInWindow:
            r.Top = (controls[index]->ParentClientExtent(false) - r.Height) / 2;
            break;
        default: break;
        }
    }
    if (horizontal == THorzAlign::SpaceEqually)
        spaceEqually(true);
    if (vertical == TVertAlign::SpaceEqually)
        spaceEqually(false);
    for (size_t index = 0; index < controls.size(); ++index)
        controls[index]->SetBounds(bounds[index]);
    FChanges.End();
}

void TFormDesigner::Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) {
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    std::vector<TRect> bounds;
    for (auto* control : controls)
        bounds.push_back(control->Bounds());
    auto pick = [&](TSizeChange change, int value, int TRect::*field) -> std::optional<int> {
        switch (change) {
        case TSizeChange::ShrinkToSmallest:
            return std::ranges::min(bounds, {}, field).*field;
        case TSizeChange::GrowToLargest:
            return std::ranges::max(bounds, {}, field).*field;
        case TSizeChange::Absolute:
            if (value <= 0)
                throw EConvertError(Format("%d is no size", value));
            return value;
        default:
            return std::nullopt;
        }
    };
    const auto newWidth = pick(width, widthValue, &TRect::Width);
    const auto newHeight = pick(height, heightValue, &TRect::Height);
    if (!newWidth && !newHeight)
        return;
    FChanges.Begin();
    for (size_t index = 0; index < controls.size(); ++index) {
        TRect r = bounds[index];
        r.Width = newWidth.value_or(r.Width);
        r.Height = newHeight.value_or(r.Height);
        controls[index]->SetBounds(r);
    }
    FChanges.End();
}

void TFormDesigner::Scale(int percent) {
    if (percent < 25 || percent > 400)
        throw EConvertError(Format("The scale is %d%%; it must be between 25 and 400", percent));
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    FChanges.Begin();
    auto scaled = [&](int value) { return (value * percent + 50) / 100; };
    for (auto* control : controls) {
        const TRect r = control->Bounds();
        control->SetBounds({scaled(r.Left), scaled(r.Top), std::max(1, scaled(r.Width)), std::max(1, scaled(r.Height))});
    }
    FChanges.End();
}

void TFormDesigner::AlignToGrid() {
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    FChanges.Begin();
    // The surfaces' grid, which the mouse snaps to as well.
    const auto [stepX, stepY] = SurfaceGridSteps();
    auto snap = [](int value, int step) {
        const int down = value - ((value % step) + step) % step;
        return value - down >= (step + 1) / 2 ? down + step : down;
    };
    for (auto* control : controls) {
        TRect r = control->Bounds();
        r.Left = snap(r.Left, stepX);
        r.Top = snap(r.Top, stepY);
        control->SetBounds(r);
    }
    FChanges.End();
}

void TFormDesigner::BringToFront() {
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    FChanges.Begin();
    // A control that is in front already stays there, which only the form written again tells.
    FChanges.MayBeUnchanged();
    for (auto* control : controls)
        Library().SetZOrder(control->FHandle, true);
    FChanges.End();
}

void TFormDesigner::SendToBack() {
    auto controls = SelectedControls();
    if (controls.empty())
        return;
    FChanges.Begin();
    FChanges.MayBeUnchanged();
    // Backwards, so that the first selected ends up at the very back.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        Library().SetZOrder((*it)->FHandle, false);
    FChanges.End();
}

std::vector<Ref<IDesignComponent>> TFormDesigner::GetTabOrder(const Ref<IDesignComponent>& parent) {
    CheckOpen();
    const std::string parentName = parent ? Own(parent).FName : GetName();
    std::vector<std::pair<int, Ref<IDesignComponent>>> ordered;
    for (const auto& component : FComponents) {
        if (component->FIsRoot || !SameText(component->FParentName, parentName))
            continue;
        const auto& properties = component->GetProperties();
        if (std::ranges::none_of(properties, [](const auto& p) { return SameText(p.Name, "TabOrder"); }))
            continue;
        const int order = std::stoi(Library().GetProperty(component->FHandle, "TabOrder"));
        if (order >= 0)
            ordered.emplace_back(order, Ref<IDesignComponent>(component));
    }
    std::ranges::stable_sort(ordered, {}, &std::pair<int, Ref<IDesignComponent>>::first);
    std::vector<Ref<IDesignComponent>> result;
    for (auto& [order, component] : ordered)
        result.push_back(component);
    return result;
}

void TFormDesigner::SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) {
    if (order.empty())
        return;
    FChanges.Begin();
    // Only those that are not in their place yet are asked to move, so that an order as it was changes nothing.
    const auto& library = Library();
    for (size_t index = 0; index < order.size(); ++index)
        if (const auto handle = Own(order[index]).FHandle;
            library.GetProperty(handle, "TabOrder") != std::to_string(index))
            library.SetProperty(handle, "TabOrder", std::to_string(index));
    FChanges.End();
}

// ---------------------------------------------------------------------------------------------------------------
// The local menu

void TFormDesigner::FillLocalMenu(QMenu& menu) {
    const auto selection = GetSelection();
    Ref<IDesigner> self = GetDesigner();
    auto add = [&](QMenu& into, const char* objectName, const char* caption, bool enabled, auto run) {
        QAction* action = into.addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(objectName));
        action->setEnabled(enabled);
        Connect(action, &QAction::triggered, action, [self, run] { run(*self); });
        return action;
    };
    if (selection.size() == 1) {
        auto editor = GetComponentEditor(selection.front());
        for (int index = 0; index < editor->GetVerbCount(); ++index)
            add(menu, Format("ComponentVerb%d", index).c_str(), editor->GetVerb(index).c_str(), true,
                [editor, index](IDesigner&) { editor->ExecuteVerb(index); });
        if (editor->GetVerbCount() > 0)
            menu.addSeparator();
    }
    // The verbs of the design packages' selection editors act on the whole selection.
    if (!selection.empty()) {
        int verbs = 0;
        for (const auto& editor : GetSelectionEditors(self, selection))
            for (int index = 0; index < editor->GetVerbCount(); ++index, ++verbs)
                add(menu, Format("SelectionVerb%d", verbs).c_str(), editor->GetVerb(index).c_str(), true,
                    [editor, index, selection](IDesigner&) { editor->ExecuteVerb(index, selection); });
        if (verbs > 0)
            menu.addSeparator();
    }
    const TEditState state = GetEditState();
    QMenu* edit = menu.addMenu("&Edit");
    edit->setObjectName("EditMenu");
    add(*edit, "EditCutItem", "Cu&t", state.Has(TEditAbility::CanCut),
        [](IDesigner& d) { d.EditAction(TEditAction::Cut); });
    add(*edit, "EditCopyItem", "&Copy", state.Has(TEditAbility::CanCopy),
        [](IDesigner& d) { d.EditAction(TEditAction::Copy); });
    add(*edit, "EditPasteItem", "&Paste", state.Has(TEditAbility::CanPaste),
        [](IDesigner& d) { d.EditAction(TEditAction::Paste); });
    add(*edit, "EditDeleteItem", "&Delete", state.Has(TEditAbility::CanDelete),
        [](IDesigner& d) { d.EditAction(TEditAction::Delete); });
    const bool controls = state.Has(TEditAbility::CanAlignGrid);
    add(menu, "AlignToGridItem", "Align to &Grid", controls, [](IDesigner& d) { d.AlignToGrid(); });
    add(menu, "BringToFrontItem", "Bring to &Front", controls, [](IDesigner& d) { d.BringToFront(); });
    add(menu, "SendToBackItem", "Send to &Back", controls, [](IDesigner& d) { d.SendToBack(); });
    const auto dialogs = DesignerDialogs();
    add(menu, "AlignItem", "&Align...", controls && dialogs, [](IDesigner& d) { DesignerDialogs()->EditAlign(&d); });
    add(menu, "SizeItem", "&Size...", controls && dialogs, [](IDesigner& d) { DesignerDialogs()->EditSize(&d); });
    add(menu, "ScaleItem", "Scal&e...", controls && dialogs, [](IDesigner& d) { DesignerDialogs()->EditScale(&d); });
    add(menu, "TabOrderItem", "Tab &Order...", state.Has(TEditAbility::CanTabOrder) && dialogs,
        [](IDesigner& d) { DesignerDialogs()->EditTabOrder(&d); });
    add(menu, "LockControlsItem", "Loc&k Controls", true, [](IDesigner& d) { d.SetLocked(!d.GetLocked()); })
        ->setCheckable(true);
    menu.findChild<QAction*>("LockControlsItem")->setChecked(FLocked);
    if (Service<IAddToRepositoryCommand>())
        add(menu, "AddToRepositoryItem", "Add to &Repository...", true, [](IDesigner& d) {
            // Asked when chosen: the personality may have gone since the menu was filled.
            if (const auto command = Service<IAddToRepositoryCommand>())
                command->AddToRepository(d);
        });
    add(menu, "ViewAsTextItem", "View as Te&xt", bool(FModule.Get()), [](IDesigner& d) {
        if (auto module = d.GetRoot()->GetModule())
            module->SwapSourceVisualView();
    });
}

}  // namespace designer
