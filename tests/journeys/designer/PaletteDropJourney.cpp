#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "controls/CategoryButtons.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::AllOf;

/// A user who picks components in the Tool Palette and lines them up with the designer's dialogs.
class PaletteDrop : public PascalProjects {
protected:
    static TCategoryButtons& OpenPalette() {
        Menu("ViewToolPaletteItem");
        tavrin::TToolForm& form = *tavrin::ToolForm();
        WaitFor([&] { return form.isVisible(); });
        return form.Palette();
    }

    /// The captions of a category's buttons, in order.
    static std::string Buttons(const TCategoryButtons& palette, std::string_view category) {
        std::string text;
        for (int index = 0; index < palette.CategoryCount(); ++index)
            if (palette.Category(index).Caption == category)
                for (const auto& button : palette.Category(index).Items)
                    text += (text.empty() ? "" : " ") + button->Caption;
        return text;
    }

    /// One click picks the tool, a second soon after runs the item.
    static void ClickButton(TCategoryButtons& palette, std::string_view caption, int clicks = 1) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption) {
                    const QPoint point = palette.ButtonRect(*button).center();
                    for (int click = 0; click < clicks; ++click)
                        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, point);
                    Settle();
                    return;
                }
        FAIL() << "no button " << caption;
    }

    /// Clicks a tab of the edit window's views, such as "Design".
    static void ClickViewTab(std::string_view caption) { ClickTab("ViewBar", caption); }

    /// A file's tab may read with or without the extension.
    static void ClickTab(std::string_view bar, std::string_view caption) {
        auto& tabs = Get<QTabBar>(bar);
        for (int index = 0; index < tabs.count(); ++index)
            if (const std::string text = tabs.tabText(index).toStdString();
                text == caption || text.starts_with(std::string(caption) + ".")) {
                QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
                Settle();
                return;
            }
        std::string texts;
        for (int index = 0; index < tabs.count(); ++index)
            texts += "[" + tabs.tabText(index).toStdString() + "]";
        FAIL() << "no tab " << caption << " in " << bar << ": " << texts;
    }

    /// Shows the Design tab of the page in front and waits for the designer of the root.
    static void Design(std::string_view root) {
        ClickViewTab("Design");
        WaitFor([&] { return ActiveRoot() && ActiveRoot()->GetName() == root; });
    }
    /// Brings a unit's page forward by its tab and shows the root in its Design tab.
    static void DesignUnit(std::string_view unit, std::string_view root) {
        ClickTab("TabControl", unit);
        Design(root);
    }
    /// A new application with a new frame, Frame2, that holds a button; the frame is in front.
    static void NewFrameWithAButton() {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        Design("Frame2");
        ActiveDesigner()->CreateComponent("TButton", nullptr, std::nullopt);
    }

    /// Clicks the design surface at a point of the form.
    static void ClickForm(QPoint point) {
        auto* overlay = ActiveDesigner()->GetSurface()->findChild<QWidget*>("DesignerOverlay");
        ASSERT_TRUE(overlay);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, point);
        Settle();
    }

    static std::string Value(std::string_view component, std::string_view property) {
        auto found = ActiveDesigner()->FindComponent(component);
        return found ? found->GetPropValue(property) : "(none)";
    }

    /// Places the project's one frame on the form in front through the palette's Frames item, and waits for
    /// `component` of it; answers the palette.
    TCategoryButtons& PlaceTheFrame(std::string_view component) {
        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").starts_with("Frames"); });
        ExpectDialog("ViewDialog", [](QWidget&) { Click("OKButton"); });
        ClickButton(palette, "Frames", 2);
        WaitFor([&] { return ActiveDesigner()->FindComponent(component) != nullptr; });
        return palette;
    }
    /// The button just made went beside the placed frame, Frame21, where the form writes it.
    static void ExpectButtonBesideTheFrame(std::string_view button) {
        EXPECT_EQ(ActiveDesigner()->FindComponent(button)->GetParentComponent()->GetName(),
                  ActiveDesigner()->FindComponent("Frame21")->GetParentComponent()->GetName());
        EXPECT_THAT(ActiveDesigner()->GetRoot()->GetStream(true), HasSubstr(Concat({"object ", button, ": TButton"})));
    }
    /// Picks a frame of the project in the Frames item's list by its name.
    void ExpectFrameChosen(std::string_view frame) {
        ExpectDialog("ViewDialog", [frame = std::string(frame)](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>("ListBox");
            ASSERT_TRUE(list);
            const auto found = list->findItems(QString::fromStdString(frame), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << frame;
            list->setCurrentItem(found.front());
            Click("OKButton");
        });
    }
};

TEST_F(PaletteDrop, ComponentsPickedInThePaletteAreAlignedScaledAndReorderedInTheSavedForm) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        // With the form alone selected, its dialogs are offered: Scale scales the whole form.
        for (const char* item : {"EditAlignItem", "EditSizeItem", "EditScaleItem", "EditTabOrderItem"})
            EXPECT_TRUE(FindItem(item)->isEnabled()) << item;

        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").find("TButton") != std::string::npos; });
        EXPECT_THAT(Buttons(palette, "Standard"), HasSubstr("TLabel TEdit TMemo TButton TCheckBox"));
        EXPECT_THAT(Buttons(palette, "Additional"), HasSubstr("TBitBtn"));
        Screenshot("palette-standard");

        // A double click places a button at the default place; a picked edit goes where the form is clicked.
        ClickButton(palette, "TButton", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Button1") != nullptr; });
        ClickButton(palette, "TEdit");
        ClickForm(QPoint(100, 120));
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") != nullptr; });
        const std::string editLeft = Value("Edit1", "Left");
        EXPECT_NE(editLeft, Value("Button1", "Left"));
        Menu("EditSelectAllItem");
        EXPECT_EQ(ActiveDesigner()->GetSelection().size(), 2u);

        ExpectDialog("AlignDialog", [](QWidget&) {
            Click("hLeftSides");
            Click("OKButton");
        });
        Menu("EditAlignItem");
        EXPECT_EQ(Value("Edit1", "Left"), Value("Button1", "Left"));

        const int width = std::stoi(Value("Button1", "Width"));
        ExpectDialog("ScaleForm", [](QWidget&) {
            Fill("Edit", "200");
            Click("OKButton");
        });
        Menu("EditScaleItem");
        const std::string scaled = std::to_string(width * 2);
        EXPECT_EQ(Value("Button1", "Width"), scaled);
        // With the form alone selected, Scale scales every control on it.
        const int editWidth = std::stoi(Value("Edit1", "Width"));
        ActiveDesigner()->SetSelection({ActiveDesigner()->GetRootComponent()});  // as the Structure view selects it
        {
            QMenu local;  // what a right click on the form offers
            ActiveDesigner()->FillLocalMenu(local);
            const auto* scale = local.findChild<QAction*>("ScaleItem");
            ASSERT_TRUE(scale);
            EXPECT_TRUE(scale->isEnabled());
        }
        ExpectDialog("ScaleForm", [](QWidget&) {
            Fill("Edit", "50");
            Click("OKButton");
        });
        Menu("EditScaleItem");
        EXPECT_EQ(Value("Button1", "Width"), std::to_string(width));
        EXPECT_EQ(Value("Edit1", "Width"), std::to_string((editWidth + 1) / 2));
        ExpectDialog("ScaleForm", [](QWidget&) {
            Fill("Edit", "200");
            Click("OKButton");
        });
        Menu("EditScaleItem");
        EXPECT_EQ(Value("Edit1", "Width"), std::to_string((editWidth + 1) / 2 * 2));
        Menu("EditSelectAllItem");

        const std::string firstTab = Value("Button1", "TabOrder");
        ExpectDialog("TabOrderDlg", [](QWidget& dialog) {
            EXPECT_EQ(dialog.findChild<QListWidget*>("TabList")->item(0)->text().toStdString(), "Button1: TButton");
            Click("DownButton");
            Click("OKButton");
        });
        Menu("EditTabOrderItem");
        EXPECT_EQ(Value("Button1", "TabOrder"), "1");
        EXPECT_EQ(Value("Edit1", "TabOrder"), "0");
        Screenshot("palette-dropped");

        ForceDirectories(Path("Drop"));
        ExpectFileDialog({Path("Drop/Main.pas")});
        ExpectFileDialog({Path("Drop/Drop.sproj")});
        Menu("FileSaveAllItem");
        EXPECT_EQ(firstTab, "0");
        EXPECT_THAT(Read("Drop/Main.sfm"),
                    AllOf(HasSubstr("object Button1: TButton"), HasSubstr("object Edit1: TEdit"),
                          HasSubstr("TabOrder = 1"), HasSubstr("Width = " + scaled),
                          Not(HasSubstr("Left = " + editLeft))));
    });
    EXPECT_THAT(Read("Drop/Main.pas"), AllOf(HasSubstr("Button1: TButton;"), HasSubstr("StdCtrls")));
}

TEST_F(PaletteDrop, ADoubleClickPutsTheComponentIntoTheSelectedContainer) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").find("TPanel") != std::string::npos; });
        ClickButton(palette, "TPanel", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Panel1") != nullptr; });
        ClickButton(palette, "TButton", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Button1") != nullptr; });
        auto parent = ActiveDesigner()->FindComponent("Button1")->GetParentComponent();
        ASSERT_TRUE(parent);
        EXPECT_EQ(parent->GetName(), "Panel1");
        // With a control that holds none selected, the next one goes onto the form.
        ClickButton(palette, "TEdit", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") != nullptr; });
        EXPECT_EQ(ActiveDesigner()->FindComponent("Edit1")->GetParentComponent()->GetName(), "Form1");
        ExpectMessage("Save changes", "NoButton");
    });
}

// The palette takes the focus with the clicks; the component placed by them is the form's to act on at once, as one
// dragged from the palette is, where Delete went on serving the palette and Undo, Cut and Copy stood greyed.
TEST_F(PaletteDrop, ADoubleClickLeavesTheKeysAndTheEditMenuToTheForm) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").find("TEdit") != std::string::npos; });
        palette.setFocus(Qt::MouseFocusReason);
        ClickButton(palette, "TEdit", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") != nullptr; });
        Settle();
        Press("Delete");
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") == nullptr; });
        Menu("EditUndoItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") != nullptr; });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PaletteDrop, AFrameOfTheProjectIsPlacedOnAFormThroughFrames) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").starts_with("Frames"); });
        ExpectMessage("No frames are available to insert.");
        ClickButton(palette, "Frames", 2);
        WaitForDialogs();

        Menu("File|New|Frame");
        Design("Frame2");
        ActiveDesigner()->CreateComponent("TButton", nullptr, std::nullopt);
        DesignUnit("Unit1", "Form1");
        ExpectDialog("ViewDialog", [](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>("ListBox");
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text().toStdString(), "Frame2");
            Click("OKButton");
        });
        ClickButton(palette, "Frames", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21") != nullptr; });
        EXPECT_EQ(ActiveDesigner()->FindComponent("Frame21")->GetClassName(), "TFrame2");

        // Taken back and made again with what it holds, as any component is.
        Menu("EditUndoItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21") == nullptr; });
        Menu("EditRedoItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21.Button1") != nullptr; });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A frame changed after a form placed it: the form shows the frame as it is now, and keeps what it set on its own
/// instance.
TEST_F(PaletteDrop, AFormFollowsTheFrameItPlacedWhenTheFrameChanges) {
    Run({"-NS"}, [&] {
        NewFrameWithAButton();
        DesignUnit("Unit1", "Form1");
        PlaceTheFrame("Frame21.Button1");
        // What the form sets on its instance, as the Object Inspector sets it.
        const auto instance = [] { return ActiveDesigner()->FindComponent("Frame21.Button1"); };
        instance()->SetPropValue("Top", "80");
        ActiveDesigner()->Modified();

        DesignUnit("Unit2", "Frame2");
        const auto button = ActiveDesigner()->FindComponent("Button1");
        button->SetPropValue("Caption", "Framed");
        button->SetPropValue("Left", "96");
        ActiveDesigner()->Modified();

        DesignUnit("Unit1", "Form1");
        ASSERT_TRUE(instance());
        EXPECT_EQ(instance()->GetPropValue("Caption"), "Framed");
        EXPECT_EQ(instance()->GetPropValue("Left"), "96");
        EXPECT_EQ(instance()->GetPropValue("Top"), "80");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PaletteDrop, AFrameOfTheProjectThatIsNotOpenIsPlacedFromItsSavedForm) {
    Run({"-NS"}, [&] {
        NewFrameWithAButton();
        ForceDirectories(Path("Frames"));
        ExpectFileDialog({Path("Frames/FrameUnit.pas")});
        Menu("FileSaveItem");
        Menu("FileCloseItem");
        DesignUnit("Unit1", "Form1");

        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").starts_with("Frames"); });
        ExpectDialog("ViewDialog", [](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>("ListBox");
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text().toStdString(), "Frame2");
            Click("OKButton");
        });
        ClickButton(palette, "Frames", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21") != nullptr; });
        EXPECT_EQ(ActiveDesigner()->FindComponent("Frame21")->GetClassName(), "TFrame2");
        const auto inner = ActiveDesigner()->FindComponent("Frame21.Button1");
        ASSERT_TRUE(inner);
        EXPECT_TRUE(inner->GetInherited());
        EXPECT_THAT(ActiveRoot()->GetUnitsNeeded(), testing::Contains("FrameUnit"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A copy pasted from the Edit menu while a control inside a placed frame is selected goes beside the frame, where the
/// form writes it, as the frame's controls are the frame's; the paste failed for want of the frame's panel among the
/// form's own components.
TEST_F(PaletteDrop, ACopyPastedOnAControlInAPlacedFrameGoesBesideTheFrame) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        Design("Frame2");
        const auto panel = ActiveDesigner()->CreateComponent("TPanel", nullptr, TRect{8, 8, 160, 80});
        ActiveDesigner()->CreateComponent("TEdit", panel, TRect{8, 8, 80, 24});
        DesignUnit("Unit1", "Form1");
        // The form has a panel of the same name as the frame's.
        ActiveDesigner()->CreateComponent("TPanel", nullptr, TRect{300, 120, 100, 60});
        ActiveDesigner()->CreateComponent("TButton", nullptr, TRect{300, 220, 75, 25});
        PlaceTheFrame("Frame21.Edit1");

        // Chosen as the Object TreeView chooses them: a click on a placed frame chooses the frame.
        ActiveDesigner()->SelectComponent(ActiveDesigner()->FindComponent("Button1"));
        Menu("EditCopyItem");
        ActiveDesigner()->SelectComponent(ActiveDesigner()->FindComponent("Frame21.Edit1"));
        Menu("EditPasteItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Button2") != nullptr; });
        ExpectButtonBesideTheFrame("Button2");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PaletteDrop, AButtonDroppedOnAPlacedFrameGoesBesideTheFrameAndTheFormWritesIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        Design("Frame2");
        ActiveDesigner()->CreateComponent("TPanel", nullptr, TRect{8, 8, 160, 80});
        DesignUnit("Unit1", "Form1");
        TCategoryButtons& palette = PlaceTheFrame("Frame21.Panel1");

        // A button picked in the palette and dropped with the mouse on the frame's panel.
        const int left = std::stoi(Value("Frame21", "Left")), top = std::stoi(Value("Frame21", "Top"));
        ClickButton(palette, "TButton");
        ClickForm(QPoint(left + 40, top + 40));
        WaitFor([] { return ActiveDesigner()->FindComponent("Button1") != nullptr; });
        ExpectButtonBesideTheFrame("Button1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A frame that places another frame is placed on a form as any frame is, with the frame inside it; Undo takes it
/// back and Redo makes it again.
TEST_F(PaletteDrop, AFrameThatHoldsAFrameIsPlacedOnAForm) {
    Run({"-NS"}, [&] {
        NewFrameWithAButton();
        Menu("File|New|Frame");
        Design("Frame3");
        TCategoryButtons& palette = OpenPalette();
        WaitFor([&] { return Buttons(palette, "Standard").starts_with("Frames"); });
        ExpectFrameChosen("Frame2");
        ClickButton(palette, "Frames", 2);
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21.Button1") != nullptr; });

        DesignUnit("Unit1", "Form1");
        ExpectFrameChosen("Frame3");
        ClickButton(palette, "Frames", 2);
        WaitForDialogs();
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame31") != nullptr; });
        EXPECT_EQ(ActiveDesigner()->FindComponent("Frame31")->GetClassName(), "TFrame3");
        ASSERT_TRUE(ActiveDesigner()->FindComponent("Frame31.Frame21.Button1"));
        // The frame inside is written as the outer frame's, and read back into it: the form gets no frame of its own.
        EXPECT_THAT(ActiveDesigner()->GetRoot()->GetStream(true),
                    AllOf(HasSubstr("inline Frame31: TFrame3"), HasSubstr("inherited Frame21: TFrame2")));

        Menu("EditUndoItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame31") == nullptr; });
        Menu("EditRedoItem");
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame31.Frame21.Button1") != nullptr; });
        EXPECT_FALSE(ActiveDesigner()->FindComponent("Frame21"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
