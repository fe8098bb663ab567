#include <dlfcn.h>

#include <optional>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "controls/CategoryButtons.h"
#include "controls/FilterEdit.h"
#include "plugin-api/GeneralServices.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/about/Splash.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/plugins/Trace.h"
#include "ui/Clipboard.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using namespace testing;
using StartUp = Journey;

/// Whether the IDE has loaded the form designer, or a package that maps the script engine of the web design package.
bool DesignerLoaded() {
    void* scripts = dlopen("libQt6Qml.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (scripts)
        dlclose(scripts);
    return scripts || LoadedFormDesigner();
}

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
    const auto cached = [] {
        return FileExists(UserSettingsFileName()) &&
               ReadFile(UserSettingsFileName()).find("Package Cache\\Tamsel.qpl") != std::string::npos;
    };
    // A first start has no package cache. What the design packages that need the form designer register is learnt
    // in a process of its own once the IDE has been left alone for a moment, so that a user who only edits code never
    // maps the designer; one that needs nothing of it loads after the first paint as before. Once they are learnt,
    // they are registered from the cache, which is in the settings: a crash after that loses none of it.
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Nimbrel.qpl") != nullptr; });
        EXPECT_FALSE(cached());
        EXPECT_EQ(Packages().FindPackage("Tamsel.qpl"), nullptr);
        WaitFor(cached);
        WaitFor([] { return Packages().FindPackage("Tamsel.qpl") != nullptr; });
        EXPECT_FALSE(Packages().FindPackage("Tamsel.qpl")->IsLoaded());
        EXPECT_FALSE(DesignerLoaded());
    });
    // The next start registers them from the cache and loads none of them.
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Tamsel.qpl") != nullptr; });
        Settle();
        EXPECT_FALSE(Packages().FindPackage("Tamsel.qpl")->IsLoaded());
        EXPECT_FALSE(DesignerLoaded());
    });
}

TEST_F(StartUp, OnAFirstStartOpeningAMenuOfTheMainMenuLearnsTheDesignPackagesHeldBackAsideThoughTheUserGoesOnTyping) {
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Nimbrel.qpl") != nullptr; });
        ASSERT_EQ(Packages().FindPackage("Tamsel.qpl"), nullptr);
        QMenu& file = *QuorvelIDE->GetMainMenu()->actions().front()->menu();
        file.popup(MainWindow().mapToGlobal(QPoint(0, 0)));
        // A key at every look, so that the IDE is never left alone meanwhile.
        WaitFor([] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(&MainWindow(), &key);
            return Packages().FindPackage("Tamsel.qpl") != nullptr;
        });
        file.close();
        // Registered from what the other process learnt: nothing of the designer is in this one.
        EXPECT_FALSE(Packages().FindPackage("Tamsel.qpl")->IsLoaded());
        EXPECT_FALSE(DesignerLoaded());
    });
}

TEST_F(StartUp, OnAFirstStartFileNewOtherByItsShortcutShowsTheWizardsOfTheDesignPackagesHeldBack) {
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Nimbrel.qpl") != nullptr; });
        ASSERT_EQ(Packages().FindPackage("Tamsel.qpl"), nullptr);
        bool offered = false;
        ExpectDialog("New Items", [&](QWidget&) {
            // Its wizards stand in the gallery from the cache.
            const auto web = Packages().FindPackage("Quenmar.qpl");
            EXPECT_TRUE(web && !web->IsLoaded());
            EXPECT_FALSE(DesignerLoaded());
            Fill("Filter", "Pagewell Application");
            Get<TFilterEdit>("Filter").Flush();
            offered = Get<QAbstractButton>("OKButton").isEnabled();
            Click("CancelButton");
        });
        // No menu opens: the command runs as its shortcut, the toolbar and IDE Insight run it.
        Menu("FileNewOtherItem");
        WaitForDialogs();
        EXPECT_TRUE(offered);
    });
}

TEST_F(StartUp, OnAFirstStartTheToolPalettesMenuLearnsTheDesignPackagesHeldBackAndThePaletteShowsThemOnceItCloses) {
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Nimbrel.qpl") != nullptr && ToolForm(); });
        ASSERT_EQ(Packages().FindPackage("Tamsel.qpl"), nullptr);
        const std::string before = PaletteText();
        QMenu& menu = ToolForm()->PaletteMenu();
        menu.popup(MainWindow().mapToGlobal(QPoint(0, 0)));
        // A key at every look, so that the IDE is never left alone meanwhile.
        WaitFor([] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(&MainWindow(), &key);
            // The web design package's wizard is the palette's new item while no form is open.
            return Packages().FindPackage("Tamsel.qpl") && Packages().FindPackage("Quenmar.qpl");
        });
        Settle();
        // Nothing moves beneath the open menu.
        EXPECT_EQ(PaletteText(), before);
        menu.close();
        WaitFor([&] { return PaletteText() != before; });
    });
}

TEST_F(StartUp, OnAFirstStartTheToolPalettesMenuHoldsThePaletteStillUntilItClosesNotUntilThePackagesAreIn) {
    Run({"-NS"}, [&] {
        WaitFor([] { return Packages().FindPackage("Nimbrel.qpl") != nullptr && ToolForm(); });
        ASSERT_EQ(Packages().FindPackage("Tamsel.qpl"), nullptr);
        auto& services = dynamic_cast<TPaletteManager&>(*PaletteServices);
        const int free = services.UpdateCount();
        QMenu& menu = ToolForm()->PaletteMenu();
        menu.popup(MainWindow().mapToGlobal(QPoint(0, 0)));
        EXPECT_GT(services.UpdateCount(), free);
        menu.close();
        // Looked at in the turn after the one in which the menu went, while those held back still load one in each
        // turn: what the user does on the palette from now on shows as it is done.
        std::optional<bool> held;
        bool allIn = false;
        Post(nullptr, [&] {
            held = services.UpdateCount() > free;
            const auto touch = Packages().FindPackage("Tamsel.qpl"), web = Packages().FindPackage("Quenmar.qpl");
            allIn = touch && touch->IsLoaded() && web && web->IsLoaded();
        });
        WaitFor([&] { return held.has_value(); });
        EXPECT_FALSE(*held);
        EXPECT_FALSE(allIn);
    });
}

TEST_F(StartUp, AWarmStartFillsTheToolPaletteOnlyWhenItsItemsChange) {
    // The first start learns the design packages; the next registers them from the cache in the turn after its first
    // frame, and the packages that load from their files in the turns after that, each in an update of its own.
    const auto loads = [] {
        int count = 0;
        for (int index = 0; index < TimerServices().GetTimerCount(); ++index)
            count += TimerServices().GetTimer(index)->GetDescription().starts_with("TToolForm.LoadPalette");
        return count;
    };
    Run({"-NS"}, [&] { WaitFor([] { return Packages().FindPackage("Tamsel.qpl") != nullptr; }); });
    Run({"-NS", "-ts" + Path("times.log")}, [&] {
        WaitFor([] { return Packages().FindPackage("Tamsel.qpl") != nullptr && ToolForm(); });
        Settle();
        // The packages that the start holds, then the design packages from the cache; the updates of the packages
        // that bring no item change nothing that it shows.
        EXPECT_EQ(loads(), 2);
        const std::string shown = PaletteText();
        // The wizard of a design package that the cache registered is there.
        EXPECT_NE(shown.find("Pagewell Application"), std::string::npos) << shown;
        // What it shows is what a palette filled afresh shows.
        ToolForm()->LoadPalette();
        EXPECT_EQ(PaletteText(), shown);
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
