/*
 * Follows a designed form through its life: put to sleep and woken, replaced by edited text, heard
 * about by listeners, double-clicked and given a local menu. The tests open the same small form
 * through the fixture and judge it by its live property values, by the text it is written as, and
 * by the calls that the fixture's Module records. Component handles taken early are used again
 * after the form was read anew, so the tests also hold the designer to keeping them usable. What
 * is registered beyond a single form, such as listeners and the error reporter, is put back by the
 * test that set it.
 */
#include <QAction>
#include <QMenu>

#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// Button1, TrackBar1 and the form itself have different default events, which the double-click
// test depends on.
constexpr char Form[] = R"(object Form1: TForm1
  object Button1: TButton
    Caption = 'OK'
  end
  object Edit1: TEdit
    Text = 'x'
  end
  object TrackBar1: TTrackBar
  end
end
)";

TEST_F(DesignerTest, ADormantRootKeepsItsStreamOrOneSetWhileItSleepsAndWakesWithIt) {
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();
    designer->FindComponent("Button1")->SetPropValue("Caption", "Kept");
    designer->Modified();
    root->MakeDormant();
    EXPECT_TRUE(root->GetIsDormant());
    EXPECT_EQ(root->GetName(), "Form1");
    EXPECT_THAT(root->GetStream(true), HasSubstr("'Kept'"));
    // The designer object outlives the sleep, but asking through it for a component's value throws
    // until the root is woken.
    EXPECT_THROW(designer->FindComponent("Edit1")->GetPropValue("Text"), Exception);
    root->Resurrect();
    EXPECT_FALSE(root->GetIsDormant());
    EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("Caption"), "Kept");
    // The module is told of the waking, so that it can follow.
    EXPECT_THAT(Module->Calls, Contains("RootResurrected"));
    // A stream set while it sleeps, as a recovered form's is when packages loaded a moment before, is what it is
    // written as and what it wakes with.
    root->MakeDormant();
    // Setting a stream does not wake the root: it replaces what is kept, and Resurrect reads the
    // components from it.
    root->SetStream(ReplaceStr(root->GetStream(true), "'Kept'", "'Recovered'"));
    EXPECT_TRUE(root->GetIsDormant());
    EXPECT_THAT(root->GetStream(true), HasSubstr("'Recovered'"));
    root->Resurrect();
    EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("Caption"), "Recovered");
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form1", "Button1", "Edit1", "TrackBar1"));
}

TEST_F(DesignerTest, TheTextViewsEditReplacesTheFormAndABadOneKeepsIt) {
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();
    const auto button = designer->FindComponent("Button1");
    std::string text = root->GetStream(true);
    root->SetStream(ReplaceStr(text, "'OK'", "'Edited'"));
    EXPECT_EQ(button->GetPropValue("Caption"), "Edited");
    // Get() compares the objects themselves: reading the new text keeps the handle of a component
    // whose name is still there.
    EXPECT_EQ(designer->FindComponent("Button1").Get(), button.Get());
    EXPECT_TRUE(root->GetModified());
    // The caption has no value, so the text cannot be read. It is refused as a whole, and the form
    // stays as the last good text left it.
    EXPECT_THROW(root->SetStream("object Form1: TForm1\r\n  Caption = \r\nend\r\n"), Exception);
    EXPECT_EQ(button->GetPropValue("Caption"), "Edited");
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form1", "Button1", "Edit1", "TrackBar1"));
}

TEST_F(DesignerTest, ANotificationThatFailsKeepsNoOtherFromHearing) {
    struct TFailing : IDesignNotification {
        void SelectionChanged(const Ref<IDesigner>&, const TDesignSelection&) override {
            throw Exception("a window failed");
        }
    };
    TStrings reported;
    const auto before = SetErrorReporter([&](const std::exception& e) { reported.emplace_back(e.what()); });
    // Registered ahead of the recording listener, so that an exception let through would have a
    // later listener to cut off.
    const int failing = RegisterDesignNotification(New<TFailing>());
    const auto late = New<TRecordingNotification>();
    const int after = RegisterDesignNotification(late);
    const auto root = Open(Form);
    root->GetDesigner()->SelectComponent(root->GetDesigner()->FindComponent("Edit1"));
    EXPECT_THAT(late->Heard, Contains("selected Edit1"));
    // The exception goes to the reporter and not to the caller of SelectComponent, and just once
    // for the one change of selection.
    EXPECT_THAT(reported, ElementsAre("a window failed"));
    // Listeners and reporter outlast the form, and the reporter refers to a local list, so they
    // must be undone before the test ends.
    UnregisterDesignNotification(failing);
    UnregisterDesignNotification(after);
    SetErrorReporter(before);
}

TEST_F(DesignerTest, ADoubleClickWritesTheDefaultEventsHandlerAndShowsIt) {
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();
    // A handler is named after the component and the event without its "On": Button1 and OnClick
    // give Button1Click. For the form, "Form" stands in place of its name, so Form1 and OnCreate
    // give FormCreate.
    const struct {
        const char* Component;
        const char* Event;
        const char* Handler;
    } cases[] = {{"Button1", "OnClick", "Button1Click"},
                 {"TrackBar1", "OnChange", "TrackBar1Change"},
                 {"Form1", "OnCreate", "FormCreate"}};
    for (const auto& [name, event, handler] : cases) {
        const auto component = designer->FindComponent(name);
        const auto editor = designer->GetComponentEditor(component);
        // The double click works without any verb: Edit goes straight to the default event.
        EXPECT_EQ(editor->GetVerbCount(), 0);
        editor->Edit();
        EXPECT_THAT(Module->Calls, Contains(Concat({"CreateMethod ", handler})));
        // Showing must be the last call, since the method has to be created before it can be
        // shown.
        EXPECT_EQ(Module->Calls.back(), Concat({"ShowMethod ", handler}));
        EXPECT_EQ(component->GetPropValue(event), handler);
    }
    EXPECT_THAT(root->GetStream(true), testing::HasSubstr("OnCreate = FormCreate"));
    // A second double click shows the handler that is there.
    Module->Calls.clear();
    designer->GetComponentEditor(designer->FindComponent("Button1"))->Edit();
    // The calls were cleared, so this exact match proves that no second CreateMethod was made.
    EXPECT_THAT(Module->Calls, ElementsAre("ShowMethod Button1Click"));
}

TEST_F(DesignerTest, TheLocalMenuOffersWhatTheSelectionAllows) {
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();
    // Items are found by object name. A missing item gives no value, which equals neither true nor
    // false, so a comparison with either one fails when the item is not there.
    auto enabled = [](QMenu& menu, const char* name) {
        auto* action = menu.findChild<QAction*>(name);
        return action ? std::optional<bool>(action->isEnabled()) : std::nullopt;
    };
    {
        QMenu menu;
        designer->FillLocalMenu(menu);
        EXPECT_EQ(enabled(menu, "EditCopyItem"), false);
        EXPECT_EQ(enabled(menu, "BringToFrontItem"), false);
        EXPECT_EQ(enabled(menu, "AlignItem"), false);  // no dialogs are installed
        EXPECT_TRUE(menu.findChild<QAction*>("ViewAsTextItem"));
    }
    designer->SelectComponent(designer->FindComponent("Button1"));
    // A new menu is filled after the selection, because the first one was filled while nothing was
    // selected.
    QMenu menu;
    designer->FillLocalMenu(menu);
    EXPECT_EQ(enabled(menu, "EditCopyItem"), true);
    EXPECT_EQ(enabled(menu, "EditDeleteItem"), true);
    EXPECT_EQ(enabled(menu, "AlignToGridItem"), true);
    // Triggering the item carries out the command itself, and the same menu still serves for
    // locking afterwards.
    menu.findChild<QAction*>("EditDeleteItem")->trigger();
    EXPECT_FALSE(designer->FindComponent("Button1"));
    menu.findChild<QAction*>("LockControlsItem")->trigger();
    EXPECT_TRUE(designer->GetLocked());
}

}  // namespace
}  // namespace designer
