#include <QListWidget>

#include "tavrin/services/packages/IDEPackages.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"
#include "ui/QtText.h"

namespace {

/// A user who chooses the design packages of a program with Component > Install Packages.
struct InstallPackagesJourney : PascalProjects {
    InstallPackagesJourney() {
        WithSettings([&](auto& settings) { settings.WriteString("Known Packages", TestPackage("DesignGauges"), "Gauges"); });
    }
    static bool GaugesInstalled() {
        const auto package = tavrin::Packages().FindPackage("DesignGauges.qpl");
        return package && package->GetInstalled();
    }
    /// Unticks the package in the dialog, and closes it with the button.
    void UntickGauges(const char* button) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            const auto lines = list.findItems("Gauges", Qt::MatchExactly);
            ASSERT_EQ(lines.size(), 1);
            ASSERT_EQ(lines[0]->checkState(), Qt::Checked);
            lines[0]->setCheckState(Qt::Unchecked);
            EXPECT_FALSE(GaugesInstalled());
            EXPECT_EQ(lines[0]->checkState(), Qt::Unchecked);
            Screenshot("install-packages");
            Click(button);
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    }
};

TEST_F(InstallPackagesJourney, AnUntickedPackageReturnsOnCancelAndIsGoneAfterOKAndARestart) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(GaugesInstalled());
        UntickGauges("CancelButton");
        EXPECT_TRUE(GaugesInstalled());
        UntickGauges("OKButton");
        EXPECT_FALSE(GaugesInstalled());
        // Closing keeps the project, and what it leaves out.
        ExpectMessage("Save changes to project App?", "YesButton");
    });
    Run({"-NS", Path("App/App.sproj")}, [&] { EXPECT_FALSE(GaugesInstalled()); });
}

TEST_F(InstallPackagesJourney, AFailedPackageTickedAgainIsTriedAgainAndSaysWhyOnce) {
    WithSettings([&](auto& settings) { settings.WriteString("Known Packages", TestPackage("DesignBroken"), "Broken"); });
    const std::string program = WriteProgram("App/App.spr", "");
    // Told of once at the start; the user keeps it, to mend what it needs.
    ExpectMessage("Gauge broken", "YesButton");
    Run({"-NS", program}, [&] {
        WaitForDialogs();
        // Ticked again, in each visit of the dialog, it is tried again and the failure is told of once more.
        for (int visit = 0; visit < 2; ++visit) {
            ExpectDialog("SarvikProjectOptionsDialog", [this](QWidget&) {
                auto& list = Get<QListWidget>("DesignPackageList");
                const auto lines = list.findItems("Broken", Qt::MatchExactly);
                ASSERT_EQ(lines.size(), 1);
                ASSERT_EQ(lines[0]->checkState(), Qt::Unchecked);
                ExpectMessage("Gauge broken");
                lines[0]->setCheckState(Qt::Checked);
                WaitForDialogs();
                EXPECT_EQ(lines[0]->checkState(), Qt::Unchecked);
                Click("OKButton");
            });
            Menu("Component|Install Packages...");
            WaitForDialogs();
        }
        // Told of in the dialog, the failure is not told of again by the next project's packages.
        ExpectMessage("Save changes to project App?", "NoButton");
        Menu("File|New|Application");
        WaitForDialogs();
    });
}

/// A package built for the IDE, as a plug-in of components is, is added with Add... and installed as any other.
TEST_F(InstallPackagesJourney, AnIDEPackageBuiltForThisVersionIsAddedAndInstalled) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            ExpectFileDialog({TestPackage("Components")});
            Click("AddButton");
            WaitForDialogs();
            const auto package = tavrin::Packages().FindPackage("Components.qpl");
            EXPECT_TRUE(package && package->GetInstalled());
            EXPECT_EQ(Get<QListWidget>("DesignPackageList")
                          .findItems("Sample components for the palette", Qt::MatchExactly)
                          .size(),
                      1);
            Click("CancelButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    });
}

/// A plug-in that puts its command on the Tools menu, installed while the IDE runs, has it there at once; unticked,
/// the command goes with it.
TEST_F(InstallPackagesJourney, APlugInInstalledWhileTheIDERunsHasItsCommandAtOnceAndTakesItAwayWhenUnticked) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        ASSERT_EQ(FindItem("ListenerCount"), nullptr);
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            ExpectFileDialog({TestPackage("Listener")});
            Click("AddButton");
            WaitForDialogs();
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        TakeTrace();
        Menu("Tools|Count Open Files");
        EXPECT_EQ(TakeTrace().substr(0, 6), "count:");

        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            const char* description =
                "Follows the files that open, close and are saved, and counts them on a command of its own";
            const auto lines = Get<QListWidget>("DesignPackageList").findItems(description, Qt::MatchExactly);
            ASSERT_EQ(lines.size(), 1);
            // The project keeps the package among its runtime packages.
            ExpectDialog("PakRemoveRuntimeDlg", [&](QWidget&) { Click("CancelButton"); });
            lines[0]->setCheckState(Qt::Unchecked);
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        EXPECT_EQ(FindItem("ListenerCount"), nullptr);
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

/// An IDE package that another loads while the IDE runs, as a package's own command does, has its commands at once.
TEST_F(InstallPackagesJourney, AnIDEPackageLoadedWhileTheIDERunsHasItsCommandsAtOnceAndTakesThemAwayAsItGoes) {
    Run({"-NS"}, [&] {
        ASSERT_EQ(FindItem("WizardryNewWidget"), nullptr);
        const auto package = tavrin::LoadIDEPackage(TestPackage("Wizardry"));
        EXPECT_NE(FindItem("WizardryNewWidget"), nullptr);
        EXPECT_NE(FindItem("WizardryNewSnippet"), nullptr);
        package->Release();
        EXPECT_EQ(FindItem("WizardryNewWidget"), nullptr);
        EXPECT_EQ(FindItem("WizardryNewSnippet"), nullptr);
    });
}

}  // namespace
