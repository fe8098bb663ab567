/*
 * Turns what the designer does to components into requests to the form updater, which edits the
 * fields of the form's class. Rename and Restore look the component up in the root's designer,
 * wrap it with its class name in a TDesignedCompInfo and pass that on. Published reads the fields
 * back in source order, the order by which Restore's previous field is chosen. With no form
 * updater each call does nothing or answers empty.
 */
#include "pellam/packages/modules/ComponentFields.h"

#include <algorithm>

#include "pellam/packages/modules/DesignedComponents.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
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
    // Without a root or a live designer the component stays null, and the request still goes to
    // the updater with the class name that the caller gave.
    const auto designer = FRoot ? FRoot->GetDesigner() : nullptr;
    // The designer may tell of a rename before the component takes its new name: its handlers follow all the same.
    auto component = designer && !newName.empty() ? designer->FindComponent(newName) : nullptr;
    // When Button1 becomes OkButton, OkButton is looked up first and Button1 only if that fails.
    // An added component has no old name, so this second search is skipped.
    if (!component && designer && !oldName.empty())
        component = designer->FindComponent(oldName);
    std::string componentClass(className);
    if (componentClass.empty() && component)
        componentClass = component->GetClassName();
    // With a null component the info answers the class name and no events.
    TDesignedCompInfo info(component, componentClass);
    FForm->RenameComponent(info, oldName, newName, restored);
}

void TComponentFields::Restore(std::string_view name, std::string_view className, std::string_view previous) const {
    if (!FForm || name.empty())
        return;
    const auto designer = FRoot ? FRoot->GetDesigner() : nullptr;
    const auto component = designer ? designer->FindComponent(name) : nullptr;
    // A class name from the caller wins over the component's own, which only fills in for an empty
    // one.
    std::string componentClass(className);
    if (componentClass.empty() && component)
        componentClass = component->GetClassName();
    TDesignedCompInfo info(component, componentClass);
    FForm->RestoreComponent(info, name, previous);
}

TStrings TComponentFields::Published() const {
    TStrings names;
    if (!FForm)
        return names;
    std::vector<TFieldSymbol*> fields = FForm->GetFields();
    // The order is settled here by position in the source, whatever order GetFields answers in.
    std::ranges::sort(fields, {}, [](const TFieldSymbol* field) { return field->GetFirstPos(); });
    // A class's fields before any visibility keyword have Default access; in a form class they are
    // published, so they count here too. Symbols without a field declaration are left out.
    for (const TFieldSymbol* field : fields)
        if (field->FieldDecl && (field->GetAccess() == TAccess::Default || field->GetAccess() == TAccess::Published))
            names.push_back(field->GetIdent());
    return names;
}

void TComponentFields::Validate() const {
    if (FForm)
        FForm->ValidateFormEdit();
}

}  // namespace pellam
