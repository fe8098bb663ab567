#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace tessel {
struct IXMLNode;
}

namespace tavrin {

struct ICustomProjectOptions;

/// A personality trait: the options that its new projects start from.
struct IDefaultOptionsTrait : virtual IInterface {
    virtual Ref<ICustomProjectOptions> GetDefaultProjectOptions() = 0;
    /// The stored defaults have changed.
    virtual void DefaultProjectNotify() = 0;
};

/// The user's default project options, in one file with a node for each personality.
struct IDefaultProject : virtual IInterface {
    /// Those of the default personality. Their Save writes the whole file, and nothing else does.
    virtual Ref<ICustomProjectOptions> GetProjectOptions() = 0;
    /// Made if need be.
    virtual Ref<IXMLNode> GetPersonalityOptionsNode(std::string_view personality) = 0;

    virtual bool SupportsDefaultOptions(std::string_view personality) = 0;
    /// These two throw for a personality that is not registered.
    virtual Ref<ICustomProjectOptions> GetPersonalityDefaultOptions(std::string_view personality) = 0;
    virtual void EditDefaultOptions(std::string_view personality) = 0;
    virtual void NotifyDefaultOptionsTraits() = 0;
};

/// Set before the other packages are loaded.
extern Ref<IDefaultProject> DefaultProject;

/// A damaged file is reported and set aside.
Ref<IDefaultProject> LoadDefaultProject();

}  // namespace tavrin
