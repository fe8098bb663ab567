#include <QComboBox>
#include <QLineEdit>

#include "controls/PropertySheets.h"
#include "pellam/packages/creators/PackageCompExpert.h"
#include "tests/journeys/packages/PascalPackage.h"

namespace {

/// A user who starts a component from a package: on the "New Component" page of its Add dialog, or in the New
/// Component dialog, from which "Install..." puts the unit into another package.
class NewComponentDialog : public PascalPackageUser {
protected:
    static void FillComponent(std::string_view className, const std::string& unit) {
        Fill("ClassList", "TComponent");
        Fill("NewClassName", className);
        Fill("EditFileName", unit);
    }
    /// The source of the open package project, as it stands in memory.
    static std::string SourceOf(const std::string& project) {
        auto* package = dynamic_cast<TBaseProject*>(FindDocModule(project));
        if (!package)
            throw Exception(Format("%s is not open", project));
        return package->GetMainSource()->GetText();
    }
};

TEST_F(NewComponentDialog, TheAddDialogsNewComponentPageWritesAUnitThatThePackageHolds) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/Gauges.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        ExpectDialog("AddContainsDlg", [&](QWidget&) {
            auto& pages = Get<TPropertySheetControl>("PropSheets");
            pellam::TPackageCompExpertPage* page = nullptr;
            for (TPropertySheet* sheet : pages.Sheets())
                if (auto* component = dynamic_cast<pellam::TPackageCompExpertPage*>(sheet))
                    page = component;
            ASSERT_TRUE(page) << "the Add dialog has no New Component page";
            pages.SetActivePage(page);
            // The unit page has fields of the same names.
            page->findChild<QComboBox*>("ClassList")->setEditText("TComponent");
            page->findChild<QLineEdit*>("NewClassName")->setText("TKnob");
            page->findChild<QLineEdit*>("EditFileName")->setText(ToQt(Path("Gauges/Knob.pas")));
            Click("OKButton");
        });
        Choose(package, "Add");
        EXPECT_THAT(Read("Gauges/Knob.pas"), HasSubstr("TKnob = class(TComponent)"));
        EXPECT_THAT(MainSource(), HasSubstr("Knob in 'Knob.pas'"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(NewComponentDialog, InstallPutsTheUnitIntoTheChosenPackageAndOffersToBuildIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Dials/Dials.sproj");
        Menu("File|New|Package");
        // The new package comes once the saves of the one before are on the disk.
        WaitFor([&] { return ExtractFileName(Project().GetFileName()) != "Dials.sproj"; });
        SaveProjectAs("Gauges/Gauges.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        const std::string dials = Path("Dials/Dials.sproj");
        ExpectDialog("ComponentExpertDlg", [&](QWidget&) {
            EXPECT_FALSE(Get<QWidget>("AddToButton").isEnabled()) << "nothing to install yet";
            FillComponent("TDial", Path("Dials/Dial.pas"));
            ExpectDialog("AddToPackageDlg", [&](QWidget&) {
                Fill("PackageName", Path("Dials/Dials.spk"));
                Click("OKButton");
            });
            ExpectMessage("Package Dials.qpl will be built then installed. Continue?", "NoButton");
            Click("AddToButton");
        });
        Choose(package, "AddComponent");
        EXPECT_THAT(Read("Dials/Dial.pas"), HasSubstr("TDial = class(TComponent)"));
        EXPECT_THAT(SourceOf(dials), HasSubstr("Dial in 'Dial.pas'"));
        EXPECT_THAT(SourceOf(Path("Gauges/Gauges.sproj")), Not(HasSubstr("Dial")));
        ExpectMessage("Save changes to project Dials?", "NoButton");
        ExpectMessage("Save changes to project group", "NoButton");
    });
}

}  // namespace
