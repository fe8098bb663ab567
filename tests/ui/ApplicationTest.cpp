#include "ui/Application.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/Gui.h"
#include "ui/Actions.h"
#include "ui/AfterPaint.h"
#include "ui/Forms.h"

namespace {

/// A main form that notes its paints in the log that the idle work writes to too.
class TLoggingForm : public TForm {
public:
    explicit TLoggingForm(std::string& log) : FLog(log) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!FLog.ends_with("paint "))
            FLog += "paint ";
        TForm::paintEvent(event);
    }

private:
    std::string& FLog;
};

/// A button that tells of each of its paints.
class TLoggingButton : public QToolButton {
public:
    TLoggingButton(std::function<void()> painted, QWidget* parent)
        : QToolButton(parent), FPainted(std::move(painted)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        FPainted();
        QToolButton::paintEvent(event);
    }

private:
    std::function<void()> FPainted;
};

// As at start-up: idle work asked for early, a main thread busy for longer than the idle delay, then the main form
// shown. The first frame comes before the idle work, which still runs, but shows the commands' states as that work
// would set them. A process has one first frame, so this runs in one of its own, whatever main forms the program's
// other tests showed before. It says what went wrong on its error output and in its exit code, the only things that
// its test hears of it.
[[noreturn]] void ShowTheMainFormWhileIdleWorkWaits() {
    TApplication& application = NeedApplication();
    std::string log;
    TLoggingForm form(log);
    form.setGeometry(0, 0, 300, 200);
    application.SetMainForm(&form);
    const TObject receiver;
    application.Idle.Add(&receiver, [&] {
        if (!log.ends_with("idle "))
            log += "idle ";
    });
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s; the log: %s\n", what, log.c_str());
        std::_Exit(EXIT_FAILURE);
    };
    const auto idleRuns = [&] { return WaitUntil([&] { return log.find("idle ") != std::string::npos; }); };

    // A command that cannot run yet, on a button of the form: made enabled, as commands are, and disabled by its
    // update.
    bool canRun = false, paintedEnabled = false;
    auto* command = new TAction(&form, {.Name = "Later", .Caption = "Later", .Enabled = [&] { return canRun; }});
    auto* button = new TLoggingButton([&] { paintedEnabled |= command->isEnabled(); }, &form);
    button->setDefaultAction(command);

    application.RequestIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the rest of the start
    form.Show();
    if (!idleRuns())
        fail("The idle work did not run");
    if (!log.starts_with("paint "))
        fail("The idle work ran before the first frame");
    if (paintedEnabled)
        fail("The first frame showed a command enabled that could not run");

    // From then on idle work waits for nothing.
    log.clear();
    application.RequestIdle();
    if (!idleRuns())
        fail("The idle work did not run once the first frame was there");
    std::_Exit(EXIT_SUCCESS);
}

TEST(Application, IdleWorkAskedBeforeTheMainFormsFirstFrameWaitsForIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShowTheMainFormWhileIdleWorkWaits(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

/// A widget that notes its paints and keys in a log.
class TLoggingWidget : public QWidget {
public:
    explicit TLoggingWidget(std::string& log) : FLog(log) {}

protected:
    void paintEvent(QPaintEvent*) override { FLog += "paint "; }
    void keyPressEvent(QKeyEvent*) override { FLog += "key "; }

private:
    std::string& FLog;
};

TEST(Application, WorkPostedAfterAPaintFollowsItAndPrecedesTheNextInput) {
    NeedApplication();
    std::string log;
    TLoggingWidget widget(log);
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(WaitUntil([&] { return log.find("paint ") != std::string::npos; }));

    // Posted after the widget asked for its paint, as a key handler does; a plain posted call goes first.
    const auto note = [&](std::string what) { return [&log, what] { log += what + " "; }; };
    const TObject receiver;
    log.clear();
    widget.update();
    PostAfterPaint(receiver, note("first"));
    PostAfterPaint(receiver, note("second"));
    Post(&receiver, note("posted"));
    ASSERT_TRUE(WaitUntil([&] { return log.find("second ") != std::string::npos; }));
    EXPECT_EQ(log, "posted paint first second ");

    // A key read before the paint finds the work done.
    log.clear();
    widget.update();
    PostAfterPaint(receiver, note("after"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&widget, &key);
    EXPECT_EQ(log, "after key ");

    // A receiver that died takes its work with it.
    {
        const TObject gone;
        PostAfterPaint(gone, note("dropped"));
    }
    widget.update();
    PostAfterPaint(receiver, note("kept"));
    ASSERT_TRUE(WaitUntil([&] { return log.find("kept ") != std::string::npos; }));
    EXPECT_EQ(log.find("dropped"), std::string::npos);
}

}  // namespace
