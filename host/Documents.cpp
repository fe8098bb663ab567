#include "host/Documents.h"

#include "base/Environment.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenCommands.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/modules/ModuleServices.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/new-menu/NewMenuList.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "ui/Application.h"

namespace host {
namespace {

using namespace tavrin;

constexpr TClosedList ReopenLists[] = {TClosedList::Files, TClosedList::Projects};

bool StartupDesktopOpening = false;

void StoreReopenLists() {
    for (TClosedList list : ReopenLists)
        StoreClosedHistory(AppIniFile(), list, false);
}

TStrings CommandLineFiles() {
    TStrings files;
    bool isValue = false;
    for (const auto& argument : CommandLine()) {
        const bool isSwitch = IsSwitch(argument);
        if (!isSwitch && !isValue && !argument.empty())
            files.push_back(ExpandFileName(argument));
        isValue = isSwitch && IndexText(std::string_view(argument).substr(1), {"r", "idecaption"}) >= 0;
    }
    return files;
}

void OpenExistingFile(std::string_view fileName) {
    ShowOrOpenOnceTheBuildHasStopped(UnitOfFormFile(fileName));
}

}  // namespace

TDocumentKeeper::TDocumentKeeper() {
    for (TClosedList list : ReopenLists)
        Guarded([=] { LoadClosedHistory(AppIniFile(), list, false); });
    if (const auto closed = Service<IClosedFileEvents>())
        closed->EvChanged.Add(this, StoreReopenLists);
    Application().Activated.Add(this, [] { CheckFileDates(); });
    ParseThread->Resume();
}

TDocumentKeeper::~TDocumentKeeper() {
    // A build that still runs uses its project: it stops before the documents go, as the event loop has ended.
    Guarded(EndCompileThreadAtExit);
    Guarded(DoneDocModules);
}

TDocModule* CurrentDocument() {
    TDocModule* unseen = nullptr;
    for (TDocModule* module : ModuleList()) {
        if (module->IsClosed)
            continue;
        if (module->HasEditView() || module->Views().ExternalViewerActive())
            return module;
        // Without a window or a project, nothing else leads to it.
        if (!unseen && !module->GetIsProject() && !module->IsOwned())
            unseen = module;
    }
    return unseen;
}

void OpenFile(std::string_view fileName) {
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    if (fileName.empty())
        FileOpenDialog();
    else
        OpenExistingFile(fileName);
}

void LoadStartupDesktop(bool commandLineHasFiles) {
    const TStrings files = commandLineHasFiles ? CommandLineFiles() : TStrings();
    // A large file named on the command line is read behind progress, as File > Open reads it, while the window
    // goes on; the desktop opens once every byte is in.
    StartupDesktopOpening = true;
    ReadAheadThenOpen(
        SourcesToReadAhead(files),
        [files] {
            // They open now, on this turn: a message that the opening shows, such as the one for a file that is not
            // there, is answered in a loop of its own, in which what waits for the files goes on.
            StartupDesktopOpening = false;
            LoadDesktop(files, OpenExistingFile);
            if (files.empty() && !MainProjectGroup().HasProjectGroup())
                Guarded(RunDefaultApplicationItem);
        },
        [] { StartupDesktopOpening = false; });
}

bool StartupDesktopPending() {
    return StartupDesktopOpening;
}

}  // namespace host
