#include "tests/form-designer/Fixture.h"
#include "ui/Clipboard.h"

namespace designer {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

constexpr char Empty[] = R"(object Form1: TForm1
  Width = 600
  Height = 400
end
)";

class HistoryTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        Root = Open(Empty);
        Designer = Root->GetDesigner();
    }
    /// The components and the values the steps change, as a line: "Button1@8 Label1:Name".
    std::string Form() {
        std::string line;
        for (const auto& component : Designer->GetComponents()) {
            if (component->IsRoot())
                continue;
            line += (line.empty() ? "" : " ") + component->GetName() + "@" + component->GetPropValue("Left");
            if (component->GetClassName() == "TLabel")
                line += ":" + component->GetPropValue("Caption");
        }
        return line;
    }
    std::string Selected() { return Join(Names(Designer->GetSelection()), ","); }
    Ref<IRoot> Root;
    Ref<IDesigner> Designer;
};

TEST_F(HistoryTest, TheFormReadFromTheStreamItWritesIsNothingToTakeBackAndAnotherStreamIs) {
    // Read again from what it writes, as binary or as text, the form is as it was.
    Root->SetStream(Root->GetStream(false));
    Root->SetStream(Root->GetStream(true));
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanUndo));

    Root->SetStream(ReplaceStr(Root->GetStream(true), "Width = 600", "Width = 640"));
    EXPECT_EQ(Designer->FindComponent("Form1")->GetPropValue("Width"), "640");
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Designer->FindComponent("Form1")->GetPropValue("Width"), "600");
}

TEST_F(HistoryTest, EveryChangeIsTakenBackInTurnAndMadeAgain) {
    // Each step as the user takes it, with the form it leaves.
    const struct {
        const char* Step;
        std::function<void()> Take;
    } steps[] = {
        {"drop", [&] { Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25}); }},
        {"drop", [&] { Designer->CreateComponent("TLabel", nullptr, TRect{16, 40, 60, 15}); }},
        {"drop", [&] { Designer->CreateComponent("TEdit", nullptr, TRect{24, 64, 80, 21}); }},
        {"move",
         [&] {
             Designer->FindComponent("Button1")->SetPropValue("Left", "100");
             Designer->Modified();
         }},
        {"property",
         [&] {
             Designer->FindComponent("Label1")->SetPropValue("Caption", "Name");
             Designer->Modified();
         }},
        {"delete",
         [&] {
             Designer->SelectComponent(Designer->FindComponent("Edit1"));
             Designer->EditAction(TEditAction::Delete);
         }},
        {"copy and paste",
         [&] {
             Designer->SelectComponent(Designer->FindComponent("Button1"));
             Designer->EditAction(TEditAction::Copy);
             Designer->EditAction(TEditAction::Paste);
         }},
        {"cut",
         [&] {
             Designer->SelectComponent(Designer->FindComponent("Label1"));
             Designer->EditAction(TEditAction::Cut);
         }},
    };
    std::vector<std::string> forms{Form()};
    for (const auto& step : steps) {
        step.Take();
        forms.push_back(Form());
    }
    ASSERT_EQ(forms.back(), "Button1@100 Button2@100");
    ASSERT_EQ(forms[5], "Button1@100 Label1@16:Name Edit1@24");

    // Back to the empty form, a step at a time; what a step began with is selected again.
    std::vector<std::string> selections(std::size(steps));
    for (size_t index = std::size(steps); index-- > 0;) {
        SCOPED_TRACE(steps[index].Step);
        selections[index] = Selected();
        ASSERT_TRUE(Designer->GetEditState().Has(TEditAbility::CanUndo));
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(Form(), forms[index]);
        EXPECT_TRUE(Designer->GetEditState().Has(TEditAbility::CanRedo));
    }
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanUndo));
    EXPECT_FALSE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Selected(), "");

    // And forward again to where the user was, with what was selected when the step was taken back.
    for (size_t index = 0; index < std::size(steps); ++index) {
        SCOPED_TRACE(steps[index].Step);
        ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(Form(), forms[index + 1]);
        EXPECT_EQ(Selected(), selections[index]);
    }
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanRedo));
    EXPECT_FALSE(Designer->EditAction(TEditAction::Redo));

    // A new change after a step back forgets what was taken back.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    Designer->CreateComponent("TPanel", nullptr, TRect{200, 200, 100, 100});
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanRedo));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Form(), forms[std::size(steps) - 1]);
}

TEST_F(HistoryTest, ADropTakenBackLeavesTheUnitTheWindowsAndTheSelection) {
    const auto button = Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    ASSERT_EQ(Selected(), "Button1");
    Listener->Heard.clear();
    Module->Calls.clear();
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    // Whoever shows the selection lets go of the button before it goes.
    EXPECT_THAT(Listener->Heard, ElementsAre("selected ", "deleted Button1", "selected "));
    EXPECT_THAT(Module->Calls, ElementsAre("RenameComponent Button1>:TButton"));
    EXPECT_FALSE(Designer->FindComponent("Button1"));
    EXPECT_TRUE(Designer->GetComponents().size() == 1);
    // The object that stood for it says so, instead of asking the library about a handle that names nothing.
    try {
        button->GetPropValue("Left");
        ADD_FAILURE() << "a removed component answered";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Button1 is gone");
    }
    EXPECT_THAT(Root->GetStream(true), Not(HasSubstr("Button1")));

    // Made again, it comes back to the unit and the windows, selected as it was.
    Listener->Heard.clear();
    Module->Calls.clear();
    ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
    EXPECT_THAT(Listener->Heard, ElementsAre("selected ", "inserted Button1", "selected Button1"));
    EXPECT_THAT(Module->Calls, ElementsAre("RenameComponent >Button1:TButton"));
    EXPECT_EQ(Designer->FindComponent("Button1")->GetPropValue("Left"), "8");
}

TEST_F(HistoryTest, ARenameTakenBackRenamesTheFormAndItsUnitBack) {
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    Designer->GetRootComponent()->SetPropValue("Name", "MainForm");
    ASSERT_EQ(Root->GetName(), "MainForm");
    Module->Calls.clear();
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Root->GetName(), "Form1");
    EXPECT_EQ(Root->GetDesignClassName(), "TForm1");
    EXPECT_THAT(Module->Calls, ElementsAre("RenameRoot MainForm>Form1"));
    EXPECT_TRUE(Designer->FindComponent("Button1"));
}

TEST_F(HistoryTest, AChangeThatWasRefusedIsNoStep) {
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    const auto button = Designer->FindComponent("Button1");
    EXPECT_THROW(button->SetPropValue("Left", "far"), Exception);
    EXPECT_THROW(button->SetPropValue("Name", "Form1"), Exception);
    // The one step back takes the drop back.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(Designer->FindComponent("Button1"));
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanUndo));
}

TEST_F(HistoryTest, ARunOfPropertyEditsIsAStepForEachEditThatChangedAValue) {
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    const auto button = Designer->FindComponent("Button1");
    const auto form = [&] { return button->GetPropValue("Left") + " " + button->GetPropValue("Caption"); };
    // Each edit as the inspector makes it, and whether it is a step to take back.
    const struct {
        const char *Property, *Value;
        bool Step;
    } edits[] = {
        {"Left", "100", true},
        {"Left", "100", false},  // the value it has
        {"Caption", "OK", true},
        {"Left", "far", false},  // refused
        {"Caption", "OK", false},
        {"Left", "120", true},
    };
    std::vector<std::string> forms{form()};
    for (const auto& [property, value, step] : edits) {
        SCOPED_TRACE(Concat({property, " = ", value}));
        try {
            button->SetPropValue(property, value);
            Designer->Modified();
        } catch (const Exception&) {
            EXPECT_FALSE(step);
        }
        if (step)
            forms.push_back(form());
        else
            EXPECT_EQ(form(), forms.back());
    }
    ASSERT_EQ(forms.back(), "120 OK");
    // Back through the steps to the drop, which is one more, and forward again.
    for (size_t index = forms.size() - 1; index-- > 0;) {
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(form(), forms[index]);
    }
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(Designer->FindComponent("Button1"));
    EXPECT_FALSE(Designer->EditAction(TEditAction::Undo));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
    for (size_t index = 1; index < forms.size(); ++index) {
        ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(Designer->FindComponent("Button1")->GetPropValue("Left"), forms[index].substr(0, 3));
    }
    EXPECT_FALSE(Designer->EditAction(TEditAction::Redo));
}

TEST_F(HistoryTest, ViewAsFormAfterARunOfEditsIsOneStepMore) {
    const auto size = [&] {
        const auto form = Designer->GetRootComponent();
        return form->GetPropValue("Width") + "x" + form->GetPropValue("Height");
    };
    Designer->GetRootComponent()->SetPropValue("Width", "640");
    Designer->Modified();
    Designer->GetRootComponent()->SetPropValue("Height", "480");
    Designer->Modified();
    // The form's text changed and read back, as View as Form does.
    Root->SetStream(ReplaceStr(Root->GetStream(true), "Width = 640", "Width = 700"));
    EXPECT_EQ(size(), "700x480");
    for (const char* expected : {"640x480", "640x400", "600x400"}) {
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(size(), expected);
    }
    EXPECT_FALSE(Designer->EditAction(TEditAction::Undo));
}

TEST_F(HistoryTest, EachChangeOfTheFormWritesItOnceAndIsOneStep) {
    const auto& library = dynamic_cast<TFormDesigner&>(*Root).Library();
    const auto component = [&](const char* name) { return Designer->FindComponent(name); };
    const auto select = [&](std::initializer_list<const char*> names) {
        TDesignSelection selection;
        for (const char* name : names)
            selection.push_back(component(name));
        Designer->SetSelection(selection);
    };
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    Designer->CreateComponent("TButton", nullptr, TRect{100, 44, 75, 25});
    // Each change as the surface, the menus and the palette make it.
    const struct {
        const char* Change;
        std::function<void()> Make;
    } changes[] = {
        {"drop", [&] { Designer->CreateComponent("TEdit", nullptr, TRect{200, 8, 60, 21}); }},
        {"drop a container", [&] { Designer->CreateComponent("TPanel", nullptr, TRect{300, 100, 200, 150}); }},
        {"move",
         [&] {
             component("Button1")->SetPropValue("Left", "40");
             component("Button1")->SetPropValue("Top", "52");
             Designer->Modified();
         }},
        {"size",
         [&] {
             select({"Button1"});
             Designer->Size(TSizeChange::Absolute, 120, TSizeChange::NoChange, 0);
         }},
        {"align", [&] {
             select({"Button1", "Button2"});
             Designer->Align(THorzAlign::LeftSides, TVertAlign::NoChange);
         }},
        {"scale", [&] { Designer->Scale(150); }},
        {"align to grid", [&] { Designer->EditAction(TEditAction::AlignToGrid); }},
        {"tab order", [&] { Designer->SetTabOrder({component("Button2"), component("Button1")}); }},
        {"move into the container",
         [&] { Designer->Reparent({component("Button2")}, component("Panel1")); }},
        {"delete",
         [&] {
             select({"Edit1"});
             Designer->EditAction(TEditAction::Delete);
         }},
        {"cut",
         [&] {
             select({"Button1"});
             Designer->EditAction(TEditAction::Cut);
         }},
        {"paste", [&] { Designer->EditAction(TEditAction::Paste); }},
        {"rename the form", [&] { Designer->GetRootComponent()->SetPropValue("Name", "MainForm"); }},
    };
    std::vector<std::string> forms{Root->GetStream(true)};
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        const uint64_t writes = library.Writes();
        make();
        EXPECT_EQ(library.Writes() - writes, 1u);
        forms.push_back(Root->GetStream(true));
        EXPECT_NE(forms.back(), forms[forms.size() - 2]);
    }
    // Each change is one step back, and one forward again.
    for (size_t index = std::size(changes); index-- > 0;) {
        SCOPED_TRACE(changes[index].Change);
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(Root->GetStream(true), forms[index]);
    }
    for (size_t index = 0; index < std::size(changes); ++index) {
        SCOPED_TRACE(changes[index].Change);
        ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(Root->GetStream(true), forms[index + 1]);
    }
}

TEST_F(HistoryTest, AChangeThatChangedNothingWritesTheFormOnceAndIsNoStep) {
    const auto& library = dynamic_cast<TFormDesigner&>(*Root).Library();
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    Designer->SelectComponent(Designer->FindComponent("Button1"));
    const struct {
        const char* Change;
        std::function<void()> Make;
        uint64_t Writes;
    } changes[] = {
        {"align one control with itself", [&] { Designer->Align(THorzAlign::LeftSides, TVertAlign::Tops); }, 1},
        {"size to the size it has", [&] { Designer->Size(TSizeChange::Absolute, 75, TSizeChange::Absolute, 25); }, 1},
        {"scale by 100%", [&] { Designer->Scale(100); }, 1},
        // The tab order as it stands is known without the form: nothing is changed, nor written.
        {"a tab order as it is", [&] { Designer->SetTabOrder({Designer->FindComponent("Button1")}); }, 0},
        // Only the form written again tells that what was at the back stays there, or that a value the property
        // had moved no other control.
        {"send to back what is at the back", [&] { Designer->EditAction(TEditAction::SendToBack); }, 2},
        {"a value set to the one it has",
         [&] {
             Designer->FindComponent("Button1")->SetPropValue("Left", "8");
             Designer->Modified();
         },
         2},
    };
    for (const auto& [change, make, writes] : changes) {
        SCOPED_TRACE(change);
        const uint64_t before = library.Writes();
        make();
        EXPECT_EQ(library.Writes() - before, writes);
    }
    // The one step back takes the drop back.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(Designer->FindComponent("Button1"));
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanUndo));
}

TEST_F(HistoryTest, CutWithNothingButTheFormSelectedCutsNothingWritesNothingAndAsksNothingOfTheUnit) {
    const auto& library = dynamic_cast<TFormDesigner&>(*Root).Library();
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    Designer->SelectComponent(Designer->FindComponent("Button1"));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Copy));
    const std::string clipboard = ClipboardText();
    // A unit that would refuse the change is not asked: there is no change.
    Module->EditRefused = "Declaration of class TForm1 is missing or incorrect";
    for (const bool formSelected : {true, false}) {
        SCOPED_TRACE(formSelected ? "the form selected" : "nothing selected");
        formSelected ? Designer->SelectComponent(Designer->GetRootComponent()) : Designer->SetSelection({});
        const uint64_t writes = library.Writes();
        EXPECT_FALSE(Designer->EditAction(TEditAction::Cut));
        EXPECT_EQ(library.Writes(), writes);
        EXPECT_EQ(ClipboardText(), clipboard);
        EXPECT_EQ(Form(), "Button1@8");
    }
    // The one step back is still the drop.
    Module->EditRefused.clear();
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Form(), "");
    EXPECT_FALSE(Designer->GetEditState().Has(TEditAbility::CanUndo));
}

TEST_F(HistoryTest, AFailedRenameOrNewComponentIsNoStepAndTheNextChangeIsOneOfItsOwn) {
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    Designer->CreateComponent("TButton", nullptr, TRect{8, 40, 75, 25});
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    // The form renamed to a name that is taken and to one that is no identifier; a class that cannot be placed.
    const auto form = Designer->GetRootComponent();
    EXPECT_THROW(form->SetPropValue("Name", "Button1"), Exception);
    EXPECT_THROW(form->SetPropValue("Name", "Main Form"), Exception);
    EXPECT_EQ(Root->GetName(), "Form1");
    EXPECT_THROW(Designer->CreateComponent("TForm", nullptr, TRect{8, 40, 75, 25}), Exception);
    EXPECT_EQ(Form(), "Button1@8");

    // What was taken back can still be made again, and the next change is one step of its own.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
    EXPECT_EQ(Form(), "Button1@8 Button2@8");
    Designer->FindComponent("Button1")->SetPropValue("Left", "60");
    Designer->Modified();
    for (const char* form : {"Button1@8 Button2@8", "Button1@8", ""}) {
        ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(Form(), form);
    }
    EXPECT_FALSE(Designer->EditAction(TEditAction::Undo));
}

TEST_F(HistoryTest, WhatTheFormIsWhenItFirstShowsIsWhereTakingBackStops) {
    // As a new form's creator gives the root its properties, before the user sees it.
    Designer->GetRootComponent()->SetPropValue("Width", "640");
    Root->Show();
    Designer->CreateComponent("TButton", nullptr, TRect{8, 8, 75, 25});
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(Designer->FindComponent("Button1"));
    EXPECT_FALSE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Designer->GetRootComponent()->GetPropValue("Width"), "640");
}

TEST_F(HistoryTest, TheHistoryKeepsItsDepthOfSteps) {
    const auto button = Designer->CreateComponent("TButton", nullptr, TRect{0, 8, 75, 25});
    const int steps = int(TDesignHistory::Depth) + 5;
    for (int left = 1; left <= steps; ++left) {
        button->SetPropValue("Left", std::to_string(left));
        Designer->Modified();
    }
    int undone = 0;
    while (Designer->EditAction(TEditAction::Undo))
        ++undone;
    EXPECT_EQ(undone, int(TDesignHistory::Depth));
    EXPECT_EQ(button->GetPropValue("Left"), std::to_string(steps - int(TDesignHistory::Depth)));
}

TEST(DesignHistoryTest, TheStatesOfALargeFormHoldNoMoreThanTheLimitAndTheLastChangesStillGoBack) {
    using enum TDesignHistory::TWay;
    // Each state a form with a caption of a quarter of the limit and more: four would be over it.
    const size_t large = TDesignHistory::MaxBytes / 4 + 1;
    const auto state = [&](char step) { return TDesignState{std::string(large, step), {"Label1"}}; };
    TDesignHistory history;
    for (char step = 'a'; step <= 'j'; ++step) {
        history.Changing(state(step));
        history.Happened();
        EXPECT_LE(history.HeldBytes(), TDesignHistory::MaxBytes);
    }
    // Taking back goes through the newest, 'j' first, for as many as the limit holds.
    history.Went(Back, state('k'));
    EXPECT_LE(history.HeldBytes(), TDesignHistory::MaxBytes);
    ASSERT_TRUE(history.Target(Back));
    EXPECT_EQ(history.Target(Back)->Stream[0], 'i');
    history.Went(Back, state('j'));
    history.Went(Back, state('i'));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_LE(history.HeldBytes(), TDesignHistory::MaxBytes);
    // Made again, newest first.
    ASSERT_TRUE(history.Target(Forward));
    EXPECT_EQ(history.Target(Forward)->Stream[0], 'i');

    // A change that did not happen, though its state would be over the limit, keeps what can be made again.
    const size_t held = history.HeldBytes();
    history.Changing(TDesignState{std::string(TDesignHistory::MaxBytes + 1, 'z'), {}});
    history.Failed();
    EXPECT_EQ(history.HeldBytes(), held);
    ASSERT_TRUE(history.Target(Forward));
    EXPECT_EQ(history.Target(Forward)->Stream[0], 'i');

    // A single state over the limit is still kept: the last change can be taken back.
    history.Changing(TDesignState{std::string(TDesignHistory::MaxBytes + 1, 'z'), {}});
    history.Happened();
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.HeldBytes(), TDesignHistory::MaxBytes + 1);
}

TEST_F(HistoryTest, EditsOfAFormWithAHugeCaptionKeepAsManyStepsAsTheLimitHolds) {
    const auto label = Designer->CreateComponent("TLabel", nullptr, TRect{0, 8, 75, 25});
    label->SetPropValue("Caption", std::string(TDesignHistory::MaxBytes / 4, 'x'));
    Designer->Modified();
    const int steps = 8;
    for (int left = 1; left <= steps; ++left) {
        label->SetPropValue("Left", std::to_string(left));
        Designer->Modified();
    }
    // Each state holds the caption and more: fewer than four fit, and those are the last edits.
    int undone = 0;
    while (Designer->EditAction(TEditAction::Undo)) {
        ++undone;
        EXPECT_EQ(label->GetPropValue("Left"), std::to_string(steps - undone));
    }
    EXPECT_GE(undone, 2);
    EXPECT_LT(undone, 4);
    ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
    EXPECT_EQ(label->GetPropValue("Left"), std::to_string(steps - undone + 1));
}

TEST_F(HistoryTest, AnEditThatChangesNothingNearTheLimitKeepsEveryStepBothWays) {
    const auto label = Designer->CreateComponent("TLabel", nullptr, TRect{0, 8, 75, 25});
    label->SetPropValue("Caption", std::string(TDesignHistory::MaxBytes / 4, 'x'));
    Designer->Modified();
    for (int left = 1; left <= 6; ++left) {
        label->SetPropValue("Left", std::to_string(left));
        Designer->Modified();
    }
    const auto stepsBack = [&] {
        int undone = 0;
        while (Designer->EditAction(TEditAction::Undo))
            ++undone;
        for (int redone = 0; redone < undone; ++redone)
            EXPECT_TRUE(Designer->EditAction(TEditAction::Redo));
        return undone;
    };
    const int kept = stepsBack();
    ASSERT_GE(kept, 2);
    // Edits that leave the form as it was, as the history holds all it can.
    const auto changeNothing = [&] {
        label->SetPropValue("Left", label->GetPropValue("Left"));
        Designer->Modified();
        Designer->SelectComponent(label);
        Designer->Align(THorzAlign::LeftSides, TVertAlign::Tops);
    };
    changeNothing();
    EXPECT_EQ(stepsBack(), kept);
    // Nor do they forget what was taken back.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Undo));
    changeNothing();
    ASSERT_TRUE(Designer->EditAction(TEditAction::Redo));
    EXPECT_EQ(label->GetPropValue("Left"), "6");
}

}  // namespace
}  // namespace designer
