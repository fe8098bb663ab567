#include "plugin-api/DebugManager.h"
#include "tavrin/debugger/DebuggerLinks.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/projects/documents/ModuleEvents.h"

// Making the manager and ending it. The links to the editor and the projects, and the external viewers, know the
// manager; the manager knows neither, and only its start and end bring them together.
namespace tavrin {

void InitDebug() {
    DebuggerManagerServices = DebugMgr = New<TDebuggerMgr>();
    SetProjectProcess = [](const Ref<IDebugProject>& project) { DebugMgr->SetProjectProcess(project); };
    LinkDebuggerToIDE(*DebugMgr);
}

void DoneDebug() {
    CloseExternalViewers();
    SetProjectProcess = nullptr;
    UnlinkDebuggerFromIDE();
    if (const auto manager = DebugMgr) {
        manager->FDelayDestruct = true;
        manager->EndIfDone();
    }
}

}  // namespace tavrin
