/*
 * Walks through two wizards of a sample plug-in as a user would, checking page order, button
 * states, offered names and the trace that the plug-in leaves behind. Each test hands its steps to
 * ExpectDialog first and only then picks the menu entry that opens the wizard; WaitForDialogs
 * follows before the results are read. The trace tells how a wizard ended and with which values.
 * The environment variable WIZARDRY_UNITS decides when the Unit page gets its rows, so the tests
 * can look at the page while it is still loading.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QCompleter>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

#include "base/Environment.h"
#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include <gmock/gmock.h>
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"
#include "ui/QtText.h"

namespace {

using namespace testing;

/// The sample plug-in's New Widget wizard, built of every kind of ready-made page.
struct Wizards : Journey {
    // The package goes into the settings here, before a test calls Run, so that the started
    // program already knows the plug-in.
    Wizards() {
        WithSettings([](auto& settings) {
            settings.WriteString("Known IDE Packages", TestPackage("Wizardry"), "Wizardry");
        });
        // A value left in the environment would let the units load at once, and the test that
        // expects "Loading..." would fail.
        DeleteEnvironmentVariable("WIZARDRY_UNITS");
        // Taking the trace also empties it, so entries of an earlier test do not show up in this
        // one.
        TakeTrace();
    }
    // The environment belongs to the whole process, so the variable must not outlive the test that
    // set it.
    ~Wizards() override { DeleteEnvironmentVariable("WIZARDRY_UNITS"); }

    static std::string Title() { return Get<QLabel>("PageTitle").text().toStdString(); }
    static bool Enabled(std::string_view button) { return Get<QPushButton>(button).isEnabled(); }
    // Expects the title of the page arrived at, not of the one left. It is read straight after the
    // click, so the page has to change within the click itself.
    static void Next(std::string_view expected) {
        Click("NextButton");
        EXPECT_EQ(Title(), expected);
    }
    /// What the edit offers as the user types.
    static std::vector<std::string> Offered(std::string_view edit) {
        std::vector<std::string> names;
        // An edit without a completer gives an empty list, so the caller's expectation fails
        // instead of a null pointer being followed.
        QCompleter* completer = Get<QLineEdit>(edit).completer();
        if (!completer)
            return names;
        // This is the completer's source model, not its completionModel(), so the names come back
        // unfiltered by the text that the edit holds.
        const QAbstractItemModel& model = *completer->model();
        for (int row = 0; row < model.rowCount(); ++row)
            names.push_back(model.index(row, 0).data().toString().toStdString());
        return names;
    }
    // topLevelWidgets() lists hidden windows too, so false means that the wizard is gone, not
    // merely out of sight.
    static bool WizardOpen() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "WizardForm")
                return true;
        return false;
    }
};

// Takes the long way: Kind, Options, Unit, Component, Package, Service, Features. Finish stays off
// until Features, where Next goes off in turn.
TEST_F(Wizards, NextAndBackFollowThePageGraphAndOnlyTheLastPageFinishes) {
    Run({"-NS"}, [&] {
        ExpectDialog("New Widget", [&](QWidget&) {
            EXPECT_EQ(Title(), "Kind");
            EXPECT_FALSE(Enabled("BackButton"));
            EXPECT_FALSE(Enabled("FinishButton"));
            Next("Options");
            Next("Unit");
            // The units are still being read: the page says so, and the window goes on answering.
            auto& list = Get<TVirtualTree>("ListView");
            EXPECT_TRUE(Get<QLabel>("InfoMessage").isVisible());
            EXPECT_EQ(Get<QLabel>("InfoMessage").text(), "Loading...");
            EXPECT_FALSE(Enabled("BackButton")) << "Back waits until the units are read";
            // Typing and clearing a filter while nothing has been read yet must not put rows into
            // the list.
            Fill("Search", "Wid");
            Fill("Search", "");
            Settle();
            EXPECT_EQ(list.RootNodeCount(), 0);
            // The list stays empty up to here; setting the variable is what lets the reading end,
            // so the checks above do not race against it.
            SetEnvironmentVariable("WIZARDRY_UNITS", "ready");
            WaitFor([&] { return list.RootNodeCount() == 3; });
            EXPECT_FALSE(Get<QLabel>("InfoMessage").isVisible());
            EXPECT_FALSE(Enabled("NextButton")) << "no unit is chosen yet";
            list.SelectOnly(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == "Widgets"; }));
            EXPECT_TRUE(Enabled("NextButton"));
            Next("Component");
            // Next works again right after Back although it is off without a chosen unit, so the
            // choice of "Widgets" has to survive the round trip.
            Click("BackButton");
            EXPECT_EQ(Title(), "Unit");
            Next("Component");
            Next("Package");
            Next("Service");
            EXPECT_FALSE(Enabled("FinishButton"));
            Next("Features");
            EXPECT_TRUE(Enabled("FinishButton"));
            EXPECT_FALSE(Enabled("NextButton"));
            Click("FinishButton");
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
        // No page was filled in, so the trace shows the values that the pages start with.
        EXPECT_EQ(TakeTrace(), "start finish TWidget1 WidgetPack plain /src/widgets.wsdl");
        EXPECT_FALSE(WizardOpen());
    });
}

// Choice2 leads from Kind straight to Component. Back must then return to Kind, the page the user
// came from, and not to Unit, which precedes Component on the longer way.
TEST_F(Wizards, AnotherChoiceTakesAnotherWayAndCancelLeavesNothingBehind) {
    Run({"-NS"}, [&] {
        ExpectDialog("New Widget", [&](QWidget&) {
            Click("Choice2");
            Next("Component");
            Click("BackButton");
            EXPECT_EQ(Title(), "Kind");
            Click("Choice1");
            Next("Options");
            Next("Unit");
            // Cancelled while the units are read: the reading stops with the window.
            Click("CancelButton");
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
        // The trace has "cancel" and no "finish", so nothing was created from the half-filled
        // pages.
        EXPECT_EQ(TakeTrace(), "start cancel");
        EXPECT_FALSE(WizardOpen());
    });
}

TEST_F(Wizards, ARemovedUnitStaysGoneAfterAFilterOrAnAdd) {
    Run({"-NS"}, [&] {
        ExpectDialog("New Widget", [&](QWidget&) {
            // Set before the Unit page opens, as loading is not what this test is about.
            SetEnvironmentVariable("WIZARDRY_UNITS", "ready");
            Next("Options");
            Next("Unit");
            auto& list = Get<TVirtualTree>("ListView");
            WaitFor([&] { return list.RootNodeCount() == 3; });
            // Sorted, so that the expectations hold whatever order the list keeps its rows in.
            const auto units = [&] {
                std::vector<std::string> shown;
                for (TVirtualNode* row = list.First(); row; row = list.Next(row))
                    shown.push_back(list.OnGetText(*row, 0));
                std::ranges::sort(shown);
                return shown;
            };
            list.SelectOnly(list.Find([&](TVirtualNode& row) { return list.OnGetText(row, 0) == "Widgets"; }));
            Click("RemoveButton");
            EXPECT_EQ(units(), (std::vector<std::string>{"Forms", "Shapes"}));
            // Clearing the filter brings back the rows it had hidden; the removed "Widgets" must
            // not return with them.
            Fill("Search", "s");
            Fill("Search", "");
            Settle();
            EXPECT_EQ(units(), (std::vector<std::string>{"Forms", "Shapes"}));
            // Adding puts "Extra" beside the two units that are left, again without reviving
            // "Widgets".
            Click("AddButton");
            EXPECT_EQ(units(), (std::vector<std::string>{"Extra", "Forms", "Shapes"}));
            Click("CancelButton");
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
    });
}

// The window keeps its width as the user types into the search box and takes the text out again, where the list
// loses its scroll bar with the rows that the filter leaves and gains it back with the rest.
TEST_F(Wizards, TheWindowKeepsItsWidthAsTheUserFiltersTheList) {
    Run({"-NS"}, [&] {
        ExpectDialog("New Widget", [&](QWidget& wizard) {
            SetEnvironmentVariable("WIZARDRY_UNITS", "many");
            Next("Options");
            Next("Unit");
            auto& list = Get<TVirtualTree>("ListView");
            // More than three rows tells the "many" list from the three units that "ready" gives.
            WaitFor([&] { return list.RootNodeCount() > 3; });
            Settle();
            // Taken once, after the window has settled. Each later width is compared with this
            // one, so a small drift that adds up over the steps is noticed as well.
            const int width = wizard.width();
            for (const char* typed : {"Wid", "", "Sha", "", "More1", ""}) {
                Fill("Search", typed);
                Settle();
                EXPECT_EQ(wizard.width(), width) << "after \"" << typed << "\"";
            }
            Click("CancelButton");
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
    });
}

// Next on an empty name stays on the page; with "Greeting" it goes on. Summary is reached twice,
// yet the trace holds a single "snippet Greeting".
TEST_F(Wizards, ASnippetWizardOfFramesKeepsAPageThatMayNotBeLeftAndFinishesOnce) {
    Run({"-NS"}, [&] {
        ExpectDialog("New Snippet", [&](QWidget&) {
            EXPECT_EQ(Title(), "Name");
            EXPECT_FALSE(Enabled("BackButton"));
            EXPECT_FALSE(Enabled("FinishButton"));
            Click("NextButton");
            EXPECT_EQ(Title(), "Name") << "an empty name keeps the page";
            Fill("SnippetName", "Greeting");
            Next("Summary");
            EXPECT_EQ(Get<QLabel>("Summary").text(), "A snippet named Greeting");
            EXPECT_TRUE(Enabled("BackButton"));
            Click("BackButton");
            EXPECT_EQ(Title(), "Name");
            EXPECT_FALSE(Enabled("BackButton")) << "the first page has none before it";
            Next("Summary");
            Click("FinishButton");
        });
        Menu("WizardryNewSnippet");
        WaitForDialogs();
        EXPECT_EQ(TakeTrace(), "name name-back snippet Greeting");
        // The second run is cancelled. Its trace starts afresh, as the read above emptied it, and
        // ends in "no snippet".
        ExpectDialog("New Snippet", [&](QWidget&) { Click("CancelButton"); });
        Menu("WizardryNewSnippet");
        WaitForDialogs();
        EXPECT_EQ(TakeTrace(), "name no snippet");
    });
}

TEST_F(Wizards, TheServicePageOffersItsHistoryAndTakesAServiceFileFromTheOpenDialog) {
    const std::string service = Write("services/shop.wsdl", "<definitions/>\n");
    Run({"-NS"}, [&] {
        ExpectDialog("New Widget", [&](QWidget&) {
            Click("Choice2");
            Next("Component");
            Next("Package");
            Next("Service");
            auto& source = Get<QComboBox>("WSDLSource");
            EXPECT_EQ(source.currentText().toStdString(), "/src/widgets.wsdl");
            EXPECT_FALSE(Get("UDDIBrow").isVisible());
            // The click opens the file dialog, which is answered by the "OpenDialog" steps given
            // further down. The combo box is read right after, so the click returns only when that
            // dialog has closed.
            Click("SelectWSDLButton");
            EXPECT_EQ(source.currentText().toStdString(), service);
            Next("Features");
            Click("FinishButton");
        });
        // Has to be set up before the menu entry is picked, because this dialog opens while the
        // wizard's own steps are still running.
        ExpectDialog("OpenDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<QFileDialog&>(window);
            // Qt takes the patterns from the last parentheses, separated by blanks; the earlier
            // ones are part of the label.
            EXPECT_THAT(dialog.nameFilters(), ElementsAre("WSDL Files (*.wsdl, *.xml) (*.wsdl *.xml)",
                                                          "XML Files (*.xml) (*.xml)", "All files (*.*) (*)"));
            EXPECT_EQ(dialog.defaultSuffix(), "wsdl");
            dialog.setDirectory(QString::fromStdString(ExtractFileDir(service)));
            // Cleared before the name is typed, so that the typed path is what gets accepted and
            // not an entry selected in the list.
            Get<QAbstractItemView>("listView").clearSelection();
            SetText(&Get("fileNameEdit"), service);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the cast still runs the file dialog's own version.
            static_cast<QDialog&>(dialog).accept();
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
        // A file picked in the dialog adds " from " and its folder to the trace; the untouched
        // default in the first test has no such part.
        EXPECT_EQ(TakeTrace(), "start finish TWidget1 WidgetPack plain " + service + " from " +
                                   ExtractFileDir(service) + "/");
    });
}

TEST_F(Wizards, TheComponentAndPackagePagesOfferTheProjectsUnitsAndTheKnownPackages) {
    const std::string unit = Write("shop/Shapes.pas", "unit Shapes;\n\ninterface\n\nimplementation\n\nend.\n");
    const std::string program =
        Write("shop/Shop.spr", "program Shop;\n\nuses\n  Shapes in 'Shapes.pas';\n\nbegin\nend.\n");
    const std::string package = Write("shop/Parts.spk", "package Parts;\n\nend.\n");
    Run({"-NS", package, program}, [&] {
        ExpectDialog("New Widget", [&](QWidget&) {
            Click("Choice2");
            Next("Component");
            // The unit is offered by its full path, and the program file that uses it is not
            // offered.
            EXPECT_THAT(Offered("EditFileName"), testing::ElementsAre(unit));
            Next("Package");
            const auto packages = Offered("EditPackageName");
            // front() of an empty vector is undefined, so an empty list ends these steps here.
            ASSERT_FALSE(packages.empty());
            EXPECT_EQ(packages.front(), "Parts") << "the group's own packages first";
            // "Wizardry" belongs to no open project; it is known from the settings that the
            // fixture wrote.
            EXPECT_THAT(packages, testing::Contains("Wizardry"));
            Click("CancelButton");
        });
        Menu("WizardryNewWidget");
        WaitForDialogs();
        // The two projects opened together form a group that has not been saved, so leaving asks
        // about it, and the answer is no.
        ExpectMessage("Save changes to project group", "NoButton");
    });
}

}  // namespace
