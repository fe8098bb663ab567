/*
 * Tests the editing of action managers and action bars on a fake form, whose components keep their
 * properties as text in Values. TActionManagerModel shows the form's actions as rows filtered by
 * category, and makes, deletes and moves them there; a bar's items are collection text kept by the
 * manager, which the bar's keys rewrite. ModelOfForm sets up the manager with a linked list, and
 * BarKeys adds a bar of three items. Which item has the keys is state outside both, read through
 * FocusedItem, so BarKeys installs its keeper before a test and removes it afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "caddow/ActnBarDesigner.h"
#include "caddow/ActnManModel.h"
#include "caddow/CustomizeActnEdit.h"
#include "caddow/NewStdActionDlg.h"
#include "base/Scope.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>

namespace caddow {
namespace {

using namespace testing;

/// Makes actions as the design library describes them.
class TActionForm : public fake::TDesigner {
public:
    using fake::TDesigner::TDesigner;
    ::Ref<IDesignComponent> CreateComponent(std::string_view className, const ::Ref<IDesignComponent>& parent,
                                            const std::optional<TRect>& rect) override {
        // The base hands back the design interface only, so the fake component behind it is looked
        // up by name to receive the properties of an action.
        auto made = fake::TDesigner::CreateComponent(className, parent, rect);
        Component(made->GetName())->Properties = ActionProperties();
        return made;
    }
    static std::vector<TPropertyDescription> ActionProperties() {
        return {fake::Prop("ActionList", TPropertyKind::Class, "TCustomActionList"),
                fake::Prop("Index", TPropertyKind::Integer, "Integer"),
                fake::Prop("Category", TPropertyKind::String, "string")};
    }
};

/// A form with an action manager, a linked action list and their actions, held as the design library would give
/// them: each action names its list and its place there.
class ModelOfForm : public Test {
protected:
    // The linked list is written twice, as the text of the whole collection and under the path of
    // its item's property, and the two must agree.
    ModelOfForm() {
        Manager->Values["LinkedActionLists"] = "<\n  item\n    ActionList = ActionList1\n  end>";
        Manager->Values["LinkedActionLists[0].ActionList"] = "ActionList1";
    }

    ::Ref<fake::TComponent> Action(const std::string& name, const std::string& list, int index,
                                   const std::string& category = {}) {
        auto action = Form->Add(name, "TAction", false);
        action->Properties = TActionForm::ActionProperties();
        action->Values["ActionList"] = list;
        // The index counts within the list named above, so an action of the manager and one of the
        // linked list may both have 0.
        action->Values["Index"] = std::to_string(index);
        action->Values["Category"] = category;
        return action;
    }

    // Asks the model for its rows at each call, so a test sees the order and filter as they are
    // after its last step.
    TStrings RowNames() {
        TStrings names;
        for (const auto& row : Model.Rows())
            names.push_back(row.Name);
        return names;
    }
    // The form is itself the first of its components, which is why the expected names begin with
    // Form1.
    TStrings FormNames() {
        TStrings names;
        for (const auto& component : Form->Components)
            names.push_back(component->Name);
        return names;
    }

    ::Ref<TActionForm> Form = New<TActionForm>("Form1", "TForm1");
    ::Ref<fake::TComponent> Manager = Form->Add("ActionManager1", "TActionManager", false);
    ::Ref<fake::TComponent> Linked = Form->Add("ActionList1", "TActionList", false);
    // Declared last because it is built from Form and Manager. It exists before the constructor's
    // body fills in LinkedActionLists and before a test adds actions, so it has to read the form
    // when asked and not when made.
    TActionManagerModel Model{Form, Manager};
};

TEST(CollectionText, CountsAndCutsTheTopItemsOnly) {
    const std::string text =
        "<\n  item\n    Caption = 'end of item'\n    Items = <\n      item\n      end>\n  end\n"
        "  item\n    Action = Open1\n  end>";
    // An empty collection is "<>"; the empty string is no collection at all and is refused by
    // Parse below.
    EXPECT_EQ(CollectionCount("<>"), 0);
    // Nested items and the word in a string are not counted.
    EXPECT_EQ(CollectionCount(ReplaceStr(text, "end of item", "item")), 2);
    const auto items = TCollectionItems::Parse(text);
    ASSERT_THAT(items.Items, SizeIs(2));
    EXPECT_EQ(TCollectionItems::ValueOf(items.Items[0], "Caption"), "end of item");
    EXPECT_EQ(TCollectionItems::ValueOf(items.Items[1], "Action"), "Open1");
    // A property that the item does not have reads as empty and raises no error.
    EXPECT_EQ(TCollectionItems::ValueOf(items.Items[0], "Action"), "");
    // Written back, the nested collection is still there.
    EXPECT_EQ(TCollectionItems::Parse(items.Text()).Items, items.Items);
    for (const char* bad : {"", "item end", "<\n  item\n", "<\n  item\n  Caption = 'open\n  end>"})
        EXPECT_THROW(TCollectionItems::Parse(bad), EConvertError) << bad;
    // Column 20 is just past the end of the line, where the closing quote is missed: four blanks,
    // "Caption = " up to column 14, the opening quote at 15 and the word up to 19.
    EXPECT_THAT([] { TCollectionItems::Parse("<\n  item\n    Caption = 'open\n  end>"); },
                testing::ThrowsMessage<EConvertError>("Invalid string constant in Caption on line 3, column 20"));
    // A caption is the text it stands for, whatever pieces it was written in.
    EXPECT_EQ(TCollectionItems::ValueOf("\n    Caption = 'It''s'#9'on' +\n      ' two lines'", "Caption"),
              "It's\ton two lines");
}

TEST_F(ModelOfForm, CategoriesAreTheNoneRowTheSortedNamesAndTheAllRowForMoreThanOneGroup) {
    // The first case has three groups, Edit, File and the actions without a category, so the row
    // for all is offered. In the second, File and file are one group, spelled as the manager's
    // action has it, and no such row is needed.
    const struct {
        std::vector<std::pair<std::string, std::string>> actions;  // list, category
        TStrings rows;
    } cases[] = {
        {{{"ActionManager1", "File"}, {"ActionManager1", "Edit"}, {"ActionList1", ""}},
         {"(No Category)", "Edit", "File", "(All Actions)"}},
        {{{"ActionManager1", "File"}, {"ActionList1", "file"}}, {"(No Category)", "File"}},
        {{{"ActionManager1", ""}}, {"(No Category)"}},
        {{}, {"(No Category)"}},
    };
    for (const auto& [actions, rows] : cases) {
        // Takes away only the actions of the case before; the manager and its linked list serve
        // all cases, and so does the model.
        std::erase_if(Form->Components, [](const auto& c) { return c->ClassName == "TAction"; });
        int index = 0;
        for (const auto& [list, category] : actions)
            Action("A" + std::to_string(index), list, index, category), ++index;
        EXPECT_EQ(Model.CategoryRows(), rows);
    }
}

TEST_F(ModelOfForm, TheFilterShowsTheManagersActionsInTheirOrderThenTheLinkedOnesAndFallsBackWhenItsCategoryGoes) {
    // Added ahead of Open1 but with the higher index, so the rows can only come out right if they
    // follow Index and not the order on the form.
    Action("Save1", "ActionManager1", 1, "File");
    Action("Open1", "ActionManager1", 0, "File");
    Action("Find1", "ActionList1", 0, "Search");
    Action("Loose1", "ActionManager1", 2);
    Model.ChooseCategoryRow("(All Actions)");
    EXPECT_THAT(RowNames(), ElementsAre("Open1", "Save1", "Loose1", "Find1"));
    Model.ChooseCategoryRow("file");
    EXPECT_THAT(RowNames(), ElementsAre("Open1", "Save1"));
    // Row 0 is the one for no category, so File is row 1 and Search would be row 2.
    EXPECT_EQ(Model.FilterRow(), 1);
    Model.ChooseCategoryRow("(No Category)");
    EXPECT_THAT(RowNames(), ElementsAre("Loose1"));
    Model.SetFilter(TCategoryKind::Category, "Gone");
    EXPECT_EQ(Model.FilterRow(), 0);
    EXPECT_EQ(Model.FilterKind(), TCategoryKind::None);
}

TEST_F(ModelOfForm, DeletingRowsOfALinkedListFreesOnlyThoseEvenWhenTheirNumberIsTheManagersOwn) {
    Action("Open1", "ActionManager1", 0);
    Action("Save1", "ActionManager1", 1);
    Action("Find1", "ActionList1", 0);
    Action("Next1", "ActionList1", 1);
    Action("Print1", "ActionList1", 2);
    // With everything shown, rows 0 and 1 are the manager's and rows 2 to 4 the linked list's.
    Model.SetFilter(TCategoryKind::All, {});
    // Two rows, as many as the manager has actions of its own, both of the linked list.
    const int next = Model.Delete({2, 3}, 2);
    EXPECT_THAT(FormNames(), ElementsAre("Form1", "ActionManager1", "ActionList1", "Open1", "Save1", "Print1"));
    // Print1 was row 4 and is row 2 now that two rows above it are gone; the result is a row
    // number after the delete.
    EXPECT_EQ(next, 2);
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("Print1"));
    EXPECT_GE(Form->ModifiedCount, 1);
}

TEST_F(ModelOfForm, AfterDeletingTheNextUnselectedRowBelowIsSelectedElseTheNearestAbove) {
    for (int i = 0; i < 5; ++i)
        Action("A" + std::to_string(i), "ActionManager1", i);
    Model.SetFilter(TCategoryKind::All, {});
    // A3 is the first row below the deleted ones and moves up from 3 to 1, which is the number
    // returned.
    EXPECT_EQ(Model.Delete({1, 2}, 1), 1);
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("A3"));
    EXPECT_EQ(Model.Delete({1, 2}, 2), 0);  // A3 and A4: the end of the list
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("A0"));
    // With no row left the result is -1 and the selection goes to the manager, so the designer
    // still has something selected.
    EXPECT_EQ(Model.Delete({0}, 0), -1);
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("ActionManager1"));
    EXPECT_THAT(RowNames(), IsEmpty());
}

TEST_F(ModelOfForm, InheritedActionsOrAManagerOfAnAncestorStopTheDeleteBeforeAnythingGoes) {
    Action("Open1", "ActionManager1", 0);
    Action("Save1", "ActionManager1", 1)->Inherited = true;
    Model.SetFilter(TCategoryKind::All, {});
    // Open1 could be deleted by itself, but all the rows are checked before the first is freed, so
    // one inherited action keeps both.
    EXPECT_THROW(Model.Delete({0, 1}, 0), EInvalidOperation);
    EXPECT_THAT(RowNames(), ElementsAre("Open1", "Save1"));
    // Now row 0 is refused as well, though that action is not inherited: an inherited manager has
    // its set of actions closed to both deleting and adding.
    Manager->Inherited = true;
    EXPECT_THROW(Model.Delete({0}, 0), EInvalidOperation);
    EXPECT_THROW(Model.NewAction(), EInvalidOperation);
    EXPECT_THAT(RowNames(), ElementsAre("Open1", "Save1"));
}

TEST_F(ModelOfForm, ANewActionJoinsTheManagerInTheFiltersCategory) {
    // No action is in File yet; the new one takes the name from the filter alone.
    Model.SetFilter(TCategoryKind::Category, "File");
    const auto made = Model.NewAction();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPropValue("ActionList"), "ActionManager1");
    EXPECT_EQ(made->GetPropValue("Category"), "File");
    EXPECT_THAT(Form->SelectedNames(), ElementsAre(made->GetName()));
    // The caption of the none row stands for an empty category and is not stored as text. The row
    // for all actions names no category, so it cannot be assigned.
    Model.SetCategory({made}, "(No Category)");
    EXPECT_EQ(made->GetPropValue("Category"), "");
    EXPECT_THROW(Model.SetCategory({made}, "(All Actions)"), EInvalidOperation);
}

TEST_F(ModelOfForm, StandardActionsComeByCategoryAndTheNoneCategoryGivesNone) {
    // TButton has no action category and is not offered. "edit" joins "Edit" and takes its
    // spelling, and inside a category the classes keep the order they came in.
    std::vector<TClassDescription> classes(4);
    classes[0] = {.Name = "TEditCut"};
    classes[0].ActionCategory = "Edit";
    classes[1] = {.Name = "TFileExit"};
    classes[1].ActionCategory = "File";
    classes[2] = {.Name = "TButton"};
    classes[3] = {.Name = "TEditCopy"};
    classes[3].ActionCategory = "edit";
    const auto offered = StandardActions(classes);
    EXPECT_THAT(offered, ElementsAre(TStandardAction{"TEditCut", "Edit"}, TStandardAction{"TEditCopy", "Edit"},
                                     TStandardAction{"TFileExit", "File"}));

    // Qt needs its application object before the first widget is made.
    NeedApplication();
    TNewStdActionDlg dialog(offered);
    ASSERT_EQ(dialog.Tree().topLevelItemCount(), 2);
    // Second entry under Edit, which is TEditCopy; one choice from each category shows that the
    // selection may span several.
    dialog.Tree().topLevelItem(0)->child(1)->setSelected(true);
    dialog.Tree().topLevelItem(1)->child(0)->setSelected(true);
    EXPECT_THAT(dialog.Chosen(),
                ElementsAre(TStandardAction{"TEditCopy", "Edit"}, TStandardAction{"TFileExit", "File"}));

    // Returns the last action made. The second one is given the caption of the none row and ends
    // up with an empty category.
    const auto last = Model.NewStandardActions({{"TEditCopy", "Edit"}, {"TFileExit", "(No Category)"}});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetClassName(), "TFileExit");
    EXPECT_EQ(last->GetPropValue("Category"), "");
    EXPECT_EQ(Form->Component("EditCopy1")->GetPropValue("Category"), "Edit");
}

TEST_F(ModelOfForm, MovingKeepsEachListsOrderAndStopsAtItsEnds) {
    for (int i = 0; i < 4; ++i)
        Action("A" + std::to_string(i), "ActionManager1", i);
    Action("L0", "ActionList1", 0);
    Action("L1", "ActionList1", 1);
    Model.SetFilter(TCategoryKind::All, {});
    // Row numbers run over both lists, but a move stays inside one: A2 and A3 pass A1 together and
    // keep their order, and L1 passes L0 without reaching the manager's actions.
    Model.MoveUp({2, 3, 5});  // A2, A3 and L1
    EXPECT_THAT(RowNames(), ElementsAre("A0", "A2", "A3", "A1", "L1", "L0"));
    Model.MoveUp({0, 1});  // A0 is first already: A2 stays behind it
    EXPECT_THAT(RowNames(), ElementsAre("A0", "A2", "A3", "A1", "L1", "L0"));
    // Row 1 is A2 by now, and it changes places with A3 below it.
    Model.MoveDown({1});
    EXPECT_THAT(RowNames(), ElementsAre("A0", "A3", "A2", "A1", "L1", "L0"));
    Model.MoveDown({0, 1, 2, 3, 4, 5});  // everything: nothing moves
    EXPECT_THAT(RowNames(), ElementsAre("A0", "A3", "A2", "A1", "L1", "L0"));
}

/// An action tool bar with three items; the keys act on the item that has them.
class BarKeys : public ModelOfForm {
protected:
    // The bar and the manager name each other: the bar through ActionManager, the manager through
    // the first item of ActionBars. The bar's items are stored with the manager, under the path of
    // that item.
    BarKeys() {
        Bar = Form->Add("ActionToolBar1", "TActionToolBar");
        Bar->Values["ActionManager"] = "ActionManager1";
        Manager->Values["ActionBars"] = "<\n  item\n  end>";
        Manager->Values["ActionBars[0].ActionBar"] = "ActionToolBar1";
        Manager->Values["ActionBars[0].Items"] =
            "<\n  item\n    Action = Open1\n  end\n  item\n    Action = Save1\n  end\n  item\n    Action = Exit1\n  "
            "end>";
        // The IDE installs the action-bar designer, which keeps the item with the keys, as the package loads.
        InstallActionBarDesigner();
    }
    // Runs while Form is still alive, as members go only after this body, so the item with the
    // keys does not outlast the form it belongs to.
    ~BarKeys() override { UninstallActionBarDesigner(); }

    // Sends one key press to the bar and tells whether the editor took it; false leaves the key to
    // whoever sent it.
    bool Key(TKey key, TShiftState shift = {}) {
        return Editor.IsSelectionMessage(Bar, {.Kind = TSelectionMessage::TKind::KeyDown, .Key = key, .Shift = shift});
    }
    // Reads the items afresh from the form. One without a caption of its own is listed by its
    // action's name, and one with neither as an empty string.
    TStrings Items() { return TBarItems(Form, Bar).Captions(); }

    ::Ref<fake::TComponent> Bar;
    TActionBarSelectionEditor Editor{Form};
};

TEST_F(BarKeys, RightGivesTheFirstItemTheKeysAndCtrlRightMovesItAlong) {
    // While no item has the keys, Shift+Right is not taken; the plain arrow is what enters the
    // bar.
    EXPECT_FALSE(Key(vkRight, TShift::Shift));
    EXPECT_TRUE(Key(vkRight));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_TRUE(Key(vkRight, TShift::Ctrl));
    EXPECT_THAT(Items(), ElementsAre("Save1", "Open1", "Exit1"));
    // The keys go along with the moved item, so pressing again carries Open1 on to the end.
    EXPECT_EQ(FocusedItem()->Index, 1);
    EXPECT_TRUE(Key(vkRight, TShiftState(TShift::Ctrl) | TShift::Shift));
    EXPECT_THAT(Items(), ElementsAre("Save1", "Exit1", "Open1"));
    // At the end Ctrl+Right changes nothing but counts as handled.
    EXPECT_TRUE(Key(vkRight, TShift::Ctrl));
    EXPECT_THAT(Items(), ElementsAre("Save1", "Exit1", "Open1"));
    EXPECT_GE(Form->ModifiedCount, 2);
}

TEST_F(BarKeys, ArrowsWrapTabStopsAtTheEndsAndEscapeGivesTheKeysBack) {
    // With no item chosen yet, Left enters at the far end, just as Right enters at the first item.
    EXPECT_TRUE(Key(vkLeft));
    EXPECT_EQ(FocusedItem()->Index, 2);
    EXPECT_TRUE(Key(vkRight));
    EXPECT_EQ(FocusedItem()->Index, 0);
    EXPECT_TRUE(Key(vkTab));
    EXPECT_TRUE(Key(vkTab, TShift::Shift));
    // The Tab before went on to item 1 and the first Shift+Tab came back to 0. There is nothing
    // before it, and unlike the arrows Tab does not wrap, so the key is passed on.
    EXPECT_FALSE(Key(vkTab, TShift::Shift));
    EXPECT_FALSE(Key(vkRight, TShift::Alt));
    EXPECT_TRUE(Key(vkEnd));
    EXPECT_EQ(FocusedItem()->Index, 2);
    EXPECT_FALSE(Key(vkTab));
    EXPECT_TRUE(Key(vkEscape));
    // An index of -1 means that no item has the keys.
    EXPECT_EQ(FocusedItem()->Index, -1);
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("ActionToolBar1"));
}

TEST_F(BarKeys, InsertAddsAnEmptyItemBeforeAndDeleteOnTheLastItemLeavesTheBarEmpty) {
    EXPECT_TRUE(Key(vkRight));
    // The second press reaches Save1, so the empty item goes in at index 1, takes the keys and
    // pushes Save1 to 2.
    EXPECT_TRUE(Key(vkRight));
    EXPECT_TRUE(Key(vkInsert));
    EXPECT_THAT(Items(), ElementsAre("Open1", "", "Save1", "Exit1"));
    EXPECT_EQ(FocusedItem()->Index, 1);
    // Four items are left and each press must be handled, so after every delete but the last
    // another item has to take the keys, also when the deleted one was at the end.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Key(vkDelete));
    EXPECT_THAT(Items(), IsEmpty());
    EXPECT_EQ(FocusedItem()->Index, -1);
    EXPECT_FALSE(Key(vkRight));
}

/// The IDE with only an Object Inspector, which keeps what it was handed.
struct TInspector : INTAPropInspServices {
    void SelectObjects(const TPersistentList& objects) override { Shown = objects; }
    // True only for exactly the list handed over last, so a caller can tell whether its own
    // objects are still the ones on show.
    bool ObjectsSelected(const TPersistentList& objects) override { return Shown == objects; }
    TPersistentList Shown;
};
// The inspector is found through QueryDelegates alone, as GetService has nothing to give.
struct TIDE : IQuorvelIDEServices {
    ::Ref<TObject> GetService(TInterfaceId) override { return {}; }
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Inspector); }
    ::Ref<TInspector> Inspector = New<TInspector>();
};

TEST_F(BarKeys, TheItemWithTheKeysShowsInTheObjectInspectorUntilTheyGoBackToTheBar) {
    const auto ide = New<TIDE>();
    QuorvelIDEServices = ide;
    // The services are a global that later tests would see as well; this clears it before ide
    // itself is released.
    TFinally restore([] { QuorvelIDEServices = nullptr; });
    // Gives the path of the object on show, or an empty string unless there is exactly one.
    const auto shown = [&] {
        return ide->Inspector->Shown.size() == 1 ? ide->Inspector->Shown.front()->GetNamePath() : std::string();
    };
    EXPECT_TRUE(Key(vkLeft));
    EXPECT_EQ(shown(), "ActionManager1.ActionBars[0].Items[2]");
    EXPECT_TRUE(Key(vkRight));
    EXPECT_EQ(shown(), "ActionManager1.ActionBars[0].Items[0]");
    EXPECT_TRUE(Key(vkRight, TShift::Ctrl));
    EXPECT_EQ(shown(), "ActionManager1.ActionBars[0].Items[1]");
    // There the item's values are set, and reach the form file; what cannot be stored changes nothing.
    const auto item = ide->Inspector->Shown.front();
    EXPECT_EQ(item->GetPropValue("Action"), "Open1");
    // The stored text says nothing of Visible: a value left out reads as its default.
    EXPECT_EQ(item->GetPropValue("Visible"), "True");
    item->SetPropValue("Caption", "It's &open");
    item->SetPropValue("Visible", "false");
    // Three refusals: a word that is no Boolean, an action that the form does not have, and a
    // property that cannot be set here. The comparison of the whole text below shows that none of
    // them left a trace.
    EXPECT_THROW(item->SetPropValue("Visible", "maybe"), EConvertError);
    EXPECT_THROW(item->SetPropValue("Action", "Nothing1"), EConvertError);
    EXPECT_THROW(item->SetPropValue("Width", "3"), Exception);
    EXPECT_EQ(Manager->Values["ActionBars[0].Items"],
              "<\n  item\n    Action = Save1\n  end\n  item\n    Action = Open1\n    Caption = 'It''s &open'\n    "
              "Visible = False\n  end\n  item\n    Action = Exit1\n  end>");
    EXPECT_EQ(item->GetPropValue("Caption"), "It's &open");
    // Setting the default again removes the line from the text instead of writing Visible = True.
    item->SetPropValue("Visible", "True");
    EXPECT_EQ(item->GetPropValue("Visible"), "True");
    EXPECT_THAT(Manager->Values["ActionBars[0].Items"], Not(HasSubstr("Visible")));
    // Escape gives the bar back to the designer, and so the inspector.
    Form->Selection = {};
    // The selection was emptied beforehand, so the bar can be in it only through this key.
    EXPECT_TRUE(Key(vkEscape));
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("ActionToolBar1"));
}

TEST_F(BarKeys, AClickOnAShownItemGivesItTheKeysAndOneBesideTheItemsGivesThemBack) {
    NeedApplication();
    // The second item is hidden: the bar shows controls for the first and the third only.
    Manager->Values["ActionBars[0].Items"] =
        "<\n  item\n    Action = Open1\n  end\n  item\n    Action = Save1\n    Visible = False\n  end\n  item\n    "
        "Action = Exit1\n  end>";
    QWidget widget;
    widget.setGeometry(0, 0, 200, 26);
    // The controls cover 2 to 37 and 40 to 75 across, and the parent widget owns them.
    for (int left : {2, 40}) {
        auto* control = new QWidget(&widget);
        control->setGeometry(left, 2, 36, 22);
    }
    Bar->Widget = &widget;
    TActionBarSelectionEditor editor(Form);
    // The point at 50 is on the second control. Controls match the visible items in turn, so it
    // stands for the third item, index 2, and not for the hidden one at 1.
    EXPECT_TRUE(editor.IsSelectionClick(Bar, 50, 10));
    EXPECT_TRUE(FocusedItem()->Holds(Form.Get(), "ActionToolBar1"));
    EXPECT_EQ(FocusedItem()->Index, 2);
    EXPECT_TRUE(editor.IsSelectionClick(Bar, 10, 10));
    EXPECT_EQ(FocusedItem()->Index, 0);
    Form->Selection = {};
    // At 150 the click is still on the bar, which is 200 wide, but on no control. It is not taken,
    // yet it does take the keys from the item and selects the bar.
    EXPECT_FALSE(editor.IsSelectionClick(Bar, 150, 10));
    EXPECT_EQ(FocusedItem()->Index, -1);
    EXPECT_THAT(Form->SelectedNames(), ElementsAre("ActionToolBar1"));
    // The widget ends with this test body while Bar lives on in the fixture, so the pointer is
    // cleared first.
    Bar->Widget = nullptr;
}

TEST_F(BarKeys, ABarOfNoManagerTakesNoKeys) {
    // The manager still lists the bar; the empty name on the bar's side is enough to leave it
    // without items to edit.
    Bar->Values["ActionManager"] = "";
    EXPECT_FALSE(Key(vkRight));
}

TEST_F(ModelOfForm, TheEditorListsByCategoryAndItsCommandsGoThroughTheDesigner) {
    NeedApplication();
    Action("Open1", "ActionManager1", 0, "File");
    Action("Loose1", "ActionManager1", 1);
    auto* editor = ShowActionManagerDesigner(Form, Manager);
    ASSERT_TRUE(editor);
    // A manager has one editor at a time: asking again gives back the one already open.
    EXPECT_EQ(ShowActionManagerDesigner(Form, Manager), editor);
    auto* categories = editor->findChild<QListWidget*>("CatList");
    auto* actions = editor->findChild<QListWidget*>("ActionsList");
    ASSERT_TRUE(categories && actions);
    // The rows are no category, File and all actions; the editor opens on the first, where only
    // Loose1 belongs.
    EXPECT_EQ(categories->count(), 3);
    EXPECT_EQ(actions->count(), 1);  // the actions without a category
    categories->setCurrentRow(1);
    ASSERT_EQ(actions->count(), 1);
    EXPECT_EQ(actions->item(0)->text().toStdString(), "Open1");
    editor->findChild<QAction*>("NewAction")->trigger();
    // This model is not the editor's own, so finding Action1 through it shows that the command
    // changed the form and not just the editor's list.
    Model.SetFilter(TCategoryKind::Category, "File");
    EXPECT_THAT(RowNames(), ElementsAre("Open1", "Action1"));
    EXPECT_EQ(actions->count(), 2);
    // A deleted editor must also leave the list of open ones, or a later request for this manager
    // could be answered with a dangling pointer.
    delete editor;
    EXPECT_THAT(OpenActionManagerEditors(), IsEmpty());
}

}  // namespace
}  // namespace caddow
