/*
 * Decides from debugger events whether a project counts as being debugged. A created process gets
 * a watch with the file names to look for, module events are matched against that watch, and a
 * match passes through Enter or Leave, which keep the running ids and the project's Debugging
 * state in step.
 */
#include "tavrin/projects/project/ProjectProcesses.h"

#include "base/Paths.h"

namespace tavrin {
namespace {

// An empty name matches nothing, so a project without a target never enters here.
bool IsNamed(std::string_view path, std::string_view name) {
    return !name.empty() && SameFileName(ExtractFileName(path), name);
}

}  // namespace

void TProjectProcesses::ProcessCreated(int processId, std::string_view executable, std::string_view hostApplication) {
    if (FProject.IsGroup())
        return;
    std::string target = ExtractFileName(FProject.TargetName());
    bool hosted = FProject.RequiresDebuggingHost() && !hostApplication.empty();
    FWatches[processId] = {target, hosted ? ExtractFileName(hostApplication) : target};
    if (IsNamed(executable, target))
        Enter(processId);
}

void TProjectProcesses::ProcessModuleCreated(int processId, std::string_view fileName) {
    auto found = FWatches.find(processId);
    if (found == FWatches.end())
        return;
    TWatch& watch = found->second;
    bool isHost = IsNamed(fileName, watch.HostApp);
    watch.HostWasLoaded |= isHost;
    if (isHost || IsNamed(fileName, watch.TargetName))
        Enter(processId);
}

void TProjectProcesses::ProcessModuleDestroyed(int processId, std::string_view fileName) {
    auto found = FWatches.find(processId);
    if (found == FWatches.end())
        return;
    const TWatch& watch = found->second;
    // Once the host has been seen, the target's own unloading no longer counts: a library may come
    // and go while its host runs on.
    if (IsNamed(fileName, watch.HostWasLoaded ? watch.HostApp : watch.TargetName))
        Leave(processId);
}

void TProjectProcesses::ProcessDestroyed(int processId) {
    FWatches.erase(processId);
    Leave(processId);
}

void TProjectProcesses::Enter(int processId) {
    AddProcessId(processId);
    FProject.SetDebugging(true);
}

void TProjectProcesses::Leave(int processId) {
    // An id that never entered erases nothing, so its end leaves the state alone.
    if (FProcessIds.erase(processId) > 0 && FProcessIds.empty())
        FProject.SetDebugging(false);
}

}  // namespace tavrin
