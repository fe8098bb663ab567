#include <QListWidget>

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

}  // namespace
