/*
 * Answers the designer's requests about event handlers by passing them to the form updater, which
 * works on the class in the unit's source. Each method first checks for the updater and otherwise
 * does nothing or answers an empty value. Create does more: it inserts a missing method and then
 * checks the one that is there against the event.
 */
#include "pellam/packages/modules/EventHandlers.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace pellam {
namespace {

constexpr int IncompatibleMethodHelp = 5185;

}  // namespace

TStrings TEventHandlers::Compatible(const Ref<IEventInfo>& event) const {
    // A null event also gives an empty list, since the updater takes the event by reference.
    return FForm && event ? FForm->GetMethods(*event) : TStrings{};
}

std::string TEventHandlers::Text(std::string_view name) const {
    return FForm ? FForm->GetMethod(name) : "";
}

bool TEventHandlers::Exists(std::string_view name) const {
    return FForm && FForm->MethodExists(name);
}

std::string TEventHandlers::Create(std::string_view name, const Ref<IEventInfo>& event) const {
    if (!FForm || !event)
        return {};
    if (!FForm->FindMethod(name))
        FForm->InsertMethod(name, *event);
    // Looked up again, as the method may have been inserted just now. An existing handler and a
    // new one pass the same check: if ButtonClick is there with parameters that do not fit the
    // event, the call throws and the method stays unchanged.
    const TMethodSymbol* method = FForm->FindMethod(name);
    if (!method || !method->IsCompatibleWith(EventInfoToTypeData(*event)))
        throw EModuleError(Format("Property and method %s are not compatible", name), IncompatibleMethodHelp);
    // The name comes back as the caller spelled it, not as the source declares it.
    return std::string(name);
}

void TEventHandlers::Rename(std::string_view oldName, std::string_view newName) const {
    if (FForm)
        FForm->RenameMethod(oldName, newName);
}

void TEventHandlers::Show(std::string_view name) const {
    if (FForm)
        FForm->ShowMethod(name);
}

TStrings TEventHandlers::Add(std::string_view text) const {
    // AddMethods needs a list for replacements; it starts empty and ends with this call, so the
    // caller gets only the names.
    TStringList replacements;
    return FForm ? FForm->AddMethods(text, replacements) : TStrings{};
}

void TEventHandlers::ChainCall(std::string_view methodName, std::string_view instanceName,
                               std::string_view instanceMethod, const Ref<IEventInfo>& event) const {
    // Both are needed: without an event nothing is inserted, and the caller is not told.
    if (FForm && event)
        FForm->InsertCall(methodName, instanceName, instanceMethod, *event);
}

}  // namespace pellam
