#pragma once

#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
struct IFormUpdater;
}  // namespace tavrin

namespace pellam {

/// The units that the uses clauses of a unit with a form name for the form's sake: its ancestor form's unit, the
/// units its components need and the units of other forms that it refers to. Made for one change from what the
/// unit's handler has at that moment; without a form updater the clauses stay as they are.
class TFormUses {
public:
    explicit TFormUses(IFormUpdater* form) : FForm(form) {}

    /// Makes the uses clause name the ancestor's unit and every unit that the root's components need.
    void UpdateSource(TDocModule* ancestor, IRoot* root);
    /// The forms whose units the unit imports.
    TStrings Imported() const;
    /// A reference to a component of another form: that form's unit goes into the implementation's uses, unless it
    /// is the unit itself (`own`, named `ownUnit`) or is used already.
    void Import(std::string_view rootName, const TDocModule* own, std::string_view ownUnit) const;

private:
    void AddUnitName(std::string_view name);

    IFormUpdater* FForm;
    TStrings FUnitNames;
};

}  // namespace pellam
