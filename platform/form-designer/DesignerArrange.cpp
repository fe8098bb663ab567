#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormSurface.h"

namespace designer {

void TDesignerArrange::Align(THorzAlign horizontal, TVertAlign vertical) {
    auto controls = FDesigner.FSelection.Controls();
    if (controls.empty())
        return;
    FDesigner.FChanges.Begin();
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
    FDesigner.FChanges.End();
}

void TDesignerArrange::Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) {
    auto controls = FDesigner.FSelection.Controls();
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
    FDesigner.FChanges.Begin();
    for (size_t index = 0; index < controls.size(); ++index) {
        TRect r = bounds[index];
        r.Width = newWidth.value_or(r.Width);
        r.Height = newHeight.value_or(r.Height);
        controls[index]->SetBounds(r);
    }
    FDesigner.FChanges.End();
}

void TDesignerArrange::Scale(int percent) {
    if (percent < 25 || percent > 400)
        throw EConvertError(Format("The scale is %d%%; it must be between 25 and 400", percent));
    auto controls = FDesigner.FSelection.Controls();
    // With the form itself selected, the whole form is scaled: every control on it, each within its parent.
    if (controls.empty())
        for (size_t index = 1; index < FDesigner.FComponents.size(); ++index)
            if (FDesigner.FComponents[index]->IsControl())
                controls.push_back(FDesigner.FComponents[index].Get());
    if (controls.empty())
        return;
    FDesigner.FChanges.Begin();
    auto scaled = [&](int value) { return (value * percent + 50) / 100; };
    for (auto* control : controls) {
        const TRect r = control->Bounds();
        control->SetBounds({scaled(r.Left), scaled(r.Top), std::max(1, scaled(r.Width)), std::max(1, scaled(r.Height))});
    }
    FDesigner.FChanges.End();
}

void TDesignerArrange::AlignToGrid() {
    auto controls = FDesigner.FSelection.Controls();
    if (controls.empty())
        return;
    FDesigner.FChanges.Begin();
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
    FDesigner.FChanges.End();
}

void TDesignerArrange::BringToFront() {
    auto controls = FDesigner.FSelection.Controls();
    if (controls.empty())
        return;
    FDesigner.FChanges.Begin();
    // A control that is in front already stays there, which only the form written again tells.
    FDesigner.FChanges.MayBeUnchanged();
    for (auto* control : controls)
        FDesigner.Library().SetZOrder(control->Handle(), true);
    FDesigner.FChanges.End();
}

void TDesignerArrange::SendToBack() {
    auto controls = FDesigner.FSelection.Controls();
    if (controls.empty())
        return;
    FDesigner.FChanges.Begin();
    FDesigner.FChanges.MayBeUnchanged();
    // Backwards, so that the first selected ends up at the very back.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        FDesigner.Library().SetZOrder((*it)->Handle(), false);
    FDesigner.FChanges.End();
}

std::vector<Ref<IDesignComponent>> TDesignerArrange::TabOrder(const Ref<IDesignComponent>& parent) const {
    FDesigner.CheckOpen();
    const std::string parentName = parent ? FDesigner.Own(parent).GetName() : FDesigner.GetName();
    std::vector<std::pair<int, Ref<IDesignComponent>>> ordered;
    for (const auto& component : FDesigner.FComponents) {
        if (component->IsRoot() || !SameText(component->ParentName(), parentName))
            continue;
        const auto& properties = component->GetProperties();
        if (std::ranges::none_of(properties, [](const auto& p) { return SameText(p.Name, "TabOrder"); }))
            continue;
        const int order = std::stoi(FDesigner.Library().GetProperty(component->Handle(), "TabOrder"));
        if (order >= 0)
            ordered.emplace_back(order, Ref<IDesignComponent>(component));
    }
    std::ranges::stable_sort(ordered, {}, &std::pair<int, Ref<IDesignComponent>>::first);
    std::vector<Ref<IDesignComponent>> result;
    for (auto& [order, component] : ordered)
        result.push_back(component);
    return result;
}

void TDesignerArrange::SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) {
    if (order.empty())
        return;
    // The order as it stands changes nothing, nor the values that leave gaps in it, as those of files that counted
    // labels: the form file keeps them.
    if (std::ranges::equal(order, TabOrder(order.front()->GetParentComponent())))
        return;
    FDesigner.FChanges.Begin();
    // Only those that are not in their place yet are asked to move, so that an order as it was changes nothing.
    const auto& library = FDesigner.Library();
    for (size_t index = 0; index < order.size(); ++index)
        if (const auto handle = FDesigner.Own(order[index]).Handle();
            library.GetProperty(handle, "TabOrder") != std::to_string(index))
            library.SetProperty(handle, "TabOrder", std::to_string(index));
    FDesigner.FChanges.End();
}

namespace {

/// The root's own blocks in its text, each with its component, for those that are not controls.
struct TCreationBlock {
    TDesignedComponent* Component;
    forms::TFormSpan Span;
};

}  // namespace

std::vector<TOTACreationEntry> TDesignerArrange::CreationOrder() const {
    FDesigner.CheckOpen();
    std::vector<TOTACreationEntry> entries;
    const forms::TFormObject root = forms::ReadFormText(ObjectBinaryToText(FDesigner.FDesign->Save()));
    for (const auto& child : root.Children)
        if (auto* component = FDesigner.Find(child.Name); component && !component->IsControl()) {
            const bool inherited = component->GetInherited() || child.Kind != forms::TFormObjectKind::Object;
            entries.push_back({component->GetName(), component->GetClassName(),
                               inherited ? nullptr : Ref<TObject>(static_cast<IDesignComponent*>(component))});
        }
    return entries;
}

void TDesignerArrange::MoveInCreationOrder(const Ref<IDesignComponent>& component, int index) {
    FDesigner.CheckOpen();
    auto& moving = FDesigner.Own(component);
    const std::string text = ObjectBinaryToText(FDesigner.FDesign->Save());
    const forms::TFormObject root = forms::ReadFormText(text);
    std::vector<TCreationBlock> blocks;
    for (const auto& child : root.Children)
        if (auto* found = FDesigner.Find(child.Name); found && !found->IsControl())
            blocks.push_back({found, child.Span});
    if (index < 0 || size_t(index) >= blocks.size() || moving.GetInherited() || blocks[index].Component->GetInherited())
        return;
    const auto from = std::ranges::find(blocks, &moving, &TCreationBlock::Component);
    if (from == blocks.end() || from - blocks.begin() == index)
        return;
    const auto [first, second] =
        std::minmax(from->Span, blocks[index].Span, [](const auto& a, const auto& b) { return a.Start < b.Start; });
    std::string swapped = text.substr(0, first.Start);
    swapped += second.Of(text);
    swapped += text.substr(first.End, second.Start - first.End);
    swapped += first.Of(text);
    swapped += text.substr(second.End);
    auto& changes = FDesigner.FChanges;
    changes.Begin();
    try {
        FDesigner.Runtime().Reload(*FDesigner.FDesign, FDesigner.FAncestorStreams, ObjectTextToBinary(swapped));
    } catch (...) {
        changes.Failed();
        throw;
    }
    changes.End();
}

}  // namespace designer
