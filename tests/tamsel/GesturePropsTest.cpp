/*
 * Tests the inspector's rows for the gestures of a control's Touch property, and what ticking a
 * gesture or choosing its action writes back. The property filter adds a Gestures row, whose
 * children Custom and Standard hold a row for each gesture. These rows work on the fake designer:
 * its selection says which control is edited, the components' Values hold the stored text, and
 * ModifiedCount shows that a change was reported. The button needs a gesture manager before the
 * row has children, so tests of single gestures assign it first. The last test is about the units
 * that chosen gestures need.
 */
#include <QListWidget>
#include <QRect>
#include <QTest>

#include "design-runtime/DesignLibrary.h"
#include "tamsel/GestureProps.h"
#include "tamsel/GestureSelectionEditor.h"
#include "ui/QtText.h"
#include "tests/support/DesignFakes.h"
#include "tests/tamsel/Fixture.h"

namespace tamsel {
namespace {

using testing::HasSubstr;

/// A designer whose new components take any property, as the form's real ones of a described class do.
struct TFormDesigner : fake::TDesigner {
    using fake::TDesigner::TDesigner;
    Ref<IDesignComponent> CreateComponent(std::string_view className, const Ref<IDesignComponent>& parent,
                                          const std::optional<TRect>& rect) override {
        // The base class makes and records the component first; what comes after just sets how
        // strict it is. An object that is no fake component passes through untouched.
        auto made = fake::TDesigner::CreateComponent(className, parent, rect);
        if (const auto component = Supports<fake::TComponent>(made))
            component->Strict = StrictCreated;
        return made;
    }
    // Applies to components created after it is set. When true, a new action refuses its
    // ActionList, which lets a test make the creation fail halfway.
    bool StrictCreated = false;
};

/// A form with a gesture manager of one recorded gesture, a button and an action.
class GestureRows : public GestureEditors {
protected:
    void SetUp() override {
        // This override replaces the base's SetUp, so the gesture library is installed just
        // because it is called here.
        GestureEditors::SetUp();
        Manager->Values["Gestures"] = "<\n  item\n    GestureID = -1\n    Name = 'Swipe'\n    Path = '0,0 50,10 100,0'\n  end>";
        // An empty manager name and "<>", the empty collection, are where the button starts. A
        // test that needs gestures fills in the manager's name.
        Button->Values["Touch.GestureManager"] = "";
        Button->Values["Touch.Gestures"] = "<>";
        Action->Ancestors = {"TCustomAction", "TContainedAction", "TBasicAction"};
        Designer.Selection = {Button};
    }

    /// The rows below the button's expanded Touch, as the inspector asks for them.
    Ref<IProperty> GesturesRow() {
        TTouchManagerPropertyFilter filter(&Designer);
        // The rows of the touch manager's own properties, which the filter keeps.
        TIPropertyArray rows(2);
        // The filter adds its row between the two it was given, so three rows come back and the
        // new one is at index 1.
        filter.FilterProperties({New<fake::TPart>("TTouchManager", "Button1.Touch")}, rows);
        EXPECT_EQ(rows.size(), 3u);
        // With any other count the answer is null, rather than a read past the end of a shorter
        // list.
        return rows.size() == 3 ? rows[1] : nullptr;
    }
    // The name must match exactly, and null means there is no such child.
    static Ref<IProperty> Child(const Ref<IProperty>& row, std::string_view name) {
        for (const auto& child : row->GetProperties())
            if (child->GetName() == name)
                return child;
        return nullptr;
    }

    // The designer must stay the first of these members: they are initialised in the order of
    // their declaration, and the components below are added to it.
    TFormDesigner Designer{"Form1"};
    Ref<fake::TComponent> Manager = Designer.Add("GestureManager1", "TGestureManager", false);
    Ref<fake::TComponent> Button = Designer.Add("Button1", "TButton");
    Ref<fake::TComponent> Action = Designer.Add("Action1", "TAction", false);
};

TEST_F(GestureRows, WithoutAGestureManagerTheRowAsksForOne) {
    const auto row = GesturesRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetName(), "Gestures");
    EXPECT_EQ(row->GetValue(), "(Assign GestureManager)");
    // Without a manager there is nothing to choose from, so the row can neither be expanded nor
    // open a dialog.
    EXPECT_FALSE(row->GetAttributes().Has(TPropertyAttribute::SubProperties));
    EXPECT_FALSE(row->GetAttributes().Has(TPropertyAttribute::Dialog));
    EXPECT_TRUE(row->GetProperties().empty());

    Designer.Selection = {Manager};
    Manager->Control = false;
    // The constructor itself looks for the selected control, so it throws before there is a
    // property to use.
    EXPECT_THAT([&] { TGesturesProperty gestures(&Designer); }, testing::ThrowsMessage<Exception>("No control selected"));
}

TEST_F(GestureRows, TickingAGestureAndChoosingItsActionReachTheControlsTouch) {
    Button->Values["Touch.GestureManager"] = "GestureManager1";
    const auto row = GesturesRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetValue(), "");
    EXPECT_TRUE(row->GetAttributes().Has(TPropertyAttribute::Dialog));
    const auto custom = Child(row, "Custom"), standard = Child(row, "Standard");
    ASSERT_TRUE(custom && standard);
    EXPECT_EQ(standard->GetProperties().size(), 34u);
    // The value lists the ticked gestures in brackets, like a Pascal set; here none is ticked.
    EXPECT_EQ(custom->GetValue(), "[]");

    const auto swipe = Supports<TGestureProperty>(Child(custom, "Swipe"));
    ASSERT_TRUE(swipe);
    std::string hint;
    EXPECT_TRUE(swipe->HintShow(hint));
    EXPECT_EQ(hint, "Name: Swipe  ID: -1");
    // A click on the check box, right of the name.
    const QRect name(0, 0, 100, 18);
    const int modified = Designer.ModifiedCount;
    // The name ends at X 100. A click at 150 is beyond the box, returns false and changes nothing,
    // while 105 is just past the name and hits it. The same click again takes the tick away.
    EXPECT_FALSE(swipe->MouseUp(TPropertyMouseButton::Left, {}, 150, 9, name));
    EXPECT_TRUE(swipe->MouseUp(TPropertyMouseButton::Left, {}, 105, 9, name));
    EXPECT_TRUE(swipe->GetChecked());
    EXPECT_EQ(custom->GetValue(), "[Swipe]");
    EXPECT_GT(Designer.ModifiedCount, modified);
    EXPECT_TRUE(swipe->MouseUp(TPropertyMouseButton::Left, {}, 105, 9, name));
    EXPECT_FALSE(swipe->GetChecked());

    // An action for an unticked gesture ticks it first; names that are no actions change nothing.
    const auto left = Supports<TGestureProperty>(Child(standard, "Left"));
    ASSERT_TRUE(left);
    // Button1 is a component of the form but no action. The value is dropped without an error, and
    // the gesture is not ticked on the way.
    left->SetValue("Button1");
    EXPECT_FALSE(left->GetChecked());
    left->SetValue("Action1");
    EXPECT_TRUE(left->GetChecked());
    EXPECT_EQ(left->GetValue(), "Action1");
    EXPECT_THAT(Button->Values["Touch.Gestures"], HasSubstr("Action = Action1"));
    EXPECT_EQ(standard->GetValue(), "[Left]");
    // Tick and action are separate: clearing the action leaves the gesture chosen.
    left->SetValue("");
    EXPECT_EQ(left->GetValue(), "");
    EXPECT_TRUE(left->GetChecked());
}

/// The inspector's side of a drop-down: it keeps the widget until the row closes it.
struct TDropDownHost : IPropertyHost {
    // The host takes ownership: the widget is deleted with the host, or when another one is
    // dropped down.
    void DropDownControl(QWidget* control) override { Control.reset(control); }
    // Closing is just noted. It is called while the list is still handling the click, so deleting
    // the widget here would pull it away from under its own event handler.
    void CloseDropDown() override { Closed = true; }
    std::unique_ptr<QWidget> Control;
    bool Closed = false;
};

TEST_F(GestureRows, TheDropDownOffersTheFormsActionsAndAChoiceTicksTheGesture) {
    Button->Values["Touch.GestureManager"] = "GestureManager1";
    const auto swipe = Supports<TGestureProperty>(Child(Child(GesturesRow(), "Custom"), "Swipe"));
    ASSERT_TRUE(swipe);
    EXPECT_TRUE(swipe->GetAttributes().Has(TPropertyAttribute::CustomDropDown));
    const auto host = New<TDropDownHost>();
    swipe->EditDropDown(host, false);
    auto* list = dynamic_cast<QListWidget*>(host->Control.get());
    ASSERT_TRUE(list);
    // A heading and one action. The form has no action list, so there is no row that offers a new
    // action.
    ASSERT_EQ(list->count(), 2);
    // A category's heading is no choice.
    EXPECT_EQ(list->item(0)->text(), "(No Category)");
    // The click goes to the viewport, because that is where an item view receives the mouse and
    // what visualItemRect measures from.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(host->Closed);
    EXPECT_FALSE(swipe->GetChecked());
    EXPECT_EQ(list->item(1)->text(), "  Action1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_TRUE(host->Closed);
    EXPECT_TRUE(swipe->GetChecked());
    EXPECT_EQ(swipe->GetValue(), "Action1");
}

TEST_F(GestureRows, TheDropDownGroupsActionsByCategoryAndMakesANewActionInAnActionList) {
    Button->Values["Touch.GestureManager"] = "GestureManager1";
    Action->Values["Category"] = "Edit";
    const auto spare = Designer.Add("Action2", "TAction", false);
    // The second action needs the same ancestors, as it is to be listed as an action too. It has
    // no category, unlike the first.
    spare->Ancestors = Action->Ancestors;
    const auto actions = Designer.Add("ActionList1", "TActionList", false);
    actions->Ancestors = {"TCustomActionList"};
    const auto swipe = Supports<TGestureProperty>(Child(Child(GesturesRow(), "Custom"), "Swipe"));
    ASSERT_TRUE(swipe);
    // Returns the host and not the list, since the host owns the widget and the list would be gone
    // without it.
    auto dropDown = [&] {
        const auto host = New<TDropDownHost>();
        swipe->EditDropDown(host, false);
        return host;
    };
    auto texts = [](const QListWidget& list) {
        TStrings shown;
        for (int i = 0; i < list.count(); ++i)
            shown.push_back(FromQt(list.item(i)->text()));
        return shown;
    };
    auto host = dropDown();
    auto* list = dynamic_cast<QListWidget*>(host->Control.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(texts(*list), (TStrings{"Edit", "  Action1", "(No Category)", "  Action2", "(New Action in ActionList1)"}));

    const int modified = Designer.ModifiedCount;
    // Row 4 is the last one, the offer of a new action.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    EXPECT_TRUE(host->Closed);
    ASSERT_EQ(Designer.Created.size(), 1u);
    EXPECT_EQ(Designer.Created[0].ClassName, "TAction");
    const auto made = Designer.Components.back();
    ASSERT_EQ(made->ClassName, "TAction");
    EXPECT_EQ(made->GetPropValue("ActionList"), "ActionList1");
    EXPECT_TRUE(swipe->GetChecked());
    // The new action is not merely created and put in the list: the gesture is ticked and takes it
    // as its value in the same step.
    EXPECT_EQ(swipe->GetValue(), made->GetNamePath());
    EXPECT_GT(Designer.ModifiedCount, modified);
    // The inspector stays with the button.
    EXPECT_EQ(Designer.GetSelection(), TDesignSelection{Button});

    // An action that cannot join the list is taken off the form again, and the gesture keeps its action.
    Designer.StrictCreated = true;
    // Assigning the new host releases the old one together with its list, so the pointer to the
    // list has to be fetched again before it is used.
    host = dropDown();
    list = dynamic_cast<QListWidget*>(host->Control.get());
    ASSERT_TRUE(list);
    const int last = list->count() - 1;
    // Called directly and not by a click, because an exception must not pass through Qt's event
    // handling, and here it has to reach the check.
    EXPECT_THROW(swipe->CreateAction("(No Category)", "TAction", "ActionList1"), Exception);
    EXPECT_EQ(Designer.Actions, std::vector<TEditAction>{TEditAction::Delete});
    EXPECT_EQ(Designer.GetSelection(), TDesignSelection{Button});
    EXPECT_FALSE(host->Closed);
    EXPECT_EQ(swipe->GetValue(), made->GetNamePath());
    // The half-made action is gone, so the last component is again the one made before.
    EXPECT_EQ(Designer.Components.back(), made);
    EXPECT_EQ(FromQt(list->item(last)->text()), "(New Action in ActionList1)");
}

TEST_F(GestureRows, TheKeyboardsLayoutsAreThoseOfTheRunTime) {
    EXPECT_THAT(GestureLibrary().KeyboardLayouts(), testing::Contains("Standard"));
}

TEST_F(GestureRows, ChosenRegisteredGesturesBringTheirUnitsIntoTheFormsUses) {
    // The chosen gestures and their units are static and outlive a test, so they are cleared
    // before and after.
    TGestureSelectionEditor::Reset();
    TGestureSelectionEditor::AddGesture("Tap", "OldGestures");
    // A later registration of the same gesture replaces the earlier one, so OldGestures is not
    // among the units in the end.
    TGestureSelectionEditor::AddGesture("Tap", "TapGestures");
    // Unit names are compared without regard to case, as in Pascal, so this is the same unit as
    // TapGestures.
    TGestureSelectionEditor::AddGesture("Wave", "tapgestures");
    TGestureSelectionEditor::SelectGesture("Unheard");
    TGestureSelectionEditor::SelectGesture("Tap");
    TGestureSelectionEditor::SelectGesture("Wave");
    TGestureSelectionEditor::SelectGesture("Tap");
    TStrings units;
    TGestureSelectionEditor(&Designer).RequiresUnits([&](const std::string& unit) { units.push_back(unit); });
    // Four choices give a single unit: Unheard was never registered and brings none, Wave names
    // the unit of Tap in another case, and the second Tap adds nothing new.
    EXPECT_EQ(units, TStrings{"TapGestures"});
    TGestureSelectionEditor::Reset();
}

}  // namespace
}  // namespace tamsel
