#pragma once

#include <string>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
struct IXMLDocument;
}  // namespace tessel

namespace tavrin {

class TDocModule;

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

/// A personality trait for projects in the older XML form. Both answer null when they make no module. A personality
/// that has it exists for the IDE.
struct IProjectCreationTrait : virtual IInterface {
    virtual TDocModule* CreateProjectModule(const Ref<IInterface>& creator, std::string_view projectType,
                                            const Ref<IXMLDocument>& doc) = 0;
    virtual TDocModule* LoadProjectModule(std::string_view fileName, std::string_view fileSystem,
                                          std::string_view projectType, const Ref<IXMLDocument>& doc) = 0;
};

}  // namespace tavrin
