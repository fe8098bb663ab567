#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "base/Files.h"
#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tests/journeys/packages/PaletteItems.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

/// A component writer who starts a component from Component > New Component.
class NewComponentJourney : public PascalProjects {
protected:
    static std::string Title() { return Get<QLabel>("PageTitle").text().toStdString(); }
    static void Next(std::string_view expected) {
        Click("NextButton");
        EXPECT_EQ(Title(), expected);
    }
    static TVirtualTree& Ancestors() { return Get<TVirtualTree>("ListView"); }
    static int Shown(TVirtualTree& list) {
        int count = 0;
        list.Find([&](TVirtualNode&) { return ++count, false; }, TWalk::Visible);
        return count;
    }
    static void ChooseAncestor(std::string_view name) {
        TVirtualTree& list = Ancestors();
        WaitFor([&] { return list.RootNodeCount() > 0; });
        list.SelectOnly(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == name; }));
        Settle();
    }
    /// The design library is ready once a form is shown.
    static void OpenAForm() {
        Menu("File|New|Application");
        WaitFor([] { return Designers() && Designers()->GetClasses(); });
    }
};

TEST_F(NewComponentJourney, TheAncestorsFilterSurviveBackAndNextAndFinishWritesTheUnit) {
    Run({"-NS"}, [&] {
        OpenAForm();
        const std::string unit = Path("comps/Gauge1.pas");
        ForceDirectories(ExtractFileDir(unit));
        ExpectDialog("New Component", [&](QWidget&) {
            // With one framework to choose from, its page is passed over.
            EXPECT_EQ(Title(), "Ancestor Component");
            TVirtualTree& list = Ancestors();
            WaitFor([&] { return list.RootNodeCount() > 0; });
            const int all = Shown(list);
            Fill("Search", "TButt");
            Settle();
            EXPECT_LT(Shown(list), all);
            EXPECT_GE(Shown(list), 1);
            ChooseAncestor("TButton");
            Screenshot("new-component-ancestor");
            Next("Component");
            Screenshot("new-component-unit");
            EXPECT_EQ(Get<QLineEdit>("NewClassName").text().toStdString(), "TButton1");
            Click("BackButton");
            EXPECT_EQ(Title(), "Ancestor Component");
            EXPECT_TRUE(Get<QPushButton>("NextButton").isEnabled()) << "the ancestor is still chosen";
            Next("Component");
            Fill("NewClassName", "TGauge");
            Fill("EditFileName", unit);
            Next("Create Unit");
            Screenshot("new-component-create");
            Click("FinishButton");
        });
        Menu("ComponentNewItem");
        ASSERT_TRUE(FileExists(unit));
        const std::string text = ReadFile(unit);
        EXPECT_THAT(text, HasSubstr("TGauge = class(TButton)"));
        EXPECT_THAT(text, HasSubstr("RegisterComponents('Samples', [TGauge]);"));
        EXPECT_THAT(text, HasSubstr("StdCtrls"));
    });
    // The unit builds as it was written, in a program that uses it.
    Run({"-NS", WriteProgram("comps/UseGauge.spr", "", "Gauge1")}, [&] {
        EXPECT_TRUE(Compile()) << BuildMessages();
    });
}

// Each class and its unit can be read whole in the ancestor list, the longest among them too, side by side in a
// dialog that fits on the screen: nothing needs scrolling sideways.
TEST_F(NewComponentJourney, TheAncestorListShowsEveryClassAndUnitNameWhole) {
    Run({"-NS"}, [&] {
        OpenAForm();
        ExpectDialog("New Component", [&](QWidget& dialog) {
            TVirtualTree& list = Ancestors();
            WaitFor([&] { return list.RootNodeCount() > 0; });
            Settle();
            Screenshot("new-component-ancestors-whole");
            // What a cell shows besides its text: its margins on both sides.
            const int margins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
            std::string cut;
            list.Find(
                [&](TVirtualNode& row) {
                    for (const int column : {0, 1}) {
                        const std::string text = list.OnGetText(row, column);
                        const int needed = list.fontMetrics().horizontalAdvance(ToQt(text)) + margins;
                        const QRect cell = list.CellRect(&row, column);
                        if (cell.width() < needed)
                            cut += Format("%s in %d px of %d; ", text, cell.width(), needed);
                        if (cell.left() < 0 || cell.left() + needed > list.viewport()->width())
                            cut += Format("%s at %d to %d of %d px; ", text, cell.left(), cell.left() + needed,
                                          list.viewport()->width());
                    }
                    return false;
                },
                TWalk::Visible);
            EXPECT_EQ(cut, "");
            EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "the columns scroll sideways";
            EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width());
            Click("CancelButton");
        });
        Menu("ComponentNewItem");
    });
}

// The classes that a control of one's own is usually drawn on are offered though no palette item makes them.
TEST_F(NewComponentJourney, TheBaseControlsAreAncestorsAndTheirUnitsBuild) {
    Run({"-NS"}, [&] {
        OpenAForm();
        ForceDirectories(Path("comps"));
        for (const std::string ancestor : {"TCustomControl", "TGraphicControl"}) {
            EXPECT_FALSE(PaletteItem(ancestor.c_str())) << ancestor << " is offered as a component of the palette";
            const std::string unit = Path("comps/" + ancestor.substr(1) + "1.pas");
            ExpectDialog("New Component", [&](QWidget&) {
                ChooseAncestor(ancestor);
                Next("Component");
                Fill("EditFileName", unit);
                Next("Create Unit");
                Click("FinishButton");
            });
            Menu("ComponentNewItem");
            WaitForDialogs();
            ASSERT_TRUE(FileExists(unit)) << ancestor;
            const std::string text = ReadFile(unit);
            EXPECT_THAT(text, HasSubstr(Format("= class(%s)", ancestor)));
            EXPECT_THAT(text, HasSubstr("Controls"));
        }
    });
    Run({"-NS", WriteProgram("comps/UseThem.spr", "", "CustomControl1, GraphicControl1")},
        [&] { EXPECT_TRUE(Compile()) << BuildMessages(); });
}

// Finish into a folder that is not there says so and keeps the wizard open; Cancel then leaves nothing on disk.
TEST_F(NewComponentJourney, AMissingFolderIsReportedAndCancelMakesNothing) {
    Run({"-NS"}, [&] {
        OpenAForm();
        const std::string unit = Path("missing/Gauge.pas");
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("EditFileName", unit);
            Next("Create Unit");
            ExpectMessage("The folder " + ExtractFileDir(unit) + " does not exist");
            Click("FinishButton");
            EXPECT_EQ(Title(), "Create Unit");
            // Named where it could be written, it still is not once the user cancels.
            Click("BackButton");
            Fill("EditFileName", Path("kept/Gauge.pas"));
            Next("Create Unit");
            Click("CancelButton");
        });
        ForceDirectories(Path("kept"));
        Menu("ComponentNewItem");
        EXPECT_FALSE(DirectoryExists(ExtractFileDir(unit)));
        EXPECT_TRUE(ListDirectory(Path("kept")).empty());

        // A unit named without a folder goes to the folder of new projects.
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("EditFileName", "Dial.pas");
            Next("Create Unit");
            Click("FinishButton");
        });
        Menu("ComponentNewItem");
        EXPECT_TRUE(FileExists(JoinPath(tavrin::DirectoryServices->GetDefaultProjectsDirectory(), "Dial.pas")));
    });
}

// With a package open, the unit can join it: it is written beside the package and listed in what it contains.
TEST_F(NewComponentJourney, AUnitAddedToTheOpenPackageIsOneOfItsUnits) {
    Run({"-NS"}, [&] {
        OpenAForm();
        Menu("File|New|Package");
        SaveProjectAs("gauges/Gauges.sproj");
        ExpectDialog("New Component", [&](QWidget&) {
            ChooseAncestor("TButton");
            Next("Component");
            Fill("EditFileName", "Dial.pas");
            Next("Create Unit");
            Click("Choice2");
            Click("FinishButton");
        });
        Menu("ComponentNewItem");
        ASSERT_TRUE(FileExists(Path("gauges/Dial.pas")));
        EXPECT_THAT(MainSource(), HasSubstr("Dial in 'Dial.pas'"));
        EXPECT_THAT(ListedFiles(), testing::Contains("Dial.pas"));
        ExpectMessage("Save changes to project Gauges?", "NoButton");
    });
}

// The wizard's first page has nothing behind it; the unit's name follows the class name until the user names the unit.
TEST_F(NewComponentJourney, TheFirstPageHasNoBackAndTheUnitNameFollowsTheClassName) {
    Run({"-NS"}, [&] {
        OpenAForm();
        const auto unitName = [] { return Get<QLineEdit>("EditFileName").text().toStdString(); };
        ExpectDialog("New Component", [&](QWidget&) {
            EXPECT_EQ(Title(), "Ancestor Component");
            EXPECT_FALSE(Get<QPushButton>("BackButton").isEnabled()) << "on the first page";
            ChooseAncestor("TButton");
            EXPECT_FALSE(Get<QPushButton>("BackButton").isEnabled()) << "once an ancestor is chosen";
            Next("Component");
            EXPECT_EQ(unitName(), "Button1.pas");
            Fill("NewClassName", "TMyButton");
            EXPECT_EQ(unitName(), "MyButton.pas");
            Click("BackButton");
            EXPECT_FALSE(Get<QPushButton>("BackButton").isEnabled()) << "on the first page again";
            Next("Component");
            EXPECT_EQ(unitName(), "MyButton.pas");
            // Once the user has named the unit, the class name leaves it alone.
            Fill("EditFileName", "Knobs.pas");
            Fill("NewClassName", "TKnob");
            EXPECT_EQ(unitName(), "Knobs.pas");
            Click("CancelButton");
        });
        Menu("ComponentNewItem");
    });
}

}  // namespace
