/*
 * Drives the package commands of the IDE through their dialogs and checks the package source, the
 * build information and the list of design packages. In both tests a handler is registered with
 * ExpectDialog before the command that opens its dialog, and the handler presses the button that
 * ends it. The second test spans two runs of the IDE: the first builds, installs and saves the
 * package, and the second opens the saved project and looks for what was installed.
 */
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"

namespace {

/// A user who asks what a package's build made, and which packages the IDE has.
class PackageDialogs : public PascalPackageUser {
protected:
    static std::string LabelText(std::string_view name) { return FromQt(Get<QLabel>(name).text()); }
    // Keeps the rows in the order shown, so a check with ElementsAre also fixes their order; an
    // empty list gives an empty result.
    static TStrings Entries(std::string_view list) {
        TStrings entries;
        for (int row = 0; row < Get<QListWidget>(list).count(); ++row)
            entries.push_back(FromQt(Get<QListWidget>(list).item(row)->text()));
        return entries;
    }
};

/// A unit with a form joins the package's contains clause with the form's name, as in a program.
TEST_F(PackageDialogs, AUnitWithAFormJoinsThePackageWithItsForm) {
    Write("Panels/GaugePanel.pas", R"(unit GaugePanel;

interface

uses
  Classes, Forms;

type
  TGaugePanelForm = class(TForm)
  end;

var
  GaugePanelForm: TGaugePanelForm;

implementation

{$R *.sfm}

end.
)");
    // The object's name and class are those of the unit's variable and type; that name,
    // GaugePanelForm, is what the contains clause shows in braces.
    Write("Panels/GaugePanel.sfm", "object GaugePanelForm: TGaugePanelForm\r\n  Caption = 'Gauges'\r\nend\r\n");
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Panels/PanelSet.sproj");
        ExpectDialog("AddContainsDlg", [&](QWidget&) {
            Fill("EditFileName", Path("Panels/GaugePanel.pas"));
            Click("OKButton");
        });
        // The package's row is looked up by the file name of its target, without the folder.
        Choose(ExtractFileName(Project().GetTargetName()), "Add");
        EXPECT_THAT(MainSource(), HasSubstr("GaugePanel in 'GaugePanel.pas' {GaugePanelForm}")) << MainSource();
        Menu("FileSaveAllItem");
    });
}

TEST_F(PackageDialogs, InformationTellsWhatTheBuildMadeAndTheDesignPackagesListWhatTheyRegister) {
    // GaugeUnitOf(3) gives unit Gauges3 with the class TGauge3, so the file has to be called
    // Gauges3.pas.
    Write("Gauges/Gauges3.pas", GaugeUnitOf(3));
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugeSet.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        ExpectDialog("AddContainsDlg", [&](QWidget&) {
            // A bare unit name this time, without folder or extension; the clause must still come
            // out as Gauges3 in 'Gauges3.pas'.
            Fill("EditFileName", "Gauges3");
            Click("OKButton");
        });
        Choose(package, "Add");
        EXPECT_THAT(MainSource(), HasSubstr("Gauges3 in 'Gauges3.pas'"));
        // A new component's unit is written and joins the package.
        ExpectDialog("ComponentExpertDlg", [&](QWidget&) {
            Fill("ClassList", "TComponent");
            Fill("NewClassName", "TKnob");
            Fill("EditFileName", Path("Gauges/Knob.pas"));
            Click("OKButton");
        });
        Choose(package, "AddComponent");
        EXPECT_THAT(Read("Gauges/Knob.pas"), HasSubstr("TKnob = class(TComponent)"));
        EXPECT_THAT(MainSource(), HasSubstr("Knob in 'Knob.pas'"));

        // Before the first build there is nothing to tell.
        ExpectDialog("CompInfoDlg", [&](QWidget& dialog) {
            EXPECT_EQ(FromQt(dialog.windowTitle()), "Information for GaugeSet.sproj");
            EXPECT_EQ(LabelText("StatusLabel"), "GaugeSet.sproj not compiled.");
            Click("OKButton");
        });
        Menu("ProjectInformationItem");
        // The description goes into the package's source, and so into its library.
        As<IDynamicLibraryProjectOptions>(Project().GetOptions())->SetDllDescription("Gauges of every kind");
        // Has to stand between setting the description and Compile, since the build takes the
        // description from the source.
        As<IApplicationProject>(&Project())->ReflectCompilerOptions();
        EXPECT_TRUE(Compile()) << BuildMessages();
        ExpectDialog("CompInfoDlg", [&](QWidget&) {
            EXPECT_THAT(LabelText("StatusLabel"), HasSubstr("GaugeSet.sproj"));
            EXPECT_THAT(LabelText("StatusLabel"), Not(HasSubstr("Error")));
            EXPECT_THAT(LabelText("CompiledLabel"), testing::EndsWith(" lines"));
            EXPECT_NE(LabelText("FileSizeLabel"), "0 bytes");
            EXPECT_THAT(Entries("PkgListBox"), Not(testing::IsEmpty()));
            Screenshot("package-information");
            Click("OKButton");
        });
        Menu("ProjectInformationItem");

        ExpectMessage(Format("Package %s has been installed.", Project().GetTargetName()));
        Choose(package, "Install");
        WaitForDialogs();
        WaitForDesignLibrary();
        Menu("FileSaveAllItem");
    });
    Run({"-NS", Path("Gauges/GaugeSet.sproj")}, [&] {
        WaitForDesignLibrary();
        // PaletteItem stays null until a package has put the component on the palette, so this
        // wait shows that the package was loaded again in the new run.
        WaitFor([] { return PaletteItem("TGauge3") != nullptr; });
        ExpectDialog("DlgPackageCheckList", [&](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            const auto found = list.findItems("Gauges of every kind", Qt::MatchExactly);
            // An assertion that stops the handler, because front() on an empty result would be
            // undefined. The text sought is the description set in the first run.
            ASSERT_EQ(found.size(), 1) << Join(Entries("DesignPackageList"), "\n");
            QListWidgetItem* row = found.front();
            EXPECT_EQ(row->checkState(), Qt::Checked);
            // LabelPackageFile tells of the current row, so the row is made current and the events
            // settle before the label is read.
            list.setCurrentItem(row);
            Settle();
            EXPECT_EQ(LabelText("LabelPackageFile"), Project().GetTargetName());
            ExpectDialog("PakComponentsDlg", [&](QWidget&) {
                // Exactly two classes: TGauge3 from the unit written by the test and TKnob from
                // the one the component expert made.
                EXPECT_THAT(Entries("ComponentsListBox"), ElementsAre("TGauge3", "TKnob"));
                Click("OKButton");
            });
            Click("ButtonComponents");
            Screenshot("design-packages");
            Click("CancelButton");
        });
        Menu("ComponentDesignPackagesItem");
    });
}

}  // namespace
