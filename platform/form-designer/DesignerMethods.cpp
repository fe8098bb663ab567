/*
 * Passes questions about event handlers to the unit's module and works out the default name of a
 * new handler. The module is locked anew for each call, and a form without one still answers:
 * queries come back empty or false, showing does nothing, and only creating throws. A rename has
 * two halves, the module's method and the event properties in the design library, which must
 * agree.
 */
#include <algorithm>

#include "base/Errors.h"
#include "base/Text.h"
#include "form-designer/FormDesigner.h"

namespace designer {

std::string TDesignerMethods::Create(std::string_view name, const Ref<IEventInfo>& event) const {
    auto module = FDesigner.FModule.Lock();
    if (!module)
        throw EInvalidOperation("The form has no unit to hold the method");
    return module->CreateMethod(name, event);
}

TStrings TDesignerMethods::Matching(const Ref<IEventInfo>& event) const {
    auto module = FDesigner.FModule.Lock();
    return module ? module->GetMethods(event) : TStrings{};
}

bool TDesignerMethods::Exists(std::string_view name) const {
    auto module = FDesigner.FModule.Lock();
    return module && module->MethodExists(name);
}

void TDesignerMethods::Rename(std::string_view oldName, std::string_view newName) const {
    if (auto module = FDesigner.FModule.Lock())
        module->RenameMethod(oldName, newName);
    // Every event that names the method follows.
    if (!FDesigner.FDesign)
        return;
    // Library() throws on a closed or dormant form, which the check of FDesign has ruled out here.
    for (const auto& component : FDesigner.FComponents)
        for (const auto& property : component->GetProperties())
            if (property.Kind == TPropertyKind::Method &&
                SameText(FDesigner.Library().GetProperty(component->FHandle, property.Name), oldName))
                FDesigner.Library().SetProperty(component->FHandle, property.Name, newName);
}

void TDesignerMethods::Show(std::string_view name) const {
    if (auto module = FDesigner.FModule.Lock())
        module->ShowMethod(name);
}

std::string TDesignerMethods::NameFor(const Ref<IDesignComponent>& component, std::string_view eventName) const {
    std::string event(eventName);
    // An event called just On keeps its name; OnClick becomes Click.
    if (event.size() > 2 && SameText(event.substr(0, 2), "On"))
        event.erase(0, 2);
    // The root's handlers go by the base class's name: FormCreate, FrameResize.
    if (component && component->IsRoot()) {
        std::string base = FDesigner.FBaseClass.size() > 1 ? FDesigner.FBaseClass.substr(1) : FDesigner.FBaseClass;
        return base + event;
    }
    std::string name = component ? component->GetName() : std::string();
    // A nested event (Sub.OnX) and a component of an inline frame (Frame21.Button1) give names without dots.
    std::erase(event, '.');
    // With OnClick, Frame21.Button1 gives Frame21Button1Click. On is dropped only at the front, so
    // Sub.OnX of Button1 gives Button1SubOnX.
    std::erase(name, '.');
    return name + event;
}

}  // namespace designer
