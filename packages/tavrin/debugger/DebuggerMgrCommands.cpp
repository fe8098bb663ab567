#include <QPushButton>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/platforms/Deployment.h"
#include "tavrin/debugger/AttachDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

}  // namespace

// Ending

void TDebuggerMgr::Reset() {
    const Ref<IOTADebugger> current = FDebuggers.Current();
    if (const auto ending = Supports<IEndingDebugger>(current))
        ending->EndCurrentThen(true, false, {});
    else if (current)
        current->Reset();
}

void TDebuggerMgr::Detach() {
    const Ref<IOTADebugger> current = FDebuggers.Current();
    if (const auto ending = Supports<IEndingDebugger>(current))
        ending->EndCurrentThen(false, true, {});
    else if (current)
        current->Detach();
}

bool TDebuggerMgr::DetachAll() {
    return std::ranges::all_of(GetDebuggers(), [](const auto& debugger) { return debugger->DetachAll(); });
}

// Inspection

bool TDebuggerMgr::InspectingSupported() {
    return OnCanInspectQuery && OnCanInspectQuery() && std::ranges::any_of(GetDebuggers(), [](const auto& debugger) {
               return bool(Supports<IOTADebuggerInspector>(debugger));
           });
}

bool TDebuggerMgr::CanInspect() {
    const TOTAProcessState state = GetProcessState();
    return GetCurrentProcess() && state != TOTAProcessState::Running && state != TOTAProcessState::Stopping;
}

void TDebuggerMgr::DoInspect(std::string_view expression, std::string_view fileName, int line) {
    const auto inspector = Supports<IOTADebuggerInspector>(FDebuggers.Current());
    if (!inspector)
        return;
    std::optional<std::string> asked;
    if (expression.empty()) {
        asked = InspectDialog();
        if (!asked || asked->empty())
            return;
        expression = *asked;
    }
    fileName.empty() ? inspector->Inspect(expression) : inspector->InspectAtSource(expression, fileName, line);
}

}  // namespace tavrin
