/*
 * Drives the align, size, scale and tab order dialogs through their buttons and checks the calls
 * they make on a recorder. Each dialog's script is handed to OnNextDialog before the function that
 * opens the dialog is called, and the results are compared after that function returns. The last
 * test opens no dialog: it sends the same codes through the designer adapters and reads the fake
 * designer's log.
 */
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "tavrin/designer/commands/AlignDlg.h"
#include "tavrin/designer/commands/DesignerTargets.h"
#include "tavrin/designer/commands/ScaleDlg.h"
#include "tavrin/designer/commands/SizeDlg.h"
#include "tavrin/designer/commands/TabEdit.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using ::testing::ElementsAre;

/// Records what the dialogs apply, in order.
struct TRecorder : IOTAAlignable, IOTAScaleable, IOTATabOrderable {
    // Codes are logged as plain numbers, so the expected strings in the tests depend on the
    // enumerators' values.
    void Align(TOTAAffect affect) override { Calls.push_back("Align " + std::to_string(int(affect))); }
    void Size(TOTASizeAffect affect, int value) override {
        Calls.push_back("Size " + std::to_string(int(affect)) + " " + std::to_string(value));
    }
    void Scale(int factor) override { Calls.push_back("Scale " + std::to_string(factor)); }
    int GetTabOrderCount() override { return static_cast<int>(Controls.size()); }
    void GetTabOrderItem(int index, std::string& name, std::string& typeName, Ref<TObject>& object) override {
        // at() throws for an index outside the list, so a dialog asking for too many items fails
        // the test.
        name = Controls.at(index);
        typeName = "TEdit";
        object = Objects.at(index);
    }
    void SetTabOrder(const Ref<TObject>& object, int index) override {
        // Finds the control by object identity, as Objects and Controls run in parallel. An
        // unknown object gives an index equal to the size, and at() then throws. Only the call is
        // logged: Controls keeps its order, so a dialog opened later starts from the original one
        // again.
        const auto at = std::ranges::find(Objects, object) - Objects.begin();
        Calls.push_back("Tab " + Controls.at(at) + " " + std::to_string(index));
    }

    // Makes a fresh object for each name, which keeps both lists the same length. Calls is left
    // alone, so a test that reuses the recorder clears it separately.
    void SetControls(TStrings controls) {
        Controls = std::move(controls);
        Objects.clear();
        for (size_t index = 0; index < Controls.size(); ++index)
            Objects.push_back(New<TObject>());
    }

    std::vector<std::string> Calls;
    TStrings Controls;
    std::vector<Ref<TObject>> Objects;
};

template <class T>
T& Child(QWidget& dialog, const char* name) {
    // Both the object name and the widget class must match; findChild gives null for a widget of
    // another class.
    auto* child = dialog.findChild<T*>(name);
    EXPECT_TRUE(child) << name;
    return *child;
}

void Check(QWidget& dialog, const char* name) { Child<QRadioButton>(dialog, name).setChecked(true); }

TEST(DesignerDialogs, AlignAppliesAcrossThenDownAlsoWhenNothingChanges) {
    NeedApplication();
    auto recorder = New<TRecorder>();
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "OKButton"); });
    AlignDialog(recorder);
    OnNextDialog([](QWidget& dialog) {
        Check(dialog, "hLeftSides");
        Check(dialog, "vBottoms");
        ClickButton(dialog, "OKButton");
    });
    AlignDialog(recorder);
    OnNextDialog([](QWidget& dialog) {
        Check(dialog, "hCenterInWindow");
        ClickButton(dialog, "CancelButton");
    });
    AlignDialog(recorder);
    // Three dialogs give four calls: the untouched one writes 0 and 0, the second writes 2 for
    // hLeftSides and then 3 for vBottoms, and the cancelled one writes nothing.
    EXPECT_THAT(recorder->Calls, ElementsAre("Align 0", "Align 0", "Align 2", "Align 3"));
    AlignDialog(nullptr);  // no dialog for nothing to align
}

TEST(DesignerDialogs, SizeKeepsTheDialogOpenForAWidthThatIsNoNumber) {
    NeedApplication();
    auto recorder = New<TRecorder>();
    std::string refusal, zero;
    // Capturing locals by reference works because the script runs while SizeDialog is still on the
    // stack.
    OnNextDialog([&](QWidget& dialog) {
        auto& width = Child<QLineEdit>(dialog, "hWidth");
        // The width can be typed only once hAbsolute is chosen.
        EXPECT_FALSE(width.isEnabled());
        Check(dialog, "hAbsolute");
        EXPECT_TRUE(width.isEnabled());
        width.setText("wide");
        // The answer has to be arranged before the click, since the click leads straight to the
        // message.
        AnswerNextMessage("OKButton", &refusal);
        ClickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        // The refused text is left selected, so typing replaces it.
        EXPECT_EQ(width.selectedText(), "wide");
        // A size no control can take is refused before anything changes, as the designer would refuse it after.
        width.setText("0");
        AnswerNextMessage("OKButton", &zero);
        ClickButton(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        // Blanks around the number are accepted: " 120 " is applied as 120.
        width.setText(" 120 ");
        Check(dialog, "vShrink");
        ClickButton(dialog, "OKButton");
    });
    SizeDialog(recorder);
    EXPECT_EQ(refusal, "'wide' is not a valid integer value");
    EXPECT_EQ(zero, "0 is no size");
    // Across comes first, then down. Only an absolute size carries a number, so vShrink is sent
    // with 0. The two refused attempts left no calls behind.
    EXPECT_THAT(recorder->Calls, ElementsAre("Size 3 120", "Size 5 0"));
}

TEST(DesignerDialogs, ScaleTakesFactorsFrom25To400) {
    NeedApplication();
    const struct {
        // Both limits are accepted and their outer neighbours refused; text that is no number, or
        // no text, gets the same message as a number out of range.
        const char* factor;
        bool accepted;
    } cases[] = {{"25", true}, {"400", true}, {"24", false}, {"401", false}, {"twice", false}, {"", false}};
    for (const auto& [factor, accepted] : cases) {
        auto recorder = New<TRecorder>();
        std::string refusal;
        OnNextDialog([&](QWidget& dialog) {
            auto& edit = Child<QLineEdit>(dialog, "Edit");
            // The field starts at 100 every time: after 25 was accepted, the next dialog does not
            // offer 25.
            EXPECT_EQ(FromQt(edit.text()), "100");
            edit.setText(factor);
            // An answer is arranged only where a message is expected.
            if (!accepted)
                AnswerNextMessage("OKButton", &refusal);
            ClickButton(dialog, "OKButton");
            // A refusal keeps the dialog open, while an accepted factor closes it.
            EXPECT_EQ(dialog.isVisible(), !accepted) << factor;
        });
        ScaleDialog(recorder);
        if (accepted) {
            EXPECT_THAT(recorder->Calls, ElementsAre(std::string("Scale ") + factor));
        } else {
            EXPECT_TRUE(recorder->Calls.empty()) << factor;
            EXPECT_EQ(refusal, "Scaling factor must be between 25 and 400") << factor;
        }
    }
}

TEST(DesignerDialogs, TabOrderWritesTheNewOrderOfMoreThanOneControl) {
    NeedApplication();
    auto recorder = New<TRecorder>();
    recorder->SetControls({"Edit1", "Edit2", "Edit3"});
    QRect closedAt;
    OnNextDialog([&](QWidget& dialog) {
        auto& list = Child<QListWidget>(dialog, "TabList");
        auto& up = Child<QPushButton>(dialog, "UpButton");
        auto& down = Child<QPushButton>(dialog, "DownButton");
        EXPECT_EQ(FromQt(list.item(0)->text()), "Edit1: TEdit");
        EXPECT_FALSE(up.isEnabled());
        EXPECT_TRUE(down.isEnabled());
        // Each click carries the selected row along: Edit1 goes from row 0 to 1 to 2, leaving
        // Edit2, Edit3, Edit1. At the last row Down is disabled.
        down.click();
        down.click();
        EXPECT_FALSE(down.isEnabled());
        EXPECT_EQ(list.currentRow(), 2);
        dialog.resize(dialog.width() + 40, dialog.height() + 30);
        // Read before the click on OK, while the dialog still has the size it is expected to come
        // back with.
        closedAt = dialog.geometry();
        ClickButton(dialog, "OKButton");
    });
    EditTabDialog(recorder);
    EXPECT_THAT(recorder->Calls, ElementsAre("Tab Edit2 0", "Tab Edit3 1", "Tab Edit1 2"));

    // It opens as it was closed with OK; Cancel changes nothing of that, nor of the order.
    recorder->Calls.clear();
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(dialog.size(), closedAt.size());
        // This size must be forgotten, because the dialog is cancelled; the next one is checked
        // against closedAt again.
        dialog.resize(dialog.width() + 50, dialog.height());
        ClickButton(dialog, "CancelButton");
    });
    EditTabDialog(recorder);
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(dialog.size(), closedAt.size());
        ClickButton(dialog, "OKButton");
    });
    EditTabDialog(recorder);
    // All three lines come from the last dialog, as the cancelled one wrote none. OK writes every
    // control's position even though nothing was moved.
    EXPECT_THAT(recorder->Calls, ElementsAre("Tab Edit1 0", "Tab Edit2 1", "Tab Edit3 2"));

    // With a single control there is no order to write, so OK makes no call.
    recorder->SetControls({"Edit1"});
    recorder->Calls.clear();
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "OKButton"); });
    EditTabDialog(recorder);
    EXPECT_TRUE(recorder->Calls.empty());

    recorder->SetControls({});
    OnNextDialog([](QWidget& dialog) {
        auto& list = Child<QListWidget>(dialog, "TabList");
        // Stops the script if the list is empty, since item(0) would then be null.
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(FromQt(list.item(0)->text()), "(None)");
        EXPECT_FALSE(Child<QPushButton>(dialog, "UpButton").isEnabled());
        EXPECT_FALSE(Child<QPushButton>(dialog, "DownButton").isEnabled());
        ClickButton(dialog, "OKButton");
    });
    EditTabDialog(recorder);
    EXPECT_TRUE(recorder->Calls.empty());
}

TEST(DesignerDialogs, TheDesignerTakesTheDialogsCodesAsItsOwnOperations) {
    // No application is needed here, as no widget is created.
    auto designer = New<fake::TDesigner>();
    auto alignable = DesignerAlignable(designer);
    for (const auto affect : {TOTAAffect::Nothing, TOTAAffect::Left, TOTAAffect::HCenter, TOTAAffect::Right,
                              TOTAAffect::HWinCenter, TOTAAffect::HSpace, TOTAAffect::Top, TOTAAffect::VCenter,
                              TOTAAffect::Bottom, TOTAAffect::VWinCenter, TOTAAffect::VSpace})
        alignable->Align(affect);
    alignable->Size(TOTASizeAffect::HAbsolute, 80);
    alignable->Size(TOTASizeAffect::VGrow, 0);
    DesignerScaleable(designer)->Scale(200);
    // The designer takes across and down together, and the direction not meant gets 0: Left is "1
    // 0", Top is "0 1". Size has a code and a value for each direction, so VGrow becomes "0 0 2
    // 0". Eleven affects give ten Align lines, because Nothing does not reach the designer.
    EXPECT_THAT(designer->Log,
                ElementsAre("Align 1 0", "Align 2 0", "Align 3 0", "Align 4 0", "Align 5 0", "Align 0 1", "Align 0 2",
                            "Align 0 3", "Align 0 4", "Align 0 5", "Size 3 80 0 0", "Size 0 0 2 0", "Scale 200"));
}

}  // namespace
}  // namespace tavrin
