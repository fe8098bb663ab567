#include "quenmar/WebSprig.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/DesignEditors.h"
#include "quenmar/SiteEditors.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

constexpr char WebComponentClass[] = "TWebComponent";
/// What holds web components: a page producer or a web component.
const TGuid& WebComponentContainer() {
    static const TGuid guid = *TGuid::Parse("{5CDEB0F2-EEF9-11D2-AFB1-00C04FB16EC3}");
    return guid;
}
constexpr char ComponentListClass[] = "TWebComponentList";

const TClassDescription* Described(const Ref<IDesignComponent>& component) {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    return component && classes ? classes->FindClass(component->GetClassName()) : nullptr;
}

bool SameComponent(const Ref<IDesignComponent>& first, const Ref<IDesignComponent>& second) {
    return first && second && first.Identity() == second.Identity();
}

/// Puts the web component into the container's list, at its end.
void MoveInto(const Ref<IDesignComponent>& moved, const Ref<IDesignComponent>& container) {
    moved->SetPropValue("Container", container->GetName());
}

}  // namespace

bool TWebComponentSprig::IsWebComponent(const Ref<IDesignComponent>& component) {
    return component && ClassInheritsFrom(component->GetClassName(), WebComponentClass);
}

bool TWebComponentSprig::IsWebContainer(const Ref<IDesignComponent>& component) {
    const auto* description = Described(component);
    return description && description->Implements(WebComponentContainer());
}

int TWebComponentSprig::ItemIndex() const {
    const auto component = Component();
    return IsWebComponent(component) ? StrToIntDef(component->GetPropValue("Index"), 0) : 0;
}

bool TWebComponentSprig::DragOverTo(const TSprig& parent) const {
    return &parent != this && &parent.Root() == &Root() && IsWebComponent(Component()) && !Parents(parent);
}

bool TWebComponentSprig::DragDropTo(TSprig& parent) {
    if (!DragOverTo(parent) || !dynamic_cast<TWebComponentSprig*>(&parent))
        return false;
    const auto moved = Component();
    const auto target = parent.Component();
    if (!target)
        return false;
    const auto from = moved->GetParentComponent();
    if (IsWebContainer(target) && !SameComponent(target->GetParentComponent(), from)) {
        if (SameComponent(target, from))
            return false;
        MoveInto(moved, target);
    } else if (IsWebComponent(target)) {
        // A component of another list goes into that list first, then takes the target's place there.
        const auto into = target->GetParentComponent();
        if (!into)
            return false;
        if (!SameComponent(into, from))
            MoveInto(moved, into);
        moved->SetPropValue("Index", target->GetPropValue("Index"));
    } else {
        return false;
    }
    Designer()->Modified();
    return true;
}

void TWebComponentListContainerSprig::FigureChildren() {
    TWebComponentSprig::FigureChildren();
    const auto component = Component();
    if (!component)
        return;
    for (const auto& property : component->GetProperties()) {
        if (property.Kind != TPropertyKind::Class || !SameText(property.TypeName, ComponentListClass))
            continue;
        const bool made = std::ranges::any_of(Children(), [&](const auto& child) {
            return dynamic_cast<const TSimpleWebComponentListSprig*>(child.get()) &&
                   SameText(child->PropertyName(), property.Name);
        });
        if (!made)
            AddChild(std::make_unique<TSimpleWebComponentListSprig>(Root(), component, property.Name)).FigureChildren();
    }
}

std::string TSimpleWebComponentListSprig::Name() const { return Format("<Collection.%s>", PropertyName()); }

void TSimpleWebComponentListSprig::FigureChildren() {
    TSprig* container = Parent();
    if (!container)
        return;
    std::vector<TSprig*> held;
    for (const auto& child : container->Children())
        if (dynamic_cast<TWebComponentSprig*>(child.get()) && TWebComponentSprig::IsWebComponent(child->Component()))
            held.push_back(child.get());
    // The owner's children are sorted only after every node has figured its own: sort what was taken here.
    std::ranges::stable_sort(held, [](TSprig* first, TSprig* second) { return first->ItemIndex() < second->ItemIndex(); });
    for (TSprig* sprig : held)
        Adopt(*sprig);
}

bool TSimpleWebComponentListSprig::DragOver(const TSprig& dragged) const {
    const auto* web = dynamic_cast<const TWebComponentSprig*>(&dragged);
    return web && web->DragOverTo(*this) && Owner() && !SameComponent(dragged.Component()->GetParentComponent(), Owner());
}

bool TSimpleWebComponentListSprig::DragDrop(TSprig& dragged) {
    if (!DragOver(dragged))
        return false;
    MoveInto(dragged.Component(), Owner());
    Designer()->Modified();
    return true;
}

void RegisterWebSprigs() {
    RegisterSprigType(WebComponentClass, SprigTypeOf<TWebComponentChildSprig>(), "quenmar::TWebComponentChildSprig");
    RegisterSprigType("TWebContainerComponent", SprigTypeOf<TWebComponentContainerSprig>(),
                      "quenmar::TWebComponentContainerSprig");
    RegisterSprigType("TCustomAdapterPageProducer", SprigTypeOf<TWebComponentRootContainerSprig>(),
                      "quenmar::TWebComponentRootContainerSprig");
}

}  // namespace quenmar
