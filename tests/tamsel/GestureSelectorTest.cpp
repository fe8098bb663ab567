/*
 * Drives the gesture selector window against a fake designer and fake components, and reads the
 * outcome back from the text of the control's Touch.Gestures value. The fixture puts a gesture
 * manager with one custom gesture and two buttons on a fake form. A test opens the window with
 * ShowGestureSelector, finds it again with Open among the application's top-level widgets, and
 * finds its rows with Row. Ticking a row, or setting an action through the object handed to the
 * inspector, has to arrive in that text and count as a modification. The windows outlive the call
 * that shows them, so TearDown deletes what is left before the base fixture goes down.
 */
#include <QPointer>
#include <QTreeWidget>

#include "base/Errors.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "ui/Actions.h"
#include "ui/QtText.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureSelector.h"
#include "tamsel/GestureWidgets.h"
#include "tests/support/DesignFakes.h"
#include "tests/tamsel/Fixture.h"

namespace tamsel {
namespace {

using testing::HasSubstr;
using testing::Not;

class GestureSelector : public GestureEditors {
protected:
    void SetUp() override {
        GestureEditors::SetUp();
        // The custom gesture gets the negative ID that a later test looks for in the button's text
        // once its row is ticked.
        Manager->Values["Gestures"] = "<\n  item\n    GestureID = -1\n    Name = 'Swipe'\n    Path = '0,0 50,10 100,0'\n  end>";
        for (const auto& button : {Button, Other}) {
            button->Values["Touch.GestureManager"] = "GestureManager1";
            button->Values["Touch.Gestures"] = "<>";
        }
    }

    void TearDown() override {
        // Deleting a window may take others of the list with it.
        std::vector<QPointer<QWidget>> selectors;
        for (auto* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<TGestureSelectorForm*>(widget))
                selectors.emplace_back(widget);
        // A QPointer becomes null when its widget dies and deleting null does nothing, so a window
        // already taken along by an earlier one is passed over.
        for (const auto& selector : selectors)
            delete selector.data();
        GestureEditors::TearDown();
    }

    /// The open selector of the control, if any.
    static TGestureSelectorForm* Open(const Ref<IDesignComponent>& control) {
        // A hidden window counts as not open, so a selector that is closed but not yet freed is
        // not returned.
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* selector = dynamic_cast<TGestureSelectorForm*>(widget); selector && selector->isVisible() &&
                                                                              selector->Control() == control)
                return selector;
        return nullptr;
    }
    static QTreeWidgetItem* Row(TGestureSelectorForm& selector, std::string_view name) {
        // Gestures sit below category rows, hence the recursive search. The result is null when no
        // row or more than one has the name.
        const auto found = selector.List()->findItems(ToQt(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Has to stay the first member: the components below are made by its Add, and members are
    // initialised in the order of their declaration.
    fake::TDesigner Designer{"Form1"};
    Ref<fake::TComponent> Manager = Designer.Add("GestureManager1", "TGestureManager", false);
    Ref<fake::TComponent> Button = Designer.Add("Button1", "TButton");
    Ref<fake::TComponent> Other = Designer.Add("Button2", "TButton");
};

TEST_F(GestureSelector, OneWindowPerControlListsItsGesturesAndTicksWhatItReactsTo) {
    Button->Values["Touch.Gestures"] = "<\n  item\n    GestureID = gidLeft\n  end>";
    ShowGestureSelector(Button, &Designer);
    auto* selector = Open(Button);
    ASSERT_TRUE(selector);
    EXPECT_EQ(FromQt(selector->windowTitle()), "Select Gestures - Button1");
    // A second call for the same control has to come back to the window already there, while the
    // other button gets one of its own.
    ShowGestureSelector(Button, &Designer);
    ShowGestureSelector(Other, &Designer);
    EXPECT_EQ(Open(Button), selector);
    ASSERT_TRUE(Open(Other));
    EXPECT_NE(Open(Other), selector);

    auto* swipe = Row(*selector, "Swipe");
    auto* left = Row(*selector, "Left");
    ASSERT_TRUE(swipe && left);
    EXPECT_EQ(FromQt(swipe->parent()->text(0)), "Custom Gestures");
    EXPECT_EQ(left->checkState(0), Qt::Checked);
    EXPECT_EQ(swipe->checkState(0), Qt::Unchecked);

    // The tick reaches the property at once, without any confirmation of the window.
    swipe->setCheckState(0, Qt::Checked);
    EXPECT_THAT(Button->Values["Touch.Gestures"], HasSubstr("GestureID = -1"));
    EXPECT_GT(Designer.ModifiedCount, 0);
    selector->Actions().Find("UncheckAllCmd")->Execute();
    EXPECT_EQ(Button->Values["Touch.Gestures"], "<>");
    // The row is looked up afresh, so the check holds even if the command has rebuilt the list.
    EXPECT_EQ(Row(*selector, "Left")->checkState(0), Qt::Unchecked);
}

/// The IDE with only an Object Inspector, which keeps what it was handed.
struct TInspector : INTAPropInspServices {
    // Keeps just the latest list, so a test reads from Selected what the inspector would be
    // showing now.
    void SelectObjects(const TPersistentList& objects) override { Selected = objects; }
    bool ObjectsSelected(const TPersistentList& objects) override { return Selected == objects; }
    TPersistentList Selected;
};
struct TIDE : IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return {}; }
    // The IDE object is no inspector itself; a query for that interface is answered by the object
    // it passes the query on to.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Inspector); }
    Ref<TInspector> Inspector = New<TInspector>();
};

TEST_F(GestureSelector, ASelectedGestureShowsInTheInspectorWhereItsActionReachesTheControl) {
    const auto ide = New<TIDE>();
    QuorvelIDEServices = ide;
    const auto action = Designer.Add("Action1", "TAction", false);
    // The ancestors are what make the fake component pass for an action. Button2 has none and is
    // refused further down.
    action->Ancestors = {"TCustomAction", "TContainedAction", "TBasicAction"};
    Designer.Selection = {Button};
    ShowGestureSelector(Button, &Designer);
    auto* selector = Open(Button);
    ASSERT_TRUE(selector);
    auto* left = Row(*selector, "Left");
    ASSERT_TRUE(left);
    selector->List()->setCurrentItem(left);
    ASSERT_EQ(ide->Inspector->Selected.size(), 1u);
    const auto item = ide->Inspector->Selected.front();
    EXPECT_EQ(item->GetPropValue("Name"), "Left");
    EXPECT_EQ(item->GetPropValue("Action"), "");

    // An action set there for an unticked gesture ticks it for the control.
    const int modified = Designer.ModifiedCount;
    // Written in lower case on purpose: the name is matched without regard to case and stored as
    // the component spells it, Action1.
    item->SetPropValue("Action", "action1");
    EXPECT_THAT(Button->Values["Touch.Gestures"], HasSubstr("Action = Action1"));
    EXPECT_EQ(Row(*selector, "Left")->checkState(0), Qt::Checked);
    EXPECT_GT(Designer.ModifiedCount, modified);
    EXPECT_EQ(item->GetPropValue("Action"), "Action1");
    // A name that is no action changes nothing; an empty one takes the action away and keeps the gesture.
    EXPECT_THROW(item->SetPropValue("Action", "Button2"), Exception);
    EXPECT_THAT(Button->Values["Touch.Gestures"], HasSubstr("Action = Action1"));
    EXPECT_THROW(item->SetPropValue("Name", "Right"), Exception);
    item->SetPropValue("Action", "");
    EXPECT_THAT(Button->Values["Touch.Gestures"], testing::AllOf(HasSubstr("GestureID"), Not(HasSubstr("Action"))));
    EXPECT_EQ(Row(*selector, "Left")->checkState(0), Qt::Checked);

    // Leaving the row gives the inspector back to the control; so does closing the window.
    Designer.Selection = {};
    selector->List()->clearSelection();
    // The selection was emptied just before, so it can hold the button here only if the selector
    // put it back.
    EXPECT_EQ(Designer.Selection, TDesignSelection{Button});
    selector->List()->setCurrentItem(Row(*selector, "Swipe"));
    EXPECT_EQ(ide->Inspector->Selected.front()->GetPropValue("Name"), "Swipe");
    Designer.Selection = {};
    delete selector;
    EXPECT_EQ(Designer.Selection, TDesignSelection{Button});
    // The pointer is global and would otherwise still offer this test's inspector to the tests
    // that follow.
    QuorvelIDEServices = nullptr;
}

TEST_F(GestureSelector, ThePreviewDrawsTheSelectedGestureOverWhileTheWindowIsActive) {
    ShowGestureSelector(Button, &Designer);
    auto* selector = Open(Button);
    ASSERT_TRUE(selector);
    auto* preview = selector->Preview();
    selector->List()->setCurrentItem(Row(*selector, "Swipe"));
    ASSERT_TRUE(preview->HasGesture());
    EXPECT_EQ(preview->Legend(), "Start points");
    selector->activateWindow();
    // Activation is granted by the window system some time after the request, so it has to be
    // waited for before the animation is checked.
    ASSERT_TRUE(WaitUntil([&] { return selector->isActiveWindow(); }));
    EXPECT_TRUE(preview->Animating());
    // The frames advance on the timer: the dot moves on along the path.
    ASSERT_TRUE(WaitUntil([&] { return preview->AnimationProgress() > 0.1; }));
    const double reached = preview->AnimationProgress();
    // A second, higher reading shows that the progress keeps moving and did not just jump once
    // past 0.1.
    EXPECT_TRUE(WaitUntil([&] { return preview->AnimationProgress() > reached; }));

    // Another row starts again from the beginning; no row leaves the pane empty and still.
    selector->List()->setCurrentItem(Row(*selector, "Left"));
    // The old progress was above 0.1, so a restart from the beginning is seen as a lower value
    // right after the row changes.
    EXPECT_LT(preview->AnimationProgress(), reached);
    EXPECT_TRUE(preview->Animating());
    selector->List()->clearSelection();
    EXPECT_FALSE(preview->HasGesture());
    EXPECT_FALSE(preview->Animating());

    // Closing the window stops the animation.
    selector->List()->setCurrentItem(Row(*selector, "Left"));
    ASSERT_TRUE(preview->Animating());
    // Hiding may free the window together with its pane; the guarded pointer lets the check accept
    // a pane that is gone as well as one that stands still.
    QPointer<TGesturePreviewPane> pane = preview;
    selector->hide();
    EXPECT_TRUE(!pane || !pane->Animating());
}

TEST_F(GestureSelector, DeletingTheControlClosesItsSelector) {
    ShowGestureSelector(Button, &Designer);
    ASSERT_TRUE(Open(Button));
    // The fake designer deletes nothing here: the test itself tells each registered listener, as a
    // designer would on a deletion.
    for (const auto& notification : DesignNotifications())
        notification->ItemDeleted(&Designer, Button);
    // Waits rather than checks at once, so the window may close later from the event loop.
    EXPECT_TRUE(WaitUntil([&] { return !Open(Button); }));
}

}  // namespace
}  // namespace tamsel
