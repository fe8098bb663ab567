#include "ui/Application.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <chrono>
#include <thread>

#include "base/Scope.h"
#include "tests/support/Gui.h"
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

// As at start-up: idle work asked for early, a main thread busy for longer than the idle delay, then the main form
// shown. The first frame comes before the idle work, which still runs. (Each process has one first frame, so this
// runs before any other test of the program shows a main form.)
TEST(Application, IdleWorkAskedBeforeTheMainFormsFirstFrameWaitsForIt) {
    TApplication& application = NeedApplication();
    std::string log;
    TLoggingForm form(log);
    form.setGeometry(0, 0, 300, 200);
    application.SetMainForm(&form);
    TFinally forget([&] { application.SetMainForm(nullptr); });
    const TObject receiver;
    application.Idle.Add(&receiver, [&] {
        if (!log.ends_with("idle "))
            log += "idle ";
    });

    application.RequestIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the rest of the start
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return log.find("idle ") != std::string::npos; }));
    EXPECT_EQ(log.substr(0, 6), "paint ");

    // From then on idle work waits for nothing.
    log.clear();
    application.RequestIdle();
    EXPECT_TRUE(WaitUntil([&] { return log.find("idle ") != std::string::npos; }));
}

}  // namespace
