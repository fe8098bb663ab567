#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tavrin {

/// What the watch asks of the project that owns it, and tells it.
struct TWatchedProject {
    /// A group has no target of its own.
    std::function<bool()> IsGroup;
    std::function<std::string()> TargetName;
    std::function<bool()> RequiresDebuggingHost;
    /// Whether one of its processes runs, which the project's state shows as Debugging.
    std::function<void(bool debugging)> SetDebugging;
};

/// Which of the debugger's processes run a project's target, by themselves or inside a host application. The project's
/// state holds Debugging while there is one. Files are compared without their directories.
class TProjectProcesses {
public:
    explicit TProjectProcesses(TWatchedProject project) : FProject(std::move(project)) {}

    bool Contains(int processId) const { return FProcessIds.contains(processId); }
    void AddProcessId(int processId) { FProcessIds.insert(processId); }

    /// Starts watching a process. `hostApplication` is what the options name for its platform, or empty.
    void ProcessCreated(int processId, std::string_view executable, std::string_view hostApplication);
    void ProcessModuleCreated(int processId, std::string_view fileName);
    void ProcessModuleDestroyed(int processId, std::string_view fileName);
    void ProcessDestroyed(int processId);

private:
    struct TWatch {
        std::string TargetName;
        std::string HostApp;
        bool HostWasLoaded = false;
    };

    void Enter(int processId);
    void Leave(int processId);

    const TWatchedProject FProject;
    std::map<int, TWatch> FWatches;
    std::set<int> FProcessIds;
};

}  // namespace tavrin
