/*
 * Forms a process's display name from its file name and system id, and finds its debugger through
 * an interface that a process may lack.
 */
#include "tavrin/debugger/ProcessStates.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Debugger.h"

namespace tavrin {

std::string ProcessDisplayName(IOTAProcess& process) {
    return Format("Process %s (%d)", ExtractFileName(process.GetExeName()), process.GetOSProcessId());
}

Ref<IOTADebugger> OwningDebugger(const Ref<IOTAProcess>& process) {
    const auto internal = Supports<IOTAInternalProcess>(process);
    return internal ? internal->GetOwningDebugger() : nullptr;
}

}  // namespace tavrin
