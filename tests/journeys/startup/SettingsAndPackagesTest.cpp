
#include "base/Environment.h"
#include "base/Paths.h"
#include "plugin-api/GeneralServices.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/about/Splash.h"
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"
#include "ui/Clipboard.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using namespace testing;
using StartUp = Journey;

TEST_F(StartUp, AProductKeyGetsTheDefaultsAndCanBeReset) {
    const auto preferParent = [] { return AppIniFile().ReadString("Globals", "PreferFolderParent"); };
    Run({"-rFresh"}, [&] {
        EXPECT_EQ(preferParent(), "0");
        AppIniFile().WriteBool("Globals", "PreferFolderParent", true);
    });
    WithSettings([](auto& settings) { EXPECT_TRUE(settings.ReadBool("Globals", "PreferFolderParent")); }, "Fresh");
    Run({"-rFresh"}, [&] { EXPECT_EQ(preferParent(), "1"); });
    Run({"-rFresh", "-cleanregistryide"}, [&] { EXPECT_EQ(preferParent(), "0"); });
}

TEST_F(StartUp, ABrokenPackageIsAskedAboutUntilTheUserSaysNo) {
    const std::string broken = Write("Broken.qpl", "not a library");
    WithSettings([&](auto& settings) {
        settings.WriteString("Known IDE Packages", broken, "Broken");
        settings.WriteString("Known IDE Packages", TestPackage("Alpha"), "Alpha");
    });
    const auto othersLoad = [] { EXPECT_EQ(TakeTrace(), "+Alpha Second First"); };

    ExpectDialog("MessageDialog", [&](QWidget&) {
        EXPECT_THAT(FromQt(Get("SplashScreen").accessibleDescription()), "Loading package " + broken);
        Screenshot("foundation-broken-package");
        Click("YesButton");
    });
    Run({}, othersLoad);
    ExpectMessage("Do you want to attempt to load this IDE package the next time", "NoButton");
    Run({}, othersLoad);
    Run({}, othersLoad);
}

TEST_F(StartUp, DamagedSettingsAreKeptAside) {
    const std::string fileName = UserSettingsFileName();
    Write(fileName, "[unfinished\n");
    ExpectDialog("MessageDialog", [&](QWidget&) {
        EXPECT_THAT(Text(&Get("Message")), HasSubstr(fileName + ".damaged"));
        Screenshot("foundation-damaged-settings");
        Click("OKButton");
    });
    Run({"-NS"}, [] { EXPECT_TRUE(AppIniFile().ValueExists("", "RegMergeLevel")); });
    EXPECT_TRUE(std::ranges::any_of(ListDirectory(ExtractFileDir(fileName)), [&](const TFileInfo& file) {
        return file.IsRegular && ReadFile(ExtractFilePath(fileName) + file.Name) == "[unfinished\n";
    }));
    Run({"-NS"});
}

TEST_F(StartUp, UnwritableSettingsAreReportedOnce) {
    const std::string fileName = Write(UserSettingsFileName(), "");
    FileSetReadOnly(fileName, true);
    ExpectMessage(ExtractFileName(fileName));
    Run({"-NS"}, [] { EXPECT_TRUE(AppIniFile().ValueExists("", "RegMergeLevel")); });
}

TEST_F(StartUp, WhatTheStartWritesAfterReadingTheSettingsReachesTheFileWhileTheIDERuns) {
    // The design packages load after the first paint and keep what they registered in the settings: a crash after
    // that loses none of it.
    Run({"-NS"}, [&] {
        WaitFor([] {
            return FileExists(UserSettingsFileName()) &&
                   ReadFile(UserSettingsFileName()).find("Package Cache\\Tamsel.qpl") != std::string::npos;
        });
    });
}

TEST_F(StartUp, TheSplashScreenGrowsForItsPlugIns) {
    Run({}, [&] {
        ShowSplashScreen();
        QWidget& splash = Get("SplashScreen");
        splash.activateWindow();
        WaitFor([&] { return &FrontWindow() == &splash; });
        SplashScreen->StatusMessage("All IDE packages loaded");
        Screenshot("foundation-splash");
        const int height = splash.height();
        for (const char* title : {"Version control", "Code formatter", "Profiler"})
            SplashScreenServices->AddPluginBitmap(title, ThemeIcon("lintera").pixmap(32));
        EXPECT_GT(splash.height(), height);
        SplashScreen->Kill();
    });
}

TEST_F(StartUp, APlugInLearnsAboutTheIDE) {
    Run({"-NS"}, [&] {
        const auto services = Service<IOTAServices>();
        EXPECT_EQ(services->GetParentHandle(), &MainWindow());
        EXPECT_EQ(services->GetActiveDesignerType(), "");
        EXPECT_TRUE(services->IsProject("/a/B.SPR") && services->IsProjectGroup("a.groupproj"));
        EXPECT_FALSE(services->IsProject("a.groupproj") || services->IsProject("a.pas") ||
                     services->IsProjectGroup("a"));

        SetEnvironmentVariable("LANGUAGE", "de_AT:fr");
        SetEnvironmentVariable("LC_ALL", "sv_SE.UTF-8");
        EXPECT_EQ(services->GetIDEPreferredUILanguages(), "de-AT,fr");
        SetEnvironmentVariable("LANGUAGE", "");
        EXPECT_EQ(services->GetIDEPreferredUILanguages(), "sv-SE");
    });
}

TEST_F(StartUp, AboutListsThePlugInsAndTheModules) {
    Run({"-NS"}, [&] {
        const auto about = Service<IOTAAboutBoxServices>();
        about->AddPluginInfo("Formatter", "Tidies sources", {});
        ExpectDialog("About Olvanta® Lintera", [&](QWidget&) {
            Screenshot("foundation-about");
            Get<QListWidget>("InstalledProducts").setCurrentRow(1);
            EXPECT_EQ(Text(&Get("ProductInformation")), "Tidies sources");
            ExpectDialog("Version Information", [&](QWidget&) {
                Screenshot("foundation-modules");
                Click("bCopy");
                Click("OKButton");
            });
            Click("VersionInfoButton");
            Click("OKButton");
        });
        Menu("Help|About Olvanta® Lintera");
        EXPECT_THAT(ClipboardText(), HasSubstr("Tavrin.qpl, 8.0."));

        about->AddProductInfo("Sole Product", "Ours", "Product", "The only one", {}, {});
        ExpectDialog("About Sole Product", [&](QWidget&) {
            EXPECT_THAT(Items(&Get("InstalledProducts")), ElementsAre("Lintera Sarvik", "Formatter"));
            EXPECT_EQ(Text(&Get("ProductInformation")), "The only one");
            Click("OKButton");
        });
        Menu("Help|About Olvanta® Lintera");
    });
}

}  // namespace
