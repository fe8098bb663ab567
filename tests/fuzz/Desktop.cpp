#include <QMainWindow>
#include <cstdlib>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Packages.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/services/utils/DesktopParser.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "ui/WidgetApplication.h"

using namespace tavrin;

namespace {

/// Set once the core is loaded.
void (*UnloadAtExit)() = nullptr;

/// The core package in a bare main window, with two tool windows and a home folder of its own. Answers that folder.
const TTempDirectory& Start() {
    static TTempDirectory home;
    SetProcessEnvironmentVariable("HOME", home.Path());
    SetProcessEnvironmentVariable("XDG_CONFIG_HOME", home.Path());
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    SetCommandLine({"-NS"});
    new TWidgetApplication;
    SetErrorReporter([](const std::exception&) {});
    static TLibraryModule& core = LoadPackage("Tavrin.qpl");
    UnloadAtExit = [] { UnloadPackage(core); };

    auto* main = new QMainWindow;
    main->setCentralWidget(new TMainWorkForm);
    Application().SetMainForm(main);
    main->show();
    for (const char* name : {"A", "B"})
        RegisterDesktopFormClass(name, name, [form = new TDockableForm(name, name)] { return form; });
    return home;
}

}  // namespace

/// Loads the input as a project's desktop and saves what came of it; then reads it as one value of a desktop.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    static const std::string fileName = Start() / "Project.dsk";
    WriteFile(fileName, {data, size});
    LoadDeskFile(fileName, false);
    Application().ProcessMessages();
    SaveDeskFile(fileName, true, false);
    FreeModules(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TDesktopParser parser({data, size});
    Guarded([&] {
        parser.GetString();
        parser.GetInteger();
        parser.GetString();
    });
    // Shut down as the host does, while what Qt made on first use is still there: exit handlers run newest first.
    [[maybe_unused]] static const int unloading = std::atexit(UnloadAtExit);
    return 0;
}
