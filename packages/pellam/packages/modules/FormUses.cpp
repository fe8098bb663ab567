#include "pellam/packages/modules/FormUses.h"

#include <algorithm>

#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"

namespace pellam {

void TFormUses::UpdateSource(TDocModule* ancestor, IRoot* root) {
    FUnitNames.clear();
    if (ancestor)
        AddUnitName(ExtractModuleName(ancestor->GetFileName()));
    // A dormant form brought its units into the source as it went to sleep, and has no components to ask.
    if (root && !root->GetIsDormant())
        for (const std::string& unit : root->GetUnitsNeeded())
            AddUnitName(unit);
    if (FForm && !FUnitNames.empty())
        FForm->EnsureUnitsUsed(FUnitNames);
}

void TFormUses::AddUnitName(std::string_view name) {
    if (!name.empty() &&
        std::ranges::none_of(FUnitNames, [&](const std::string& unit) { return SameText(unit, name); }))
        FUnitNames.emplace_back(name);
}

TStrings TFormUses::Imported() const {
    return FForm ? FForm->GetImportedForms() : TStrings{};
}

void TFormUses::Import(std::string_view rootName, const TDocModule* own, std::string_view ownUnit) const {
    if (!FForm || SameText(rootName, FForm->GetFormName()))
        return;
    TDocModule* other = FindFormModule(rootName);
    if (!other || other == own)
        return;
    const std::string unit = other->GetModuleName();
    if (unit.empty() || SameText(unit, ownUnit) || FForm->Imports(unit))
        return;
    // The implementation's uses, where a unit that uses this one back does not make a circle the compiler refuses.
    FForm->ImportUnit(unit, false);
}

}  // namespace pellam
