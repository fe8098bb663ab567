/*
 * Checks that deleting a component also clears the references to it, on its own form and on
 * others, and that undo brings the references back. The first test deletes the menus a form shows
 * and follows the effect on the form's height. The second lets one form point at a component of
 * another, then undoes a change on that other form and finally deletes the component. Both compare
 * live values with the modified state or the written text, since a cleared reference is a change
 * that has to be saved.
 */
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::HasSubstr;
using testing::Not;

// Both menus are referred to by the form before their objects appear in the text, so the
// references can be settled only after the components are read.
constexpr char WithMenu[] = R"(object Form1: TForm1
  Width = 400
  Height = 300
  Menu = MainMenu1
  PopupMenu = PopupMenu1
  object MainMenu1: TMainMenu
    Left = 8
    Top = 8
    object File1: TMenuItem
      Caption = '&File'
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 48
    Top = 8
  end
end
)";

TEST_F(DesignerTest, DeletingAMenuThatTheFormShowsTakesItFromTheForm) {
    const auto root = Open(WithMenu);
    const auto designer = root->GetDesigner();
    const auto form = designer->GetRootComponent();
    ASSERT_EQ(form->GetPropValue("Menu"), "MainMenu1");
    // Taken while the menu bar still shows, as the measure for the height without it.
    const int clientHeight = std::stoi(form->GetPropValue("ClientHeight"));

    for (const char* menu : {"MainMenu1", "PopupMenu1"}) {
        designer->SelectComponent(designer->FindComponent(menu));
        ASSERT_TRUE(designer->EditAction(TEditAction::Delete)) << menu;
        EXPECT_FALSE(designer->FindComponent(menu));
    }
    EXPECT_EQ(form->GetPropValue("Menu"), "");
    EXPECT_EQ(form->GetPropValue("PopupMenu"), "");
    // The window shows no bar any more, and its client kept its size.
    EXPECT_EQ(form->GetPropValue("ClientHeight"), std::to_string(clientHeight));
    // With the bar gone, the whole height is client area, so the window shrank by the bar's height
    // and the client did not grow.
    EXPECT_EQ(form->GetPropValue("Height"), std::to_string(clientHeight));
    // "Menu" is part of both property names, both component names and their classes, so one search
    // covers whatever might be left over.
    EXPECT_THAT(root->GetStream(true), Not(HasSubstr("Menu")));

    // Taken back, the menu is the form's again.
    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    // Two deletions need two undos, taken back in reverse order: PopupMenu1 returns first, then
    // MainMenu1.
    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Menu"), "MainMenu1");
    // The menu's item was deleted along with it and returns with its caption.
    EXPECT_EQ(designer->FindComponent("File1")->GetPropValue("Caption"), "&File");
}

TEST_F(DesignerTest, AReferenceToAComponentOfAnotherFormGoesWithThatComponent) {
    const auto first = Open(R"(object Form1: TForm1
  object Label1: TLabel
    Caption = '&Name'
  end
end
)",
                            "Unit1.sfm");
    const auto second = Open(R"(object Form2: TForm2
  object Edit1: TEdit
  end
end
)",
                             "Unit2.sfm");
    const auto label = first->GetDesigner()->FindComponent("Label1");
    label->SetPropValue("FocusControl", "Form2.Edit1");
    first->GetDesigner()->Modified();
    first->Save();
    // Form1 has to be unmodified here, or the checks of its modified state further down would
    // prove nothing.
    ASSERT_FALSE(first->GetModified());

    // A change taken back reads the other form anew: the reference holds its component again, as it was.
    const auto other = second->GetDesigner();
    other->FindComponent("Edit1")->SetPropValue("Left", "40");
    other->Modified();
    ASSERT_TRUE(other->EditAction(TEditAction::Undo));
    EXPECT_EQ(label->GetPropValue("FocusControl"), "Form2.Edit1");
    // Clearing the reference and setting it again while Form2 is read must not count as a change
    // of Form1.
    EXPECT_FALSE(first->GetModified());

    other->SelectComponent(other->FindComponent("Edit1"));
    const int modifications = Module->Modifications;
    ASSERT_TRUE(other->EditAction(TEditAction::Delete));
    // The form that pointed at it points at nothing, and has that to save.
    EXPECT_EQ(label->GetPropValue("FocusControl"), "");
    EXPECT_TRUE(first->GetModified());
    // Both forms report to the same module, so one deletion brings at least two modifications:
    // Form2 lost Edit1 and Form1 lost its reference.
    EXPECT_GE(Module->Modifications, modifications + 2);
    EXPECT_TRUE(first->GetLinkedRoots().empty());
}

}  // namespace
}  // namespace designer
