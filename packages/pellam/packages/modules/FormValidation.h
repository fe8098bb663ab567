#pragma once

#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
struct IFormUpdater;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

/// Before a save or a compile, asks the user about each place where a form and the class that its unit declares
/// disagree, and mends what the user agrees to. Made for one check, from what the unit's handler has at that moment;
/// without a form updater or a designer there is nothing to check.
class TFormValidation {
public:
    TFormValidation(IFormUpdater* form, IModuleUpdater* unit, Ref<IDesigner> designer, std::string_view formName,
                    TDocModule* ancestor)
        : FForm(form), FUnit(unit), FDesigner(std::move(designer)), FFormName(formName), FAncestor(ancestor) {}

    /// Fields of the designer's section without a component, or of another type: false when the user cancelled.
    bool Fields();
    /// Events that name a method which is missing or takes other parameters: false when the user cancelled.
    /// Empty methods go afterwards.
    bool Methods();

private:
    bool ComponentEvents(const Ref<IDesignComponent>& component, std::string_view shownName);
    bool Event(IPersistentObject& object, const TPropertyDescription& event, std::string_view path,
               std::string_view shownName);
    void ClearEvent(IPersistentObject& object, std::string_view path);

    IFormUpdater* FForm;
    IModuleUpdater* FUnit;
    Ref<IDesigner> FDesigner;
    std::string FFormName;
    /// Where a method that the form's class leaves out may be inherited from.
    TDocModule* FAncestor;
    bool FClearedEvents = false;
};

}  // namespace pellam
