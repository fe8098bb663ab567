#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "controls/VirtualTree.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/support/DesignLibrary.h"

namespace {

/// A component writer who makes a component with Component > New Component and has it installed in one go.
class NewComponentInstall : public DesignerUser {
protected:
    static std::string Title() { return Get<QLabel>("PageTitle").text().toStdString(); }
    static void Next(std::string_view expected) {
        Click("NextButton");
        EXPECT_EQ(Title(), expected);
    }
    static void ChooseAncestor(std::string_view name) {
        auto& list = Get<TVirtualTree>("ListView");
        WaitFor([&] { return list.RootNodeCount() > 0; });
        list.SelectOnly(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == name; }));
        Settle();
    }
    /// Makes TDial, a button, in Dials/Dial.pas and has it installed into the new package Dials/DialPack. Each
    /// description is typed in turn and Finish clicked, as a user does again once the page has refused one with the
    /// message of its turn in `refusals`.
    void NewDialInNewPackage(const TStrings& descriptions = {}, const TStrings& refusals = {}) {
        const std::string unit = Path("Dials/Dial.pas");
        ForceDirectories(ExtractFileDir(unit));
        ExpectDialog("New Component", [=, this](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("NewClassName", "TDial");
            Fill("EditFileName", unit);
            Next("Create Unit");
            Click("Choice3");
            Next("New Package");
            Get<QLineEdit>("EditPackageName").setFocus();
            Type(Path("Dials/DialPack"));
            for (const auto& description : descriptions) {
                Fill("EditDescription", description);
                Click("FinishButton");
            }
            if (descriptions.empty())
                Click("FinishButton");
        });
        for (const auto& refusal : refusals)
            ExpectMessage(refusal);
        ExpectMessage("has been installed.");
        Menu("ComponentNewItem");
        WaitForDialogs();
    }
};

TEST_F(NewComponentInstall, BuiltAgainInTheSessionThatInstalledItItsNewPropertyComesAndTheIDEClosesWithTheFormOpen) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitFor([] { return Designers() && Designers()->GetClasses(); });
        const std::string unit = Path("Dials/Dial.pas");
        ForceDirectories(ExtractFileDir(unit));
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("NewClassName", "TDial");
            // The unit's path is typed, folders and all.
            Get<QLineEdit>("EditFileName").clear();
            Get<QLineEdit>("EditFileName").setFocus();
            Type(unit);
            EXPECT_EQ(FromQt(Get<QLineEdit>("EditFileName").text()), unit);
            Next("Create Unit");
            Click("Choice3");
            Next("New Package");
            Get<QLineEdit>("EditPackageName").setFocus();
            Type(Path("Dials/DialPack"));
            Click("FinishButton");
        });
        ExpectMessage("has been installed.");
        Menu("ComponentNewItem");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TDial") != nullptr; });

        // The unit the wizard made is saved; closed, its file is the one the build reads.
        Menu("FileCloseItem");
        Settle();
        ShowDesign();
        ASSERT_TRUE(Place("TDial", QPoint(60, 60)));
        std::string text = Read("Dials/Dial.pas");
        text = ReplaceStr(text, "    { Private declarations }", "    FAngle: Integer;");
        text = ReplaceStr(text, "    { Published declarations }", "    property Angle: Integer read FAngle write FAngle;");
        Write("Dials/Dial.pas", text);
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TDial", "Angle"); });
        EXPECT_EQ(PageOf("TDial"), "Samples");
        // The program's form still sleeps when the IDE closes, and is saved.
        ForceDirectories(Path("App"));
        ExpectMessage("Save changes", "YesButton");
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        ExpectMessage("Save changes to project group", "NoButton");
    });
    // Asleep, the form keeps the component placed on it.
    EXPECT_THAT(Read("App/Unit1.sfm"), HasSubstr("TDial"));
}

TEST_F(NewComponentInstall, AProgramWhoseFormHoldsTheNewComponentIsBuiltWithTheComponentsUnit) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitFor([] { return Designers() && Designers()->GetClasses(); });
        NewDialInNewPackage();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TDial") != nullptr; });
        Menu("FileCloseItem");
        Settle();
        ShowDesign();
        ASSERT_TRUE(Place("TDial", QPoint(60, 60)));
        ForceDirectories(Path("App"));
        ExpectMessage("Save changes", "YesButton");
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        ExpectMessage("Save changes to project group", "NoButton");
    });
    // The program is built in a session of its own, where only the library path leads to the component's unit.
    Run({"-NS", Path("App/App.sproj")}, [&] { EXPECT_TRUE(Compile()) << BuildMessages(); });
}

TEST_F(NewComponentInstall, TheNewPackageIsListedUnderTheDescriptionTypedForIt) {
    Run({"-NS"}, [&] {
        NewDialInNewPackage({"Dial components"});
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            EXPECT_EQ(list.findItems("Dial components", Qt::MatchExactly).size(), 1);
            EXPECT_TRUE(list.findItems("(untitled)", Qt::MatchExactly).empty());
            Click("CancelButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    });
    EXPECT_THAT(Read("Dials/DialPack.spk"), HasSubstr("{$DESCRIPTION 'Dial components'}"));
}

// The new package's source holds no image base, which means nothing here; a package whose source states one still
// opens and builds.
TEST_F(NewComponentInstall, TheNewPackageStatesNoImageBaseAndOneThatStatesItStillBuilds) {
    Run({"-NS"}, [&] { NewDialInNewPackage(); });
    std::string source = Read("Dials/DialPack.spk");
    EXPECT_THAT(source, Not(HasSubstr("IMAGEBASE")));
    ASSERT_THAT(source, HasSubstr("{$R *.res}"));
    Write("Dials/DialPack.spk", ReplaceStr(source, "{$R *.res}", "{$R *.res}\r\n{$IMAGEBASE $400000}"));
    Run({"-NS", Path("Dials/DialPack.sproj")}, [&] {
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TDial") != nullptr; });
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        EXPECT_TRUE(PaletteItem("TDial"));
    });
}

TEST_F(NewComponentInstall, ADescriptionWithABraceIsRefusedOnItsPageAndOneWithAQuoteIsKeptWhole) {
    Run({"-NS"}, [&] {
        NewDialInNewPackage({"Tom's {dial} parts", "Tom's dial parts"},
                            {"A package's description cannot hold a \"}\""});
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            EXPECT_EQ(list.findItems("Tom's dial parts", Qt::MatchExactly).size(), 1);
            Click("CancelButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
    });
    EXPECT_THAT(Read("Dials/DialPack.spk"), HasSubstr("{$DESCRIPTION 'Tom''s dial parts'}"));
}

TEST_F(NewComponentInstall, IntoANewPackageItIsBuiltInstalledPlacedAndEditedAndASecondOneJoinsThatPackage) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitFor([] { return Designers() && Designers()->GetClasses(); });
        const std::string unit = Path("Dials/Dial.pas");
        ForceDirectories(ExtractFileDir(unit));
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("NewClassName", "TDial");
            Fill("EditFileName", unit);
            Next("Create Unit");
            Click("Choice3");
            Next("New Package");
            EXPECT_FALSE(Get<QWidget>("FinishButton").isEnabled());
            Get<QLineEdit>("EditPackageName").setFocus();
            Type(Path("Dials/DialPack"));
            Click("FinishButton");
        });
        // Told once the design library, built anew with the package, has registered its component.
        ExpectMessage("has been installed.\nThe following new component(s) have been registered: TDial.");
        Menu("ComponentNewItem");
        WaitForDialogs();
        EXPECT_TRUE(PaletteItem("TDial"));
        EXPECT_EQ(PageOf("TDial"), "Samples");

        EXPECT_EQ(ExtractFileName(Project().GetTargetName()), "DialPack.qpl") << "the new package is the active project";
        // The program that showed the design library is saved along.
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        ExpectFileDialog({Path("App/All.groupproj")});
        Menu("FileSaveAllItem");

        // A second component goes into the package, browsed for among the existing ones.
        Menu("FileCloseAllItem");
        // The package closes once its saves are on the disk; only then is it browsed for as a file of its own.
        WaitFor([] { return !ActiveDesigner() && tavrin::ModuleList().empty(); });
        const std::string knob = Path("Dials/Knob.pas");
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("NewClassName", "TKnob");
            Fill("EditFileName", knob);
            Next("Create Unit");
            Click("Choice4");
            Next("Existing Package");
            // A package in a folder of its own is not among those the library path finds: it is browsed for.
            QPushButton* browse = nullptr;
            for (auto* button : FrontWindow().findChildren<QPushButton*>("AddButton"))
                if (button->isVisible())
                    browse = button;
            ASSERT_TRUE(browse);
            EXPECT_EQ(FromQt(browse->text()), "B&rowse");
            WaitFor([&] { return browse->isEnabled(); });
            browse->click();
            // The browsed package is read before Finish takes it, as the user sees it enabled.
            auto& finish = Get<QAbstractButton>("FinishButton");
            WaitFor([&] { return finish.isVisible() && finish.isEnabled(); });
            Click("FinishButton");
        });
        ExpectFileDialog({Path("Dials/DialPack.spk")});
        ExpectMessage(Format("Package %s has been installed.\nThe following new component(s) have been registered: %s.",
                             Path("Documents/Lintera/8.0/Qpl/DialPack.qpl"), "TKnob"));
        Menu("ComponentNewItem");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TKnob") != nullptr; });
    });
    // The unit gets a published property, and the package is built again: the designer offers it.
    std::string text = Read("Dials/Dial.pas");
    text = ReplaceStr(text, "    { Private declarations }", "    FAngle: Integer;");
    text = ReplaceStr(text, "    { Published declarations }", "    property Angle: Integer read FAngle write FAngle;");
    Write("Dials/Dial.pas", text);
    Run({"-NS", Path("Dials/DialPack.sproj")}, [&] {
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TDial") != nullptr; });
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TDial", "Angle"); });
        EXPECT_EQ(PageOf("TDial"), "Samples");
    });
    // On a form it is placed and its new property edited like any other.
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto dial = Place("TDial", QPoint(60, 60));
        ASSERT_TRUE(dial);
        Enter("Angle", "42");
        EXPECT_EQ(dial->GetPropValue("Angle"), "42");
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_THAT(Read("Dials/DialPack.spk"), HasSubstr("Knob in 'Knob.pas'"));
    const std::string source = Read("Dials/DialPack.spk");
    EXPECT_THAT(source, HasSubstr("Dial in 'Dial.pas'"));
    EXPECT_THAT(source, HasSubstr("requires\r\n  rtl"));
    EXPECT_THAT(Read("Dials/DialPack.sproj"), HasSubstr("Dial.pas"));
}

}  // namespace
