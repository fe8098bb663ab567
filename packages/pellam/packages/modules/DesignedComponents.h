#pragma once

#include <functional>

#include "plugin-api/CompInfo.h"
#include "plugin-api/DesignIntf.h"

namespace pellam {

/// A designed component's class and the handlers its events name, for the form updater. A component that the
/// designer no longer has answers only its class.
class TDesignedCompInfo : public ICompInfo {
public:
    TDesignedCompInfo(Ref<IDesignComponent> component, std::string className)
        : FComponent(std::move(component)), FClassName(std::move(className)) {}

    std::string GetClassName() override { return FClassName; }
    std::vector<TEventBinding> GetEvents() override;

private:
    Ref<IDesignComponent> FComponent;
    std::string FClassName;
};

/// Calls visit(object, event, path) for every event property of the object and of its persistent parts, depth
/// first; path is the event's dotted path from the object. Stops at the first visit that answers false.
bool ForEachEvent(
    IPersistentObject& object,
    const std::function<bool(IPersistentObject&, const TPropertyDescription&, const std::string&)>& visit);

/// Gives the root the properties that a form text sets on its root object itself, its place on the screen among
/// them: lists, collections and binary data are left out, and so are the objects inside it. A blank text gives none;
/// any other text that is no form throws EFormError.
void ApplyRootProperties(IPersistentObject& root, std::string_view formText);

}  // namespace pellam
