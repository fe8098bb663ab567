#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/support/SettingsDump.h"
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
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
};

TEST_F(DesignPackagesJourney, RefusedPackagesSayWhyTheOthersLoadAndARestartUsesTheCache) {
    ExpectRefusals();
    Run({"-NS"}, [&] {
        WaitForDialogs();
        Menu("File|New|Application");
        WaitForDialogs();
        EXPECT_TRUE(PaletteItem("TGauge2"));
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
        auto item = Supports<pellam::IInternalComponentItem>(PaletteItem("TGauge2"));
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
            auto item = Supports<pellam::IInternalComponentItem>(PaletteItem("TGauge2"));
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->GetComponentClass());
        });
    }
}

/// The web design package, which brings the script engine along, as a user meets it after the first start.
struct WebDesignPackageJourney : Journey {};

TEST_F(WebDesignPackageJourney, IsNotLoadedAtTheNextStartItsWizardsStandInAndTheFirstFormLoadsIt) {
    const auto quenmar = [] { return tavrin::Packages().FindPackage("Quenmar.qpl"); };
    // A first start learns what it registers in a process of its own, and registers it from the cache.
    Run({"-NS"}, [&] {
        WaitFor([&] { return quenmar() && quenmar()->GetInstalled(); });
        EXPECT_FALSE(quenmar()->IsLoaded());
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
};

TEST_F(TesselDesignPackagesJourney, AreNotLoadedAtTheNextStartTheirComponentsStandInAndTheFirstFormLoadsThem) {
    const char* packages[] = {"Tamsel.qpl", "Caddow.qpl", "Fennick.qpl"};
    Run({"-NS"}, [&] {
        for (const char* name : packages)
            WaitFor([&] { return Package(name) && Package(name)->GetInstalled(); });
        WaitForDialogs();
    });
    Run({"-NS"}, [&] {
        for (const char* name : packages) {
            WaitFor([&] { return Package(name) && Package(name)->GetInstalled(); });
            EXPECT_FALSE(Package(name)->IsLoaded()) << name;
        }
        for (const char* className : {"TGestureManager", "TTouchKeyboard", "TActionManager", "TSQLConnection", "TDataSource"}) {
            auto item = Supports<pellam::IInternalComponentItem>(PaletteItem(className));
            ASSERT_TRUE(item) << className;
            EXPECT_FALSE(item->GetComponentClass()) << className;
        }
        Menu("File|New|Application");
        WaitForDialogs();
        for (const char* name : packages)
            EXPECT_TRUE(Package(name)->IsLoaded()) << name;
        EXPECT_TRUE(Supports<pellam::IInternalComponentItem>(PaletteItem("TActionManager"))->GetComponentClass());
    });
}

/// The design packages that need the form designer, as a first start meets them: the cache has no entry for them.
struct FirstStartPackagesJourney : Journey {
    static constexpr const char* Names[] = {"Caddow.qpl", "Fennick.qpl", "Quenmar.qpl", "Tamsel.qpl"};

    /// What the settings keep of them: their entries of the package cache, and the palette's icons.
    std::string CacheOfThem() const {
        std::string text;
        WithSettings([&](TRegistryIniFile& settings) {
            for (const char* name : Names)
                text += Dump(settings.Store(), JoinKey(settings.BaseKey(), JoinKey("Package Cache", name)));
            text += Dump(settings.Store(), JoinKey(settings.BaseKey(), "Palette\\Cache"));
        });
        return text;
    }
    void ForgetThem() const {
        WithSettings([&](TRegistryIniFile& settings) {
            for (const char* name : Names)
                settings.Store().DeleteKey(JoinKey(settings.BaseKey(), JoinKey("Package Cache", name)));
            settings.Store().DeleteKey(JoinKey(settings.BaseKey(), "Palette\\Cache"));
        });
    }
    static bool AllInstalled(bool loaded) {
        return std::ranges::all_of(Names, [&](const char* name) {
            const auto package = tavrin::Packages().FindPackage(name);
            return package && package->GetInstalled() && package->IsLoaded() == loaded;
        });
    }
};

TEST_F(FirstStartPackagesJourney, LearntInAProcessOfTheirOwnTheyAreCachedAsLoadingThemHereCachesThem) {
    Run({"-NS"}, [&] {
        WaitFor([] { return tavrin::Packages().FindPackage("Nimbrel.qpl") != nullptr; });
        ASSERT_EQ(tavrin::Packages().FindPackage("Tamsel.qpl"), nullptr);
        // Whoever asks for a component class has them loaded here at once.
        tavrin::Packages().FinishPendingLoads();
        EXPECT_TRUE(AllInstalled(true));
    });
    const std::string here = CacheOfThem();
    ASSERT_THAT(here, AllOf(HasSubstr("TGestureManager"), HasSubstr("TActionManager"), HasSubstr("TSQLConnection"),
                            HasSubstr("NewPagewellApplication")));
    ForgetThem();
    Run({"-NS"}, [&] {
        WaitFor([] { return tavrin::Packages().FindPackage("Nimbrel.qpl") != nullptr; });
        ASSERT_EQ(tavrin::Packages().FindPackage("Tamsel.qpl"), nullptr);
        QMenu& file = *tavrin::QuorvelIDE->GetMainMenu()->actions().front()->menu();
        file.popup(MainWindow().mapToGlobal(QPoint(0, 0)));
        WaitFor([] { return AllInstalled(false); });
        file.close();
    });
    EXPECT_EQ(CacheOfThem(), here);
}

}  // namespace
