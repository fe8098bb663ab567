/*
 * Tests the component toolbar's tabs, tool buttons, stored arrangement and options pages against a
 * palette manager filled with fake components. The mapping tests call MapTabs and SaveMapping
 * directly on an in-memory ini, while the fixture's tests drive a live frame, mostly with key and
 * mouse events. Pages loaded inside a palette update reach the toolbar through a posted call, so
 * those tests run ProcessPostedCalls before they read the tabs. The arrangement lives in the
 * application's ini file, which the fixture clears at its start and Restart leaves alone.
 */
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "base/IniFile.h"
#include "pellory/PelloryFrame.h"
#include "pellory/PelloryOptions.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "tests/support/PaletteFakes.h"
#include "ui/QtText.h"

namespace pellory {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// The tabs as "Tab(a b) Other(c)".
template <class F>
std::string Describe(int count, F tab) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        // The callback returns a pair by value; binding it to a const reference keeps that
        // temporary alive for the whole loop body.
        const auto& [name, items] = tab(index);
        std::string names;
        for (const auto& item : items)
            names += (names.empty() ? "" : " ") + item->GetName();
        text += (text.empty() ? "" : " ") + name + "(" + names + ")";
    }
    return text;
}

std::string Describe(const std::vector<TToolbarTab>& tabs) {
    return Describe(static_cast<int>(tabs.size()),
                    [&](int index) { return std::pair(tabs[index].Name, tabs[index].Items); });
}

// Holds a palette of three pages and a frame that shows them. The pages are added before the frame
// is built, so InitializePalette finds them in place and the tests start with no refill pending
// from them.
struct ComponentToolbar : ::testing::Test {
    ComponentToolbar() {
        NeedApplication();
        tavrin::InitAppIniFile();
        // Each test starts from no stored arrangement, whatever the one before it kept.
        for (const char* section : {ComponentToolbarMapping, ComponentToolbarSection, "ToolForm\\Mapping"})
            tavrin::AppIniFile().EraseSection(section);
        // Ends an update that the fixture itself did not begin; the BeginUpdate and EndUpdate
        // pairs further down are balanced on their own.
        Services->EndUpdate();
        Add("Standard", {"TButton", "TLabel", "TEdit"});
        Add("Additional", {"TBitBtn", "TSpeedButton"});
        Add("Dialogs", {"TOpenDialog"});
        Frame = std::make_unique<TComponentToolbarFrame>(nullptr, Services);
        Frame->resize(600, 60);
        Frame->show();
        Frame->InitializePalette(true);
    }
    void Add(const std::string& page, const TStrings& names) {
        // The page's name serves as both arguments, so tests can look a group up again by the same
        // text.
        auto group = Services->GetBaseGroup()->AddGroup(page, page);
        for (const auto& name : names) {
            auto item = New<fake::TPaletteComponent>(name);
            group->AddItem(item);
            Services->ItemAdded(group, item);
        }
    }
    /// Adds the page as a design package's load does, in an update of the palette's.
    void Load(const std::string& page, const TStrings& names) {
        // The tabs don't change before this returns: the refill is only posted when the update
        // ends, and the caller has to run the posted calls.
        Services->BeginUpdate();
        Add(page, names);
        Services->EndUpdate();
    }
    /// Loads a package of a page of its own and serves the toolbar's refill after it: its tab comes last.
    void LoadSamples() {
        Load("Samples", {"TGauge"});
        ProcessPostedCalls();
        EXPECT_EQ(
            Tabs(),
            "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Dialogs(TOpenDialog) Samples(TGauge)");
    }
    /// The tabs, after checking that the tab bar shows the same ones in the same order.
    std::string Tabs() const {
        std::vector<std::string> listed, shown;
        for (int index = 0; index < Frame->GetTabCount(); ++index)
            listed.push_back(Frame->GetTab(index));
        for (int index = 0; index < Frame->TabControl->count(); ++index)
            shown.push_back(FromQt(Frame->TabControl->tabText(index)));
        // EXPECT rather than ASSERT, because an ASSERT can't return from a function with a result;
        // after a mismatch the description is still built from the frame's own list.
        EXPECT_EQ(shown, listed);
        return Describe(Frame->GetTabCount(),
                        [&](int index) { return std::pair(Frame->GetTab(index), Frame->GetTabItem(index)); });
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (auto* button : Frame->ShownButtons())
            names.push_back(button->PalItem()->GetName());
        return names;
    }
    // Destroys the old frame before building the new one on the same palette, so the new frame can
    // take an arrangement only from the ini file. The new frame isn't shown, which is enough for
    // reading its tabs.
    void Restart() {
        Frame.reset();
        Frame = std::make_unique<TComponentToolbarFrame>(nullptr, Services);
        Frame->resize(600, 60);
        Frame->InitializePalette(true);
    }

    /// Counts the toolbar's refills, each of which asks for the palette's state once.
    struct TCountingPalette : tavrin::TPaletteManager {
        std::string GetPaletteState() override {
            ++StateReads;
            return TPaletteManager::GetPaletteState();
        }
        int StateReads = 0;
    };

    // Declared before Frame so that it is destroyed after it: members go in reverse order, and the
    // frame was built on this palette.
    Ref<TCountingPalette> Services = New<TCountingPalette>();
    std::unique_ptr<TComponentToolbarFrame> Frame;
};

// Builds groups without a palette manager, for the tests that call the mapping functions directly.
std::vector<TPaletteGroupItems> Groups(std::initializer_list<std::pair<std::string, TStrings>> groups) {
    std::vector<TPaletteGroupItems> result;
    for (const auto& [name, items] : groups) {
        TPaletteGroupItems group{name, {}};
        for (const auto& item : items)
            group.Items.push_back(New<fake::TPaletteComponent>(item));
        result.push_back(std::move(group));
    }
    return result;
}

TEST(ComponentToolbarMapping, TabsFollowTheMappingThenTheToolPaletteThenTheGroups) {
    const auto groups =
        Groups({{"Standard", {"TButton", "TLabel"}}, {"Additional", {"TBitBtn"}}, {"Samples", {"TGauge"}}});
    // Each setting is a section, a name and a value. In the second case "additional" finds the
    // group Additional but the tab keeps the mapping's spelling; Mine takes TLabel and TGauge,
    // while the unknown "Nowhere.TFoo" and the dotless "NoDot" add nothing. Standard is left with
    // TButton, and Samples, whose only item was taken, gets no tab. In the third case "Gone"
    // matches no group, the listed TLabel comes before the unlisted TButton, and the unlisted
    // Additional follows last.
    const struct {
        const char* what;
        std::vector<std::tuple<std::string, std::string, std::string>> settings;
        bool toolPalette;
        std::string tabs;
    } cases[] = {
        {"no mapping", {}, true, "Standard(TButton TLabel) Additional(TBitBtn) Samples(TGauge)"},
        {"the toolbar's order, its items first, names without regard to case",
         {{ComponentToolbarMapping, "", "additional,Mine,Standard"},
          {ComponentToolbarMapping, "Mine", "Standard.TLabel;Samples.TGauge;Nowhere.TFoo;NoDot"},
          {ComponentToolbarMapping, "Standard", ""}},
         true,
         "additional(TBitBtn) Mine(TLabel TGauge) Standard(TButton)"},
        {"the Tool Palette's order without one of its own",
         {{ToolPaletteMapping, "", "Samples,Standard,Gone"},
          {ToolPaletteMapping, "Standard", "TComponentBased.Classes.TPersistent.TLabel"}},
         true,
         "Samples(TGauge) Standard(TLabel TButton) Additional(TBitBtn)"},
        {"no Tool Palette, no fallback",
         {{ToolPaletteMapping, "", "Samples,Standard"}},
         false,
         "Standard(TButton TLabel) Additional(TBitBtn) Samples(TGauge)"},
    };
    for (const auto& [what, settings, toolPalette, tabs] : cases) {
        // A new ini for each case keeps one case's settings out of the next. The empty name holds
        // the order of the pages, and a page's name holds its items.
        TMemIniFile ini;
        for (const auto& [section, name, value] : settings)
            ini.WriteString(section, name, value);
        EXPECT_EQ(Describe(MapTabs(groups, ini, toolPalette)), tabs) << what;
    }
}

TEST(ComponentToolbarMapping, WhatIsSavedIsReadBackAndResetForgetsIt) {
    // A page's name is its own, "|" and "." included.
    const auto groups = Groups({{"Standard", {"TButton", "TLabel"}},
                                {"Additional", {"TBitBtn"}},
                                {"Samples|Dials", {"TDial"}},
                                {"Vendor.Grids", {"TGrid"}}});
    // Covers a page name with a comma and a space, items drawn from several groups, and a page
    // without items.
    std::vector<TToolbarTab> tabs{{"My, Page", {groups[1].Items[0], groups[0].Items[1], groups[3].Items[0]}},
                                  {"Standard", {groups[0].Items[0], groups[2].Items[0]}},
                                  {"Empty", {}}};
    TMemIniFile ini;
    SaveMapping(ini, tabs, groups);
    // Items are stored as group, dot, item. The group Vendor.Grids has a dot of its own, so
    // reading the entry back can't simply split it at the first dot.
    EXPECT_EQ(ini.ReadString(ComponentToolbarMapping, "My, Page"),
              "Additional.TBitBtn;Standard.TLabel;Vendor.Grids.TGrid");
    // Additional, Samples|Dials and Vendor.Grids have no tab here because their only items sit on
    // other pages, while the saved page Empty keeps its tab.
    EXPECT_EQ(Describe(MapTabs(groups, ini, false)), "My, Page(TBitBtn TLabel TGrid) Standard(TButton TDial) Empty()");
    DeleteMapping(ini);
    EXPECT_EQ(Describe(MapTabs(groups, ini, false)),
              "Standard(TButton TLabel) Additional(TBitBtn) Samples|Dials(TDial) Vendor.Grids(TGrid)");
}

TEST_F(ComponentToolbar, ASearchLeavesOnlyTheTabsWithMatchesAndEscRestoresThem) {
    EXPECT_EQ(Tabs(), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Dialogs(TOpenDialog)");
    // The match ignores case and looks inside the name: "butt" finds TButton and TSpeedButton but
    // not TBitBtn.
    QTest::keyClicks(Frame->FilterEdit, "butt");
    EXPECT_TRUE(Frame->SearchTimer->isActive());
    // Enter applies the search at once and stops the timer, so the pending search doesn't run a
    // second time.
    QTest::keyClick(Frame->FilterEdit, Qt::Key_Return);
    EXPECT_FALSE(Frame->SearchTimer->isActive());
    EXPECT_EQ(Tabs(), "Standard(TButton) Additional(TSpeedButton)");
    EXPECT_EQ(Frame->TabControl->count(), 2);

    QTest::keyClick(Frame->FilterEdit, Qt::Key_Escape);
    EXPECT_EQ(Frame->FilterEdit->text(), "");
    EXPECT_EQ(Frame->TabControl->count(), 3);

    // Without Enter the search applies once the typing pauses.
    QTest::keyClicks(Frame->FilterEdit, "dialog");
    // Runs the event loop until the timer has fired; the 3000 ms are only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame->TabControl->count() == 1; }, 3000));
    EXPECT_EQ(Tabs(), "Dialogs(TOpenDialog)");
}

TEST_F(ComponentToolbar, AClickPicksTheToolAndShiftKeepsItAfterItWasPlaced) {
    Frame->TabControl->setCurrentIndex(1);
    EXPECT_THAT(Shown(), ElementsAre("TBitBtn", "TSpeedButton"));
    // These pointers are used to the end of the test, so nothing in between may switch tabs or
    // change the palette's pages.
    auto buttons = Frame->ShownButtons();
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(Services->GetSelectedTool()->GetName(), "TBitBtn");
    EXPECT_TRUE(buttons[0]->isChecked());
    // The form placed it, and the designer lets go of the tool.
    Services->SetSelectedTool(nullptr);
    EXPECT_FALSE(Frame->SelectedItem());
    EXPECT_TRUE(Frame->tbSelector->isChecked());

    QTest::mouseClick(buttons[1], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(Frame->ItemLocked());
    Services->SetSelectedTool(nullptr);
    // The locked tool need not return within SetSelectedTool itself, so the test lets the event
    // loop run until it is selected again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Services->GetSelectedTool() != nullptr; }, 2000));
    EXPECT_EQ(Services->GetSelectedTool()->GetName(), "TSpeedButton");

    // The arrow ends it.
    QTest::mouseClick(Frame->tbSelector, Qt::LeftButton);
    EXPECT_FALSE(Services->GetSelectedTool());

    // A double click places the component at once and picks nothing.
    QTest::mouseDClick(buttons[0], Qt::LeftButton);
    // The cast to a reference throws if the button holds another kind of item, instead of giving a
    // null pointer.
    EXPECT_EQ(dynamic_cast<fake::TPaletteComponent&>(*buttons[0]->PalItem()).Placed, 1);
    EXPECT_FALSE(Services->GetSelectedTool());
}

TEST_F(ComponentToolbar, ButtonsThatDoNotFitScrollByClickAndWheel) {
    // The minimum width has to go first, since Qt would otherwise hold the resize to 90 at that
    // minimum.
    Frame->setMinimumWidth(0);
    Frame->resize(90, 60);
    QApplication::processEvents();
    const auto shown = Shown();
    // With all three buttons of Standard in view there would be nothing to scroll, and the checks
    // below would mean nothing.
    ASSERT_LT(shown.size(), 3u);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(Frame->SpeedButtonScrollRight->isEnabled());
    EXPECT_FALSE(Frame->SpeedButtonScrollLeft->isEnabled());
    // Five steps are more than the tab has buttons: the row stops with the last one in view, and
    // the way back stops at the first.
    Frame->ScrollButtons(5);
    EXPECT_EQ(Shown().back(), "TEdit");
    EXPECT_FALSE(Frame->SpeedButtonScrollRight->isEnabled());
    Frame->ScrollButtons(-5);
    EXPECT_EQ(Shown().front(), "TButton");

    // What test automation sees of the row.
    EXPECT_EQ(Frame->QA_GetButtonName(2), "TEdit");
    EXPECT_EQ(Frame->QA_GetButtonTop(0), 0);
    if (shown.size() > 1)
        EXPECT_LT(Frame->QA_GetButtonLeft(0), Frame->QA_GetButtonLeft(1));
    EXPECT_THROW(Frame->QA_GetButtonName(3), EListError);
}

TEST_F(ComponentToolbar, AMovedTabKeepsItsPlaceAfterARestart) {
    // Moving the tab is all it takes to store the order; no save is called before the restart.
    Frame->TabControl->moveTab(2, 0);
    EXPECT_EQ(Tabs(), "Dialogs(TOpenDialog) Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");
    Restart();
    EXPECT_EQ(Tabs(), "Dialogs(TOpenDialog) Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");
}

TEST_F(ComponentToolbar, APageThatComesAddsItsTabAndOneThatGoesTakesItAway) {
    // Tab 2 is Dialogs, so the click picks TOpenDialog, the component whose page is removed below.
    Frame->TabControl->setCurrentIndex(2);
    QTest::mouseClick(Frame->ShownButtons().front(), Qt::LeftButton);
    LoadSamples();

    // The picked component's page goes, as when its package is removed.
    auto base = Services->GetBaseGroup();
    auto dialogs = Supports<IOTAPaletteGroup>(base->FindItem("Dialogs", false));
    ASSERT_TRUE(dialogs);
    // The group leaves the tree before the palette is told. The variable still holds it, so it can
    // be passed on after its removal. No update is open, and the tabs are right without running
    // posted calls.
    base->RemoveItem(dialogs->GetIDString(), false);
    Services->ItemRemoved(base, dialogs);
    EXPECT_EQ(Tabs(), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Samples(TGauge)");
    EXPECT_FALSE(Frame->SelectedItem());
    EXPECT_FALSE(Services->GetSelectedTool());
}

TEST_F(ComponentToolbar, PackagesLoadedInOneTurnRefillItOnceAfterThemKeepingTheTabAndThePickedTool) {
    Frame->TabControl->setCurrentIndex(1);
    QTest::mouseClick(Frame->ShownButtons().back(), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(Frame->SelectedItem());
    // Taken after the setup, so that only refills caused by the loads below are counted.
    const int refills = Services->StateReads;
    for (const auto& [page, component] : {std::pair("Samples", "TGauge"), {"Data", "TDataSource"}, {"Win", "TTimer"}})
        Load(page, {component});
    // Three updates have ended, yet nothing was refilled; the single posted refill then serves all
    // three.
    EXPECT_EQ(Services->StateReads, refills);
    ProcessPostedCalls();
    EXPECT_EQ(Services->StateReads, refills + 1);
    EXPECT_EQ(Tabs(),
              "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Dialogs(TOpenDialog) Samples(TGauge) "
              "Data(TDataSource) Win(TTimer)");
    // Compared by name, as an index alone wouldn't show that the same page stayed current.
    EXPECT_EQ(FromQt(Frame->TabControl->tabText(Frame->TabControl->currentIndex())), "Additional");
    ASSERT_TRUE(Frame->SelectedItem());
    EXPECT_EQ(Frame->SelectedItem()->GetName(), "TSpeedButton");
    EXPECT_TRUE(Frame->ItemLocked());

    // A load that begins before the posted refill runs is joined by it, and it alone refills after.
    Load("Later", {"TShape"});
    Services->BeginUpdate();
    // The refill posted by the first load comes due while the second update is open and does
    // nothing. The end of that update brings the one refill that shows Later, hence two in total
    // and not three.
    ProcessPostedCalls();
    EXPECT_EQ(Services->StateReads, refills + 1);
    Services->EndUpdate();
    ProcessPostedCalls();
    EXPECT_EQ(Services->StateReads, refills + 2);
    EXPECT_EQ(Frame->GetTab(Frame->GetTabCount() - 1), "Later");
}

TEST_F(ComponentToolbar, AfterAPackagesLoadItShowsThePickThatThePaletteHolds) {
    // The package of the picked component loads: its item goes and comes back, as itself or as a new item with its
    // id, or goes for good, all in the one update of the load, which keeps the pick by its id.
    enum class TBack { Itself, Anew, Not };
    // Not has to come last: it leaves Additional without TSpeedButton, which each pass starts by
    // clicking. The other two put it back at the end of the group, where back() finds it again.
    for (const TBack back : {TBack::Itself, TBack::Anew, TBack::Not}) {
        SCOPED_TRACE(static_cast<int>(back));
        Frame->TabControl->setCurrentIndex(1);
        QTest::mouseClick(Frame->ShownButtons().back(), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(Services->GetSelectedTool()->GetName(), "TSpeedButton");
        {
            Services->BeginUpdate();
            TKeptTool picked(Services);
            auto group = Services->GetBaseGroup()->FindItemGroup("TComponentBased.TSpeedButton");
            // This reference keeps the item alive between its removal and its return.
            Ref<IOTABasePaletteItem> item = group->FindItem("TComponentBased.TSpeedButton", false);
            group->RemoveItem(item->GetIDString(), false);
            Services->ItemRemoved(group, item);
            if (back != TBack::Not) {
                if (back == TBack::Anew)
                    item = New<fake::TPaletteComponent>("TSpeedButton");
                group->AddItem(item);
                Services->ItemAdded(group, item);
            }
            // The pick is restored before the update ends, so the refill that follows already
            // finds it in the palette.
            picked.Restore();
            Services->EndUpdate();
        }
        ProcessPostedCalls();
        const auto tool = Services->GetSelectedTool();
        // Compares the objects, not their names: after Anew the toolbar must hold the new item
        // rather than the removed one of the same name. After Not both sides are null.
        EXPECT_EQ(Frame->SelectedItem().Get(), Supports<IOTAComponentPaletteItem>(tool).Get());
        EXPECT_EQ(Frame->tbSelector->isChecked(), !tool);
        EXPECT_EQ(Frame->ItemLocked(), back != TBack::Not);
        std::vector<std::string> checked;
        for (auto* button : Frame->ShownButtons())
            if (button->isChecked())
                checked.push_back(button->PalItem()->GetName());
        if (back == TBack::Not) {
            EXPECT_FALSE(tool);
            EXPECT_THAT(checked, IsEmpty());
            EXPECT_EQ(Tabs(), "Standard(TButton TLabel TEdit) Additional(TBitBtn) Dialogs(TOpenDialog)");
        } else {
            EXPECT_THAT(checked, ElementsAre("TSpeedButton"));
        }
    }
}

TEST_F(ComponentToolbar, PagesThatComeAndGoAroundTheCurrentTabLeaveItCurrent) {
    QTabBar* const bar = Frame->TabControl;
    bar->setCurrentIndex(2);
    LoadSamples();
    EXPECT_EQ(FromQt(bar->tabText(bar->currentIndex())), "Dialogs");

    auto base = Services->GetBaseGroup();
    auto additional = Supports<IOTAPaletteGroup>(base->FindItem("Additional", false));
    ASSERT_TRUE(additional);
    // Dialogs moves from index 2 to 1 when Additional goes, so a toolbar that kept the index would
    // end up on Samples.
    base->RemoveItem(additional->GetIDString(), false);
    Services->ItemRemoved(base, additional);
    EXPECT_EQ(Tabs(), "Standard(TButton TLabel TEdit) Dialogs(TOpenDialog) Samples(TGauge)");
    EXPECT_EQ(FromQt(bar->tabText(bar->currentIndex())), "Dialogs");
    EXPECT_THAT(Shown(), ElementsAre("TOpenDialog"));
}

TEST_F(ComponentToolbar, TheOptionsPageArrangesPagesAndComponentsAndOkWritesThem) {
    TComponentToolbarPages pages;
    pages.InitData(*Frame);
    // Three components on Standard, two on Additional and one on Dialogs.
    EXPECT_EQ(pages.AllItems().size(), 6u);
    EXPECT_FALSE(pages.Modified());

    // The name is trimmed, and the new page comes after the three existing ones, at index 3. A
    // name that is blank once trimmed gives -1.
    EXPECT_EQ(pages.AddPage("  Mine "), 3);
    EXPECT_EQ(pages.AddPage("mine"), 3);  // an existing name chooses that page
    EXPECT_EQ(pages.AddPage(" "), -1);
    EXPECT_FALSE(pages.RenamePage(3, "Standard"));
    EXPECT_FALSE(pages.DeletePage(0));                      // it has components
    // Item 4 of all is TSpeedButton, after TButton, TLabel, TEdit and TBitBtn. Copying it a second
    // time adds nothing. With TButton moved in behind it, Mine holds TSpeedButton and TButton
    // until MoveComponent swaps them.
    pages.MoveComponentToPage(-1, pages.AllItems()[4], 3);  // from [All]: copied
    pages.MoveComponentToPage(-1, pages.AllItems()[4], 3);
    pages.MoveComponentToPage(0, pages.Tabs()[0].Items[0], 3);  // from a page: moved
    pages.MoveComponent(3, 1, 0);
    pages.MovePage(3, 0);
    EXPECT_TRUE(pages.Modified());
    EXPECT_EQ(
        Describe(pages.Tabs()),
        "Mine(TButton TSpeedButton) Standard(TLabel TEdit) Additional(TBitBtn TSpeedButton) Dialogs(TOpenDialog)");
    SaveMapping(tavrin::AppIniFile(), pages.Tabs(), Frame->Groups());

    Restart();
    // TSpeedButton was on both Mine and Additional when saved. Read back, a component stays only
    // on the first page that lists it, so Additional keeps just TBitBtn.
    EXPECT_EQ(Tabs(), "Mine(TButton TSpeedButton) Standard(TLabel TEdit) Additional(TBitBtn) Dialogs(TOpenDialog)");
}

TEST_F(ComponentToolbar, CancelWritesNothingAndResetForgetsTheMappingAtOnce) {
    Frame->TabControl->moveTab(2, 0);
    {
        TComponentToolbarPropertySheet sheet(Frame.get());
        sheet.show();
        // The three pages and the row for all components, which comes first.
        EXPECT_EQ(sheet.ListBoxPages->count(), 4);
        EXPECT_EQ(sheet.ListBoxPages->item(0)->text(), sAllPages);
        sheet.Pages().AddPage("Mine");
        TCloseMessage cancel(false);
        sheet.Dispatch(cancel);
    }
    // Still the order that moveTab stored, without the page added in the cancelled sheet.
    EXPECT_EQ(tavrin::AppIniFile().ReadString(ComponentToolbarMapping, ""), "Dialogs,Standard,Additional");
    {
        TComponentToolbarPropertySheet sheet(Frame.get());
        sheet.show();
        QTest::mouseClick(sheet.ButtonReset, Qt::LeftButton);
        // Checked before the sheet closes: the reset doesn't wait for OK, and the Cancel after it
        // doesn't bring the mapping back.
        EXPECT_EQ(tavrin::AppIniFile().ReadString(ComponentToolbarMapping, ""), "");
        TCloseMessage cancel(false);
        sheet.Dispatch(cancel);
    }
    EXPECT_EQ(Tabs(), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Dialogs(TOpenDialog)");
}

}  // namespace
}  // namespace pellory
