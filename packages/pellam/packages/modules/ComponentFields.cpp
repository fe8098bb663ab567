#include "pellam/packages/modules/ComponentFields.h"

#include "pellam/packages/modules/DesignedComponents.h"
#include "tavrin/projects/code/Updaters.h"

namespace pellam {

std::string TComponentFields::Type(std::string_view name) const {
    return FForm ? FForm->GetFieldType(name) : "";
}

void TComponentFields::Rename(std::string_view oldName, std::string_view newName, std::string_view className,
                              bool restored) const {
    // A change of case alone is a rename too: the declaration takes the new spelling.
    if (!FForm || oldName == newName)
        return;
    const auto designer = FRoot ? FRoot->GetDesigner() : nullptr;
    // The designer may tell of a rename before the component takes its new name: its handlers follow all the same.
    auto component = designer && !newName.empty() ? designer->FindComponent(newName) : nullptr;
    if (!component && designer && !oldName.empty())
        component = designer->FindComponent(oldName);
    std::string componentClass(className);
    if (componentClass.empty() && component)
        componentClass = component->GetClassName();
    TDesignedCompInfo info(component, componentClass);
    FForm->RenameComponent(info, oldName, newName, restored);
}

void TComponentFields::Validate() const {
    if (FForm)
        FForm->ValidateFormEdit();
}

}  // namespace pellam
