#pragma once

#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

/// A personality trait: how the personality is shown to the user.
struct IActivePersonalityIconTrait : virtual IInterface {
    /// The name of an icon, which serves for every size.
    virtual std::string GetIconName() = 0;
    virtual std::string GetDisplayName() = 0;
};

/// A personality trait: the extensions of the project files that its earlier versions wrote.
struct ILegacyExtensionsTrait : virtual IInterface {
    virtual TStrings LegacyProjectExts() = 0;
    virtual TStrings LegacyPackageExts() = 0;
};

}  // namespace tavrin
