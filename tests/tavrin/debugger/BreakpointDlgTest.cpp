/*
 * Drives the breakpoint dialogs the way a user would, by filling and clicking controls found by
 * object name. Each script is handed to OnNextDialog before the call that opens the dialog and
 * runs while that dialog is up; the call's result is checked once it returns. Messages work the
 * same way: AnswerNextMessage has to be set up before the step that raises the message.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "tavrin/debugger/BreakpointDlg.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using BreakpointDlg = TDebuggerTest;

// The name must be that of a combo box in the dialog, as the pointer found is used at once.
void Fill(QWidget& dialog, const char* name, std::string_view text) {
    dialog.findChild<QComboBox*>(name)->setEditText(ToQt(text));
}

TEST_F(BreakpointDlg, ActionsShowAtFirstWhenAnyDiffersFromANewBreakpoints) {
    // Each case changes at most one field and leaves the rest at the defaults of a new breakpoint.
    const struct {
        TOTABreakpointProperties properties;
        bool shown;
    } cases[] = {
        {{}, false},
        {{.LogResult = false}, false},  // not an action of its own
        {{.DoBreak = false}, true},
        {{.StackFramesToLog = -1}, true},
        {{.DisableGroup = "g"}, true},
    };
    for (const auto& [properties, shown] : cases)
        EXPECT_EQ(ShowsActionsAtFirst(properties), shown);
}

TEST_F(BreakpointDlg, RefusesBadNumbersAndReadsTheCallStack) {
    std::vector<std::string> errors;
    OnNextDialog([&](QWidget& dialog) {
        Fill(dialog, "edLineNo", "0");
        // The pointer holds only until the next emplace_back, which may move the strings; this
        // message has been answered by then.
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        Fill(dialog, "edLineNo", "12");
        Fill(dialog, "edPassCount", " 7 ");
        dialog.findChild<QCheckBox*>("cbLogCallStack")->setChecked(true);
        dialog.findChild<QRadioButton*>("rbPartialStack")->setChecked(true);
        // Zero frames is refused only while the partial stack is chosen: the same 0 left in the
        // box no longer matters once the entire stack is picked, and the third OK goes through.
        Fill(dialog, "edNumberOfFrames", "0");
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        dialog.findChild<QRadioButton*>("rbEntireStack")->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    const auto answer = ShowBreakpointDialog({"/src/a.pas", 3, {}}, TBreakpointDialogMode::Add);
    ASSERT_TRUE(answer);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(answer->Result, TBreakpointDialogResult::Add);
    EXPECT_EQ(answer->Data.Line, 12);
    EXPECT_EQ(answer->Data.Properties.PassCount, 7);
    EXPECT_EQ(answer->Data.Properties.StackFramesToLog, TOTABreakpointProperties::AllStackFrames);
}

TEST_F(BreakpointDlg, AnAddressCheckedLaterClosesTheDialogOnceItIsFoundValidAndOnlyThen) {
    std::vector<std::string> asked, errors;
    std::function<void(bool)> pending;
    // Keeps the answer function instead of calling it, so the script decides when the address
    // check ends.
    const TAddressValidator validator = [&](std::string_view text, std::function<void(bool)> answer) {
        asked.emplace_back(text);
        pending = std::move(answer);
    };
    // Noted inside the script, because the dialog has closed by the time the call returns.
    bool stillOpen = false;
    OnNextDialog([&](QWidget& dialog) {
        auto* ok = dialog.findChild<QPushButton*>("OKButton");
        Fill(dialog, "AddressEdit", " nowhere ");
        ClickButton(dialog, "OKButton");
        // OK waits for the answer, and Enter asks nothing more meanwhile.
        EXPECT_FALSE(ok->isEnabled());
        static_cast<QDialog&>(dialog).accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(asked, std::vector<std::string>{"nowhere"});
        // Set up before the answer and not before the click, since it is the answer false that
        // raises the message.
        AnswerNextMessage("OKButton", &errors.emplace_back());
        std::exchange(pending, nullptr)(false);
        EXPECT_TRUE(ok->isEnabled());
        stillOpen = dialog.isVisible();
        Fill(dialog, "AddressEdit", "$401000");
        ClickButton(dialog, "OKButton");
        std::exchange(pending, nullptr)(true);
    });
    const auto answer = ShowAddressBreakpointDialog({"$0", {}}, TBreakpointDialogMode::Add, validator);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid address"});
    EXPECT_EQ(asked, (std::vector<std::string>{"nowhere", "$401000"}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Data.Address, "$401000");
}

TEST_F(BreakpointDlg, KeepingTheOldOneAddsANewOneWithItsEnabledState) {
    const auto old = DebugMgr->Breakpoints.Add("/src/a.pas", 3);
    old->SetEnabled(false);
    OnNextDialog([](QWidget& dialog) {
        Fill(dialog, "edLineNo", "4");
        dialog.findChild<QCheckBox*>("CBKeepExistingBP")->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    old->Edit(true);
    ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 2u);
    const auto added = DebugMgr->Breakpoints.Find("/src/a.pas", 4);
    ASSERT_TRUE(added);
    EXPECT_FALSE(added->GetEnabled());
    EXPECT_EQ(old->GetLineNumber(), 3);

    // Only the case of the file name changes: that is a change.
    OnNextDialog([](QWidget& dialog) {
        Fill(dialog, "edFileName", "/src/A.pas");
        ClickButton(dialog, "OKButton");
    });
    old->Edit(true);
    EXPECT_EQ(old->GetFileName(), "/src/A.pas");

    // Cancel changes nothing; locked keys cannot be typed over.
    OnNextDialog([](QWidget& dialog) {
        EXPECT_FALSE(dialog.findChild<QComboBox*>("edFileName")->isEnabled());
        Fill(dialog, "edCondition", "x > 1");
    });
    old->Edit(false);
    EXPECT_EQ(old->GetProperties().Expression, "");
}

}  // namespace
}  // namespace tavrin
