#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/packages/modules/DesignedComponents.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/EventInfo.h"
#include "tavrin/build/ProjectOptionsIntf.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/CodeIDocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr int FieldWithoutComponentHelp = 5165, FieldOfWrongTypeHelp = 5170, MissingMethodHelp = 5175,
              IncompatibleMethodHelp = 5180;

/// A question about form and source that disagree.
TModalResult AskAboutMismatch(std::string_view question, int helpContext) {
    return MessageDlg(question, TMsgDlgType::Error, TButtons{Yes, No, Cancel, Help}, helpContext);
}

}  // namespace

bool TPascalCodeMgrModHandler::Update(bool flag) {
    const std::string unitName = GetModuleName();
    if (flag && (unitName.empty() || !FUpdater || !FUpdater->SourceIsValid()))
        return true;
    if (FRoot && FSourceModule && FSourceModule->GetModified() && !FSourceModule->IsDormant) {
        if (TDocModule* ancestor = FAncestorModule.Get(); ancestor && !ancestor->Update())
            return false;
        if (!ValidateFields() || !ValidateMethods())
            return false;
        UpdateSource();
        SyncFormFileBuffer();
    }
    if (FUpdater)
        if (const auto project = Supports<IProject>(ActiveProjectModule()))
            if (!FUpdater->GetUsedPackages().empty())
                if (const auto options = project->GetOptions())
                    options->UpdateLibraries();
    return true;
}

bool TPascalCodeMgrModHandler::ValidateFields() {
    const auto designer = RootDesigner();
    if (!FFormUpdater || !designer)
        return true;
    for (bool rescan = true; rescan;) {
        rescan = false;
        for (const TFieldSymbol* field : FFormUpdater->GetFields()) {
            // Only the designer's own section, before any visibility keyword, belongs to the form.
            if (field->GetAccess() != TAccess::Default)
                continue;
            const auto component = designer->FindComponent(field->GetIdent());
            const std::string componentClass = component ? component->GetClassName() : "";
            std::string question;
            int helpContext = 0;
            if (!component) {
                question = Format("Field %s%s%s does not have a corresponding component. Remove the declaration?",
                                  FFormName, ".", field->GetIdent());
                helpContext = FieldWithoutComponentHelp;
            } else if (!SameText(componentClass, field->GetTypeIdent())) {
                question = Format("Field %s%s%s should be of type %s but is declared as %s. Correct the declaration?",
                                  FFormName, ".", field->GetIdent(), componentClass, field->GetTypeIdent());
                helpContext = FieldOfWrongTypeHelp;
            } else {
                continue;
            }
            const TModalResult answer = AskAboutMismatch(question, helpContext);
            if (answer == TModalResult::Cancel)
                return false;
            if (answer == TModalResult::Yes) {
                FFormUpdater->SetFieldType(*field, componentClass);
                rescan = true;  // The field list has changed under us.
                break;
            }
        }
    }
    return true;
}

bool TPascalCodeMgrModHandler::ValidateMethods() {
    const auto designer = RootDesigner();
    if (!FFormUpdater || !designer)
        return true;
    FUpdater->Validate();
    for (const auto& component : designer->GetComponents())
        if (!CheckComponentEvents(component, component->IsRoot() ? FFormName : component->GetName()))
            return false;
    FFormUpdater->RemoveEmptyMethods();
    return true;
}

bool TPascalCodeMgrModHandler::CheckComponentEvents(const Ref<IDesignComponent>& component,
                                                    std::string_view shownName) {
    return ForEachEvent(*component,
                        [&](IPersistentObject& object, const TPropertyDescription& event, const std::string& path) {
                            return CheckEvent(object, event, path, shownName);
                        });
}

bool TPascalCodeMgrModHandler::CheckEvent(IPersistentObject& object, const TPropertyDescription& event,
                                          std::string_view path, std::string_view shownName) {
    const std::string methodName = object.GetPropValue(path);
    if (methodName.empty())
        return true;
    // The first method found, unless an ancestor's implements what this one leaves empty.
    const TMethodSymbol* found = FFormUpdater->FindMethod(methodName);
    std::vector<TDocModule*> seen;
    for (TDocModule* ancestor = FAncestorModule.Get(); ancestor && (!found || found->Signature().Empty);) {
        if (std::ranges::find(seen, ancestor) != seen.end())
            break;
        seen.push_back(ancestor);
        const auto handler = Supports<ISarvikModHandler>(ancestor);
        const auto updater = handler ? handler->GetFormUpdater() : nullptr;
        if (!updater)
            break;
        if (const TMethodSymbol* inherited = updater->FindMethod(methodName))
            found = inherited;
        ancestor = handler->GetAncestorModule();
    }
    if (found && found->Signature().Empty) {
        object.SetPropValue(path, "");
        return true;
    }
    if (found && found->IsCompatibleWith(EventInfoToTypeData(*EventInfoOf(event))))
        return true;
    const std::string question =
        found ? Format("The %s method referenced by %s%s%s has an incompatible parameter list. Remove the reference?",
                       methodName, shownName, ".", path)
              : Format("The %s method referenced by %s%s%s does not exist. Remove the reference?", methodName,
                       shownName, ".", path);
    switch (AskAboutMismatch(question, found ? IncompatibleMethodHelp : MissingMethodHelp)) {
        case TModalResult::Cancel: return false;
        case TModalResult::Yes: object.SetPropValue(path, ""); return true;
        default: return true;
    }
}

void TPascalCodeMgrModHandler::UpdateSource() {
    TStrings units;
    const TScopedValue collecting(FUnitNames, &units);
    if (TDocModule* ancestor = FAncestorModule.Get())
        AddUnitName(ExtractModuleName(ancestor->GetFileName()));
    // A dormant form brought its units into the source as it went to sleep, and has no components to ask.
    if (FRoot && !FRoot->GetIsDormant())
        for (const std::string& unit : FRoot->GetUnitsNeeded())
            AddUnitName(unit);
    if (FFormUpdater && !units.empty())
        FFormUpdater->EnsureUnitsUsed(units);
}

void TPascalCodeMgrModHandler::AddUnitName(std::string_view name) {
    if (FUnitNames && !name.empty() &&
        std::ranges::none_of(*FUnitNames, [&](const std::string& unit) { return SameText(unit, name); }))
        FUnitNames->emplace_back(name);
}

void TPascalCodeMgrModHandler::UpdateAncestor() {
    TDocModule* ancestor = FAncestorModule.Get();
    const auto handler = ancestor ? Supports<ISarvikModHandler>(ancestor) : nullptr;
    if (!FFormUpdater || !handler)
        return;
    if (const std::string className = handler->GetFormClassName(); className != FAncestorClassName) {
        FFormUpdater->SetAncestorClassName(className);
        FAncestorClassName = className;
    }
}

void TPascalCodeMgrModHandler::KibbitzUpdate() {
    if (!FUpdater || !FUpdater->SourceIsValid() || !FRoot || !FSourceModule || FSourceModule->IsDormant)
        return;
    if (TDocModule* ancestor = FAncestorModule.Get())
        ancestor->KibbitzUpdate();
    UpdateSource();
}

}  // namespace pellam
