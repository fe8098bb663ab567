#pragma once

#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

class TDocModule;

/// What makes the components of one framework for one personality: the New Component wizard asks it for what it
/// offers and has it write the new unit.
struct IFrameworkComponentCreator : virtual IInterface {
    /// The framework's name as the wizard offers it.
    virtual std::string GetDescription() = 0;
    virtual std::string GetPersonality() = 0;
    /// Appended to the names of the wizard's page images; may be empty.
    virtual std::string GetPlatform() = 0;
    /// For the open dialogs: "Pascal unit (*.pas)|*.pas".
    virtual std::string GetUnitFileFilter() = 0;
    virtual std::string GetPackageProjectFilter() = 0;
    /// With its dot.
    virtual std::string GetPackageExt() = 0;
    /// The wizard callbacks that make the selection managers of the ancestors and of the packages.
    virtual TGuid GetComponentListCallbackID() = 0;
    virtual TGuid GetPackageListCallbackID() = 0;
    /// The component classes that the framework registered, each "TClass [Unit]" or only the class. Main thread.
    virtual TStrings GetRegisteredComponents() { return {}; }
    /// The unit that declares the class; empty when it is not known.
    virtual std::string GetUnitOfClass(std::string_view className) = 0;
    /// Writes the unit of a new component and opens it; null when nothing was made.
    virtual TDocModule* CreateComponent(const std::string& unitFileName, const std::string& className,
                                        const std::string& palettePage, const std::string& ancestor) = 0;
};

struct EFrameworkServicesError : Exception {
    using Exception::Exception;
};

/// The component frameworks that each personality supports, and what creates the components of each pair. Names are
/// exact. A pair keeps its index for good. The IDE's services offer it as `Service<IFrameworkServices>()` from
/// start-up on.
struct IFrameworkServices : virtual IInterface {
    /// Replaces the pair's earlier creator.
    virtual void RegisterComponentCreator(std::string_view framework, std::string_view personality,
                                          Ref<IFrameworkComponentCreator> creator) = 0;
    /// In the order of registering.
    virtual TStrings GetFrameworks(std::string_view personality) const = 0;
    /// -1 for a pair that is not registered.
    virtual int IndexOfComponentCreator(std::string_view framework, std::string_view personality) const = 0;
    /// These two throw EListError when there is none.
    virtual Ref<IFrameworkComponentCreator> GetComponentCreator(std::string_view framework,
                                                                std::string_view personality) const = 0;
    virtual Ref<IFrameworkComponentCreator> GetComponentCreatorByIndex(int index) const = 0;
    bool HasFrameworks(std::string_view personality) const { return !GetFrameworks(personality).empty(); }
};

class TFrameworkServices : public IFrameworkServices {
public:
    void RegisterComponentCreator(std::string_view framework, std::string_view personality,
                                  Ref<IFrameworkComponentCreator> creator) override;
    TStrings GetFrameworks(std::string_view personality) const override;
    int IndexOfComponentCreator(std::string_view framework, std::string_view personality) const override;
    Ref<IFrameworkComponentCreator> GetComponentCreator(std::string_view framework,
                                                        std::string_view personality) const override;
    Ref<IFrameworkComponentCreator> GetComponentCreatorByIndex(int index) const override;

private:
    struct TEntry {
        std::string Framework, Personality;
        Ref<IFrameworkComponentCreator> Creator;
    };
    std::vector<TEntry> FCreators;
};

/// Offer and withdraw the framework services; the creators registered go with them.
void InitFrameworkServices();
void DoneFrameworkServices();

/// The registered components whose class group (the group class they were grouped with, empty for none) is one of
/// groups, with their ancestors up to TComponent: each "TClass [Unit]" once, sorted.
TStrings GetRegisteredComponentsUtil(const TStrings& groups);
/// The unit that declares the registered component of that name (ignoring case) and one of the groups; empty when
/// there is none.
std::string GetUnitFromComponentUtil(std::string_view componentName, const TStrings& groups);

}  // namespace tavrin
