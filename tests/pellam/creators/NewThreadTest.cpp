/*
 * Runs the new-thread dialog through CreateNewThreadModule and checks what the caller gets back.
 * Ask does the work for each test: it queues a handler that fills in the fields and presses OK,
 * opens the dialog, and returns the observations as a TOutcome. The tests only choose the input
 * and compare.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLineEdit>

#include "base/Scope.h"
#include "pellam/packages/creators/NewThrd.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

struct TAnswer {
    std::string className, threadName;
    bool checked = false;
    /// The message box that OK brings up, if any, and what it said.
    bool expectError = false;
};

/// Fills the dialog, presses OK and cancels it if it stayed open; what the caller got back, and what was seen.
struct TOutcome {
    bool confirmed = false;
    // Starts from a text that no test enters, so an expected "" proves that the call cleared the
    // name rather than left it alone.
    std::string className = "unchanged", threadName = "unchanged";
    bool stayedOpen = false, namedShown = false;
    std::string error;
};

TOutcome Ask(const TAnswer& answer, bool allowNamed) {
    NeedApplication();
    tavrin::InitPersonalityServices();
    TFinally done(tavrin::DonePersonalityServices);
    TOutcome outcome;
    OnNextDialog([&](QWidget& dialog) {
        auto* named = dialog.findChild<QCheckBox*>("cbNamedThread");
        // Noted before the box is touched, so it shows how the dialog was set up for allowNamed.
        outcome.namedShown = !named->isHidden();
        dialog.findChild<QLineEdit*>("NewClassName")->setText(ToQt(answer.className));
        dialog.findChild<QLineEdit*>("leThreadName")->setText(ToQt(answer.threadName));
        // Checked even when the box is hidden, which lets a test show that a hidden choice has no
        // effect on the result.
        named->setChecked(answer.checked);
        // Queued only when a message is expected; otherwise the handler would be left waiting for
        // a box that never comes.
        if (answer.expectError)
            AnswerNextMessage("OKButton", &outcome.error);
        ClickButton(dialog, "OKButton");
        outcome.stayedOpen = dialog.isVisible();
    });
    // Blocks while the dialog is open, and the handler runs during this call; outcome is therefore
    // complete only after it returns.
    outcome.confirmed = CreateNewThreadModule(outcome.className, outcome.threadName, allowNamed);
    return outcome;
}

TEST(NewThread, ReturnsTheClassAndOnlyAThreadNameThatWasAskedFor) {
    const auto named = Ask({.className = "TWorker", .threadName = "Worker", .checked = true}, true);
    EXPECT_TRUE(named.confirmed);
    EXPECT_TRUE(named.namedShown);
    EXPECT_EQ(named.className, "TWorker");
    EXPECT_EQ(named.threadName, "Worker");

    // The thread name is filled in but the box is left unchecked, so the typed name must be
    // dropped.
    const auto unchecked = Ask({.className = "TWorker", .threadName = "Worker"}, true);
    EXPECT_TRUE(unchecked.confirmed);
    EXPECT_EQ(unchecked.threadName, "");

    // Where threads cannot be named, the choice is not offered.
    const auto plain = Ask({.className = "TWorker", .threadName = "Worker", .checked = true}, false);
    EXPECT_FALSE(plain.namedShown);
    EXPECT_EQ(plain.threadName, "");
}

TEST(NewThread, ABadClassNameKeepsTheDialogOpenAndCancelGivesNothing) {
    // A dotted name is refused as well, since a new class needs a plain identifier. "TTHREAD"
    // matches the base class whatever its case, and gets a message of its own.
    for (const auto& [name, error] : {std::pair{"2nd", "is not a valid identifier"},
                                      {"", "is not a valid identifier"},
                                      {"Unit1.TWorker", "is not a valid identifier"},
                                      {"TTHREAD", "is the class that a thread object descends from"}}) {
        const auto outcome = Ask({.className = name, .expectError = true}, true);
        EXPECT_TRUE(outcome.stayedOpen) << name;
        EXPECT_THAT(outcome.error, testing::HasSubstr(error)) << name;
        EXPECT_FALSE(outcome.confirmed) << name;
        // Cancelling clears both names instead of keeping what was typed.
        EXPECT_EQ(outcome.className, "") << name;
        EXPECT_EQ(outcome.threadName, "") << name;
    }
}

}  // namespace
}  // namespace pellam
