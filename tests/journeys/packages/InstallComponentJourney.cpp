/*
 * Drives the install of a component's unit into a package, through the wizard and through the
 * add-unit dialog, and checks the package both in memory and on disk. Answers to dialogs and
 * messages are queued first, then the menu command that raises them runs, and WaitForDialogs holds
 * the test until they are used up. Checks inside a Run session look at the live palette, file list
 * and source; those after it read what the session left in the files. The cases cover a new
 * package, an existing one, a unit that does not compile and a unit added twice.
 */
#include <QLineEdit>

#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "ui/QtText.h"

namespace {

/// A user who has a component's unit and installs it with Component > Install Component.
class InstallComponent : public PascalPackageUser {
protected:
    /// Answers the wizard: the unit on its first page, then the package on the page that the choice leads to.
    void ExpectWizard(std::string unit, bool newPackage, std::string package, std::string description = {}) {
        // The handler runs after this method has returned, when the menu command opens the wizard,
        // so it captures the strings by copy; references to the parameters would dangle by then.
        ExpectDialog("InstallWizardDialog", [=](QWidget&) {
            Fill("UnitFileNamesEdit", unit);
            Click(newPackage ? "NewPackageRadio" : "ExistingPackageRadio");
            // With the unit named but no package yet, the wizard must not be able to finish from
            // its first page.
            EXPECT_FALSE(Get<QWidget>("FinishButton").isEnabled());
            Click("NextButton");
            Fill(newPackage ? "NameEdit" : "NameCombo", package);
            Screenshot(newPackage ? "install-component-new" : "install-component-existing");
            // Both package pages have a description; the one shown is this page's.
            for (auto* edit : FrontWindow().findChildren<QLineEdit*>("DescriptionEdit"))
                if (edit->isVisible() && !description.empty())
                    edit->setText(ToQt(description));
            Click("FinishButton");
        });
    }
};

TEST_F(InstallComponent, IntoANewPackageItIsBuiltInstalledAndOnItsPageAndThePackageHoldsTheUnit) {
    const std::string unit = Write("Gauges/Gauges3.pas", GaugeUnitOf(3));
    Run({"-NS"}, [&] {
        ExpectWizard(unit, true, Path("Gauges/GaugeKit.spk"), "Gauges for 'all'");
        ExpectMessage(Format("Package %s has been installed.", Path("Documents/Lintera/8.0/Qpl/GaugeKit.qpl")));
        Menu("Component|Install Component...");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TGauge3") != nullptr; });
        EXPECT_EQ(PageOf("TGauge3"), "Samples");
        EXPECT_THAT(ListedFiles(), testing::IsSupersetOf({"Gauges3.pas"}));
        const size_t listed = ListedFiles().size();

        // Once more into the package, now installed with its component: nothing is added twice, and nothing is said.
        ExpectWizard(unit, false, Path("Gauges/GaugeKit.spk"));
        Menu("Component|Install Component...");
        WaitForDialogs();
        // No message marks the end of this second install, so the test waits for the build itself
        // before it counts the files.
        WaitFor([] { return !tavrin::BuildInProgress(); });
        EXPECT_EQ(ListedFiles().size(), listed);
        Menu("FileSaveAllItem");
    });
    const std::string source = Read("Gauges/GaugeKit.spk");
    EXPECT_THAT(source, HasSubstr("Gauges3 in 'Gauges3.pas'"));
    // One occurrence cuts the text into two pieces; a missing unit would give one piece and a
    // doubled unit three.
    EXPECT_EQ(Split(source, "Gauges3 in").size(), 2u) << "the unit is in the package once";
    EXPECT_THAT(source, HasSubstr("requires\r\n  rtl"));
    // A quote inside a Pascal string literal is doubled, so 'all' typed in the wizard stands as
    // ''all'' in the source.
    EXPECT_THAT(source, HasSubstr("{$DESCRIPTION 'Gauges for ''all'''}"));
    EXPECT_THAT(Read("Gauges/GaugeKit.sproj"), HasSubstr("Gauges3.pas"));
}

TEST_F(InstallComponent, InstalledInThisSessionItsPackageBuiltAgainBringsTheNewPropertyToTheDesignLibrary) {
    const std::string unit = Write("Gauges/Gauges3.pas", GaugeUnitOf(3));
    Run({"-NS"}, [&] {
        ExpectWizard(unit, true, Path("Gauges/GaugeKit.spk"));
        ExpectMessage("has been installed.");
        Menu("Component|Install Component...");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TGauge3") != nullptr; });

        // The unit, which the install opened in the editor, gets a property there.
        ExpectFileDialog({unit});
        Menu("FileOpenItem");
        // Opening the unit again puts its view on top, so the insertion below goes into the unit
        // and not into another open file.
        const auto view = Service<IOTAEditorServices>()->GetTopView();
        ASSERT_TRUE(view);
        // Row 14, column 1 has to fall inside the class that GaugeUnitOf writes, where a property
        // may be declared; a change to that text can call for another row.
        view->GetPosition()->Move(14, 1);
        view->GetPosition()->InsertText("    property Maximum: Integer read FProgress;\n");
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] {
            // The class is looked up anew on each poll, and may be absent while the library is
            // being replaced, hence the null check before its properties are read.
            const auto* found = designer::InstalledDesignEnvironment()->Classes()->FindClass("TGauge3");
            return found && std::ranges::any_of(found->Properties, [](const auto& each) { return each.Name == "Maximum"; });
        });
        Menu("FileSaveAllItem");
    });
}

TEST_F(InstallComponent, IntoAnExistingPackageThatFailsToBuildSaysSoAndLeavesThePackageFile) {
    // The call to an undeclared routine makes the unit, and with it the package, fail to compile.
    const std::string unit = Write("Gauges/Gauges3.pas", GaugeUnitOf(3, "", "  NoSuchRoutine;\n"));
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugePack.sproj");
    });
    // Read between the two sessions, this is the package as first saved, without the unit.
    const std::string before = Read("Gauges/GaugePack.spk");
    Run({"-NS"}, [&] {
        ExpectWizard(unit, false, Path("Gauges/GaugePack.spk"));
        ExpectMessage("Error building package");
        Menu("Component|Install Component...");
        WaitForDialogs();
        EXPECT_EQ(PaletteItem("TGauge3"), nullptr);
        // Answers the question asked as the session closes. With No, closing does not write the
        // package, so the comparison below shows what the failed install itself left on disk.
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_EQ(Read("Gauges/GaugePack.spk"), before);
}

TEST_F(InstallComponent, AddToPackagePutsAUnitIntoAnExistingPackageOnceAndAsksBeforeBuildingIt) {
    const std::string unit = Write("Gauges/Gauges3.pas", GaugeUnitOf(3));
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugeBox.sproj");
        // The handler inside may capture by reference, because WaitForDialogs returns before the
        // locals of this call go out of scope.
        const auto addUnit = [&](bool asked) {
            ExpectDialog("InstallComponentDlg", [&](QWidget&) {
                Fill("EditFileName", unit);
                Fill("PackageName", Path("Gauges/GaugeBox.spk"));
                Click("OKButton");
            });
            // Declining the build keeps this case to the package's contents; the unit must be in
            // the package even so.
            if (asked)
                ExpectMessage("will be built then installed", "NoButton");
            Menu("Component|Add Unit to Package...");
            WaitForDialogs();
        };
        addUnit(true);
        EXPECT_THAT(MainSource(), HasSubstr("Gauges3 in 'Gauges3.pas'"));
        EXPECT_TRUE(tavrin::FindDocModule(unit)) << "the unit is opened in the editor";
        const size_t listed = ListedFiles().size();

        // Named again, the unit is not added twice, and there is nothing to build: nothing is asked.
        addUnit(false);
        EXPECT_EQ(ListedFiles().size(), listed);
        EXPECT_EQ(Split(MainSource(), "Gauges3 in").size(), 2u);
        Menu("FileSaveAllItem");
    });
    // The earlier checks saw the source in memory; this one shows that the save carried the unit
    // to the file.
    EXPECT_THAT(Read("Gauges/GaugeBox.spk"), HasSubstr("Gauges3 in 'Gauges3.pas'"));
}

}  // namespace
