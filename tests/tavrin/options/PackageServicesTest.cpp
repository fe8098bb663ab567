/*
 * Checks the package services that plug-ins see against a package filled by hand, and checks the
 * command-line form of a package profile request. The first test addresses packages and components
 * by index and goes on using a package's info after the package is gone. The second turns a
 * request into arguments and back, and separates command lines that hold no request from those
 * that hold a broken one.
 */
#include "plugin-api/PackageServices.h"

#include <gmock/gmock.h>

#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/OTAPackageServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
namespace {

struct TListedPackage : TDesignPackage {
    using TDesignPackage::TDesignPackage;
    Ref<TDesignPackage> CreateCustomPackage(std::string_view, std::string_view) override { return nullptr; }
};

TEST(PackageServices, CountComponentsAcrossUnitsAndSurviveABadIndex) {
    InitAppIniFile();
    InitPersonalityServices();
    InitOTAPackageServices();
    const auto package = Packages().Create<TListedPackage>("/lib/Widgets.qpl");
    // Two units with one class each, so a count of 2 and index 1 for "TSecond" show that numbering
    // runs on across units.
    for (const char* name : {"TFirst", "TSecond"}) {
        auto component = std::make_unique<TRegClass>();
        component->ClassName = name;
        package->AddModule(name).AddClass(std::move(component));
    }

    const auto services = Service<IOTAPackageServices>();
    const auto info = services->GetPackage(0);
    EXPECT_EQ(info->GetName(), "Widgets.qpl");
    EXPECT_EQ(services->GetComponentCount(0), 2);
    package->SetFlags({0x08});
    // With the flag set the count drops to 0, yet names can still be read by index. Index 2 is one
    // past the end and gives an empty string.
    EXPECT_EQ(services->GetComponentCount(0), 0);
    EXPECT_EQ(services->GetComponentName(0, 1), "TSecond");
    EXPECT_EQ(services->GetComponentName(0, 2), "");
    EXPECT_FALSE(services->InstallPackage("Other.qpl"));

    Packages().Clear();
    // The info object is still held after its package was removed, so the setter must do nothing
    // harmful and the name becomes empty.
    info->SetLoaded(true);
    EXPECT_EQ(info->GetName(), "");
}

TEST(PackageProfileRequests, TravelAsArgumentsAndABadOneIsRefused) {
    // Holds options that begin with a dash and a package called "--.qpl", neither of which may be
    // mistaken for the separator.
    const TPackageProfileRequest request{"/tmp/p/cache.settings", {"-NS", "-rFresh"}, {"/lib/A.qpl", "/lib/--.qpl"}};
    const TStrings arguments = PackageProfileArguments(request);
    EXPECT_EQ(ParsePackageProfileRequest(arguments), request);
    // The IDE's own command line makes none.
    EXPECT_EQ(ParsePackageProfileRequest({}), std::nullopt);
    // The marker counts only as the first argument; in second place the line is an ordinary one
    // and yields no request.
    EXPECT_EQ(ParsePackageProfileRequest({"-NS", "--design-package-profile"}), std::nullopt);
    // In order: nothing after the marker, no settings file before the separator, no separator, and
    // no package after it.
    const TStrings bad[] = {
        {"--design-package-profile"},
        {"--design-package-profile", "--", "/lib/A.qpl"},
        {"--design-package-profile", "/tmp/cache", "-NS"},
        {"--design-package-profile", "/tmp/cache", "--"},
    };
    for (const TStrings& each : bad)
        EXPECT_THROW(ParsePackageProfileRequest(each), EConvertError) << Join(each, " ");
}

}  // namespace
}  // namespace tavrin
