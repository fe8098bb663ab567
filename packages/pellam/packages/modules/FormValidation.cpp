/*
 * Compares the form in the designer with the class that its unit declares, and asks in a dialog
 * about each disagreement. Fields goes from the declared fields to the components; Methods goes
 * from the components' events to the methods, through ComponentEvents and Event. False stands for
 * a cancel, and what was mended before it stays mended. Dropped event references are noted in
 * FClearedEvents, so that the designer hears of them once, as Methods ends.
 */
#include "pellam/packages/modules/FormValidation.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/packages/modules/DesignedComponents.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/EventInfo.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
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

// Without a form or a designer the check counts as passed, not as cancelled. Each Yes starts the
// scan over, so the loop ends with a pass that changed nothing.
bool TFormValidation::Fields() {
    if (!FForm || !FDesigner)
        return true;
    for (bool rescan = true; rescan;) {
        rescan = false;
        for (const TFieldSymbol* field : FForm->GetFields()) {
            // Only the designer's own section, before any visibility keyword, belongs to the form.
            if (field->GetAccess() != TAccess::Default)
                continue;
            const auto component = FDesigner->FindComponent(field->GetIdent());
            // Stays empty without a component, and goes to SetFieldType like that when the user
            // agrees to remove the declaration.
            const std::string componentClass = component ? component->GetClassName() : "";
            std::string question;
            int helpContext = 0;
            if (!component) {
                question = Format("Field %s%s%s does not have a corresponding component. Remove the declaration?",
                                  FFormName, ".", field->GetIdent());
                helpContext = FieldWithoutComponentHelp;
            } else if (!SameText(componentClass, field->GetTypeIdent())) {
                // The class names themselves are compared: a field declared as TControl for a
                // TButton component is asked about too, although a TButton would fit into it.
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
                FForm->SetFieldType(*field, componentClass);
                rescan = true;  // The field list has changed under us.
                break;
            }
        }
    }
    return true;
}

bool TFormValidation::Methods() {
    if (!FForm || !FDesigner)
        return true;
    // FUnit is used unchecked: it must be there whenever a form and a designer are.
    FUnit->Validate();
    // The references let go of are one change of the form, which the inspector and the surface then show; also when
    // the user cancels after some went.
    TFinally told([this] {
        if (FClearedEvents)
            FDesigner->Modified();
    });
    // The root's events are shown under the form's name, the others under their component's, as in
    // Button1.OnClick.
    for (const auto& component : FDesigner->GetComponents())
        if (!ComponentEvents(component, component->IsRoot() ? FFormName : component->GetName()))
            return false;
    // Comes after the events, once Event has cleared the references to methods that are empty. A
    // reference kept because an ancestor implements the method still has that one to go to. After
    // a cancel the empty methods stay.
    FForm->RemoveEmptyMethods();
    return true;
}

bool TFormValidation::ComponentEvents(const Ref<IDesignComponent>& component, std::string_view shownName) {
    return ForEachEvent(*component,
                        [&](IPersistentObject& object, const TPropertyDescription& event, const std::string& path) {
                            return Event(object, event, path, shownName);
                        });
}

bool TFormValidation::Event(IPersistentObject& object, const TPropertyDescription& event, std::string_view path,
                            std::string_view shownName) {
    const std::string methodName = object.GetPropValue(path);
    if (methodName.empty())
        return true;
    // The first method found, unless an ancestor's implements what this one leaves empty.
    const TMethodSymbol* found = FForm->FindMethod(methodName);
    std::vector<TDocModule*> seen;
    // Climbs only while nothing, or just an empty method, is found. With an empty FormCreate here
    // and a filled one in the ancestor, the reference is judged by the ancestor's; if no ancestor
    // has one, the empty one stands and the reference goes.
    for (TDocModule* ancestor = FAncestor; ancestor && (!found || found->Signature().Empty);) {
        // Ancestors that lead back to one already visited would otherwise keep the loop running
        // for ever.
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
    // No question here: an empty method holds no code that the user could miss.
    if (found && found->Signature().Empty) {
        ClearEvent(object, path);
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
        case TModalResult::Yes: ClearEvent(object, path); return true;
        // No keeps the reference, and the check goes on with the next event.
        default: return true;
    }
}

void TFormValidation::ClearEvent(IPersistentObject& object, std::string_view path) {
    object.SetPropValue(path, "");
    FClearedEvents = true;
}

}  // namespace pellam
