/*
 * Checks the search from its store of items up to its two windows. A manager collects items by
 * category from notifiers, action lists and the component palette, filters them into a tree, and
 * later drops those that are not sticky; the first tests drive it without a window. The later ones
 * run the windows as dialogs: the steps are handed to OnNextDialog before Execute is called, and
 * they type, click and check while Execute is still waiting.
 */
#include <gmock/gmock.h>

#include <QIcon>
#include <QPushButton>
#include <QTest>

#include "base/Format.h"
#include "base/IniFile.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/options/OptionPageScanner.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tavrin/workbench/search/IDEInsightItems.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "tavrin/workbench/search/IDEInsightService.h"
#include "tavrin/workbench/search/PopupSearchForm.h"
#include "tests/support/Gui.h"
#include "tests/support/PaletteFakes.h"
#include "tests/support/Undo.h"
#include "ui/Actions.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

// Gives fixed answers and is always visible, so what a filter shows depends only on the
// constructor's arguments.
class TItem : public INTAIDEInsightItem {
public:
    // By default an item's description is not searched and the item is not sticky, so it lasts
    // until the next UnloadItems.
    TItem(std::string title, std::string description = {}, bool searchable = false, bool sticky = false)
        : FTitle(std::move(title)), FDescription(std::move(description)), FSearchable(searchable), FSticky(sticky) {}

    void Execute() override {}
    std::string GetDescription() override { return FDescription; }
    bool GetDescriptionSearchable() override { return FSearchable; }
    bool GetGlyph(QIcon&) override { return false; }
    bool GetSticky() override { return FSticky; }
    std::string GetTitle() override { return FTitle; }
    bool GetVisible() override { return true; }
    void Update() override {}

private:
    std::string FTitle, FDescription;
    bool FSearchable, FSticky;
};

// The section is empty unless a test sets it; tests that keep category states in the ini file do
// so.
class TManager : public TBaseIDEInsightManager {
public:
    std::string Section;
    std::string GetSettingsSection() override { return Section; }
};

/// The tree as "Category: item, item" and bare items, in tree order.
TStrings Shown(TVirtualTree& tree) {
    // Relies on the tree giving a category before its children, since a child is appended to the
    // last row begun. An item at the root gets a row of its own, which starts with a blank.
    TStrings rows;
    for (TVirtualNode* node = tree.First(); node; node = tree.Next(node)) {
        const TNodeData& data = *NodeDataOf(*node);
        if (data.NodeType == TNodeData::TNodeType::ntCategory)
            rows.push_back(data.Category->Caption + ":");
        else
            (node->Parent() ? rows.back() : rows.emplace_back()) += " " + data.Item->Item->GetTitle();
    }
    return rows;
}

TEST(IDEInsight, SplitsTheFilterIntoWords) {
    // Quotes keep a blank inside one word. Blanks elsewhere only separate, so several in a row, or
    // at the ends, make no empty words.
    EXPECT_THAT(SplitFilterWords("foo \"bar baz\""), ElementsAre("foo", "bar baz"));
    EXPECT_THAT(SplitFilterWords("  a  b "), ElementsAre("a", "b"));
    EXPECT_THAT(SplitFilterWords(""), ElementsAre());
    // The result is the position counted from 1, whatever the case, and 0 means no match. In
    // "Words.pas" the "p" is the seventh character, hence 7.
    EXPECT_EQ(PatternMatch("Words.pas", "WOR"), 1);
    EXPECT_EQ(PatternMatch("Words.pas", "pas"), 7);
    EXPECT_EQ(PatternMatch("Words.pas", "x"), 0);
}

TEST(IDEInsight, ShowsWhatMatchesEveryWordInOrderOfTheMatch) {
    NeedApplication();
    TManager manager;
    manager.AddItem(New<TItem>("Open File"), "Commands");
    // Its description contains "file" but is not marked searchable, so the filter "file" must not
    // show it.
    manager.AddItem(New<TItem>("Close All", "file", false), "Commands");
    manager.AddItem(New<TItem>("Save", "a file", true), "Commands");
    // An item without a title is never listed, not even by the empty filter.
    manager.AddItem(New<TItem>("", "file"), "Commands");
    manager.AddItem(New<TItem>("Unit1.pas"), "Files");
    manager.AddItem(New<TItem>("Profile"), "Files");
    TVirtualTree tree;
    // The same tree is used for each filter, so every run has to replace the rows of the one
    // before. The order compared below is the one that ResultLess gives.
    auto filter = [&](std::string_view text) {
        manager.Filter(text, tree);
        tree.Sort(nullptr, &TBaseIDEInsightManager::ResultLess);
        return Shown(tree);
    };
    // With no filter everything is shown by title: "Close All" comes first although "Open File"
    // was added before it.
    EXPECT_THAT(filter(""), ElementsAre("Commands: Close All Open File Save", "Files: Profile Unit1.pas"));
    // The count is of matches, not of rows shown, so the empty filter leaves it at 0.
    EXPECT_EQ(manager.GetCategory("Commands", false)->MatchCount, 0);
    // A match at the start goes first; "Save" is found by its searchable description only.
    EXPECT_THAT(filter("file"), ElementsAre("Commands: Open File Save", "Files: Profile"));
    EXPECT_EQ(manager.GetCategory("Commands", false)->MatchCount, 2);
    // Every word must match the same item: "Close All" has an "o" but no "n f".
    EXPECT_THAT(filter("o \"n f\""), ElementsAre("Commands: Open File"));
    // A category with no match is hidden but still exists, ready for the next filter.
    EXPECT_FALSE(manager.GetCategory("Files", false)->GetVisible());
    // In "Save" the match is at 1, in "Close All" at 4, so the order by title is overruled.
    EXPECT_THAT(filter("s"), ElementsAre("Commands: Save Close All", "Files: Unit1.pas"));  // 1 first, then by title

    // A disabled category stays out of the results even when the filter is empty.
    manager.GetCategory("Commands", false)->Disabled = true;
    EXPECT_THAT(filter(""), ElementsAre("Files: Profile Unit1.pas"));
}

TEST(IDEInsight, DropsWhatIsNotStickyAndKeepsTheCategories) {
    NeedApplication();
    TManager manager;
    // Kept in a variable because RemoveItem below needs the same item again.
    const auto sticky = New<TItem>("Kept", "", false, true);
    manager.AddItem(sticky, "Commands");
    manager.AddItem(New<TItem>("Gone"), "Commands");
    // An empty category name puts the item in the uncategorised list, and no category is created
    // for it.
    manager.AddItem(New<TItem>("Loose"), {});
    // Drops "Gone" and "Loose"; the category stays, so its state lasts from one search to the
    // next.
    manager.UnloadItems();
    ASSERT_EQ(manager.CategoryCount(), 1);
    EXPECT_EQ(manager.GetCategory(0).Items.size(), 1u);
    EXPECT_TRUE(manager.UncategorisedItems().empty());
    manager.RemoveItem(sticky);
    EXPECT_TRUE(manager.GetCategory(0).Items.empty());
    // Names are compared with their case. The false asks for an existing category only, so a miss
    // returns null.
    EXPECT_EQ(manager.GetCategory("commands", false), nullptr);
}

TEST(IDEInsight, KeepsTheDisabledCategoriesWithoutGaps) {
    const TScopedUserSettings settings;
    InitAppIniFile();
    // The numbering jumps from 0 to 2. The expected count of 1 shows that the entry after the gap
    // makes no category.
    AppIniFile().WriteString("Insight", "Disabled0", "Commands");
    AppIniFile().WriteString("Insight", "Disabled2", "Desktop SpeedSettings");
    TManager manager;
    manager.Section = "Insight";
    manager.ReadCategoryStates();
    ASSERT_EQ(manager.CategoryCount(), 1);
    EXPECT_TRUE(manager.GetCategory(0).Disabled);
    manager.CreateCategory("Files");
    manager.CreateCategory("Forms").Disabled = true;
    // Only disabled categories are written, numbered among themselves: Commands gets 0, Files is
    // skipped and Forms gets 1. The old Disabled2 must be removed, or it would be left over in the
    // section.
    manager.SaveCategoryStates();
    EXPECT_THAT(AppIniFile().ReadSection("Insight"), ElementsAre("Disabled0", "Disabled1"));
    EXPECT_EQ(AppIniFile().ReadString("Insight", "Disabled1", ""), "Forms");
}

TEST(IDEInsight, StripsAcceleratorMarks) {
    // A single mark is dropped, a pair becomes one "&", and pairs are taken from the left: in
    // "&&&Save" the first two give "&" and the third marks the S. The blank at the end of the
    // second caption goes too.
    const struct {
        std::string_view caption, expected;
    } cases[] = {
        {"&Open...", "Open..."},
        {"Tom && &Jerry ", "Tom & Jerry"},
        {"&&&Save", "&Save"},
        {"Plain", "Plain"},
    };
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(StripAmpersand(caption), expected) << caption;
}

/// Adds one loose item per search, and counts when the items are let go.
class TNotifier : public IOTAIDEInsightNotifier, public IOTAIDEInsightItemsReleased {
public:
    explicit TNotifier(bool fails = false) : FFails(fails) {}
    // The failing notifier throws before it adds anything, so whatever is in the category comes
    // from the other one.
    void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>&) override {
        if (FFails)
            throw Exception("A plug-in failed.");
        service->AddItem(New<TItem>("Loose"), "Plug-in");
    }
    void ItemsReleased(const Ref<IInterface>&) override { ++Released; }
    // Counts the calls, so a test can tell one release from none or several.
    int Released = 0;

private:
    bool FFails;
};

TEST(IDEInsight, AsksTheNotifiersEachSearchAndGoesOnPastOneThatFails) {
    NeedApplication();
    TManager manager;
    // The failing notifier is registered first, so the good one is asked only if the manager goes
    // on after the exception.
    manager.AddNotifier(New<TNotifier>(true));
    const auto notifier = New<TNotifier>();
    const int index = manager.AddNotifier(notifier);
    manager.LoadItems();
    ASSERT_NE(manager.GetCategory("Plug-in", false), nullptr);
    EXPECT_EQ(manager.GetCategory("Plug-in", false)->Items.size(), 1u);
    manager.UnloadItems();
    // One unloading tells the notifier once, and its item, which is not sticky, is gone while the
    // category stays.
    EXPECT_EQ(notifier->Released, 1);
    EXPECT_TRUE(manager.GetCategory("Plug-in", false)->Items.empty());
    manager.RemoveNotifier(index);
    // This index was never handed out, and removing it must be harmless.
    manager.RemoveNotifier(7);
    manager.LoadItems();
    EXPECT_TRUE(manager.GetCategory("Plug-in", false)->Items.empty());
}

TEST(IDEInsight, OffersTheCommandsOfAnActionListOnceAndForgetsThoseDestroyed) {
    NeedApplication();
    TManager manager;
    TActionList actions;
    actions.Add({.Name = "FileOpen", .Caption = "&Open...", .Category = "File", .Shortcut = "Ctrl+O"});
    actions.Add({.Name = "FileSave", .Caption = "&Save", .Category = "File", .Hint = "Save the file"});
    // A command that is hidden at the moment is still collected; its item reports that it is not
    // visible, so it can appear later without being collected again.
    actions.Add({.Name = "Hidden", .Caption = "Hidden", .Category = "File", .Visible = [] { return false; }});
    actions.Add({.Name = "Loose", .Caption = "Loose"});
    // With both names empty the commands go to the category "Commands" and their titles get no
    // extra prefix.
    manager.AddActionList(actions, "", "");
    // Loading twice must not double the commands, which stay in the manager between searches.
    manager.LoadItems();
    manager.LoadItems();
    // This pointer is used across later loads and unloads, so the manager has to keep the category
    // object itself.
    TIDEInsightCategory* commands = manager.GetCategory("Commands", false);
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->Items.size(), 3u);  // once, and without the command that has no category
    // The title is the command's category and its caption without the mark, and the description is
    // its shortcut. The next command has a hint, and that replaces its caption.
    INTAIDEInsightItem& open = *commands->Items[0]->Item;
    EXPECT_EQ(open.GetTitle(), "File | Open...");
    EXPECT_EQ(open.GetDescription(), "Ctrl+O");
    EXPECT_FALSE(open.GetDescriptionSearchable());
    EXPECT_EQ(commands->Items[1]->Item->GetTitle(), "File | Save the file");
    EXPECT_FALSE(commands->Items[2]->Item->GetVisible());

    manager.UnloadItems();
    EXPECT_EQ(commands->Items.size(), 3u);  // commands are sticky
    // The item outlives its command and must then report itself invisible without touching it. The
    // next LoadItems drops the entry, so the reference is not used after that.
    delete actions.Find("FileOpen");
    EXPECT_FALSE(open.GetVisible());
    manager.LoadItems();
    EXPECT_EQ(commands->Items.size(), 2u);

    manager.GetCategory("Commands", false)->Disabled = true;
    // The first name is put before each title and the second names the category. "Save the file"
    // comes first because "FileOpen" was deleted above.
    const int prefixed = manager.AddActionList(actions, "Window", "Tools");
    manager.LoadItems();
    ASSERT_NE(manager.GetCategory("Tools", false), nullptr);
    EXPECT_EQ(manager.GetCategory("Tools", false)->Items.front()->Item->GetTitle(), "Window | File | Save the file");
    // Removing the list takes its commands away at once, although they are sticky.
    manager.RemoveActionList(prefixed);
    EXPECT_TRUE(manager.GetCategory("Tools", false)->Items.empty());
}

TEST(IDEInsight, OffersThePaletteComponentsOfEveryGroupAndReadsThemAgainOnlyAfterAChange) {
    NeedApplication();
    TManager manager;
    // Wraps the manager, so what the palette source adds through the service is found in the
    // manager's categories.
    TIDEInsightService service(manager);
    auto base = New<TBasePaletteGroup>("", "");
    auto standard = base->AddGroup("Standard", "");
    const auto button = New<fake::TPaletteComponent>("TButton", "Std.TButton");
    standard->AddItem(button);
    standard->AddItem(New<TBasePaletteItem>("A wizard", "Wizard"));  // no component: not offered
    // A group inside a group is searched as well, and its component is described by its own group,
    // "Dialogs", not by the outer one.
    standard->AddGroup("Dialogs", "")->AddItem(New<fake::TPaletteComponent>("TOpenDialog", "Std.TOpenDialog"));
    TFAIComponentPaletteItemManager source;
    source.AddComponents(service, *base);
    TIDEInsightCategory* palette = manager.GetCategory("Component Palette", false);
    ASSERT_NE(palette, nullptr);
    TStrings found;
    for (const auto& entry : palette->Items)
        found.push_back(entry->Item->GetTitle() + " in " + entry->Item->GetDescription());
    EXPECT_THAT(found, ElementsAre("TButton in Standard", "TOpenDialog in Dialogs"));
    INTAIDEInsightItem& first = *palette->Items.front()->Item;
    EXPECT_TRUE(first.GetSticky());
    EXPECT_TRUE(first.GetDescriptionSearchable());
    // Execute does not ask for visibility itself: the call below still places the component.
    EXPECT_FALSE(first.GetVisible());  // no form is being designed
    first.Execute();
    EXPECT_EQ(button->Placed, 1);

    // Nothing changed since the last call, so the two items are neither doubled nor replaced by
    // more.
    source.AddComponents(service, *base);
    EXPECT_EQ(palette->Items.size(), 2u);
    const auto edit = New<fake::TPaletteComponent>("TEdit", "Std.TEdit");
    standard->AddItem(edit);
    // The source learns of the new component by this call, and the next AddComponents then reads
    // the palette again. Adding a full reading to the old items would give 2 + 3 = 5 entries
    // instead of 3.
    source.ItemAdded(standard, edit);
    source.AddComponents(service, *base);
    EXPECT_EQ(palette->Items.size(), 3u);  // read again whole, not added to
}

/// A search of two categories, shown by the test's answer.
class PopupSearch : public testing::Test {
protected:
    // These items are not sticky, so they serve one search only; a test that searches again has to
    // add its own.
    PopupSearch() {
        NeedApplication();
        InitAppIniFile();
        FManager.AddItem(New<TItem>("Open File"), "Commands");
        FManager.AddItem(New<TItem>("Save All"), "Commands");
        FManager.AddItem(New<TItem>("Unit1.pas"), "Files");
    }

    /// The titles of what the user picked by the steps, or nothing when the window was cancelled.
    std::optional<TStrings> Pick(std::function<void(TPopupSearchForm&)> steps) {
        // A new window for each search, so anything that carries over comes from the manager or
        // the settings.
        TPopupSearchForm form(FManager);
        // Must come before Execute, which does not return until the window closes. The lambda may
        // hold references to form and steps because both live until then.
        OnNextDialog([&](QWidget&) { steps(form); });
        INTAIDEInsightItemArray items;
        // A cancelled window gives no value, which the tests can tell from an accepted one with an
        // empty list.
        if (!form.Execute(items))
            return std::nullopt;
        TStrings titles;
        for (const auto& item : items)
            titles.push_back(item->GetTitle());
        return titles;
    }

    TManager FManager;
};

TEST_F(PopupSearch, OpensCollapsedAndEnterActsOnWhatWasTyped) {
    const auto picked = Pick([](TPopupSearchForm& form) {
        // Before anything is typed the two categories are folded, nothing is selected, and so
        // there is nothing for the OK button to accept.
        EXPECT_EQ(form.DrawTree().RootNodeCount(), 2);
        EXPECT_EQ(form.DrawTree().SelectedCount(), 0);
        EXPECT_FALSE(form.DrawTree().First()->Expanded());
        EXPECT_FALSE(form.findChild<QPushButton*>("OKBtn")->isEnabled());
        form.FilterEdit().setFocus();
        QTest::keyClicks(&form.FilterEdit(), "sav");
        // Sent straight after the letters, without waiting for the filter's delay, so Enter itself
        // has to bring the results up to date before it picks.
        QTest::keyClick(&form.FilterEdit(), Qt::Key_Return);
    });
    EXPECT_THAT(picked, testing::Optional(ElementsAre("Save All")));
}

TEST_F(PopupSearch, EnterRunsTheFilterWheneverTheTextChangedSinceTheLastRun) {
    // Each row starts from results that show another item first than the text that follows wants.
    const struct {
        std::string typed;
        // Changes the text after its results are shown. For "save" the first result is "Save All",
        // for "save_" it is "Save_Copy", so acting on the old results would pick the wrong title.
        std::function<void(TFilterEdit&)> edit;
        std::string picked;
    } cases[] = {
        {"save", [](TFilterEdit& box) { QTest::keyClick(&box, Qt::Key_Underscore); }, "Save_Copy"},
        {"save_", [](TFilterEdit& box) { QTest::keyClick(&box, Qt::Key_Backspace); }, "Save All"},
        {"save",
         [](TFilterEdit& box) {
             const QSignalBlocker quiet(box);  // no delay starts: only the text tells that it changed
             box.setText("save_");
         },
         "Save_Copy"},
    };
    for (const auto& [typed, edit, expected] : cases) {
        // Closing the window dropped the items of the search before.
        for (const char* title : {"Save All", "Save_Copy", "Open File"})
            FManager.AddItem(New<TItem>(title), "Commands");
        const auto picked = Pick([&](TPopupSearchForm& form) {
            form.FilterEdit().setFocus();
            QTest::keyClicks(&form.FilterEdit(), QString::fromStdString(typed));
            // Runs the filter at once, so each row starts with results that match its text and
            // nothing pending.
            form.FilterEdit().Flush();
            EXPECT_FALSE(form.FilterPending());
            edit(form.FilterEdit());
            // Has to hold for the third row too, where no signal was sent; the window must compare
            // the text with that of the last run.
            EXPECT_TRUE(form.FilterPending());
            QTest::keyClick(&form.FilterEdit(), Qt::Key_Return);
        });
        EXPECT_THAT(picked, testing::Optional(ElementsAre(expected))) << typed;
    }
}

TEST_F(PopupSearch, EnterOnACategoryFoldsItAndTheKeysLeaveTheTreeAtItsEnds) {
    const auto picked = Pick([](TPopupSearchForm& form) {
        TVirtualTree& tree = form.DrawTree();
        // Down in the filter box moves the focus to the first row of the tree.
        QTest::keyClick(&form.FilterEdit(), Qt::Key_Down);
        ASSERT_EQ(tree.FocusedNode(), tree.First());
        // On a category Enter unfolds it and the window stays open; only on an item does it close
        // with a result.
        QTest::keyClick(&tree, Qt::Key_Return);
        EXPECT_TRUE(tree.First()->Expanded());
        EXPECT_TRUE(form.isVisible());
        // Up on the first row leads back to the filter box.
        QTest::keyClick(&tree, Qt::Key_Up);
        EXPECT_EQ(form.focusWidget(), &form.FilterEdit());
        // Up in the filter box enters the tree at its last row, so one Down from there leaves it
        // again. Leaving clears the selection.
        QTest::keyClick(&form.FilterEdit(), Qt::Key_Up);
        QTest::keyClick(&tree, Qt::Key_Down);
        EXPECT_EQ(form.focusWidget(), &form.FilterEdit());
        EXPECT_EQ(tree.SelectedCount(), 0);
        // The children are in order of title, so index 1 under Commands is "Save All".
        tree.SelectOnly(tree.First()->Child(1));
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    EXPECT_THAT(picked, testing::Optional(ElementsAre("Save All")));
}

TEST_F(PopupSearch, KeepsItsSizeAndForgetsTheItemsOfOneSearch) {
    EXPECT_FALSE(Pick([](TPopupSearchForm& form) {
        form.resize(500, 400);
        form.findChild<QPushButton*>("CancelBtn")->click();
    }));
    // The size is kept even though the search was cancelled.
    EXPECT_EQ(AppIniFile().ReadInteger("TPopupSearchForm", "Width", 0), 500);
    // Closing the window also unloads the items, whether or not one was picked.
    EXPECT_TRUE(FManager.GetCategory(0).Items.empty());
    EXPECT_TRUE(Pick([](TPopupSearchForm& form) {
                    // This is another window object, so the width can only come from the settings.
                    // Closing it by close() counts as cancelling, like the button.
                    EXPECT_EQ(form.width(), 500);
                    form.close();
                }) == std::nullopt);
}

TEST(IDEInsightWindow, NarrowsALongListToAShareOfEachCategoryAndWidensItOnRequest) {
    NeedApplication();
    // Whether the list shows all is kept for the user: a run of the test again would start widened.
    const TScopedUserSettings settings;
    InitAppIniFile();
    TManager manager;
    // Thirty items against three, 33 rows in all, are far more than the small window below can
    // show, so the list has something to narrow.
    for (int index = 0; index < 30; ++index)
        manager.AddItem(New<TItem>(Format("Command %d", index), "", false, true), "Commands");
    for (int index = 0; index < 3; ++index)
        manager.AddItem(New<TItem>(Format("Command file %d", index), "", false, true), "Files");
    TIDEInsightForm form(manager);
    form.resize(400, 300);
    OnNextDialog([&](QWidget&) {
        const auto search = [&](const char* text) {
            form.FilterEdit().setText(text);
            form.FilterEdit().Flush();
        };
        // The word is in the titles of both groups, so all 33 items match.
        search("command");
        ASSERT_TRUE(form.CanListNarrow());
        TVirtualTree& tree = form.DrawTree();
        TVirtualNode* commands = tree.First();
        // While rows are held back the caption tells the full number of matches; once the list is
        // widened the number goes.
        EXPECT_EQ(tree.OnGetText(*commands, 0), "Commands (30)");
        EXPECT_EQ(Text(&form.NarrowBtn()), "Show &all");
        // Each visible child adds one. How many fit depends on the height of a row, so only the
        // bounds are checked: some are shown, but not all 30.
        int shown = 0;
        for (int index = 0; index < commands->ChildCount(); ++index)
            shown += commands->Child(index)->Visible();
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 30);
        EXPECT_TRUE(tree.First(TWalk::Visible) && tree.FirstSelected());  // the first match stays selected

        // The same button switches back and forth, and its text names what the next click will do.
        form.NarrowBtn().click();
        EXPECT_EQ(Text(&form.NarrowBtn()), "Coll&apse list");
        EXPECT_EQ(tree.OnGetText(*commands, 0), "Commands");
        for (int index = 0; index < commands->ChildCount(); ++index)
            EXPECT_TRUE(commands->Child(index)->Visible());

        search("file");
        EXPECT_FALSE(form.NarrowBtn().isEnabled());  // three rows fit
        form.close();
    });
    INTAIDEInsightItemArray items;
    EXPECT_FALSE(form.Execute(items));
    // The default given is true, so a false result proves that the choice was written.
    EXPECT_FALSE(AppIniFile().ReadBool("TIDEInsightForm", "Narrow", true));
}

TEST(IDEInsightWindow, ACategorySwitchedOffInTheMenuLeavesTheResults) {
    NeedApplication();
    InitAppIniFile();
    TManager manager;
    // Gives the manager a place in the ini file, which the last check reads.
    manager.Section = "Insight";
    manager.AddItem(New<TItem>("Open", "", false, true), "Commands");
    manager.AddItem(New<TItem>("Open.pas", "", false, true), "Files");
    TIDEInsightForm form(manager);
    OnNextDialog([&](QWidget&) {
        form.PopulateCategoriesMenu();
        // The entries follow the order of the categories, so 0 is Commands and 1 is Files.
        const auto entries = form.CategoriesMenu().actions();
        ASSERT_EQ(entries.size(), 4);  // two categories, a separator and "Enable All"
        EXPECT_EQ(entries[3]->text(), "Enable All");
        // Clearing the check mark changes the results at once, with no new search typed.
        entries[1]->setChecked(false);
        EXPECT_THAT(Shown(form.DrawTree()), ElementsAre("Commands: Open"));
        entries[3]->trigger();
        EXPECT_THAT(Shown(form.DrawTree()), ElementsAre("Commands: Open", "Files: Open.pas"));
        // Fills the menu again and fetches its actions anew, as the list taken earlier belongs to
        // the previous filling.
        form.PopulateCategoriesMenu();
        form.CategoriesMenu().actions()[0]->setChecked(false);
        form.close();
    });
    INTAIDEInsightItemArray items;
    form.Execute(items);
    // "Enable All" had switched Files on again, so Commands is the only disabled category and
    // takes number 0.
    EXPECT_EQ(AppIniFile().ReadString("Insight", "Disabled0", ""), "Commands");
}

}  // namespace
