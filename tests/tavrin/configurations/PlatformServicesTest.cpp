/*
 * Brings up the platform manager and the services in order, reads the platform list as a plugin
 * would, through Service, and compares it with the manager's own.
 */
#include <gmock/gmock.h>

#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/build/platforms/PlatformServices.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

using testing::Contains;

TEST(PlatformServices, PluginsSeeThePlatformManagersPlatforms) {
    InitPlatforms();
    InitPersonalityServices();
    InitPlatformServices();
    InitIDEServices();
    const auto services = Service<IOTAPlatformServices>();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->AllPlatforms(), PlatformManager().AllPlatforms());
    EXPECT_THAT(services->AllPlatforms(), Contains("Win32"));
    EXPECT_TRUE(services->PlatformExists("Win32"));
    EXPECT_FALSE(services->PlatformExists("win32")) << "names are exact";
    EXPECT_FALSE(services->GetPlatform("Nowhere"));
    EXPECT_EQ(services->GetPlatform("Win32")->GetName(), "Win32");
    // Shutting down the IDE services alone must withdraw the platform service: the lookup fails
    // from here on, before DonePlatformServices has run.
    DoneIDEServices();
    EXPECT_FALSE(Service<IOTAPlatformServices>());
    DonePlatformServices();
    DonePlatforms();
}

}  // namespace
}  // namespace tavrin
