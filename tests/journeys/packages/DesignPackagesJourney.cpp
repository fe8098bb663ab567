#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"

namespace {

using namespace testing;

struct DesignPackagesJourney : Journey {
    DesignPackagesJourney() {
        WithSettings([&](auto& settings) {
            for (const char* name : {"DesignBroken", "DesignGauges", "DesignForeign"})
                settings.WriteString("Known Packages", TestPackage(name), name);
        });
    }
    /// Each start asks about the two that cannot be loaded, once, before any project is open; the user wants them
    /// tried again. A project opened in that session does not ask again.
    void ExpectRefusals() {
        ExpectMessage("raised exception class EConvertError: Gauge broken", "YesButton");
        ExpectMessage("was created with a different version", "YesButton");
    }
    static ::Ref<IOTAComponentPaletteItem> Item(const char* className) {
        return Supports<IOTAComponentPaletteItem>(
            Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true));
    }
};

TEST_F(DesignPackagesJourney, RefusedPackagesSayWhyTheOthersLoadAndARestartUsesTheCache) {
    ExpectRefusals();
    Run({"-NS"}, [&] {
        WaitForDialogs();
        Menu("File|New|Application");
        WaitForDialogs();
        EXPECT_TRUE(Item("TGauge2"));
        EXPECT_TRUE(tavrin::Packages().FindPackage("DesignGauges.qpl")->IsLoaded());
    });
    // The next start puts the component on the palette from the cache; the first form that is designed loads the
    // library, whose editors it needs.
    ExpectRefusals();
    Run({"-NS"}, [&] {
        WaitForDialogs();
        WaitFor([] {
            auto package = tavrin::Packages().FindPackage("DesignGauges.qpl");
            return package && package->GetInstalled();
        });
        auto package = tavrin::Packages().FindPackage("DesignGauges.qpl");
        EXPECT_FALSE(package->IsLoaded());
        auto item = Supports<pellam::IInternalComponentItem>(Item("TGauge2"));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->GetComponentClass());
        Menu("File|New|Application");
        WaitForDialogs();
        EXPECT_TRUE(package->IsLoaded());
    });
}

TEST_F(DesignPackagesJourney, WithoutTheCacheNothingIsReadFromItTheLibraryLoadsAndTheIDEClosesCleanly) {
    // A start with the cache fills it, so that the next one could register from it.
    ExpectRefusals();
    Run({"-NS"}, [&] {
        WaitForDialogs();
        Menu("File|New|Application");
        WaitForDialogs();
    });
    bool cached = false;
    WithSettings([&](auto& settings) {
        cached = settings.ReadBool("Package Cache\\DesignGauges.qpl", "Demand Load Package");
    });
    ASSERT_TRUE(cached);
    for (int run = 0; run < 2; ++run) {
        ExpectRefusals();
        Run({"-NS", "-nocache"}, [&] {
            EXPECT_FALSE(tavrin::PackageCacheEnabled());
            WaitForDialogs();
            Menu("File|New|Application");
            WaitForDialogs();
            auto* package =
                dynamic_cast<pellam::TIDEDesignPackage*>(tavrin::Packages().FindPackage("DesignGauges.qpl").Get());
            ASSERT_TRUE(package);
            EXPECT_TRUE(package->IsLoaded());
            EXPECT_FALSE(package->Profile());
            auto item = Supports<pellam::IInternalComponentItem>(Item("TGauge2"));
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->GetComponentClass());
        });
    }
}

/// The web design package, which brings the script engine along, as a user meets it after the first start.
struct WebDesignPackageJourney : Journey {};

TEST_F(WebDesignPackageJourney, IsNotLoadedAtTheNextStartItsWizardsStandInAndTheFirstFormLoadsIt) {
    const auto quenmar = [] { return tavrin::Packages().FindPackage("Quenmar.qpl"); };
    Run({"-NS"}, [&] {
        WaitFor([&] { return quenmar() && quenmar()->IsLoaded(); });
        WaitForDialogs();
    });
    Run({"-NS"}, [&] {
        WaitFor([&] { return quenmar() && quenmar()->GetInstalled(); });
        EXPECT_FALSE(quenmar()->IsLoaded());
        const auto wizard = tavrin::FindWizard("Quorvel.NewPagewellApplication.Sarvik.Personality");
        ASSERT_TRUE(wizard);
        EXPECT_TRUE(pellam::IsCachedWizard(wizard));
        Menu("File|New|Application");
        WaitForDialogs();
        EXPECT_TRUE(quenmar()->IsLoaded());
        EXPECT_FALSE(pellam::IsCachedWizard(tavrin::FindWizard("Quorvel.NewPagewellApplication.Sarvik.Personality")));
    });
}

/// The touch, action-band and SQL-driver packages, whose components are the design library's, as a user meets them
/// after the first start.
struct TesselDesignPackagesJourney : Journey {
    static ::Ref<tavrin::TDesignPackage> Package(const char* name) { return tavrin::Packages().FindPackage(name); }
    static ::Ref<IOTAComponentPaletteItem> Item(const char* className) {
        return Supports<IOTAComponentPaletteItem>(
            Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true));
    }
};

TEST_F(TesselDesignPackagesJourney, AreNotLoadedAtTheNextStartTheirComponentsStandInAndTheFirstFormLoadsThem) {
    const char* packages[] = {"Tamsel.qpl", "Caddow.qpl", "Fennick.qpl"};
    Run({"-NS"}, [&] {
        for (const char* name : packages)
            WaitFor([&] { return Package(name) && Package(name)->IsLoaded(); });
        WaitForDialogs();
    });
    Run({"-NS"}, [&] {
        for (const char* name : packages) {
            WaitFor([&] { return Package(name) && Package(name)->GetInstalled(); });
            EXPECT_FALSE(Package(name)->IsLoaded()) << name;
        }
        for (const char* className : {"TGestureManager", "TTouchKeyboard", "TActionManager", "TSQLConnection", "TDataSource"}) {
            auto item = Supports<pellam::IInternalComponentItem>(Item(className));
            ASSERT_TRUE(item) << className;
            EXPECT_FALSE(item->GetComponentClass()) << className;
        }
        Menu("File|New|Application");
        WaitForDialogs();
        for (const char* name : packages)
            EXPECT_TRUE(Package(name)->IsLoaded()) << name;
        EXPECT_TRUE(Supports<pellam::IInternalComponentItem>(Item("TActionManager"))->GetComponentClass());
    });
}

}  // namespace
