#pragma once

#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

struct IFrameworkComponentCreator;

struct EFrameworkServicesError : Exception {
    using Exception::Exception;
};

/// The component frameworks that each personality supports, and what creates the components of each pair. Names are
/// exact. A pair keeps its index for good.
class TFrameworkServices {
public:
    /// Replaces the pair's earlier creator.
    void RegisterComponentCreator(std::string_view framework, std::string_view personality,
                                  Ref<IFrameworkComponentCreator> creator);

    /// In the order of registering.
    TStrings GetFrameworks(std::string_view personality) const;
    bool HasFrameworks(std::string_view personality) const { return !GetFrameworks(personality).empty(); }
    /// -1 for a pair that is not registered.
    int IndexOfComponentCreator(std::string_view framework, std::string_view personality) const;
    /// These two throw EListError when there is none.
    Ref<IFrameworkComponentCreator> GetComponentCreator(std::string_view framework, std::string_view personality) const;
    Ref<IFrameworkComponentCreator> GetComponentCreatorByIndex(int index) const;

private:
    struct TEntry {
        std::string Framework, Personality;
        Ref<IFrameworkComponentCreator> Creator;
    };
    std::vector<TEntry> FCreators;
};

TFrameworkServices& FrameworkServices();
void DoneFrameworkServices();

// TODO(designer): GetRegisteredComponentsUtil and GetUnitFromComponentUtil, which need the ancestors and the class
// group of a TComponentClass.

}  // namespace tavrin
