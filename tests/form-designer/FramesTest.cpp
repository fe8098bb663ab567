#include "base/forms/FormStreams.h"
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr char Frame[] = R"(object Frame2: TFrame2
  Width = 200
  Height = 100
  object Button1: TButton
    Left = 4
    Top = 4
    Caption = 'In frame'
  end
end
)";

/// A frame that places the frame above.
constexpr char FrameOfFrame[] = R"(object Frame3: TFrame3
  Width = 300
  Height = 200
  inline Frame21: TFrame2
    Left = 30
    Top = 40
  end
end
)";

/// A frame whose control lies in a panel.
constexpr char FrameWithPanel[] = R"(object Frame2: TFrame2
  Width = 200
  Height = 100
  object Panel1: TPanel
    Left = 20
    Top = 10
    Width = 150
    Height = 80
    object Edit1: TEdit
      Left = 4
      Top = 6
    end
  end
end
)";

constexpr char Form[] = R"(object Form1: TForm1
  Width = 400
  Height = 300
  object Button1: TButton
    Caption = 'On form'
  end
end
)";

/// The control just made beside a placed frame: taken back, it is gone and the form is as `before`; made again, it is
/// on the form; and it is taken back again.
void ExpectTakenBackAndMadeAgainOnTheForm(IRoot& root, const std::string& name, const std::string& before) {
    const auto designer = root.GetDesigner();
    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(designer->FindComponent(name));
    EXPECT_EQ(root.GetStream(true), before);
    EXPECT_TRUE(designer->EditAction(TEditAction::Redo));
    ASSERT_TRUE(designer->FindComponent(name));
    EXPECT_EQ(designer->FindComponent(name)->GetParentComponent()->GetName(), "Form1");
    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
}

TEST_F(DesignerTest, AFramePlacedOnAFormBringsItsComponentsAndIsWrittenAsWhatDiffers) {
    const auto frameModule = Module;
    const auto frame = OpenFrame(Frame, "Frame2Unit.sfm");
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();

    const auto placed = designer->CreateComponent("TFrame2", nullptr, TRect{10, 120, 0, 0});
    EXPECT_EQ(placed->GetName(), "Frame21");
    EXPECT_EQ(placed->GetClassName(), "TFrame2");
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form1", "Button1", "Frame21", "Frame21.Button1"));
    const auto inner = designer->FindComponent("Frame21.Button1");
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->GetInherited());
    EXPECT_EQ(inner->GetParentComponent()->GetName(), "Frame21");
    EXPECT_EQ(inner->GetPropValue("Caption"), "In frame");
    EXPECT_FALSE(placed->GetInherited());
    EXPECT_THAT(root->GetUnitsNeeded(), testing::Contains("Unit1"));
    // Its file holds what differs from the frame's own.
    EXPECT_EQ(inner->IsPropertyStored("Caption"), false);
    EXPECT_EQ(placed->IsPropertyStored("Left"), true);
    EXPECT_EQ(placed->IsPropertyStored("Width"), false);

    inner->SetPropValue("Caption", "Changed here");
    designer->Modified();
    EXPECT_EQ(inner->IsPropertyStored("Caption"), true);
    EXPECT_EQ(inner->IsPropertyStored("Left"), false);
    const std::string text = root->GetStream(true);
    EXPECT_THAT(text, HasSubstr("inline Frame21: TFrame2"));
    EXPECT_THAT(text, HasSubstr("inherited Button1: TButton"));
    EXPECT_THAT(text, HasSubstr("Caption = 'Changed here'"));
    EXPECT_THAT(text, Not(HasSubstr("In frame")));

    // Read again, the frame comes from the frame's own form, with what the form changed.
    root->Save();
    root->Close();
    frame->GetDesigner()->CreateComponent("TLabel", nullptr, TRect{4, 40, 50, 15});
    const auto again = Designers()->Find("sfm")->LoadRoot(Module, Temporary / "Unit1.sfm", "");
    const auto reread = again->GetDesigner();
    EXPECT_THAT(Names(reread->GetComponents()),
                ElementsAre("Form1", "Button1", "Frame21", "Frame21.Button1", "Frame21.Label1"));
    EXPECT_EQ(reread->FindComponent("Frame21.Button1")->GetPropValue("Caption"), "Changed here");
    EXPECT_EQ(reread->FindComponent("Button1")->GetPropValue("Caption"), "On form");
    reread->SelectComponent(reread->FindComponent("Frame21.Label1"));
    EXPECT_THROW(reread->EditAction(TEditAction::Delete), Exception);
    (void)frameModule;
}

// A frame that places another frame is placed as any frame is: the frame inside it is found as the outer one is, and
// the form is written, read again, taken back and made again with both.
TEST_F(DesignerTest, AFrameThatHoldsAFrameIsPlacedWithTheFrameInside) {
    const auto inner = OpenFrame(Frame, "Frame2Unit.sfm");
    const auto outer = OpenFrame(FrameOfFrame, "Frame3Unit.sfm");
    const auto root = Open(Form);
    const auto designer = root->GetDesigner();

    const auto placed = designer->CreateComponent("TFrame3", nullptr, TRect{10, 120, 0, 0});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->GetClassName(), "TFrame3");
    EXPECT_THAT(Names(designer->GetComponents()),
                ElementsAre("Form1", "Button1", "Frame31", "Frame31.Frame21", "Frame31.Frame21.Button1"));
    EXPECT_EQ(designer->FindComponent("Frame31.Frame21.Button1")->GetPropValue("Caption"), "In frame");
    // The frame inside is the outer frame's: written as what differs from it, and read back into it.
    EXPECT_THAT(root->GetStream(true),
                AllOf(HasSubstr("inline Frame31: TFrame3"), HasSubstr("inherited Frame21: TFrame2")));

    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(designer->FindComponent("Frame31"));
    EXPECT_TRUE(designer->EditAction(TEditAction::Redo));
    EXPECT_TRUE(designer->FindComponent("Frame31.Frame21.Button1"));

    // What the form changes of the frame inside is what it keeps of it.
    designer->FindComponent("Frame31.Frame21.Button1")->SetPropValue("Caption", "Changed here");
    designer->Modified();
    root->Save();
    root->Close();
    const auto again = Designers()->Find("sfm")->LoadRoot(Module, Temporary / "Unit1.sfm", "")->GetDesigner();
    EXPECT_THAT(Names(again->GetComponents()),
                ElementsAre("Form1", "Button1", "Frame31", "Frame31.Frame21", "Frame31.Frame21.Button1"));
    EXPECT_EQ(again->FindComponent("Frame31.Frame21.Button1")->GetPropValue("Caption"), "Changed here");
    (void)inner;
    (void)outer;
}

// A frame in a frame in a frame is placed with all three, and what the form changes in the innermost one is written
// and read back after each save, while what the frames hold unchanged stays as the frames have it.
TEST_F(DesignerTest, AFrameInAFrameInAFrameKeepsWhatTheFormChangedInItAndWhatItDidNot) {
    const auto inner = OpenFrame(Frame, "Frame2Unit.sfm");
    const auto middle = OpenFrame(FrameOfFrame, "Frame3Unit.sfm");
    const auto outer = OpenFrame(R"(object Frame4: TFrame4
  Width = 350
  Height = 250
  inline Frame31: TFrame3
    Left = 5
    Top = 6
  end
end
)",
                                 "Frame4Unit.sfm");
    const auto root = Open(Form);
    const auto placed = root->GetDesigner()->CreateComponent("TFrame4", nullptr, TRect{10, 20, 0, 0});
    ASSERT_TRUE(placed);
    const auto names = ElementsAre("Form1", "Button1", "Frame41", "Frame41.Frame31", "Frame41.Frame31.Frame21",
                                   "Frame41.Frame31.Frame21.Button1");
    EXPECT_THAT(Names(root->GetDesigner()->GetComponents()), names);
    const auto reopened = [&](const Ref<IRoot>& saved) {
        saved->Save();
        saved->Close();
        return Designers()->Find("sfm")->LoadRoot(Module, Temporary / "Unit1.sfm", "");
    };
    Ref<IRoot> again = reopened(root);
    EXPECT_THAT(Names(again->GetDesigner()->GetComponents()), names);
    again->GetDesigner()->FindComponent("Frame41.Frame31.Frame21.Button1")->SetPropValue("Caption", "Changed here");
    again->GetDesigner()->Modified();
    again = reopened(again);
    const auto designer = again->GetDesigner();
    EXPECT_THAT(Names(designer->GetComponents()), names);
    EXPECT_EQ(designer->FindComponent("Frame41.Frame31.Frame21.Button1")->GetPropValue("Caption"), "Changed here");
    EXPECT_EQ(designer->FindComponent("Frame41.Frame31.Frame21.Button1")->GetPropValue("Left"), "4");
    EXPECT_EQ(designer->FindComponent("Frame41.Frame31.Frame21")->GetPropValue("Left"), "30");
    EXPECT_EQ(designer->FindComponent("Frame41.Frame31")->GetPropValue("Top"), "6");
    EXPECT_EQ(designer->FindComponent("Frame41")->GetPropValue("Left"), "10");
    (void)inner;
    (void)middle;
    (void)outer;
}

// A copy pasted while a control of a placed frame is selected goes beside the frame, into the container that holds
// it, where the form writes it: never into the frame, whose controls the form does not write but what it changed of
// them, nor into a control of the form that has the name of the control's container in the frame, nor fails for want
// of it.
TEST_F(DesignerTest, APasteBesideAFramesControlFindsItsContainerByWhatItIs) {
    const auto frame = OpenFrame(FrameWithPanel, "Frame2Unit.sfm");
    const auto root = Open(R"(object Form1: TForm1
  Width = 400
  Height = 300
  object Panel1: TPanel
    Top = 200
    Width = 100
    Height = 60
  end
  object Button1: TButton
    Left = 200
    Caption = 'On form'
  end
end
)");
    const auto designer = root->GetDesigner();
    ASSERT_TRUE(designer->CreateComponent("TFrame2", nullptr, TRect{10, 100, 0, 0}));
    designer->SelectComponent(designer->FindComponent("Button1"));
    ASSERT_TRUE(designer->EditAction(TEditAction::Copy));
    // The frame's control, its container, or the frame itself selected.
    for (const char* selected : {"Frame21.Edit1", "Frame21.Panel1", "Frame21"}) {
        SCOPED_TRACE(selected);
        const std::string before = root->GetStream(true);
        designer->SelectComponent(designer->FindComponent(selected));
        try {
            designer->EditAction(TEditAction::Paste);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        const auto pasted = designer->FindComponent("Button2");
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->GetParentComponent()->GetName(), "Form1");
        EXPECT_EQ(pasted->GetPropValue("Caption"), "On form");
        EXPECT_THAT(root->GetStream(true), HasSubstr("object Button2: TButton"));
        ASSERT_NO_FATAL_FAILURE(ExpectTakenBackAndMadeAgainOnTheForm(*root, "Button2", before));
    }
    (void)frame;
}

TEST_F(DesignerTest, AControlDroppedOnAFrameOrItsControlsGoesBesideTheFrameAtTheDropPoint) {
    const auto frame = OpenFrame(FrameWithPanel, "Frame2Unit.sfm");
    const auto root = Open(R"(object Form1: TForm1
  Width = 400
  Height = 300
end
)");
    const auto designer = root->GetDesigner();
    ASSERT_TRUE(designer->CreateComponent("TFrame2", nullptr, TRect{10, 100, 0, 0}));
    // Dropped at (2, 3) of the frame's panel, of the frame or of the edit in the panel, which holds no controls: the
    // place on the form adds up their offsets.
    const struct {
        const char* target;
        int left, top;
    } drops[] = {{"Frame21.Panel1", 32, 113}, {"Frame21", 12, 103}, {"Frame21.Edit1", 36, 119}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.target);
        const std::string before = root->GetStream(true);
        const auto made =
            designer->CreateComponent("TButton", designer->FindComponent(drop.target), TRect{2, 3, 75, 25});
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetName(), "Button1");
        EXPECT_EQ(made->GetParentComponent()->GetName(), "Form1");
        EXPECT_EQ(made->GetPropValue("Left"), std::to_string(drop.left));
        EXPECT_EQ(made->GetPropValue("Top"), std::to_string(drop.top));
        EXPECT_THAT(root->GetStream(true), HasSubstr("object Button1: TButton"));
        ASSERT_NO_FATAL_FAILURE(ExpectTakenBackAndMadeAgainOnTheForm(*root, "Button1", before));
    }
    (void)frame;
}

TEST_F(DesignerTest, TheFramesItemAsksWhichFormsAreFramesAndPastesItsStreamIntoTheParent) {
    const auto frameModule = Module;
    const auto frame = OpenFrame(Frame, "Frame2Unit.sfm");
    const auto root = Open(Form);
    const auto frames = Supports<IDesignerFrames>(root->GetDesigner());
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->IsFrame("Frame2"));
    EXPECT_FALSE(frames->IsFrame("Form1"));
    EXPECT_FALSE(frames->IsFrame("Nowhere"));

    // What the palette hands over: the frame's class at the place clicked, inside the panel clicked on.
    const auto panel = root->GetDesigner()->CreateComponent("TPanel", nullptr, TRect{0, 0, 300, 200});
    const std::string stream = ObjectTextToBinary("object Frame21: TFrame2\n  Left = 12\n  Top = 16\nend\n");
    const auto placed = frames->PasteStream(stream, panel, TRect{12, 16, 0, 0});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->GetName(), "Frame21");
    EXPECT_EQ(placed->GetClassName(), "TFrame2");
    EXPECT_EQ(placed->GetParentComponent()->GetName(), "Panel1");
    EXPECT_EQ(placed->GetPropValue("Left"), "12");
    EXPECT_EQ(root->GetDesigner()->FindComponent("Frame21.Button1")->GetPropValue("Caption"), "In frame");
    EXPECT_THAT(Module->Calls, testing::Contains("RenameComponent >Frame21:TFrame2"));
    EXPECT_THAT(root->GetStream(true), HasSubstr("inline Frame21: TFrame2"));
    // Bad input is a clear error and changes nothing.
    EXPECT_THROW(frames->PasteStream("no stream", panel, {}), Exception);
    EXPECT_EQ(root->GetDesigner()->GetComponents().size(), 5u);
    root->Close();
    frame->Close();
    (void)frameModule;
}

}  // namespace
}  // namespace designer
