#include <QTest>
#include <chrono>
#include <optional>

#include "base/Files.h"
#include "form-designer/FormText.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/ClipboardOwners.h"

namespace {

/// A user who edits a form with the mouse and the keys: selects, moves, copies and pastes its controls.
class EditingJourney : public DesignerUser {
protected:
    static std::string Selected() {
        std::string names;
        for (const auto& each : ActiveDesigner()->GetSelection())
            names += (names.empty() ? "" : " ") + each->GetName();
        return names;
    }
    static void Key(std::string_view keys) {
        Overlay().setFocus();
        Press(keys);
    }
};

/// Another program on the IDE's display holds controls on the clipboard and answers only once the key has returned: a
/// paste that waited for it would have given it up with nothing pasted, so the window stays live meanwhile, and the
/// controls go into the panel that was selected when the user pasted.
TEST_F(EditingJourney, ControlsPastedFromASlowProgramGoIntoThePanelSelectedWhenThePasteWasAsked) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    clipboard_owners::TOwner late(server.Display(), {"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                                  "object Button1: TButton\n  Left = 8\n  Top = 8\n  Caption = 'Far'\nend\n", 0,
                                  clipboard_owners::UntilReleased);
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TPanel", QPoint(24, 24)));
        WaitFor([] { return Selected() == "Panel1"; });
        Key("Ctrl+V");
        EXPECT_EQ(Component("Button1"), nullptr);
        late.Release();
        WaitFor([] { return Component("Button1") != nullptr; });
        EXPECT_EQ(ParentOf("Button1"), "Panel1");
        EXPECT_EQ(Component("Button1")->GetPropValue("Caption"), "Far");
        Screenshot("editing-pasted-from-a-slow-program");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A plug-in pastes controls that a slow program holds and the user closes the form before the program answers: the
/// paste finishes all the same, with nothing pasted, so that the plug-in waits no longer, and the closed form is left
/// as it was closed.
TEST_F(EditingJourney, APasteFromASlowProgramFinishesWithNothingPastedWhenItsFormClosesFirst) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    clipboard_owners::TOwner late(server.Display(), {"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                                  "object Button1: TButton\n  Left = 8\n  Top = 8\n  Caption = 'Far'\nend\n", 0,
                                  clipboard_owners::UntilReleased);
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TPanel", QPoint(24, 24)));
        WaitFor([] { return Selected() == "Panel1"; });
        std::optional<bool> pasted;
        Call("Paste", [&] { ActiveDesigner()->Paste([&](bool components) { pasted = components; }); });
        EXPECT_FALSE(pasted.has_value());
        ExpectMessage("Save changes", "NoButton");
        Menu("FileCloseAllItem");
        WaitFor([] { return !MainProjectGroup().GetActiveProjectObject(); });
        // The program answers once the form is gone; had it taken longer than the IDE waits, the paste would have
        // finished as empty all the same.
        late.Release();
        WaitFor([&] { return pasted.has_value(); });
        EXPECT_FALSE(*pasted);
        EXPECT_EQ(ActiveDesigner(), nullptr);
    });
}

TEST_F(EditingJourney, ACopyPastedWhileAControlInAPanelIsSelectedGoesIntoThatPanelWithItsHandler) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        ASSERT_TRUE(Place("TPanel", QPoint(24, 24)));
        ASSERT_TRUE(Place("TButton", QPoint(40, 32)));
        ASSERT_EQ(ParentOf("Button1"), "Panel1");
        DoubleClickEvent("OnClick");
        WaitFor([] { return ContainsStr(Page().GetEditBuffer()->GetText(), "procedure TForm1.Button1Click"); });
        ShowDesign();

        // The button in the panel selected, copied and pasted at once: the copy lies in the panel beside it.
        ClickForm(Where(Component("Button1")));
        WaitFor([] { return Selected() == "Button1"; });
        Key("Ctrl+C");
        Key("Ctrl+V");
        WaitFor([] { return Component("Button2") != nullptr; });
        EXPECT_EQ(Selected(), "Button2");
        EXPECT_EQ(ParentOf("Button2"), "Panel1");
        EXPECT_EQ(Component("Button2")->GetPropValue("OnClick"), "Button1Click");
        EXPECT_EQ(Component("Button2")->GetPropValue("Caption"), "Button1");
        Screenshot("editing-pasted-beside");

        // A label on the form itself selected takes the next paste onto the form.
        ASSERT_TRUE(Place("TLabel", QPoint(300, 200)));
        Key("Ctrl+V");
        WaitFor([] { return Component("Button3") != nullptr; });
        EXPECT_EQ(ParentOf("Button3"), "Form1");

        // Each Ctrl+Z takes one step back: the last paste, the label, the paste in the panel.
        for (const char* step : {"Button3", "Label1", "Button2"}) {
            Key("Ctrl+Z");
            WaitFor([&] { return Component(step) == nullptr; });
        }
        EXPECT_EQ(ParentOf("Button1"), "Panel1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A button that a descendant form inherits is copied from it into a form of its own: the copy is the button as the
/// user saw it in the descendant, where its ancestor placed it, with the caption the descendant gave it, and it is the
/// new form's own button, not an inherited one.
TEST_F(EditingJourney, AnInheritedButtonCopiedToAnotherFormKeepsWhatItShows) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", QPoint(200, 120)));
        const int left = Int("Button1", "Left"), top = Int("Button1", "Top");
        ASSERT_GT(left, 0);
        NewInheritedForm("Form1");
        ShowDesign();
        ASSERT_EQ(ActiveDesigner()->GetRootComponent()->GetName(), "Form2");
        ASSERT_TRUE(Component("Button1")->GetInherited());
        Component("Button1")->SetPropValue("Width", "120");
        ActiveDesigner()->Modified();
        ClickForm(Where(Component("Button1")));
        WaitFor([] { return Selected() == "Button1"; });
        Key("Ctrl+C");

        Menu("File|New|Form");
        ShowDesign();
        ASSERT_EQ(ActiveDesigner()->GetRootComponent()->GetName(), "Form3");
        Key("Ctrl+V");
        WaitFor([] { return Component("Button1") != nullptr; });
        Screenshot("editing-inherited-copied");
        const auto copy = Component("Button1");
        EXPECT_FALSE(copy->GetInherited());
        EXPECT_EQ(Int("Button1", "Left"), left);
        EXPECT_EQ(Int("Button1", "Top"), top);
        EXPECT_EQ(Int("Button1", "Width"), 120);
        EXPECT_EQ(copy->GetPropValue("Caption"), "Button1");
        const std::string stream = ActiveDesigner()->GetRoot()->GetStream(true);
        EXPECT_THAT(stream, testing::HasSubstr("object Button1: TButton"));
        EXPECT_THAT(stream, testing::Not(testing::HasSubstr("inherited Button1")));
        ExpectMessage("Save changes", "NoButton");
    });
}

// A grab handle dragged past the opposite edge turns the control over, and it stays on the form to be seen and
// selected, where it was left with no size.
TEST_F(EditingJourney, AnEdgeDraggedPastTheOppositeOneTurnsTheControlOver) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto edit = Place("TEdit", QPoint(300, 200));
        ASSERT_TRUE(edit);
        const int left = Int("Edit1", "Left"), top = Int("Edit1", "Top");
        const auto* item = Get<design::TDesignSurface>("DesignSurface").Layout().Find(edit);
        ASSERT_TRUE(item);
        const QPoint corner(item->Bounds.Left + item->Bounds.Width - 1, item->Bounds.Top + item->Bounds.Height - 1);
        Drag(corner, corner - QPoint(200, 80));
        Screenshot("editing-turned-over");
        EXPECT_LT(Int("Edit1", "Left"), left);
        EXPECT_LT(Int("Edit1", "Top"), top);
        EXPECT_GT(Int("Edit1", "Width"), 40);
        EXPECT_GT(Int("Edit1", "Height"), 40);
        EXPECT_EQ(Int("Edit1", "Left") + Int("Edit1", "Width"), left);

        // Turned over, it is selected by a click where it now lies.
        ClickForm({500, 400});
        ClickForm(Where(Component("Edit1")));
        EXPECT_EQ(Selected(), "Edit1");

        // Its right handle dropped exactly on its left edge leaves it a grid step wide, as a drag just past it does,
        // where it was left with no width.
        const int from = Int("Edit1", "Left");
        const TRect shown = Get<design::TDesignSurface>("DesignSurface").Layout().Find(edit)->Bounds;
        const int middle = shown.Top + shown.Height / 2;
        Drag({shown.Left + shown.Width, middle}, {shown.Left, middle});
        EXPECT_EQ(Int("Edit1", "Left"), from);
        EXPECT_EQ(Int("Edit1", "Width"), 8);
        ExpectMessage("Save changes", "NoButton");
    });
}

// A label that takes the size of its text keeps it when a grab handle or the Size dialog gives it another, as the
// program shows it, where the form showed it cut or stretched until it was read again.
TEST_F(EditingJourney, ALabelThatTakesTheSizeOfItsTextKeepsItWhenSizedByTheMouseOrTheSizeDialog) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto label = Place("TLabel", QPoint(40, 40));
        ASSERT_TRUE(label);
        ASSERT_TRUE(Place("TButton", QPoint(40, 120)));
        const int width = Int("Label1", "Width"), height = Int("Label1", "Height");
        ClickForm(Where(label));
        const auto* item = Get<design::TDesignSurface>("DesignSurface").Layout().Find(label);
        ASSERT_TRUE(item);
        const QPoint right(item->Bounds.Left + item->Bounds.Width - 1, item->Bounds.Top + item->Bounds.Height / 2);
        Drag(right, right + QPoint(120, 0));
        EXPECT_EQ(Int("Label1", "Width"), width);
        EXPECT_EQ(Get<design::TDesignSurface>("DesignSurface").Layout().Find(label)->Bounds.Width, width);

        // Dragged by its left or its top handle it stays where it is, its right and bottom edges where they were,
        // where it wandered by the drag; the form has nothing to take back.
        const int left = Int("Label1", "Left"), top = Int("Label1", "Top");
        const TRect shown = Get<design::TDesignSurface>("DesignSurface").Layout().Find(label)->Bounds;
        Drag({shown.Left, shown.Top + shown.Height / 2}, {shown.Left - 40, shown.Top + shown.Height / 2});
        Drag({shown.Left + shown.Width / 2, shown.Top}, {shown.Left + shown.Width / 2, shown.Top - 24});
        EXPECT_EQ(Int("Label1", "Left"), left);
        EXPECT_EQ(Int("Label1", "Top"), top);
        EXPECT_EQ(Int("Label1", "Width"), width);
        EXPECT_EQ(Int("Label1", "Height"), height);

        // Grown to the button's size with the dialog, the label stays as large as its text and the button grows.
        QTest::mouseClick(&Overlay(), Qt::LeftButton, Qt::ShiftModifier, Where(Component("Button1")));
        Settle();
        ExpectDialog("SizeDialog", [](QWidget&) {
            Click("hGrow");
            Click("vGrow");
            Click("OKButton");
        });
        Menu("EditSizeItem");
        EXPECT_EQ(Int("Label1", "Width"), width);
        EXPECT_EQ(Int("Label1", "Height"), height);
        ExpectMessage("Save changes", "NoButton");
    });
}

// The Align and the Size dialogs change both axes of the selected controls in one change: one Edit > Undo puts them
// back whole and Redo does both again, where Undo took back the vertical half and a second one the other.
TEST_F(EditingJourney, OneUndoTakesBackBothAxesOfTheAlignAndTheSizeDialogs) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", QPoint(40, 40)));
        ASSERT_TRUE(Place("TMemo", QPoint(200, 160)));
        Menu("EditSelectAllItem");
        ASSERT_EQ(ActiveDesigner()->GetSelection().size(), 2u);
        const auto bounds = [](std::string_view name) {
            return std::vector{Int(name, "Left"), Int(name, "Top"), Int(name, "Width"), Int(name, "Height")};
        };
        const auto button = bounds("Button1"), memo = bounds("Memo1");
        ASSERT_LT(button[2], memo[2]);
        ASSERT_LT(button[3], memo[3]);

        ExpectDialog("SizeDialog", [](QWidget&) {
            Click("hGrow");
            Click("vGrow");
            Click("OKButton");
        });
        Menu("EditSizeItem");
        const auto grown = bounds("Button1");
        EXPECT_EQ(grown, (std::vector{button[0], button[1], memo[2], memo[3]}));
        Menu("EditUndoItem");
        EXPECT_EQ(bounds("Button1"), button);
        Menu("EditRedoItem");
        EXPECT_EQ(bounds("Button1"), grown);
        Menu("EditUndoItem");

        // The memo lines up with the button, which was selected first.
        ExpectDialog("AlignDialog", [](QWidget&) {
            Click("hLeftSides");
            Click("vTops");
            Click("OKButton");
        });
        Menu("EditAlignItem");
        const auto aligned = bounds("Memo1");
        EXPECT_EQ(aligned, (std::vector{button[0], button[1], memo[2], memo[3]}));
        Menu("EditUndoItem");
        EXPECT_EQ(bounds("Memo1"), memo);
        EXPECT_EQ(bounds("Button1"), button);
        Menu("EditRedoItem");
        EXPECT_EQ(bounds("Memo1"), aligned);
        ExpectMessage("Save changes", "NoButton");
    });
}

// Of two buttons that overlap, a click where they overlap takes the one in front: sent to the back, the other one is
// in front, and Ctrl+Z puts it in front again, as Bring to Front does.
TEST_F(EditingJourney, SendToBackAndBringToFrontChangeWhichButtonAClickTakesAndCtrlZTakesThemBack) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", QPoint(120, 120)));
        const auto first = Component("Button1");
        const auto second = ActiveDesigner()->CreateComponent("TButton", nullptr, std::nullopt);
        ASSERT_TRUE(second);
        second->SetPropValue("Left", std::to_string(Int("Button1", "Left") + 20));
        second->SetPropValue("Top", std::to_string(Int("Button1", "Top") + 6));
        ActiveDesigner()->Modified();
        // Which button a click where the two overlap takes, after a click on the form away from both.
        const auto clickedAtOverlap = [overlap = Where(first) + QPoint(20, 6)] {
            ClickForm({500, 400});
            ClickForm(overlap);
            return Selected();
        };
        ASSERT_EQ(clickedAtOverlap(), "Button2");

        Menu("EditSendToBackItem");
        EXPECT_EQ(clickedAtOverlap(), "Button1");
        Key("Ctrl+Z");
        EXPECT_EQ(clickedAtOverlap(), "Button2");

        ClickForm(Where(first) - QPoint(20, 0));
        ASSERT_EQ(Selected(), "Button1");
        Menu("EditBringToFrontItem");
        EXPECT_EQ(clickedAtOverlap(), "Button1");
        Key("Ctrl+Z");
        EXPECT_EQ(clickedAtOverlap(), "Button2");
        ExpectMessage("Save changes", "NoButton");
    });
}

// Labels take no place in the tab order: a control pasted after them goes just after the form's last one that does,
// and a control brought to the front changes no control's TabOrder, as the Tab Order dialog shows them.
TEST_F(EditingJourney, LabelsTakeNoPlaceInTheTabOrderOfWhatIsPastedOrBroughtToTheFront) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TLabel", QPoint(24, 24)));
        ASSERT_TRUE(Place("TEdit", QPoint(120, 24)));
        ASSERT_TRUE(Place("TLabel", QPoint(24, 64)));
        ASSERT_TRUE(Place("TButton", QPoint(120, 64)));
        EXPECT_EQ(Int("Edit1", "TabOrder"), 0);
        EXPECT_EQ(Int("Button1", "TabOrder"), 1);

        // Brought to the front, the edit keeps its place in the tab order and the button keeps its own.
        ClickForm(Where(Component("Edit1")));
        Menu("EditBringToFrontItem");
        EXPECT_EQ(Int("Edit1", "TabOrder"), 0);
        EXPECT_EQ(Int("Button1", "TabOrder"), 1);

        // A copy of the button goes third, after the two that were there.
        ClickForm(Where(Component("Button1")));
        Key("Ctrl+C");
        Key("Ctrl+V");
        WaitFor([] { return Component("Button2") != nullptr; });
        EXPECT_EQ(Int("Edit1", "TabOrder"), 0);
        EXPECT_EQ(Int("Button1", "TabOrder"), 1);
        EXPECT_EQ(Int("Button2", "TabOrder"), 2);

        // The saved form has them so.
        ForceDirectories(Path("Tabs"));
        ExpectFileDialog({Path("Tabs/Main.pas")});
        ExpectFileDialog({Path("Tabs/Tabs.sproj")});
        Menu("FileSaveAllItem");
    });
    const std::string form = Read("Tabs/Main.sfm");
    for (const auto& [name, order] : {std::pair{"Edit1", "0"}, {"Button1", "1"}, {"Button2", "2"}}) {
        const std::string object = form.substr(form.find(Concat({"object ", name, ":"})));
        EXPECT_THAT(object.substr(0, object.find("end")), HasSubstr(Concat({"TabOrder = ", order}))) << name;
    }
}

}  // namespace
