
#include "base/Paths.h"
#include "plugin-api/Services.h"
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
    ExpectMessage(ExtractFileName(fileName));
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

TEST_F(StartUp, TheSplashScreenGrowsForItsPlugIns) {
    Run({}, [&] {
        ShowSplashScreen();
        QWidget& splash = Get("SplashScreen");
        const int height = splash.height();
        for (const char* title : {"Version control", "Code formatter", "Profiler"})
            SplashScreenServices->AddPluginBitmap(title, ThemeIcon("lintera").pixmap(32));
        EXPECT_GT(splash.height(), height);
        SplashScreen->Kill();
    });
}

TEST_F(StartUp, AboutListsThePlugInsAndTheModules) {
    Run({"-NS"}, [&] {
        const auto about = Service<IOTAAboutBoxServices>();
        about->AddPluginInfo("Formatter", "Tidies sources", {});
        ExpectDialog("About Olvanta® Lintera", [&](QWidget&) {
            Screenshot("about");
            Get<QListWidget>("InstalledProducts").setCurrentRow(0);
            EXPECT_EQ(Text(&Get("ProductInformation")), "Tidies sources");
            ExpectDialog("Version Information", [&](QWidget&) {
                Screenshot("about-modules");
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
            EXPECT_THAT(Items(&Get("InstalledProducts")), ElementsAre("Formatter"));
            EXPECT_EQ(Text(&Get("ProductInformation")), "The only one");
            Click("OKButton");
        });
        Menu("Help|About Olvanta® Lintera");
    });
}

}  // namespace
