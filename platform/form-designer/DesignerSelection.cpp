/*
 * Keeps the selection as weak references, so that being selected does not keep a component alive;
 * readers lock each one and skip those that are gone. Set replaces the list and announces it,
 * while Keep only prunes, leaving the announcement to its caller.
 */
#include <algorithm>

#include "form-designer/DesignNotify.h"
#include "form-designer/FormDesigner.h"

namespace designer {

TDesignSelection TDesignerSelection::Get() const {
    TDesignSelection selection;
    for (auto* component : Components())
        selection.emplace_back(component);
    return selection;
}

void TDesignerSelection::Set(const TDesignSelection& selection) {
    std::vector<TWeak<TDesignedComponent>> chosen;
    for (const auto& component : selection)
        if (component) {
            auto& own = FDesigner.Own(component);
            // A component given twice is taken once, at its first place.
            if (std::ranges::none_of(chosen, [&](const auto& weak) { return weak.Lock().Get() == &own; }))
                chosen.emplace_back(&own);
        }
    // Swapped in whole at the end: should Own throw, the old selection stands.
    FItems = std::move(chosen);
    Changed();
}

void TDesignerSelection::Changed() {
    // Taken once, so that each listener is told the same selection even if one of them changes it.
    const auto selection = Get();
    Notify([&](IDesignNotification& n) { n.SelectionChanged(FDesigner.GetDesigner(), selection); });
}

void TDesignerSelection::Keep(const std::function<bool(TDesignedComponent&)>& known) {
    std::erase_if(FItems, [&](const auto& weak) {
        auto held = weak.Lock();
        return !held || !known(*held);
    });
}

// The pointers are borrowed: each lock ends with its turn of the loop, so they hold only while
// something else owns the components.
std::vector<TDesignedComponent*> TDesignerSelection::Components() const {
    std::vector<TDesignedComponent*> components;
    for (const auto& weak : FItems)
        if (auto held = weak.Lock())
            components.push_back(held.Get());
    return components;
}

std::vector<TDesignedComponent*> TDesignerSelection::Controls() const {
    std::vector<TDesignedComponent*> controls;
    for (const auto& weak : FItems)
        if (auto held = weak.Lock(); held && !held->IsRoot() && held->IsControl())
            controls.push_back(held.Get());
    return controls;
}

TDesignedComponent* TDesignerSelection::Container() const {
    // Counts references that are gone too: two items, one of them dead, give no container.
    if (FItems.size() != 1)
        return nullptr;
    auto selected = FItems.front().Lock();
    return selected && selected->IsContainer() ? selected.Get() : nullptr;
}

}  // namespace designer
