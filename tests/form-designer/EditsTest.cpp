/*
 * Exercises the form designer's editing commands on small forms given as text: aligning, sizing,
 * scaling, tab order, z-order, creation order, the clipboard and undo. The EditsTest cases start
 * from a form of three buttons, all selected, and the commands act on that selection until a test
 * changes it. Results are read back as property values, as the form's text, or as calls the module
 * recorded. Steps within a case build on one another, so later expected numbers depend on earlier
 * edits and undos. The FormText cases need no designer and work on strings alone.
 */
#include "base/forms/FormStreams.h"
#include "form-designer/FormText.h"
#include "plugin-api/CreationOrder.h"
#include "tests/form-designer/Fixture.h"
#include "ui/Clipboard.h"

namespace designer {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The numbers are chosen to tell the edits apart: widths 80, 60 and 100 and heights 20, 30 and 25
// all differ, so largest and smallest are unambiguous, while the tops 10, 50 and 90 are evenly
// spaced already. Only Button3 has a handler, for the clipboard tests.
constexpr char Row[] = R"(object Form1: TForm1
  Width = 600
  Height = 400
  object Button1: TButton
    Left = 10
    Top = 10
    Width = 80
    Height = 20
    TabOrder = 0
  end
  object Button2: TButton
    Left = 40
    Top = 50
    Width = 60
    Height = 30
    TabOrder = 1
  end
  object Button3: TButton
    Left = 95
    Top = 90
    Width = 100
    Height = 25
    TabOrder = 2
    OnClick = Button3Click
  end
end
)";

// Gives "Left,Top,Width,Height" in one string, so a single comparison covers a control's whole
// place. The name must exist on the form, since the component found is used without a check.
std::string Bounds(IDesigner& designer, std::string_view name) {
    const auto c = designer.FindComponent(name);
    return Concat({c->GetPropValue("Left"), ",", c->GetPropValue("Top"), ",", c->GetPropValue("Width"), ",",
                   c->GetPropValue("Height")});
}

class EditsTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // The handler's method has to be known before the form is opened, because reading a form
        // reports an OnClick that names a method the module lacks.
        Module->Methods = {"Button3Click"};
        Root = Open(Row);
        Designer = Root->GetDesigner();
        // The order matters: Button1 comes first and is therefore the control the others are
        // aligned to.
        Designer->SetSelection({Designer->FindComponent("Button1"), Designer->FindComponent("Button2"),
                                Designer->FindComponent("Button3")});
    }
    Ref<IRoot> Root;
    Ref<IDesigner> Designer;
};

TEST_F(EditsTest, AlignSizeAndScaleTheSelectionAfterItsFirst) {
    // Button1's left edge, 10, is taken over by the other two; their tops and sizes stay.
    Designer->Align(THorzAlign::LeftSides, TVertAlign::NoChange);
    EXPECT_EQ(Bounds(*Designer, "Button2"), "10,50,60,30");
    EXPECT_EQ(Bounds(*Designer, "Button3"), "10,90,100,25");
    // Button1's right edge is 10 + 80 = 90, so Button3 lands at 90 - 100 = -10 and Button2 at 90 -
    // 60 = 30. A negative position is kept, not clamped to the form.
    Designer->Align(THorzAlign::RightSides, TVertAlign::SpaceEqually);
    EXPECT_EQ(Bounds(*Designer, "Button3"), "-10,90,100,25");
    EXPECT_EQ(Bounds(*Designer, "Button2"), "30,50,60,30");  // tops 10, 50, 90: equal already
    // Button3 reaches from -10 to 90 and so covers the other two; its expected place is the same
    // whether the controls are centred singly or as a group.
    Designer->Align(THorzAlign::CenterInWindow, TVertAlign::NoChange);
    EXPECT_EQ(Designer->FindComponent("Button3")->GetPropValue("Left"),
              std::to_string((std::stoi(Designer->GetRootComponent()->GetPropValue("ClientWidth")) - 100) / 2));

    // Width and height change independently: widths 80, 60 and 100 become 100, and heights 20, 30
    // and 25 become 20.
    Designer->Size(TSizeChange::GrowToLargest, 0, TSizeChange::ShrinkToSmallest, 0);
    EXPECT_EQ(Designer->FindComponent("Button1")->GetPropValue("Width"), "100");
    EXPECT_EQ(Designer->FindComponent("Button2")->GetPropValue("Height"), "20");
    // The number after a change counts for Absolute: every selected height becomes 33. An absolute
    // size of 0 is refused with an exception.
    Designer->Size(TSizeChange::NoChange, 0, TSizeChange::Absolute, 33);
    EXPECT_EQ(Designer->FindComponent("Button3")->GetPropValue("Height"), "33");
    EXPECT_THROW(Designer->Size(TSizeChange::Absolute, 0, TSizeChange::NoChange, 0), Exception);

    Designer->SelectComponent(Designer->FindComponent("Button1"));
    // Taken after the sizing above, so it holds 100 by 33 rather than the 80 by 20 the form was
    // opened with.
    const std::string before = Bounds(*Designer, "Button1");
    // The percentage applies to position as well as size: Top goes from 10 to 20 and Width from
    // 100 to 200.
    Designer->Scale(200);
    const auto b = Designer->FindComponent("Button1");
    EXPECT_EQ(b->GetPropValue("Top"), "20");
    EXPECT_EQ(b->GetPropValue("Width"), "200");
    for (int bad : {24, 401})
        EXPECT_THROW(Designer->Scale(bad), Exception) << bad;
    // Undo takes back one change at a time, the last first; the refused size was none.
    EXPECT_TRUE(Designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(Bounds(*Designer, "Button1"), before);
    EXPECT_TRUE(Designer->EditAction(TEditAction::Undo));
    // The second undo takes back the absolute height of 33 and returns to the 20 that
    // ShrinkToSmallest had given, not to Button3's first height of 25.
    EXPECT_EQ(Designer->FindComponent("Button3")->GetPropValue("Height"), "20");
}

TEST_F(EditsTest, GridTabOrderAndZOrderAreWhatTheFormSaves) {
    // The surfaces' grid, 8 by 8 unless the options say otherwise.
    Designer->AlignToGrid();
    // Each position goes to the nearest multiple of 8 and sizes are left alone: 10 becomes 8,
    // while Button3's 95 goes up to 96 and its 90 down to 88.
    EXPECT_EQ(Bounds(*Designer, "Button1"), "8,8,80,20");
    EXPECT_EQ(Bounds(*Designer, "Button3"), "96,88,100,25");

    EXPECT_THAT(Names(Designer->GetTabOrder(nullptr)), ElementsAre("Button1", "Button2", "Button3"));
    Designer->SetTabOrder(
        {Designer->FindComponent("Button3"), Designer->FindComponent("Button1"), Designer->FindComponent("Button2")});
    EXPECT_THAT(Names(Designer->GetTabOrder(nullptr)), ElementsAre("Button3", "Button1", "Button2"));

    Designer->SelectComponent(Designer->FindComponent("Button1"));
    Designer->BringToFront();
    const std::string text = Root->GetStream(true);
    // Z-order is the order of the objects in the text, with the front control last; bringing
    // Button1 to the front writes it after Button3.
    EXPECT_LT(text.find("object Button3"), text.find("object Button1"));
    Designer->SendToBack();
    EXPECT_LT(Root->GetStream(true).find("object Button1"), Root->GetStream(true).find("object Button2"));
}

TEST_F(DesignerTest, TheCreationOrderListsTheNonVisualComponentsAndMovesThemAmongThemselves) {
    const auto root = Open(R"(object Form1: TForm1
  object Timer1: TTimer
  end
  object Button1: TButton
  end
  object Timer2: TTimer
  end
  object Timer3: TTimer
  end
end
)");
    const auto orderable = Supports<IOTACreateOrderable>(root);
    ASSERT_TRUE(orderable);
    // Writes the order as "Name:Type" pairs. An entry without an object gets a "!", so the plain
    // strings expected below also prove that each entry has one.
    const auto order = [&] {
        std::string names;
        for (const auto& entry : orderable->GetEntries())
            names += (names.empty() ? "" : " ") + entry.Name + ":" + entry.TypeName + (entry.Object ? "" : "!");
        return names;
    };
    const auto object = [&](std::string_view name) -> Ref<TObject> { return root->GetDesigner()->FindComponent(name); };
    // Button1 stands between the timers in the form but takes up no place in this list, so places
    // count timers only.
    EXPECT_EQ(order(), "Timer1:TTimer Timer2:TTimer Timer3:TTimer");

    // As the dialog applies the order it shows: each row's object is moved to that row's place in turn.
    const std::pair<const char*, int> rows[] = {{"Timer3", 0}, {"Timer1", 1}, {"Timer2", 2}};
    // A move exchanges the object with the one at that place. From 1 2 3, Timer3 to 0 gives 3 2 1,
    // then Timer1 to 1 gives 3 1 2; Timer2 is at 2 by then, so the last move changes nothing.
    for (const auto& [name, place] : rows)
        orderable->Move(object(name), place);
    EXPECT_EQ(order(), "Timer3:TTimer Timer1:TTimer Timer2:TTimer");
    const std::string text = root->GetStream(true);
    EXPECT_LT(text.find("object Timer3"), text.find("object Timer1"));
    EXPECT_LT(text.find("object Timer1"), text.find("object Timer2"));

    // A control has no place in it, nor a place beyond its end; neither changes the form.
    orderable->Move(object("Button1"), 0);
    // Three entries have places 0 to 2, so 3 is the first one past the end.
    orderable->Move(object("Timer1"), 3);
    EXPECT_EQ(root->GetStream(true), text);

    // One step back for each move that changed the order.
    const auto designer = root->GetDesigner();
    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    // The state between the two exchanges comes back first. Timer2's move and the two refused ones
    // left no undo step; otherwise this undo would show no change.
    EXPECT_EQ(order(), "Timer3:TTimer Timer2:TTimer Timer1:TTimer");
    ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_EQ(order(), "Timer1:TTimer Timer2:TTimer Timer3:TTimer");
}

TEST_F(EditsTest, CopyAndPasteMakeUniqueNamesAndKeepOnlyHandlersThatExist) {
    Designer->SelectComponent(Designer->FindComponent("Button3"));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Copy));
    // Emptied between copy and paste, so that the handler is checked against the module as it is
    // when pasting.
    Module->Methods.clear();
    EXPECT_TRUE(ClipboardText().starts_with("object Button3: TButton"));
    EXPECT_TRUE(Designer->CanPaste());
    ASSERT_TRUE(Designer->EditAction(TEditAction::Paste));
    EXPECT_THAT(Names(Designer->GetSelection()), ElementsAre("Button4"));
    const auto pasted = Designer->FindComponent("Button4");
    EXPECT_EQ(pasted->GetPropValue("Width"), "100");
    EXPECT_EQ(pasted->GetPropValue("OnClick"), "");  // the unit has no Button3Click
    EXPECT_THAT(Module->Calls, Contains("RenameComponent >Button4:TButton"));

    // Restored before the cut, so the pasted button keeps its handler this time. The cut also
    // frees the name, which is why Button3 comes back under its own name.
    Module->Methods = {"Button3Click"};
    Designer->SelectComponent(Designer->FindComponent("Button3"));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Cut));
    EXPECT_FALSE(Designer->FindComponent("Button3"));
    EXPECT_THAT(Module->Calls, Contains("RenameComponent Button3>:TButton"));
    ASSERT_TRUE(Designer->EditAction(TEditAction::Paste));
    EXPECT_EQ(Designer->FindComponent("Button3")->GetPropValue("OnClick"), "Button3Click");

    // A container takes what is pasted while it is selected.
    const auto panel = Designer->CreateComponent("TPanel", nullptr, TRect{200, 200, 100, 100});
    // The clipboard still holds the button after the earlier paste, and creating the panel has
    // left it selected.
    ASSERT_TRUE(Designer->EditAction(TEditAction::Paste));
    EXPECT_EQ(Designer->GetSelection().front()->GetParentComponent()->GetName(), "Panel1");
}

TEST_F(EditsTest, TheSelectionAsOneStreamPastesEveryOutermostComponentWithWhatItHolds) {
    const auto panel = Designer->CreateComponent("TPanel", nullptr, TRect{200, 200, 100, 100});
    Designer->CreateComponent("TEdit", panel, TRect{5, 5, 40, 20});
    // Edit1 lies in the panel and is selected besides it, and the form itself is selected too.
    // Edit1 must travel once, inside the panel, and the form must not be copied at all.
    Designer->SetSelection({Designer->FindComponent("Button1"), Designer->FindComponent("Button2"), panel,
                            Designer->FindComponent("Edit1"), Designer->GetRootComponent()});
    const auto frames = Supports<IDesignerFrames>(Designer);
    const std::string stream = frames->CopySelectionStream();
    ASSERT_TRUE(stream.starts_with("TPF0"));
    EXPECT_EQ(stream.find("TPF0", 1), std::string::npos);  // one signature for them all

    frames->PasteStream(stream, nullptr, TRect{});
    // Only the outermost components become the selection; the edit inside the panel is renamed to
    // Edit2 and stays in its copy.
    EXPECT_THAT(Names(Designer->GetSelection()), ElementsAre("Button4", "Button5", "Panel2"));
    EXPECT_EQ(Designer->FindComponent("Edit2")->GetParentComponent()->GetName(), "Panel2");
    EXPECT_EQ(Designer->FindComponent("Button5")->GetPropValue("Width"), "60");

    Designer->SetSelection({Designer->GetRootComponent()});
    // With the form alone selected nothing is left to copy, and the result is an empty string, not
    // a bare signature.
    EXPECT_EQ(frames->CopySelectionStream(), "");
}

TEST(FormText, BlocksComeOutWithWhatTheyHoldAndGoInRenamed) {
    constexpr char Form[] = "object Form1: TForm1\r\n  object Panel1: TPanel\r\n    object Edit1: TEdit\r\n"
                            "      OnChange = Edit1Change\r\n      Text = 'end'\r\n    end\r\n  end\r\n"
                            "  object Label1: TLabel\r\n  end\r\nend\r\n";
    // Edit1 is asked for by name but is already part of Panel1's block, so it appears once. The
    // block is shifted to the left margin, and the 'end' inside the string does not close it.
    EXPECT_EQ(ExtractObjects(Form, {"Panel1", "Edit1"}),
              "object Panel1: TPanel\r\n  object Edit1: TEdit\r\n    OnChange = Edit1Change\r\n    Text = 'end'\r\n"
              "  end\r\nend\r\n");
    // The second argument lists names already taken, and the callback tells whether a handler's
    // method exists. Returning false for all drops OnChange, and "inherited" turns into "object"
    // on the way.
    const auto pasted =
        PrepareObjects("inherited Panel1: TPanel\r\n  object Edit1: TEdit\r\n    OnChange = Edit1Change\r\n  end\r\nend\r\n",
                       {"Form1", "Panel1", "Edit1", "Label1"}, [](std::string_view) { return false; });
    EXPECT_THAT(pasted.Names, ElementsAre("Panel2", "Edit2"));
    EXPECT_THAT(pasted.TopNames, ElementsAre("Panel2"));
    EXPECT_THAT(pasted.Text, Not(HasSubstr("OnChange")));
    const std::string inserted = InsertObjects(Form, "Panel1", pasted.Text);
    // The new block goes behind what Panel1 already holds, before the panel's own end, and is
    // indented to its depth there.
    EXPECT_THAT(inserted, HasSubstr("    end\r\n    object Panel2: TPanel\r\n      object Edit2: TEdit\r\n"));
    EXPECT_NO_THROW(ObjectTextToBinary(inserted));
    EXPECT_THROW(InsertObjects(Form, "Nowhere1", pasted.Text), EConvertError);
    EXPECT_THROW(PrepareObjects("Caption = 'x'", {}, [](std::string_view) { return true; }), EConvertError);
    EXPECT_FALSE(IsFormText("just words"));
}

TEST(FormText, BlocksAreFoundByWhatTheyHoldNotByHowTheyAreIndented) {
    constexpr char Flat[] = "object Form1: TForm1\nobject Panel1: TPanel\nobject Edit1: TEdit\nText = 'a\nend\nend\nend\n";
    EXPECT_THAT([&] { ExtractObjects(Flat, {"Panel1"}); },
                testing::ThrowsMessage<EFormError>("Invalid string constant in Form1.Panel1.Edit1.Text on line 4, "
                                                   "column 10"));
    const std::string flat = ReplaceStr(Flat, "'a", "'a'");
    EXPECT_EQ(ExtractObjects(flat, {"Panel1"}),
              "object Panel1: TPanel\r\nobject Edit1: TEdit\r\nText = 'a'\r\nend\r\nend\r\n");
    EXPECT_THAT(WrittenProperties(flat, "Edit1"), ElementsAre("Text"));
    // Properties of a nested object do not count for its container: Text belongs to Edit1, so
    // Panel1 has none.
    EXPECT_THAT(WrittenProperties(flat, "Panel1"), testing::IsEmpty());
    const std::string inserted = InsertObjects(flat, "Panel1", "object Label1: TLabel\r\nend\r\n");
    // The trip through binary gives the text regular indentation, which shows the nesting: Label1
    // ended up in Panel1 behind Edit1, although no line of the flat text was indented.
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(inserted)),
              "object Form1: TForm1\r\n  object Panel1: TPanel\r\n    object Edit1: TEdit\r\n      Text = 'a'\r\n"
              "    end\r\n    object Label1: TLabel\r\n    end\r\n  end\r\nend\r\n");
    // Beginning with "object" and finishing with "end" is not enough to pass as form text.
    EXPECT_FALSE(IsFormText("object lessons are\nend"));
}

}  // namespace
}  // namespace designer
