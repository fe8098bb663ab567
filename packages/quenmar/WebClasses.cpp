/*
 * Settles ancestry by comparing the two names first, then looking the class up through Designers()
 * anew on each call, where anything missing on the way gives false.
 */
#include "quenmar/WebClasses.h"

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

namespace quenmar {

bool ClassInheritsFrom(std::string_view className, std::string_view ancestor) {
    if (SameText(className, ancestor))
        return true;
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* description = classes ? classes->FindClass(className) : nullptr;
    return description && description->InheritsFrom(ancestor);
}

}  // namespace quenmar
