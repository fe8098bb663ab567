#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Packages.h"
#include "plugin-api/DeskForm.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "ui/WidgetApplication.h"

namespace tavrin {
namespace {

/// The core in a bare main window, with its tool windows open; then the program ends as one that never unloads the
/// core does, for instance after a crash report or in a fuzz driver.
[[noreturn]] void ShowToolWindowsAndExit() {
    static TTempDirectory home;
    SetProcessEnvironmentVariable("HOME", home.Path());
    SetProcessEnvironmentVariable("XDG_CONFIG_HOME", home.Path());
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    SetCommandLine({"-NS"});
    new TWidgetApplication;
    SetErrorReporter([](const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(EXIT_FAILURE);
    });
    LoadPackage("Tavrin.qpl");
    auto* main = new QMainWindow;
    main->setCentralWidget(new TMainWorkForm);
    Application().SetMainForm(main);
    main->show();
    for (QWidget* window : std::initializer_list<QWidget*>{GetDesktopForm("MessageView"), &DesktopProjectManager()})
        window->show();
    Application().ProcessMessages();
    std::exit(EXIT_SUCCESS);
}

TEST(ToolWindows, AProgramThatEndsWithoutUnloadingTheCoreEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShowToolWindowsAndExit(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace tavrin
