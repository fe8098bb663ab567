/*
 * Tests the selection that the form designer hands to the property inspector: its rows on two
 * pages, its instance list, category filter, hot commands and saved state. A test sends design
 * notifications as a designer would and then reads the inspector's current selection through its
 * interfaces. Page 0 holds the properties and page 1 the events. Rows are built when the selection
 * changes, so property editors and property values are put in place before the selecting call.
 */
#include <QAction>
#include <QMenu>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "pellam/packages/designer/DesignerPropSelection.h"
#include "plugin-api/DesignEditors.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/DesignRegistries.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

using namespace pellam;
using testing::ElementsAre;

namespace {

/// A designer whose local menu has two commands, a separator and a submenu.
class TMenuDesigner : public fake::TDesigner {
public:
    // Gives one entry for each case of the hot commands: an enabled command that logs its click, a
    // separator, a disabled command and a submenu. The ampersands mark access keys in Qt and must
    // not reach the command captions.
    void FillLocalMenu(QMenu& menu) override {
        menu.addAction("&Edit Items...", [this] { Log.push_back("edit items"); });
        menu.addSeparator();
        menu.addAction("Add &Tab")->setEnabled(false);
        menu.addMenu("Position")->addAction("Align");
    }
};

struct DesignerPropSelection : testing::Test {
    DesignerPropSelection() {
        NeedApplication();
        tavrin::InitIDEServices();
        tavrin::InitPropInspServices();
        InitDesignerPropSelection();
        // Row indexes used in the tests count on this order: by name, OnClick, OnEnter and
        // PopupMenu are rows 0, 1 and 2 of the Events page.
        tavrin::StoreArrangeMode(TInspArrangeMode::ByName);
        Form = Designer->Add("Form1", fake::ControlClass("TForm1"));
        Button1 = Designer->Add("Button1", fake::ControlClass("TButton"));
        Button2 = Designer->Add("Button2", fake::ControlClass("TButton"));
        // The unnamed timer is there for the instance list, which leaves it out, and for the
        // captions of a component without a name.
        Designer->Add("", fake::ControlClass("TTimer"));
    }
    ~DesignerPropSelection() override {
        // The category list is reached through a global function and not owned by the fixture, so
        // a category that one test hides is shown again before the next.
        PropertyCategoryList().ChangeVisibility(TVisibilityChange::ViewAll);
        DoneDesignerPropSelection();
        tavrin::DonePropInspServices();
    }

    // Tells the registered listeners only and does not itself write Designer->Selection. A test
    // can therefore read there what the inspector has picked.
    void Select(TDesignSelection selection) {
        for (const auto& notification : DesignNotifications())
            notification->SelectionChanged(Designer, selection);
    }
    Ref<IOTAPropInspSelection> Current() { return tavrin::PropInspServices()->GetSelection(); }
    // Names of the rows on the current page, in their order. With nothing selected Current is
    // null, the loop does not run and the list is empty.
    TStrings Rows() {
        TStrings rows;
        const auto selection = Current();
        for (int index = 0; selection && index < selection->GetCount(); ++index)
            rows.push_back(selection->GetItem(index)->GetName());
        return rows;
    }
    // Uses the designer's selection object directly, so it works even while the inspector shows
    // nothing. The pellam qualifier is needed because the fixture's own name hides the function.
    static void SetPage(int index) { Supports<IOTAPropInspPages>(pellam::DesignerPropSelection())->SetPageIndex(index); }

    TScopedUserSettings Settings;
    Ref<TMenuDesigner> Designer = New<TMenuDesigner>();
    Ref<fake::TComponent> Form, Button1, Button2;
};

TEST_F(DesignerPropSelection, ADesignersSelectionBecomesTheInspectorsWithTwoPages) {
    Select({Button1});
    ASSERT_EQ(Current(), pellam::DesignerPropSelection());
    EXPECT_FALSE(tavrin::PropInspServices()->ObjectsSelected({Button1}));
    EXPECT_EQ(std::ranges::count(Rows(), "OnClick"), 0);
    EXPECT_EQ(std::ranges::count(Rows(), "Caption"), 1);
    const auto pages = Supports<IOTAPropInspPages>(Current());
    ASSERT_EQ(pages->GetCount(), 2);
    EXPECT_EQ(pages->GetItem(1), "Events");

    SetPage(1);
    // By name, references among the events.
    EXPECT_THAT(Rows(), ElementsAre("OnClick", "OnEnter", "PopupMenu"));
    tavrin::EnvironmentOptions().ObjInspReferenceOnEvents.Set(false);
    // Two buttons instead of one make this a new selection, so the rows are built again with the
    // changed option; selecting Button1 once more would keep the old rows. PopupMenu, a reference,
    // is now missing among the events.
    Select({Button1, Button2});
    EXPECT_THAT(Rows(), ElementsAre("OnClick", "OnEnter"));
    tavrin::EnvironmentOptions().ObjInspReferenceOnEvents.Set(true);
    SetPage(0);
}

TEST_F(DesignerPropSelection, TheInstanceListNamesTheRootsObjectsAndPicksOne) {
    Select({Button2});
    const auto instances = Supports<IOTAPropInspInstanceList>(Current());
    ASSERT_TRUE(instances);
    // Form1, Button1 and Button2 have the indexes 0, 1 and 2; the unnamed timer is not counted.
    ASSERT_EQ(instances->GetCount(), 3);
    EXPECT_EQ(instances->GetName(0), "Form1");
    EXPECT_EQ(instances->GetClassName(2), "TButton");
    EXPECT_EQ(instances->GetItemIndex(), 2);
    EXPECT_EQ(instances->GetDropDownHint(), "Button2: TButton");
    EXPECT_EQ(instances->GetActiveName(), "Button2");
    EXPECT_EQ(instances->GetActiveValue(), "TButton");

    // A pick in the list is passed on to the designer.
    instances->SetItemIndex(1);
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(Button1)));

    Select({Form, Button1, Button2});
    EXPECT_EQ(instances->GetActiveName(), "3 items selected");
    EXPECT_EQ(instances->GetActiveValue(), "");
    EXPECT_EQ(instances->GetDropDownHint(), "");
    // The timer has no name.
    Select({Designer->Components.back()});
    // A component without a name is told by its place below the form: Button1 is 0, Button2 is 1
    // and the timer 2. The form is not counted here, unlike in the instance list, where Button2
    // has index 2.
    EXPECT_EQ(instances->GetDropDownHint(), "Components[2]: TTimer");
    EXPECT_EQ(instances->GetActiveName(), "<Unnamed>");
    Select({});
    EXPECT_EQ(instances->GetActiveName(), "(nothing selected)");
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(DesignerPropSelection, TheStatusSaysHowManyPropertiesTheFilterHides) {
    Select({Button1});
    EXPECT_EQ(Current()->GetStatusText(), "All shown");
    Select({Button1, Button2});
    EXPECT_EQ(Current()->GetStatusText(), "");

    const auto filter = Current()->GetCategories();
    // Stays -1 when no category has the name, which the assertion stops before it is used as an
    // index.
    int layout = -1;
    for (int index = 0; index < filter->GetCount(); ++index)
        if (filter->GetName(index) == "Layout")
            layout = index;
    ASSERT_GE(layout, 0);
    // Switches the category off. A property is hidden only when none of its categories is shown,
    // so Width stays, Anchors goes and the status counts one.
    filter->SetItem(layout, "0");
    // Align, Anchors, Height, Left and Width are Layout, but also in shown categories, except Anchors.
    EXPECT_EQ(Current()->GetStatusText(), "1 hidden");
    EXPECT_EQ(std::ranges::count(Rows(), "Anchors"), 0);
    EXPECT_EQ(std::ranges::count(Rows(), "Width"), 1);
}

TEST_F(DesignerPropSelection, CategoryRowsStandInAlphabeticalOrder) {
    tavrin::StoreArrangeMode(TInspArrangeMode::ByCategory);
    // Sent after the mode is stored, so that a listener reads the new mode and not the fixture's
    // order by name.
    tavrin::EnvironmentOptions().EvObjInspOptionsChanged.Send();
    Select({Button1, Button2});
    const TStrings rows = Rows();
    EXPECT_TRUE(std::ranges::is_sorted(rows, TLessText())) << Join(rows, ",");
    EXPECT_EQ(rows.front(), "Action");
    EXPECT_TRUE(Current()->GetExpandAll());
    // Naming the open categories ends the state in which all of them are open.
    Current()->SetExpandedItems("Layout");
    EXPECT_FALSE(Current()->GetExpandAll());
}

TEST_F(DesignerPropSelection, SelectingTheSameComponentAgainDoesNotRebuild) {
    Select({Button1});
    const auto row = Current()->GetItem(0);
    Select({Button1});
    // Getting the very same row object, and not just one of the same name, shows that nothing was
    // rebuilt.
    EXPECT_EQ(Current()->GetItem(0), row);
    Select({Button2});
    EXPECT_FALSE(Current()->GetItem(0) == row);
}

TEST_F(DesignerPropSelection, ExpandingAReferenceOnTheEventsPageListsItsEvents) {
    auto popup = fake::ControlClass("TPopupMenu");
    popup.Ancestors = {"TComponent"};
    Designer->Add("PopupMenu1", popup);
    // The reference has to name a component that the designer holds, or there would be no events
    // to list below it.
    Button1->SetPropValue("PopupMenu", "PopupMenu1");
    Select({Button1});
    SetPage(1);
    const auto selection = Current();
    const auto reference = selection->GetItem(2);
    ASSERT_EQ(reference->GetName(), "PopupMenu");
    // Sub-items are read through a cursor: this call picks the row for which GetSubItemCount and
    // GetSubItem then answer. The names listed are the popup's own, though they look like the
    // button's, as both classes come from ControlClass.
    selection->SetCurrentSubItem(reference);
    TStrings children;
    for (int index = 0; index < selection->GetSubItemCount(); ++index)
        children.push_back(selection->GetSubItem(index)->GetName());
    EXPECT_THAT(children, ElementsAre("OnClick", "OnEnter", "PopupMenu"));
    SetPage(0);
}

/// A set opens on its elements, its own and a part's (Font.Style), on the Properties page; the Events page has none.
TEST_F(DesignerPropSelection, ASetsElementsAreItsRowsOnThePropertiesPageOnly) {
    Select({Button1});
    const auto selection = Current();
    // Finds a row by name on the current page, or gives a null reference, which the assertions
    // catch before it is used.
    auto row = [&](std::string_view name) {
        for (int index = 0; index < selection->GetCount(); ++index)
            if (selection->GetItem(index)->GetName() == name)
                return selection->GetItem(index);
        return Ref<IProperty>();
    };
    auto children = [&](const Ref<IProperty>& item) {
        selection->SetCurrentSubItem(item);
        TStrings names;
        for (int index = 0; index < selection->GetSubItemCount(); ++index)
            names.push_back(selection->GetSubItem(index)->GetName());
        return names;
    };
    ASSERT_TRUE(row("Anchors"));
    EXPECT_THAT(children(row("Anchors")), ElementsAre("akLeft", "akTop", "akRight", "akBottom"));
    ASSERT_TRUE(row("Font"));
    Ref<IProperty> style;
    for (const auto& part : row("Font")->GetProperties())
        if (part->GetName() == "Style")
            style = part;
    ASSERT_TRUE(style);
    EXPECT_THAT(children(style), ElementsAre("fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"));

    // An element is of its set's kind; a row that says no kind of its own is no property of either page.
    struct TNoKind : IProperty {
        std::string GetName() override { return "Plain"; }
        TPropertyAttributes GetAttributes() override { return {}; }
    };
    const auto element = style->GetProperties().front();
    const auto plain = New<TNoKind>();
    EXPECT_TRUE(TPropInspPropertiesMode().ValidProp(*element));
    EXPECT_FALSE(TPropInspEventsMode().ValidProp(*element));
    EXPECT_FALSE(TPropInspPropertiesMode().ValidProp(*plain));
    EXPECT_FALSE(TPropInspEventsMode().ValidProp(*plain));
}

TEST_F(DesignerPropSelection, EachPageKeepsItsRowAndTheDesktopKeepsThem) {
    Select({Button1});
    Current()->SetActiveItem("Caption");
    SetPage(1);
    Current()->SetActiveItem("OnClick");
    // Going back must bring Caption and not OnClick, which shows that the active row belongs to
    // the page.
    SetPage(0);
    EXPECT_EQ(Current()->GetActiveItem(), "Caption");

    TMemIniFile desktop;
    const auto state = Supports<IPropInspSaveState>(Current());
    state->SaveWindowState(desktop, false);
    // The active rows are joined by a comma in page order: Caption of page 0, then OnClick of page
    // 1.
    EXPECT_EQ(desktop.ReadString(PropInspDesignerSelectionSection, "SelectedItem"), "Caption,OnClick");
    EXPECT_EQ(desktop.ReadString(PropInspDesignerSelectionSection, "ArrangeBy"), "Name");

    // A single name without a comma sets the first page only: Width replaces Caption there, while
    // the Events page keeps OnClick.
    desktop.WriteString(PropInspDesignerSelectionSection, "SelectedItem", "Width");
    state->LoadWindowState(desktop);
    EXPECT_EQ(Current()->GetActiveItem(), "Width");
    SetPage(1);
    EXPECT_EQ(Current()->GetActiveItem(), "OnClick");
    SetPage(0);
}

TEST_F(DesignerPropSelection, HotCommandsAreTheLocalMenusPlainItems) {
    Select({Button1});
    const auto commands = Supports<IOTAPropInspHotCommands>(Current());
    ASSERT_TRUE(Current()->GetShowHotCommands());
    // Two of the four menu entries remain, as the separator and the submenu drop out. The disabled
    // Add Tab is still listed, so a caller has to ask CommandEnabled.
    EXPECT_THAT(commands->GetCommands(), ElementsAre("Edit Items...", "Add Tab"));
    EXPECT_TRUE(commands->CommandEnabled(0));
    EXPECT_FALSE(commands->CommandEnabled(1));
    // Indexes count the listed commands and not the menu's entries: Add Tab is 1 here, but third
    // in the menu when counted with the separator.
    commands->CommandClicked(0);
    EXPECT_THAT(Designer->Log, ElementsAre("edit items"));
}

TEST_F(DesignerPropSelection, AClosedDesignerLeavesNothingSelected) {
    Select({Button1});
    for (const auto& notification : DesignNotifications())
        notification->DesignerClosed(Designer, false);
    // The selection object itself lives on after the designer closes, so its rows are checked as
    // well as the inspector.
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(pellam::DesignerPropSelection()->GetCount(), 0);
}

/// A selected component that the designer deletes leaves the selection at once, rows and all, so that the refresh that
/// follows reads only what is still there.
TEST_F(DesignerPropSelection, ADeletedSelectedComponentTakesItsRowsAlong) {
    Select({Button1, Button2});
    // Holding the old row keeps it alive, so a new row cannot get the same address by chance and
    // the pointers can be compared below.
    const auto first = Current()->GetItem(0);
    for (const auto& notification : DesignNotifications())
        notification->ItemDeleted(Designer, Button1);
    const auto instances = Supports<IOTAPropInspInstanceList>(Current());
    ASSERT_TRUE(instances);
    EXPECT_EQ(instances->GetActiveName(), "Button2");
    EXPECT_NE(Current()->GetItem(0).Get(), first.Get());

    for (const auto& notification : DesignNotifications())
        notification->ItemDeleted(Designer, Button2);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(pellam::DesignerPropSelection()->GetCount(), 0);
}

TEST_F(DesignerPropSelection, AnotherFormClosingOrLosingAComponentLeavesTheRowsOfTheSelectedOne) {
    Select({Button1});
    const TStrings rows = Rows();
    ASSERT_FALSE(rows.empty());
    // A second designer that never had the selection; what it reports must not clear that of the
    // first.
    const auto other = New<TMenuDesigner>();
    for (const auto& notification : DesignNotifications())
        notification->DesignerClosed(other, false);
    EXPECT_EQ(Current(), pellam::DesignerPropSelection());
    EXPECT_EQ(Rows(), rows);
    // A component of another form that goes takes the rows that showed it below a reference along.
    const auto first = Current()->GetItem(0);
    for (const auto& notification : DesignNotifications())
        notification->ItemDeleted(other, Button2);
    // Same names but new row objects: the rows were built again while the selection stayed.
    EXPECT_EQ(Rows(), rows);
    EXPECT_NE(Current()->GetItem(0).Get(), first.Get());

    // Nor does it take the inspector back from what another tool put there.
    tavrin::PropInspServices()->SelectObjects({Button2});
    for (const auto& notification : DesignNotifications())
        notification->DesignerClosed(other, false);
    EXPECT_TRUE(tavrin::PropInspServices()->ObjectsSelected({Button2}));
}

/// With a design package's registrations, as the package cache makes them.
struct DesignerPropSelectionOfPackages : DesignerPropSelection, fake::TDesignPackageFixture {};

TEST_F(DesignerPropSelectionOfPackages, APackagesRowOfNoKindOfItsOwnShowsOnThePageOfItsProperty) {
    // As a package built on the plug-in interface alone writes one.
    struct TPlainRow : IProperty {
        explicit TPlainRow(std::string name) : Name(std::move(name)) {}
        std::string GetName() override { return Name; }
        TPropertyAttributes GetAttributes() override { return TPropertyAttribute::ValueList; }
        std::optional<std::string> GetEditValue() override { return "from the package"; }
        TStrings GetValues() override { return {"Low", "High"}; }
        std::string Name;
    };
    // A row that opens on rows of its own, which say no kind either.
    struct TOpeningRow : TPlainRow {
        using TPlainRow::TPlainRow;
        // Takes the place of the base's ValueList attribute, while the value and the list of
        // values are still inherited and checked below.
        TPropertyAttributes GetAttributes() override { return TPropertyAttribute::SubProperties; }
        // Makes new rows at each call, so two calls do not give the same objects.
        TIPropertyArray GetProperties() override {
            return {New<TPlainRow>(Name + ".Low"), New<TPlainRow>(Name + ".High")};
        }
    };
    // This editor is registered for a type alone, the next for a type and a property name, so that
    // OnEnter keeps its usual row. Both have to be in place before Select makes the rows.
    RegisterPropertyEditor("TCaption", "", "", [](const TPropertyEditorSite& site) -> Ref<IProperty> {
        return New<TOpeningRow>(site.Description.Name);
    });
    RegisterPropertyEditor("TNotifyEvent", "", "OnClick", [](const TPropertyEditorSite& site) -> Ref<IProperty> {
        return New<TOpeningRow>(site.Description.Name);
    });
    Select({Button1});
    const struct {
        const char* Name;
        int Page, OtherPage;
    } cases[] = {{"Caption", 0, 1}, {"OnClick", 1, 0}};
    // Caption must be on page 0 and missing from page 1, OnClick the other way round.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        SetPage(each.Page);
        const auto selection = Current();
        Ref<IProperty> row;
        for (int index = 0; index < selection->GetCount(); ++index)
            if (selection->GetItem(index)->GetName() == each.Name)
                row = selection->GetItem(index);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetValue(), "from the package");
        EXPECT_THAT(row->GetValues(), ElementsAre("Low", "High"));
        // The row on the page can still be asked for the package's own type, so it is not just a
        // copy of the values.
        EXPECT_TRUE(Supports<TPlainRow>(row));
        // Its own rows are on its page below it, the package's still.
        selection->SetCurrentSubItem(row);
        TStrings children;
        for (int index = 0; index < selection->GetSubItemCount(); ++index) {
            children.push_back(selection->GetSubItem(index)->GetName());
            EXPECT_EQ(selection->GetSubItem(index)->GetValue(), "from the package");
        }
        EXPECT_THAT(children, ElementsAre(std::string(each.Name) + ".Low", std::string(each.Name) + ".High"));
        // Clears the cursor before the page changes, so that it does not stay on a row of the page
        // being left.
        selection->SetCurrentSubItem(nullptr);
        SetPage(each.OtherPage);
        EXPECT_EQ(std::ranges::count(Rows(), each.Name), 0);
    }
}

}  // namespace
