#include "tavrin/services/startup/FrameworkAPI.h"

#include <algorithm>

#include "base/Format.h"

namespace tavrin {

void TFrameworkServices::RegisterComponentCreator(std::string_view framework, std::string_view personality,
                                                  Ref<IFrameworkComponentCreator> creator) {
    if (framework.empty())
        throw EFrameworkServicesError("Framework can not be empty");
    if (personality.empty())
        throw EFrameworkServicesError("Personality can not be empty");
    if (!creator)
        throw EFrameworkServicesError("ComponentCreator can not be nil");
    if (const int index = IndexOfComponentCreator(framework, personality); index >= 0)
        FCreators[index].Creator = std::move(creator);
    else
        FCreators.push_back({std::string(framework), std::string(personality), std::move(creator)});
}

TStrings TFrameworkServices::GetFrameworks(std::string_view personality) const {
    TStrings frameworks;
    for (const auto& entry : FCreators)
        if (entry.Personality == personality)
            frameworks.push_back(entry.Framework);
    return frameworks;
}

int TFrameworkServices::IndexOfComponentCreator(std::string_view framework, std::string_view personality) const {
    auto found = std::ranges::find_if(FCreators, [=](const TEntry& entry) {
        return entry.Framework == framework && entry.Personality == personality;
    });
    return found == FCreators.end() ? -1 : static_cast<int>(found - FCreators.begin());
}

Ref<IFrameworkComponentCreator> TFrameworkServices::GetComponentCreator(std::string_view framework,
                                                                        std::string_view personality) const {
    const int index = IndexOfComponentCreator(framework, personality);
    if (index < 0)
        throw EListError(Format("%s has no component creator for %s", personality, framework));
    return FCreators[index].Creator;
}

Ref<IFrameworkComponentCreator> TFrameworkServices::GetComponentCreatorByIndex(int index) const {
    if (index < 0 || index >= std::ssize(FCreators))
        throw EListError(Format("List index out of bounds (%d)", index));
    return FCreators[index].Creator;
}

TFrameworkServices& FrameworkServices() {
    static TFrameworkServices services;
    return services;
}

void DoneFrameworkServices() {
    FrameworkServices() = {};
}

}  // namespace tavrin
