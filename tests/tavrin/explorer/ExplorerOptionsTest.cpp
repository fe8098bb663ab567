/*
 * Tests the explorer's options and the page that edits them against each other. The fixture sets
 * up the options before the page and takes both down in reverse. The tests reach the page through
 * a property sheet and its list widget, and the stored values through the shared ModExplorerOpts,
 * so a key press or tick in the list can be checked at once in the options.
 */
#include <QFont>
#include <QListWidget>
#include <QTest>
#include <gmock/gmock.h>

#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"
#include "tavrin/workbench/options/ModExplorerPage.h"
#include "tests/support/Gui.h"

using namespace tavrin;

namespace {

class ExplorerOptions : public testing::Test {
protected:
    ExplorerOptions() {
        NeedApplication();
        InitModExplorerOptions();
        InitModExplorerPage();
    }
    ~ExplorerOptions() override {
        DoneModExplorerPage();
        DoneModExplorerOptions();
    }

    /// The categories as the page lists them: bold ones in capitals.
    static std::vector<std::string> Items(QListWidget& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.count(); ++i) {
            std::string text = list.item(i)->text().toStdString();
            // A bold item gets a leading asterisk: a bold Private becomes "*Private", a plain
            // Field stays "Field".
            items.push_back(list.item(i)->font().bold() ? "*" + text : text);
        }
        return items;
    }
};

TEST_F(ExplorerOptions, PageListsTheCategoriesInTheStoredOrder) {
    TPropertySheetControl pages;
    ASSERT_TRUE(pages.Add("TModuleExplorerPage"));
    auto* list = pages.findChild<QListWidget*>("CategoryList");
    ASSERT_TRUE(list);
    const auto items = Items(*list);
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items.front(), "*Private");
    EXPECT_EQ(items.back(), "Introduced");
    EXPECT_THAT(items, testing::Contains("*Public"));
    EXPECT_THAT(items, testing::Contains("Field"));
    EXPECT_THAT(items, testing::Contains("Variables/Constants"));

    // The arrow keys change whether a folder starts expanded, not whether it is shown.
    auto& o = *ModExplorerOpts;
    list->setCurrentRow(0);
    // Read before the key press, since only its staying the same matters, not its value.
    const bool visible = o.CategoryVisible("Private");
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(o.CategoryExpanded("Private"));
    EXPECT_EQ(o.CategoryVisible("Private"), visible);
    // The tick changes only whether it is shown.
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(o.CategoryVisible("Private"));
    EXPECT_TRUE(o.CategoryExpanded("Private"));
}

TEST_F(ExplorerOptions, StoredOrderDecidesWhatThePageShows) {
    auto& o = *ModExplorerOpts;
    o.CategorySort.Set("Macros; Fields");
    {
        // The block ends this sheet before the order changes, so the next sheet builds its list
        // anew.
        TPropertySheetControl pages;
        pages.Add("TModuleExplorerPage");
        EXPECT_THAT(Items(*pages.findChild<QListWidget*>("CategoryList")), testing::ElementsAre("*Macros", "Field"));
    }
    // An unknown category is accepted here; the error comes when the page is added and names the
    // category with Expand appended.
    o.CategorySort.Set("Fields;Bogus");
    TPropertySheetControl pages;
    EXPECT_THAT([&] { pages.Add("TModuleExplorerPage"); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("Unknown property BogusExpand")));
}

TEST_F(ExplorerOptions, ChangesDuringTheDialogAreAnnouncedAfterIt) {
    auto& o = *ModExplorerOpts;
    int announced = 0;
    o.EvModuleExplorerOptionsChanged.Add(nullptr, [&] { ++announced; });
    o.DeclarationSyntax.Set(false);
    EXPECT_EQ(announced, 1);

    // While Editing is true a change only marks the options as modified. SendModified makes the
    // late call once the flag is cleared, so the count goes 1, 1, 2.
    EnvironmentOptions().Editing = true;
    o.Sorting.Set(1);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(o.GetIsModified());
    EnvironmentOptions().Editing = false;
    o.SendModified();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(o.GetSorting(), TExplorerSorting::Alphabetical);
}

}  // namespace
