/*
 * Publishes the platform manager to plugins as an extension that lives as long as the IDE's
 * services. The object keeps no state of its own and passes each call on to PlatformManager. It is
 * made when the services report their creation, and EndService takes it back when they are
 * destroyed or when this unit is shut down, whichever comes first.
 */
#include "tavrin/build/platforms/PlatformServices.h"

#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

class TPlatformServices : public IOTAPlatformServices {
public:
    TStrings AllPlatforms() override { return PlatformManager().AllPlatforms(); }
    TStrings AvailablePlatforms(std::string_view personality) override {
        return PlatformManager().AvailablePlatforms(personality);
    }
    Ref<IOTAPlatform> GetPlatform(std::string_view name) override { return PlatformManager().GetPlatform(name); }
    bool PlatformAvailable(std::string_view platformName, std::string_view personality) override {
        return PlatformManager().PlatformAvailable(platformName, personality);
    }
    bool PlatformExists(std::string_view platformName) override {
        return PlatformManager().PlatformExists(platformName);
    }
};

Ref<TPlatformServices> Instance;
TOTAExtensionSlot ExtensionSlot;
TEventBase::THandlerId CreatedHandler;

// May run twice, from EvDestroying and from DonePlatformServices. The exchange leaves Instance
// null, so the second run does not remove the slot again.
void EndService() {
    if (std::exchange(Instance, nullptr))
        ExtensionSlot.Remove();
}

}  // namespace

void InitPlatformServices() {
    if (const auto services = Service<IIDEServicesEvents>())
        CreatedHandler = services->EvCreated.Add([] {
            Instance = New<TPlatformServices>();
            ExtensionSlot.Add(Instance);
            Service<IIDEServicesEvents>()->EvDestroying.Add(Instance.Get(), EndService);
        });
}

void DonePlatformServices() {
    if (const auto services = Service<IIDEServicesEvents>())
        services->EvCreated.Remove(CreatedHandler);
    EndService();
}

}  // namespace tavrin
