#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tavrin {

class TBaseProject;

/// Which of the debugger's processes run a project's target, by themselves or inside a host application. The project's
/// state holds Debugging while there is one. Files are compared without their directories.
class TProjectProcesses {
public:
    explicit TProjectProcesses(TBaseProject& project) : FProject(project) {}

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

    TBaseProject& FProject;
    std::map<int, TWatch> FWatches;
    std::set<int> FProcessIds;
};

}  // namespace tavrin
