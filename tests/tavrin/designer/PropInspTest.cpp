/*
 * Drives a real TPropertyInspector window over fake designer services and checks both what the
 * window shows and what reaches the selection. A typical test builds a TSelection of rows, hands
 * it over with Services->SetSelection, acts through keys, commands or the row list, and then reads
 * the window or the fake. Rows are addressed by dotted paths such as Font.Size. The selection
 * object itself carries the active path and the expanded rows, which is how they survive a switch
 * to another selection. When a selection's pages are changed in place, Services->Modified() makes
 * the window read them again.
 */
#include "tavrin/designer/inspector/PropInsp.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "form-designer/properties/PropEdits.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/designer/inspector/PropInspParts.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using namespace fake::inspector;
using testing::ElementsAre;
using testing::HasSubstr;

/// A button's properties: Font has rows of its own.
Ref<TSelection> ButtonSelection(std::string name = "Button1") {
    auto selection = New<TSelection>();
    auto font = New<TRow>("Font", "(TFont)");
    font->Children = {New<TRow>("Name", "Sans"), New<TRow>("Size", "9", true)};
    // The order matters to tests that use RowOf: index 2 is Height. Caption and Name both start as
    // the given name.
    selection->Rows = {New<TRow>("Caption", name), font, New<TRow>("Height", "25", true), New<TRow>("Name", name)};
    return selection;
}

// The cast is to a reference, so a row of another type throws std::bad_cast instead of giving
// null.
TRow& RowOf(const Ref<TSelection>& selection, int index) {
    return dynamic_cast<TRow&>(*selection->Rows[index]);
}

struct PropInsp : testing::Test {
    PropInsp() {
        InitAppIniFile();
        // Options left by an earlier test are dropped before the window is built, so that it
        // starts from fresh ones.
        DoneEnvironmentOptions();
        Window = std::make_unique<TPropertyInspector>(Services);
        Window->resize(300, 400);
        Window->show();
        Window->activateWindow();
        QApplication::setActiveWindow(Window.get());
        // A refusal is shown only while the IDE is the active application.
        WaitUntil([] { return Application().Active(); });
    }
    ~PropInsp() override {
        // Members are destroyed only after this body, so without the explicit reset the window
        // would still exist while the options are taken down.
        Window.reset();
        DoneEnvironmentOptions();
    }

    /// To the row's editor, where the user types.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&Window->PropList().Editor(), key, modifiers);
    }
    std::string CurrentPath() const { return Window->PropList().GetCurItemPath(); }
    std::string Typed() const { return FromQt(Window->PropList().Editor().text()); }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the
    // row that was current before.
    void Select(std::string_view path) {
        ASSERT_TRUE(Window->PropList().SetSelectedPropertyPath(path)) << path;
        Window->PropList().EditFocus();
    }

    // Members are built in this order, so the application exists before the settings, the services
    // and the window that need it.
    TApplication& App = NeedApplication();
    TScopedUserSettings Settings;
    Ref<TServices> Services = New<TServices>();
    std::unique_ptr<TPropertyInspector> Window;
};

TEST_F(PropInsp, EachSelectionGetsBackTheRowAndExpansionsThatTheUserLeftInIt) {
    auto first = ButtonSelection("Button1"), second = ButtonSelection("Button2");
    Services->SetSelection(first);
    EXPECT_EQ(CurrentPath(), "Caption");  // nothing was active yet
    Select("Font");
    // AdjustItem toggles the current row: here it opens Font, which makes Font.Size reachable.
    Window->PropList().AdjustItem();
    Select("Font.Size");

    Services->SetSelection(second);
    // Leaving a selection writes its place back into it. Expanded holds the open path followed by
    // a line break.
    EXPECT_EQ(first->Active, "Font.Size");
    EXPECT_EQ(first->Expanded, "Font\n");
    EXPECT_EQ(CurrentPath(), "Caption");
    Window->PropList().SetSelectedPropertyPath("Height");

    Services->SetSelection(first);
    EXPECT_EQ(CurrentPath(), "Font.Size");
    EXPECT_EQ(second->Active, "Height");

    // A place that the new rows lack falls back to the row of that name, then to the usual ones.
    auto edit = New<TSelection>();
    // Neither row is called Font, so "Font.Name" is looked up by its last part and lands on Name.
    // "Font.Color" finds no Color row either, and the usual choice for these rows is Text.
    edit->Rows = {New<TRow>("Name", "Edit1"), New<TRow>("Text", "")};
    edit->Active = "Font.Name";
    Services->SetSelection(edit);
    EXPECT_EQ(CurrentPath(), "Name");
    // Another selection has to be shown before Active is set again, because leaving edit writes
    // its current row back and would overwrite the new value.
    Services->SetSelection(ButtonSelection());
    edit->Active = "Font.Color";
    Services->SetSelection(edit);
    EXPECT_EQ(CurrentPath(), "Text");

    // Without a selection the list has no rows and the tabs are hidden.
    Services->SetSelection(nullptr);
    EXPECT_EQ(Window->PropList().First(), nullptr);
    EXPECT_TRUE(Window->TabControl().isHidden());
}

TEST_F(PropInsp, ARowThatTheUserCollapsedStaysCollapsed) {
    auto first = ButtonSelection("Button1"), second = ButtonSelection("Button2");
    Services->SetSelection(first);
    TInspListBox& list = Window->PropList();
    Select("Font");
    list.AdjustItem();
    ASSERT_TRUE(list.CurItemExpanded());
    // The second toggle closes Font again; from here on neither new rows nor a change of selection
    // may reopen it.
    list.AdjustItem();

    Services->Modified();  // as a change of any value makes the rows anew
    Select("Font");
    EXPECT_FALSE(list.CurItemExpanded());
    Services->SetSelection(second);
    Services->SetSelection(first);
    Select("Font");
    EXPECT_FALSE(list.CurItemExpanded());
    // With no open row the stored text is empty, so the earlier expansion has really been removed
    // and not just hidden.
    EXPECT_EQ(first->Expanded, "");
}

TEST_F(PropInsp, ABadNumberIsShownOnceNamingThePropertyAndStaysInTheEditor) {
    auto selection = ButtonSelection();
    Services->SetSelection(selection);
    Select("Height");
    // The typed text replaces the old "25" instead of adding to it, as the message below quotes
    // just '2x'.
    QTest::keyClicks(&Window->PropList().Editor(), "2x");
    std::string message;
    // The answer is registered before Return is pressed, so that it is ready whenever the message
    // appears. WaitUntil then allows for a message that comes after the key press has returned.
    AnswerNextMessage("OKButton", &message);
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !message.empty(); }));
    EXPECT_EQ(message, "'2x' is not a valid integer value for property Height.");
    EXPECT_EQ(Typed(), "2x");
    // The refused text stays in the editor only; the row keeps its old value.
    EXPECT_EQ(RowOf(selection, 2).Value, "25");

    // Leaving the window with the same text says nothing more; mending it stores it.
    Window->PropList().Editor().clearFocus();
    // Lets whatever the loss of focus has queued run before the text is checked.
    QApplication::processEvents();
    EXPECT_EQ(Typed(), "2x");
    Window->PropList().EditFocus();
    Window->PropList().Editor().setText("30");
    Press(Qt::Key_Return);
    EXPECT_EQ(RowOf(selection, 2).Value, "30");
    // A value that is accepted also clears the remembered error.
    EXPECT_TRUE(Window->LastPropError().empty());
}

TEST_F(PropInsp, TabsFollowThePagesAndCtrlTabGoesBack) {
    auto selection = ButtonSelection();
    selection->Pages = New<TPages>();
    selection->Pages->Captions = {"Properties", "Events", "Bindings"};
    Services->SetSelection(selection);
    QTabBar& tabs = Window->TabControl();
    ASSERT_FALSE(tabs.isHidden());
    EXPECT_EQ(tabs.count(), 3);

    Window->PropList().EditFocus();
    // Ctrl+Tab steps backwards and wraps: from page 0 of three it reaches page 2. With Shift it
    // steps forwards, from 2 round to 0. Qt reports Shift+Tab as Key_Backtab, hence the other key
    // code.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(selection->Pages->Page, 2);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selection->Pages->Page, 0);

    // The same number of pages with other captions must relabel the tabs, while a shorter list
    // must remove the surplus ones.
    selection->Pages->Captions = {"Eigenschaften", "Ereignisse", "Bindungen"};
    Services->Modified();
    EXPECT_EQ(FromQt(tabs.tabText(1)), "Ereignisse");
    selection->Pages->Captions = {"Properties"};
    Services->Modified();
    EXPECT_EQ(tabs.count(), 1);

    // No pages object at all hides the tab bar, whereas a single page above still leaves one tab.
    selection->Pages = nullptr;
    Services->Modified();
    EXPECT_TRUE(tabs.isHidden());
}

TEST_F(PropInsp, TheInstanceListPicksAnotherObjectAndTheHeaderNamesTheActiveOne) {
    auto selection = ButtonSelection();
    selection->Instances = New<TInstances>();
    selection->Instances->Entries = {{"Form1", "TForm1"}, {"Button1", "TButton"}, {"Edit1", "TEdit"}};
    // Index counts from 0 in Entries, so 1 makes Button1 the active object that the header names.
    selection->Instances->Index = 1;
    selection->Status = "3 items selected";
    Services->SetSelection(selection);
    EXPECT_EQ(Window->GetActiveComponentName(), "Button1");
    EXPECT_EQ(Window->GetActiveComponentType(), "TButton");
    EXPECT_EQ(Window->StatusText(), "3 items selected");

    ASSERT_TRUE(Window->InstanceDropDown());
    auto* popup = FindComponent<QListWidget>(Window.get(), "InstanceListPopup");
    ASSERT_TRUE(popup);
    TStrings shown;
    for (int row = 0; row < popup->count(); ++row)
        shown.push_back(FromQt(popup->item(row)->text()));
    // The popup is sorted by name, while Entries keeps its own order with Form1 first.
    EXPECT_THAT(shown, ElementsAre("Button1=TButton", "Edit1=TEdit", "Form1=TForm1"));
    EXPECT_EQ(FromQt(popup->currentItem()->text()), "Button1=TButton");
    // Row 1 of the sorted popup is Edit1, which is entry 2 in Entries. The pick must report 2, the
    // index in the selection's own list, not the popup row.
    popup->setCurrentRow(1);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_THAT(selection->Instances->Picked, ElementsAre(2));

    // Ctrl+Down in the rows opens it too.
    Window->PropList().EditFocus();
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(FindComponent<QListWidget>(Window.get(), "InstanceListPopup"));
}

TEST(NamePair, TheNameStandsBeforeTheFirstEquals) {
    const struct {
        const char* item;
        const char* name;
        const char* className;
    } cases[] = {{"Button1=TButton", "Button1", "TButton"}, {"TButton", "", "TButton"}, {"a=b=c", "a", "b=c"}};
    for (const auto& [item, name, className] : cases) {
        const TNamePair pair = SplitNamePair(item);
        EXPECT_EQ(pair.Name, name) << item;
        EXPECT_EQ(pair.ClassName, className) << item;
    }
}

TEST_F(PropInsp, TheViewMenuListsTheCategoriesAndHidesWithoutThem) {
    auto selection = ButtonSelection();
    Services->SetSelection(selection);
    TMenu& menu = *Window->LocalMenu();
    // Visibility is worked out in Update, so the menu is updated again after the categories are
    // added below.
    menu.Update();
    EXPECT_FALSE(Window->ViewWhat->menuAction()->isVisible());

    selection->Categories = New<TCategories>();
    selection->Categories->Entries = {{"Action", true}, {"Layout", true}, {"Visual", true}};
    menu.Update();
    ASSERT_TRUE(Window->ViewWhat->menuAction()->isVisible());
    Window->ViewWhat->Update();
    TStrings items;
    for (QAction* item : Window->ViewWhat->actions())
        if (!item->isSeparator())
            items.push_back(FromQt(item->text()) + (item->isChecked() ? "+" : ""));
    EXPECT_THAT(items, ElementsAre("Action+", "Layout+", "Visual+", "All", "Toggle", "None"));
    // All three categories are visible, so there is nothing left for All to do, while None still
    // has an effect.
    EXPECT_FALSE(Window->ViewAllCmd->isEnabled());
    EXPECT_TRUE(Window->ViewNoneCmd->isEnabled());

    const int modified = Services->ModifiedCount;
    // Action 1 is Layout. Triggering it turns the category off and reports exactly one
    // modification.
    Window->ViewWhat->actions()[1]->trigger();
    EXPECT_FALSE(selection->Categories->Entries[1].second);
    EXPECT_EQ(Services->ModifiedCount, modified + 1);
    Window->ViewAllCmd->Update();
    EXPECT_TRUE(Window->ViewAllCmd->isEnabled());

    Window->ArrangeByCategoryCmd->Execute();
    EXPECT_EQ(selection->Mode, TInspArrangeMode::ByCategory);
    // The arrange mode lives in the selection; the other command takes its check mark from there
    // when it is updated.
    Window->ArrangeByNameCmd->Update();
    EXPECT_FALSE(Window->ArrangeByNameCmd->isChecked());
}

TEST_F(PropInsp, ExpandAndCollapseFollowTheCurrentRow) {
    Services->SetSelection(ButtonSelection());
    Select("Caption");
    // The commands are updated by hand after each change of row, since their enabled state is read
    // right afterwards. Caption has no rows below it, so it cannot be expanded.
    Window->ExpandCmd->Update();
    EXPECT_FALSE(Window->ExpandCmd->isEnabled());
    Select("Font");
    Window->ExpandCmd->Update();
    Window->CollapseCmd->Update();
    EXPECT_TRUE(Window->ExpandCmd->isEnabled());
    EXPECT_FALSE(Window->CollapseCmd->isEnabled());
    Window->ExpandCmd->Execute();
    EXPECT_TRUE(Window->PropList().CurItemExpanded());
    Window->CollapseCmd->Update();
    EXPECT_TRUE(Window->CollapseCmd->isEnabled());
}

TEST_F(PropInsp, RevertToInheritedTakesTheAncestorsValueOfARowThatHasOne) {
    struct TInheritedRow : TRow, IPropertyRevert {
        using TRow::TRow;
        // Once the value is "Ancestor" there is nothing to revert, which is what disables the
        // command at the end. Caption is a plain TRow without IPropertyRevert, so the command is
        // disabled there from the start.
        bool CanRevert() override { return Value != "Ancestor"; }
        void Revert() override { Value = "Ancestor"; }
    };
    auto selection = ButtonSelection();
    selection->Rows.push_back(New<TInheritedRow>("Hint", "Mine"));
    Services->SetSelection(selection);
    Select("Caption");
    Window->RevertCmd->Update();
    EXPECT_FALSE(Window->RevertCmd->isEnabled());
    Select("Hint");
    EXPECT_TRUE(Window->RevertCmd->Execute());
    // The editor shows the reverted value without the row being selected again.
    EXPECT_EQ(Typed(), "Ancestor");
    Window->RevertCmd->Update();
    EXPECT_FALSE(Window->RevertCmd->isEnabled());
}

TEST_F(PropInsp, ARowThatNowRefersToAnotherObjectShowsThatObjectsRowsBelowIt) {
    struct TReference : TRow {
        using TRow::TRow;
        TPropertyAttributes GetAttributes() override { return TPropertyAttribute::SubProperties; }
        // The name of the row below is made from the current value: "Menu1" gives "Menu1Caption"
        // and "Menu2" gives "Menu2Caption". The path therefore tells which object's rows are
        // shown.
        TIPropertyArray GetProperties() override { return {New<TRow>(Value + "Caption", Value)}; }
    };
    auto selection = ButtonSelection();
    selection->Rows.push_back(New<TReference>("PopupMenu", "Menu1"));
    Services->SetSelection(selection);
    Select("PopupMenu");
    Window->PropList().AdjustItem();
    EXPECT_TRUE(Window->PropList().SetSelectedPropertyPath("PopupMenu.Menu1Caption"));
    Select("PopupMenu");
    Window->PropList().Editor().setText("Menu2");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Window->PropList().CurItemExpanded());
    // The row stays expanded, but its old child must be gone; a list that kept the earlier rows
    // would still find this path.
    EXPECT_FALSE(Window->PropList().SetSelectedPropertyPath("PopupMenu.Menu1Caption"));
    EXPECT_TRUE(Window->PropList().SetSelectedPropertyPath("PopupMenu.Menu2Caption"));
}

TEST_F(PropInsp, HelpForARowOfAnotherRowGoesToItsParent) {
    auto selection = ButtonSelection();
    Services->SetSelection(selection);
    Select("Font.Size");
    Press(Qt::Key_F1);
    Select("Height");
    Press(Qt::Key_F1);
    // Font.Size asks for help on Font, while the top-level Height asks for itself.
    EXPECT_THAT(selection->Helped, ElementsAre("Font", "Height"));
}

TEST_F(PropInsp, TheDescriptionPaneShowsTheCurrentRow) {
    Services->SetSelection(ButtonSelection());
    Select("Height");
    auto* pane = FindComponent<QWidget>(Window.get(), "DescriptionPane");
    // A QWidget counts as visible only when its parents are shown too, so this relies on the
    // fixture having shown the window.
    ASSERT_TRUE(pane && pane->isVisible());
    EXPECT_EQ(FromQt(FindComponent<QLabel>(pane, "DescriptionTitle")->text()), "Height");
    EXPECT_EQ(FromQt(FindComponent<QLabel>(pane, "DescriptionText")->text()), "About Height");
}

TEST_F(PropInsp, TheDesktopKeepsTheSplit) {
    Window->PropList().SetMiddle(123);
    TMemIniFile desktop;
    Window->SaveWindowState(desktop, false);
    EXPECT_EQ(desktop.ReadInteger("PropertyInspector", "SplitPos", 0), 123);
    // Moved away from the saved 123 first, so that the last check passes only if loading really
    // restores the split.
    Window->PropList().SetMiddle(50);
    Window->LoadWindowState(desktop);
    EXPECT_EQ(Window->PropList().Middle(), 123);
}

/// A row that refers to another component, as Action or PopupMenu do.
struct TReferenceRow : TRow, IReferenceProperty {
    using TRow::TRow;
    // The reference points to nothing, yet its name takes the reference colour below, so
    // implementing the interface is what decides.
    Ref<IDesignComponent> GetComponentReference() override { return nullptr; }
};

TEST_F(PropInsp, TheNamesOfReferencesTakeTheirOwnColourAndFollowTheOptions) {
    auto selection = New<TSelection>();
    selection->Rows = {New<TReferenceRow>("Action", ""), New<TRow>("Caption", "Button1")};
    Services->SetSelection(selection);
    TInspListBox& list = Window->PropList();
    const auto nameColour = [&](int row) {
        TCellStyle style;
        // Asks the style callback directly instead of looking at painted pixels. A null parent
        // selects the top-level rows, and column 0 is the name.
        list.OnGetStyle(*list.Child(nullptr, row), 0, style);
        return style.Color;
    };
    auto& options = EnvironmentOptions();
    EXPECT_EQ(nameColour(0), ToQColor(options.ObjInspReferenceColor.GetColor()));
    EXPECT_EQ(nameColour(1), ToQColor(options.ObjInspNameColor.GetColor()));

    options.ObjInspReferenceColor.SetColor(clTeal);
    // The changed colour is checked after the window has been told; the plain row must keep its
    // own colour.
    Window->OptionsChanged();
    EXPECT_EQ(nameColour(0), ToQColor(clTeal));
    EXPECT_EQ(nameColour(1), ToQColor(options.ObjInspNameColor.GetColor()));
}

TEST_F(PropInsp, TheOptionsThatDecideWhichRowsExistReachTheDesignersEditorsAndMakeTheRowsAnew) {
    // These two flags are globals outside the environment options, so the fixture's reset does not
    // cover them. The guard puts them back to true even when the test leaves early.
    const TFinally restore([] { GShowReadOnlyProps = GReferenceExpandable = true; });
    Services->SetSelection(ButtonSelection());
    auto& options = EnvironmentOptions();
    const int before = Services->ModifiedCount;
    options.ObjInspShowReadOnlyProps.Set(false);
    options.ObjInspReferenceExpandable.Set(false);
    Window->OptionsChanged();
    EXPECT_FALSE(GShowReadOnlyProps);
    EXPECT_FALSE(GReferenceExpandable);
    // Only a rise in the count is required, as proof that the rows were made anew, not a
    // particular number of calls.
    EXPECT_GT(Services->ModifiedCount, before);

    options.ObjInspShowReadOnlyProps.Set(true);
    Window->OptionsChanged();
    EXPECT_TRUE(GShowReadOnlyProps);
}

TEST_F(PropInsp, IntegralHeightShowsWholeRowsAndAtLeastThree) {
    ASSERT_FALSE(Window->IsDocked());
    const int row = Window->PropList().ItemHeight();
    // Overhead is the part of the window's height that the rows do not get.
    const int overhead = Window->height() - Window->PropList().viewport()->height();
    // With rows of 20 and an overhead of 60, a request for 80 would leave one row and is raised to
    // 120, which is three. A request for 205 leaves seven rows and a quarter and is cut to 200.
    EXPECT_EQ(Window->CalcFormHeightForListBox(overhead + row), overhead + 3 * row);
    EXPECT_EQ(Window->CalcFormHeightForListBox(overhead + 7 * row + row / 4), overhead + 7 * row);
    EnvironmentOptions().ObjInspIntegralHeight.Set(false);
    // With the option off the requested height comes back unchanged, even when it has room for one
    // row only.
    EXPECT_EQ(Window->CalcFormHeightForListBox(overhead + row), overhead + row);
}

}  // namespace
}  // namespace tavrin
