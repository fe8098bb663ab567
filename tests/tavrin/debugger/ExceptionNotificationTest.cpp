/*
 * Runs the exception dialog without a user: each test queues a handler for the next dialog, then
 * makes the call that opens it. The handler reads which controls are visible and presses a key to
 * end the dialog, after which the test checks the result and the options handed back.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "tavrin/debugger/ExceptionNotificationDlg.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

using enum TExceptionNotificationOption;

TEST(ExceptionNotification, OnlyShownBoxesCountAndEnterBreaksWhileEscapeContinues) {
    NeedApplication();
    // A box that is not shown comes back unchecked whatever it was before: in the second case CPU
    // and Ignore go in, only Ignore is shown, and only Ignore comes out.
    const struct {
        TExceptionNotificationOptions shown, checkedBefore;
        Qt::Key key;
        bool breaks;
        TExceptionNotificationOptions checkedAfter;
    } cases[] = {
        {{}, {CPU, Inspect, Ignore}, Qt::Key_Return, true, {}},
        {{Ignore}, {CPU, Ignore}, Qt::Key_Escape, false, {Ignore}},
        {{CPU, Inspect}, {Inspect}, Qt::Key_Return, true, {Inspect}},
    };
    for (const auto& [shown, checkedBefore, key, breaks, checkedAfter] : cases) {
        std::vector<bool> visible;
        OnNextDialog([&, key](QWidget& dialog) {
            for (const char* name : {"cbShowCPUView", "cbInspectXObject", "cbIgnoreException"})
                visible.push_back(dialog.findChild<QCheckBox*>(name)->isVisible());
            QTest::keyClick(&dialog, key);
        });
        TExceptionNotificationOptions checked = checkedBefore;
        EXPECT_EQ(ReportExceptionNotification("Project raised EDivByZero", shown, checked, 0), breaks);
        EXPECT_EQ(checked, checkedAfter);
        EXPECT_EQ(visible, (std::vector{shown.Has(CPU), shown.Has(Inspect), shown.Has(Ignore)}));
    }
}

TEST(ExceptionNotification, OffersHelpOnlyWhenAViewerListens) {
    NeedApplication();
    for (const bool listening : {false, true}) {
        const auto viewer = listening ? Application().HelpRequested.Add([](int) {}) : 0;
        // Starts as the opposite of the expected value, so the test also fails if the handler
        // never runs.
        bool helpShown = !listening;
        OnNextDialog([&](QWidget& dialog) {
            helpShown = dialog.findChild<QPushButton*>("HelpButton")->isVisible();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        TExceptionNotificationOptions checked;
        ReportExceptionNotification("Project raised EDivByZero", {}, checked, 1);
        EXPECT_EQ(helpShown, listening);
        if (listening)
            Application().HelpRequested.Remove(viewer);
    }
}

TEST(ExceptionNotification, CopiesCaptionMessageAndButtonsBetweenDashes) {
    const std::string dashes = "---------------------------\r\n";
    // Captions lose their "&", and three spaces follow each one, the last included.
    EXPECT_EQ(ExceptionNotificationText("Caption", "It failed", {"&Break", "&Continue", "Help"}),
              dashes + "Caption\r\n" + dashes + "It failed\r\n" + dashes + "Break   Continue   Help   \r\n" + dashes);
}

}  // namespace
}  // namespace tavrin
