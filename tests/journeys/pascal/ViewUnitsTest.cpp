/*
 * Exercises the dialog that searches for units and forms, from what it offers to the page or view
 * that Enter opens. The journeys cover a project of hundreds of units with an extra one named in
 * the settings, a new application with a single form, and a group of two projects. The dialog's
 * handler is registered before the key or menu item that opens it, and runs while the dialog is
 * up.
 */
#include <QCheckBox>
#include <QTabBar>

#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

TEST_F(PascalProjects, ViewUnitsFindsAUnitAmongHundreds) {
    TStrings uses;
    for (int number = 1; number <= 297; ++number) {
        // Pads the number to three digits, so 7 gives Part007; the subtraction holds for numbers
        // below 1000. None of these names contains "grid", which the filter below relies on.
        const std::string digits = std::to_string(number), name = "Part" + std::string(3 - digits.size(), '0') + digits;
        WriteUnit("Big/" + name + ".pas", "C" + name, name);
        uses.push_back(Format("%s in '%s.pas'", name, name));
    }
    for (const char* name : {"DataGrid", "GridView", "Grids"}) {
        WriteUnit(Format("Big/%s.pas", name), Format("C%s", name), name);
        uses.push_back(Format("%s in '%s.pas'", name, name));
    }
    const std::string source = WriteProgram("Big/Big.spr", "Writeln(CGrids);", Join(uses, ",\n  "));
    const std::string shared = WriteUnit("Lib/Shared.pas", "CShared", "shared");
    // One good line, then one without an equals sign, one without a path and one without a name.
    // The broken lines must not keep Shared.pas from being offered.
    Write("extra-units.txt", "Shared=" + shared + "\nNoEquals\nEmpty=\n=" + shared + "\n");
    WithSettings([&](TRegistryIniFile& settings) {
        settings.WriteString("Globals", "AdditionalViewFiles", Path("extra-units.txt"));
    });

    Run({"-NS", source}, [&] {
        // The menu reads: Help Insight, Units, Forms, Toggle, and the toolbar shows the three.
        EXPECT_NE(FindItem("View|Units..."), nullptr);
        EXPECT_NE(FindItem("View|Toggle Form/Unit"), nullptr);
        EXPECT_NE(FindItem("ViewHelpInsight"), nullptr);
        Get<QWidget>("ViewModuleButton");

        // Declared outside the handler, which fills it in while the dialog is open; the wait after
        // the key press reads it.
        std::string chosen;
        // The project must list its 297 + 3 units before the dialog opens, or the count of 301,
        // which includes Shared.pas, could fall short.
        WaitFor([&] { return ListedFiles().size() >= 300; });
        ExpectDialog("ViewFormUnitDialog", [&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Search for units");
            auto& units = Get<TVirtualTree>("DrawTree");
            const TStrings all = Titles(units);
            EXPECT_GE(all.size(), 301u) << Join(all, " ");
            EXPECT_THAT(all, Contains("Shared.pas"));
            EXPECT_THAT(all, Not(Contains("NoEquals")));
            // One project: the group has nothing more to offer.
            EXPECT_FALSE(Get<QCheckBox>("cbAllProjects").isEnabled());
            // Case does not matter: "grid" finds DataGrid, GridView and Grids.
            Fill("FilterEdit", "grid");
            WaitFor([&] { return Titles(units).size() == 3; });
            EXPECT_THAT(Titles(units), UnorderedElementsAre("DataGrid.pas", "GridView.pas", "Grids.pas"));
            // The order of the matches is left open, so the first title is kept as the one that
            // Enter must open.
            chosen = Titles(units).front();
            Get<QWidget>("FilterEdit").setFocus();
            Press("Return");
        });
        Press("Ctrl+F12");
        WaitFor([&] { return ExtractFileName(Page().GetFileName()) == chosen; });

        // A unit without a form has nothing to toggle to: F12 does nothing, and says nothing.
        const std::string before = Page().GetFileName();
        EXPECT_FALSE(FindItem("ViewToggleFormItem")->isEnabled());
        Press("F12");
        Settle();
        EXPECT_EQ(Page().GetFileName(), before);

        ExpectDialog("ViewFormUnitDialog", [&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Search for forms");
            EXPECT_THAT(Titles(Get<TVirtualTree>("DrawTree")), IsEmpty());
            Click("CancelBtn");
        });
        Menu("ViewFormItem");
    });
}

TEST_F(PascalProjects, SearchForFormsOpensTheOnlyFormWithEnter) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        auto& views = Get<QTabBar>("ViewBar");
        // Makes a condition for WaitFor. The view's name is captured by value, since the parameter
        // is gone by the time the condition runs; the literals passed in outlive it.
        const auto shown = [&](std::string_view view) {
            return [&views, view] {
                Settle();
                return views.tabText(views.currentIndex()).toStdString() == view;
            };
        };
        WaitFor(shown("Design"));
        // Leaves the Design view first, so that its return at the end shows that the search opened
        // the form.
        Press("F12");
        WaitFor(shown("Code"));
        ExpectDialog("ViewFormUnitDialog", [&](QWidget&) {
            auto& forms = Get<TVirtualTree>("DrawTree");
            EXPECT_THAT(Titles(forms), ElementsAre("Form1"));
            // The form is selected from the start, so Enter works without a filter.
            EXPECT_EQ(forms.SelectedCount(), 1);
            Get<QWidget>("FilterEdit").setFocus();
            Press("Return");
        });
        Press("Shift+F12");
        WaitFor(shown("Design"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalProjects, ViewUnitsOffersTheWholeGroupWhenAsked) {
    WriteUnit("tool/ToolGrid.pas", "CTool", "tool");
    WriteUnit("app/AppGrid.pas", "CApp", "app");
    // Run without steps, for the sake of the Tool.sproj that is added to the group below.
    Run({"-NS", WriteProgram("tool/Tool.spr", "", "ToolGrid in 'ToolGrid.pas'")});
    Run({"-NS", WriteProgram("app/App.spr", "", "AppGrid in 'AppGrid.pas'")}, [&] {
        ExpectFileDialog({Path("tool/Tool.sproj")});
        Menu("ProjectAddExistingProjectItem");
        WaitFor([] { return MainProjectGroup().GetItemCount() == 2; });
        ExpectDialog("ViewFormUnitDialog", [&](QWidget&) {
            auto& units = Get<TVirtualTree>("DrawTree");
            auto& all = Get<QCheckBox>("cbAllProjects");
            ASSERT_TRUE(all.isEnabled());
            EXPECT_FALSE(all.isChecked());
            // The project just added is the active one.
            ASSERT_EQ(Project().GetModuleName(), "Tool");
            const TStrings active = Titles(units);
            EXPECT_THAT(active, Contains("ToolGrid.pas"));
            EXPECT_THAT(active, Not(Contains("AppGrid.pas")));
            Click("cbAllProjects");
            EXPECT_THAT(Titles(units), Contains("ToolGrid.pas"));
            EXPECT_THAT(Titles(units), Contains("AppGrid.pas"));
            Click("CancelBtn");
        });
        Menu("ViewUnitItem");
        // The choice holds for the next search.
        ExpectDialog("ViewFormUnitDialog", [&](QWidget&) {
            // The first dialog was closed with Cancel, yet the box stays checked.
            EXPECT_TRUE(Get<QCheckBox>("cbAllProjects").isChecked());
            EXPECT_THAT(Titles(Get<TVirtualTree>("DrawTree")), Contains("AppGrid.pas"));
            Click("CancelBtn");
        });
        Menu("ViewUnitItem");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
