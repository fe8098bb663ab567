#pragma once

#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
struct IFormUpdater;
}  // namespace tavrin

namespace pellam {

/// The fields that the form's class declares for its components, as the designer adds and renames components: each
/// change of a component's name is one of its field's, answered by the unit's form updater. Made for one request from
/// what the unit's handler has at that moment; without a form updater the class has no fields and nothing changes.
class TComponentFields {
public:
    TComponentFields(IFormUpdater* form, IRoot* root) : FForm(form), FRoot(root) {}

    /// The declared type of a field of the form class; empty without one.
    std::string Type(std::string_view name) const;
    /// A component was added (an empty old name), renamed, or took another case of its name: its field follows, of
    /// the component's class unless className gives one. A rename restored by Undo or Redo moves only the handlers
    /// that followed it.
    void Rename(std::string_view oldName, std::string_view newName, std::string_view className,
                bool restored = false) const;
    /// A removed component comes back: its field goes after the published field named previous, or first when
    /// previous is empty.
    void Restore(std::string_view name, std::string_view className, std::string_view previous) const;
    /// The form class's published fields, in the unit's order.
    TStrings Published() const;
    /// Throws when the unit cannot take the designer's change, as when its class declaration cannot be read.
    void Validate() const;

private:
    IFormUpdater* FForm;
    IRoot* FRoot;
};

}  // namespace pellam
