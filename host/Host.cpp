#include "host/Host.h"

#include "base/Packages.h"
#include "base/Scope.h"
#include "host/Documents.h"
#include "host/MainForm.h"
#include "host/SettingsSaver.h"
#include "plugin-api/DeskForm.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"

namespace host {
namespace {

using namespace tavrin;

/// Each step is followed by what undoes it, so shutting down is starting up in reverse, however far that got.
void Run() {
    TSettingsSaver settings;

    TLibraryModule& core = LoadPackage("Tavrin.qpl");
    TFinally unloadCore([&] { UnloadPackage(core); });

    InitDebug();
    TFinally doneDebug(DoneDebug);
    InitIDEServices();
    TFinally doneServices(DoneIDEServices);

    TMainForm mainForm;
    QuorvelIDE = &mainForm;
    TFinally releaseMainForm([] { QuorvelIDE = nullptr; });
    TFinally announceEnd([] { MainFormDestroyed().Send(); });
    MainFormCreated().Send();

    TDocumentKeeper documents;
    mainForm.show();
    if (SplashScreen)
        SplashScreen->Kill();
    OpenCommandLineFiles();
    Guarded([] { MainFormShown().Send(); });
    NotifyMainFormShown();

    settings.SaveWhenIdle();
    Application().exec();
}

}  // namespace

int RunIDE() {
    Application().setQuitOnLastWindowClosed(false);
    return Guarded(Run) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace host
