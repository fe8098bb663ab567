#pragma once

#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
struct IFormUpdater;
}

namespace pellam {

/// The name of a unit's form and of the form's class ("T" and the name), as the unit's handler speaks of them: taken
/// from the root once it is there, and again as a dormant form wakes, and changed by a rename in the designer, which
/// the form's updater makes in the unit's source. Both are empty without a form.
class TFormNaming {
public:
    const std::string& Name() const { return FName; }
    const std::string& ClassName() const { return FClassName; }

    /// Takes the root's name.
    void Take(IRoot& root) { Set(root.GetName()); }
    /// Answers whether the name differs from the one that the form's updater knows, which then renames the form's
    /// variable and class in the source.
    bool Rename(std::string_view newName, IFormUpdater* updater);

private:
    void Set(std::string_view name);

    std::string FName;
    std::string FClassName;
};

}  // namespace pellam
