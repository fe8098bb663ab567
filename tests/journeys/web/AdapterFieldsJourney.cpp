/*
 * Drives the form designer's editor for an adapter's fields and actions as a user would, and
 * checks each change in two places. The fixture registers the web design package, then builds a
 * web application through the New Items dialog. The test adds, deletes and reorders components in
 * the editor, comparing the rows it lists with the tree below the adapter after each stage. It
 * ends by reading the form's text, where the order of the objects must match the editor's.
 */
#include <QListWidget>
#include <QPushButton>

#include "controls/FilterEdit.h"
#include "form-designer/sprigs/Sprigs.h"
#include "tests/journeys/web/WebPackage.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;

/// A user who gives a page module an adapter and fills its fields and actions.
struct AdapterFields : WebUser {
    AdapterFields() { WithSettings([](TRegistryIniFile& settings) { InstallWebDesignPackage(settings); }); }

    // Both dialog answers are queued before the menu command that opens the first dialog, in the
    // order in which the dialogs appear.
    void NewWebApplication() {
        Menu("File|New|Application");
        WaitForDialogs();
        ExpectDialog("New Items", [](QWidget&) {
            Fill("Filter", "Pagewell Application");
            Get<TFilterEdit>("Filter").Flush();
            Click("OKButton");
        });
        ExpectDialog("New Pagewell Application", [](QWidget&) {
            Fill("edPageName", "Home");
            Click("OKButton");
        });
        Menu("FileNewOtherItem");
        WaitForDialogs();
    }

    static TStrings Listed() {
        TStrings rows;
        auto& list = Get<QListWidget>("ItemList");
        for (int row = 0; row < list.count(); ++row)
            rows.push_back(FromQt(list.item(row)->text()));
        return rows;
    }
    // The row must exist, since the list returns null for one out of range and the result is
    // dereferenced.
    static void SelectRow(int row) {
        auto& list = Get<QListWidget>("ItemList");
        // In a list that allows several selected rows, selecting one would only add to the
        // selection, and Delete or Move Up could then act on more than this row.
        list.clearSelection();
        list.item(row)->setSelected(true);
        Settle();
    }

    /// The captions below the adapter's list of that name in the structure the Object TreeView shows.
    static TStrings Below(const Ref<IDesigner>& designer, std::string_view adapter, std::string_view list) {
        // A fresh root is filled on each call, so the result reflects the designer's present
        // state.
        TRootSprig root(designer);
        root.Repopulate();
        // Stays empty when no adapter or list matches, so a wrong name fails the caller's
        // comparison.
        TStrings captions;
        for (const auto& sprig : root.Children())
            if (sprig->Component() && sprig->Component()->GetName() == adapter)
                for (const auto& child : sprig->Children())
                    if (child->Caption() == list)
                        for (const auto& item : child->Children())
                            captions.push_back(item->Component()->GetName());
        return captions;
    }
};

TEST_F(AdapterFields, AddAllFieldsThenRemoveAndReorderAndTheFormFileKeepsTheOrder) {
    Run({"-NS"}, [&] {
        NewWebApplication();
        const auto designer = ShowDesign();
        Screenshot("page-module-design");
        const auto adapter = AddFromPalette("TLoginFormAdapter");
        ASSERT_TRUE(adapter);
        ASSERT_EQ(adapter->GetName(), "LoginFormAdapter1");

        designer->SelectComponent(adapter);
        designer->GetComponentEditor(adapter)->ExecuteVerb(0);
        WaitFor([] { return FrontWindow().objectName() == "WebComponentsEditor"; });
        Screenshot("fields-editor");
        Click("VerbButton1");  // Add All Fields
        Settle();
        EXPECT_THAT(Listed(), ElementsAre("UserName (UserName)",
                                          "Password (Password)",
                                          "NextPage (NextPage)"));
        EXPECT_THAT(Below(designer, "LoginFormAdapter1", "Data"),
                    ElementsAre("UserName", "Password",
                                "NextPage"));

        SelectRow(1);
        Click("DeleteButton");
        // Deleting Password moved NextPage from row 2 to row 1, so row 1 is now NextPage, and
        // moving it up puts it at row 0 before UserName.
        SelectRow(1);
        Click("MoveUpButton");
        EXPECT_THAT(Listed(), ElementsAre("NextPage (NextPage)",
                                          "UserName (UserName)"));
        EXPECT_THAT(Below(designer, "LoginFormAdapter1", "Data"),
                    ElementsAre("NextPage", "UserName"));
        ExpectDialog("AddWebComponentDlg", [](QWidget&) { Click("CancelButton"); });
        Click("NewComponentButton");
        WaitForDialogs();
        Get("WebComponentsEditor").close();

        designer->GetComponentEditor(adapter)->ExecuteVerb(1);
        // The fields editor had the same object name, so the title tells that the actions are
        // shown.
        WaitFor([] { return FrontWindow().windowTitle() == "Editing LoginFormAdapter1.Actions"; });
        Click("VerbButton1");  // Add All Actions
        EXPECT_THAT(Listed(), ElementsAre("Login (Login)"));
        EXPECT_THAT(Below(designer, "LoginFormAdapter1", "Actions"), ElementsAre("Login"));
        Get("WebComponentsEditor").close();

        const std::string form = designer->GetRoot()->GetStream(true);
        const auto first = form.find("object NextPage"),
                   second = form.find("object UserName");
        EXPECT_NE(first, std::string::npos) << form;
        EXPECT_LT(first, second) << form;
        // Searched without "object ", so any leftover mention of the deleted field fails.
        EXPECT_EQ(form.find("Password"), std::string::npos) << form;
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
