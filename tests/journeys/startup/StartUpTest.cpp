#include <QApplication>

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tests/journeys/Journey.h"

namespace {

using StartUp = Journey;

TEST_F(StartUp, ExitEndsTheIDE) {
    Run({}, [&] {
        Screenshot("foundation-main-window");
        Menu("File|Exit");
        EXPECT_FALSE(MainWindow().isVisible());
    });
}

TEST_F(StartUp, TheFirstStartOfAFreshHomeShowsTheMainWindowAndNothingElse) {
    Run({}, [&] {
        Settle();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                EXPECT_EQ(window, &MainWindow())
                    << window->objectName().toStdString() << " " << window->windowTitle().toStdString();
    });
}

TEST_F(StartUp, TheExecutableRunsOnARealDisplay) {
    const auto result =
        RunProcess({{LINTERA_SOURCE_DIR "/tests/journeys/startup/smoke.sh", JoinPath(InstallDirectory(), "bin/orvo")}});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
}

}  // namespace
