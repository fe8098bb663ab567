#include "plugin-api/DebugManager.h"
#include "tavrin/debugger/DebuggerLinks.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/projects/documents/ModuleEvents.h"

// Making the manager and ending it. The links to the editor and the projects, the external viewers and the inspect
// question know the manager; the manager knows none of them, and only its start and end bring them together.
namespace tavrin {

void InitDebug() {
    DebuggerManagerServices = DebugMgr = New<TDebuggerMgr>([] { return InspectDialog(); });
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
