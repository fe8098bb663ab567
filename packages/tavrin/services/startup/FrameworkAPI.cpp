#include "tavrin/services/startup/FrameworkAPI.h"

#include <algorithm>
#include <utility>

#include "base/Format.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/services/IDEServices.h"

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

namespace {

TOTAExtensionSlot ServicesSlot;

}  // namespace

void InitFrameworkServices() {
    ServicesSlot.Add(New<TFrameworkServices>());
}

void DoneFrameworkServices() {
    ServicesSlot.Remove();
}

namespace {

/// The registered classes that the design library describes and whose class group is one of groups: those of the
/// packages written in C++, then those that the library's own packages put on a palette page.
std::vector<const TClassDescription*> RegisteredOfGroups(IDesignClasses& classes, const TStrings& groups) {
    std::vector<const TClassDescription*> registered;
    for (const auto& name : RegisteredComponentClasses())
        if (const TClassDescription* description = classes.FindClass(name))
            registered.push_back(description);
    for (const TClassDescription& description : classes.GetClasses())
        if (!description.Page.empty() && std::ranges::find(registered, &description) == registered.end())
            registered.push_back(&description);
    std::vector<const TClassDescription*> found;
    for (const TClassDescription* description : registered)
        if (std::ranges::find(groups, ClassGroupOf(*description)) != groups.end())
            found.push_back(description);
    return found;
}

Ref<IDesignClasses> DesignClasses() {
    const auto designers = Designers();
    return designers ? designers->GetClasses() : nullptr;
}

}  // namespace

TStrings GetRegisteredComponentsUtil(const TStrings& groups) {
    TStrings entries;
    const auto classes = DesignClasses();
    if (!classes)
        return entries;
    const auto add = [&](std::string_view name, std::string_view unit) {
        const std::string entry = Format("%s [%s]", name, unit);
        if (std::ranges::find(entries, entry) != entries.end())
            return false;
        entries.push_back(entry);
        return true;
    };
    for (const TClassDescription* description : RegisteredOfGroups(*classes, groups)) {
        if (!add(description->Name, description->UnitName) || SameText(description->Name, "TComponent"))
            continue;
        for (const auto& ancestor : description->Ancestors) {
            const TClassDescription* known = classes->FindClass(ancestor);
            if (!add(ancestor, known ? known->UnitName : "") || SameText(ancestor, "TComponent"))
                break;
        }
    }
    std::ranges::sort(entries, [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
    return entries;
}

std::string GetUnitFromComponentUtil(std::string_view componentName, const TStrings& groups) {
    std::string unit;
    if (const auto classes = DesignClasses())
        for (const TClassDescription* description : RegisteredOfGroups(*classes, groups))
            if (SameText(description->Name, componentName))
                unit = description->UnitName;
    return unit;
}

}  // namespace tavrin
