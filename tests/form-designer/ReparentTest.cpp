/*
 * Checks moving controls from one container to another through CanReparent and Reparent. The first
 * test makes a legal move and follows it into the written text and back through undo. The second
 * goes through moves that must be refused and compares the form's whole text before and after. In
 * both tests the question and the action have to agree: where CanReparent says no, Reparent
 * throws.
 */
#include "base/forms/FormStreams.h"
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::HasSubstr;

// Two nested panels, a button beside them and a timer give one case for each refusal: a child as
// target, a target that is no container and a component that is no control.
constexpr char PanelForm[] = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object Panel1: TPanel
    Left = 100
    Top = 100
    Width = 200
    Height = 120
    object Panel2: TPanel
      Left = 10
      Top = 10
      Width = 100
      Height = 60
    end
  end
  object Button1: TButton
    Left = 10
    Top = 20
    Width = 75
    Height = 25
    Caption = 'OK'
  end
  object Timer1: TTimer
  end
end
)";

TEST_F(DesignerTest, AControlMovesOntoAnotherContainerKeepingItsBoundsAndTheFormSavesIt) {
    const auto root = Open(PanelForm);
    const auto designer = root->GetDesigner();
    const auto button = designer->FindComponent("Button1");
    const auto panel = designer->FindComponent("Panel2");
    ASSERT_TRUE(designer->CanReparent({button}, panel));
    Listener->Heard.clear();
    designer->Reparent({button}, panel);
    EXPECT_EQ(button->GetParentComponent()->GetName(), "Panel2");
    // The bounds are kept as numbers relative to the parent, so the button moves on the screen:
    // Left stays 10, but now counts from Panel2, which itself lies 10 into Panel1 at 100.
    EXPECT_EQ(button->GetPropValue("Left"), "10");
    EXPECT_EQ(button->GetPropValue("Width"), "75");
    EXPECT_TRUE(root->GetModified());
    const std::string text = root->GetStream(true);
    // Written inside the panel, deeper than it.
    EXPECT_THAT(text, HasSubstr("    object Panel2: TPanel"));
    // Each level is indented by two spaces: Panel2 stands at four, so a button written inside it
    // stands at six.
    EXPECT_THAT(text, HasSubstr("\n      object Button1: TButton"));
    EXPECT_LT(text.find("object Panel2"), text.find("object Button1"));

    // And back onto the form, which the undo also does.
    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
    // Looked up again after the undo, and not through the earlier handle.
    EXPECT_EQ(designer->FindComponent("Button1")->GetParentComponent()->GetName(), "Form1");
    // Moving a control to the parent it already has is accepted and leaves it there.
    designer->Reparent({designer->FindComponent("Button1")}, designer->GetRootComponent());
    EXPECT_EQ(designer->FindComponent("Button1")->GetParentComponent()->GetName(), "Form1");
}

TEST_F(DesignerTest, AMoveThatCannotBeChangesNothing) {
    const auto root = Open(PanelForm);
    const auto designer = root->GetDesigner();
    const auto outer = designer->FindComponent("Panel1");
    const auto inner = designer->FindComponent("Panel2");
    const auto button = designer->FindComponent("Button1");
    const auto timer = designer->FindComponent("Timer1");
    const std::string before = root->GetStream(true);
    // In the last case the button alone could go onto Panel2, but Panel1 contains Panel2 and
    // cannot. One control that may not move holds back the whole selection.
    const struct {
        const char* why;
        TDesignSelection controls;
        Ref<IDesignComponent> parent;
    } refused[] = {
        {"into its own child", {outer}, inner},
        {"into itself", {outer}, outer},
        {"onto a button", {inner}, button},
        {"a non-visual component", {timer}, outer},
        {"the form itself", {designer->GetRootComponent()}, outer},
        {"all or none", {button, outer}, inner},
    };
    for (const auto& [why, controls, parent] : refused) {
        EXPECT_FALSE(designer->CanReparent(controls, parent)) << why;
        EXPECT_THROW(designer->Reparent(controls, parent), Exception) << why;
    }
    // The button of the mixed selection must not have moved before the refusal, which the
    // unchanged text shows.
    EXPECT_EQ(root->GetStream(true), before);
    EXPECT_FALSE(root->GetModified());
}

}  // namespace
}  // namespace designer
