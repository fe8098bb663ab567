// Moving controls from one container of the root to another.

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "form-designer/FormDesigner.h"

namespace designer {
namespace {

/// Why the controls cannot go onto parent; empty when they can.
std::string ReparentRefusal(const std::vector<TDesignedComponent*>& controls, TDesignedComponent* parent) {
    if (!parent)
        return "The controls can only be placed on a control of the same form";
    if (!parent->IsContainer())
        return Format("%s cannot hold controls", parent->GetName());
    for (TDesignedComponent* moved : controls) {
        if (!moved)
            return "Only controls of the form can be moved";
        if (moved->IsRoot() || !moved->IsControl())
            return Format("%s is no control that can be moved", moved->GetName());
        if (moved->GetInherited())
            return Format("%s comes from the ancestor form and stays where it is", moved->GetName());
        // The new parent may not lie inside the control.
        for (Ref<IDesignComponent> walk = Ref<IDesignComponent>(parent); walk; walk = walk->GetParentComponent())
            if (walk.Get() == static_cast<IDesignComponent*>(moved))
                return Format("%s cannot be placed inside itself", moved->GetName());
    }
    return {};
}

}  // namespace

bool TFormDesigner::CanReparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) {
    if (!FDesign || controls.empty())
        return false;
    const auto known = [this](const Ref<IDesignComponent>& component) -> TDesignedComponent* {
        for (const auto& item : FComponents)
            if (component && static_cast<IDesignComponent*>(item.Get()) == component.Get())
                return item.Get();
        return nullptr;
    };
    std::vector<TDesignedComponent*> moved;
    for (const auto& control : controls)
        moved.push_back(known(control));
    return ReparentRefusal(moved, known(parent)).empty();
}

void TFormDesigner::Reparent(const TDesignSelection& controls, const Ref<IDesignComponent>& parent) {
    CheckOpen();
    std::vector<TDesignedComponent*> moved;
    for (const auto& control : controls)
        moved.push_back(&Own(control));
    TDesignedComponent& target = Own(parent);
    // Everything is checked before anything moves, so a refusal changes nothing.
    if (const auto refusal = ReparentRefusal(moved, &target); !refusal.empty())
        throw EInvalidOperation(refusal);
    FChanges.Begin();
    try {
        for (TDesignedComponent* control : moved)
            Library().SetParent(control->Handle(), target.Handle());
    } catch (...) {
        // What moved before the failure stays moved, and is shown so.
        FChanges.EndFailed();
        throw;
    }
    Refresh();
    FChanges.End();
}

}  // namespace designer
