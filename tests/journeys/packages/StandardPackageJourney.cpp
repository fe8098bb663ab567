#include <QListWidget>

#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/DesignLibrary.h"
#include "ui/QtText.h"

namespace {

constexpr char StandardDescription[] = "Tessel standard components";

/// A user who takes Tessel's own components off the palette of a program with Component > Install Packages, and puts
/// them back.
struct StandardPackageJourney : PascalProjects {
    static bool OnPalette(const char* className) {
        return Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true) != nullptr;
    }
    /// Whether each of the standard package's pages holds one of its components.
    static bool PagesShown() {
        return OnPalette("TButton") && OnPalette("TBitBtn") && OnPalette("TTreeView") && OnPalette("TTimer") &&
               OnPalette("TOpenDialog");
    }
    static bool PagesGone() {
        return !OnPalette("TButton") && !OnPalette("TBitBtn") && !OnPalette("TTreeView") && !OnPalette("TTimer") &&
               !OnPalette("TOpenDialog");
    }
    /// Whether the design library in use puts anything on the standard package's first page.
    static bool StandardPageDescribed() {
        const auto& classes = designer::InstalledDesignEnvironment()->Classes()->GetClasses();
        return std::ranges::any_of(classes, [](const auto& each) { return each.Page == "Standard"; });
    }
    static void WaitForLibrary() { WaitForDesignLibrary(); }

    /// Opens Component > Install Packages..., finds the standard package listed with its description and as
    /// `installed` says, sets its tick to `install` and closes the dialog with OK.
    void SetStandardPackage(bool installed, bool install) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            const auto lines = list.findItems(StandardDescription, Qt::MatchExactly);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0]->checkState(), installed ? Qt::Checked : Qt::Unchecked);
            lines[0]->setCheckState(install ? Qt::Checked : Qt::Unchecked);
            Screenshot(install ? "standard-package-ticked" : "standard-package-unticked");
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    }
};

TEST_F(StandardPackageJourney, UntickedItsPagesLeaveThePaletteTickedTheyReturnAndARestartKeepsTheChoice) {
    const std::string program = WriteProgram("App/App.spr", "");
    Run({"-NS", program}, [&] {
        WaitForLibrary();
        WaitFor(PagesShown);
        SetStandardPackage(true, false);
        // The design library is built anew without the package, in the background.
        WaitFor(PagesGone);
        SetStandardPackage(false, true);
        WaitFor(PagesShown);
        SetStandardPackage(true, false);
        WaitFor(PagesGone);
        ExpectMessage("Save changes to project App?", "YesButton");
    });
    Run({"-NS", Path("App/App.sproj")}, [&] {
        WaitForLibrary();
        Settle();
        EXPECT_FALSE(StandardPageDescribed());
        EXPECT_TRUE(PagesGone());
        SetStandardPackage(false, true);
        WaitFor(PagesShown);
        ExpectMessage("Save changes to project App?", "YesButton");
    });
    Run({"-NS", Path("App/App.sproj")}, [&] {
        WaitForLibrary();
        WaitFor(PagesShown);
    });
}

/// The Tool Palette holds still behind Install Packages, with a project open and without: it keeps what it showed as
/// the dialog opened until OK, also when the untick unloads a package's library.
TEST_F(StandardPackageJourney, ThePaletteKeepsShowingItsComponentsWhileInstallPackagesIsOpenAfterAnUntick) {
    const auto untick = [&](const char* description, const std::string& expected) {
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            const auto lines = list.findItems(description, Qt::MatchExactly);
            ASSERT_EQ(lines.size(), 1);
            lines[0]->setCheckState(Qt::Unchecked);
            Settle();
            Screenshot("palette-behind-install-packages");
            EXPECT_EQ(PaletteText(), expected) << "unticked " << description;
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    };
    const auto showPalette = [&] {
        Menu("File|New|Form");
        WaitForLibrary();
        Menu("ViewToolPaletteItem");
        WaitFor([&] { return PaletteText().find(" TButton") != std::string::npos; });
    };
    // A library written in C++ is unloaded as it is unticked; its components leave the palette as the dialog closes.
    Run({"-NS"}, [&] {
        showPalette();
        const std::string before = PaletteText();
        ASSERT_THAT(before, HasSubstr("Touch: TTouchKeyboard\n"));
        untick("Olvanta Touch Components", before);
        EXPECT_THAT(PaletteText(), Not(HasSubstr("TTouchKeyboard")));
        ExpectMessage("Save changes", "NoButton");
    });
    // One written in Pascal leaves the design library as the dialog closes.
    Run({"-NS", WriteProgram("App/App.spr", "")}, [&] {
        showPalette();
        untick(StandardDescription, PaletteText());
        WaitFor([&] { return PaletteText().find(" TButton") == std::string::npos; });
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
