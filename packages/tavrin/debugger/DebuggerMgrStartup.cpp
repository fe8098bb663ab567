#include <utility>

#include "plugin-api/DebugManager.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerLinks.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/DebuggerReports.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/projects/documents/ModuleEvents.h"

// Making the manager, ending it and registering a debugger. The links to the editor and the projects, the external
// viewers, the inspect question and the ear on each debugger know the manager; the manager knows none of them, and
// only these bring them together.
namespace tavrin {
namespace {

/// The documents' events that tell the manager which project became active, from InitDebug to DoneDebug.
Ref<IModuleEvents> ModuleEvents;
TEventBase::THandlerId ProjectFollower = 0;

}  // namespace

void InitDebug() {
    DebuggerManagerServices = DebugMgr = New<TDebuggerMgr>([] { return InspectDialog(); });
    if ((ModuleEvents = Service<IModuleEvents>()))
        ProjectFollower = ModuleEvents->EvProjectProcessChanged.Add(
            [](const Ref<IDebugProject>& project) { DebugMgr->SetProjectProcess(project); });
    LinkDebuggerToIDE(*DebugMgr);
}

void TDebuggerMgr::RegisterDebugger(Ref<IOTADebugger> debugger) {
    if (FDebuggers.Has(debugger))
        return;
    FDebuggers.Add(debugger, New<TDebuggerReports>(*this));
    EvDebuggerAdded.Send(debugger);
    for (const auto& notifier : FNotifiers)
        notifier->DebuggerAdded(debugger);
    EvCurrentDebuggerChanged.Send();
}

void DoneDebug() {
    CloseExternalViewers();
    if (const auto events = std::exchange(ModuleEvents, nullptr))
        events->EvProjectProcessChanged.Remove(ProjectFollower);
    UnlinkDebuggerFromIDE();
    if (const auto manager = DebugMgr) {
        manager->FDelayDestruct = true;
        manager->EndIfDone();
    }
}

}  // namespace tavrin
