#pragma once

#include <functional>

#include "base/Object.h"
#include "plugin-api/DebugProcess.h"

namespace tavrin {

class TDebugMgrOptions;
struct ICustomProject;

/// The build that comes before a run or a step: the project of the current process, or the active one, is made and
/// deployed when it needs it, and the command follows once it is built. While its program is being debugged the
/// user is asked whether to rebuild it; while another program is, whether to end them first. The IDE goes on
/// meanwhile: the command follows from the build's end and the programs' end, and never when either fails or the
/// user refuses.
class TMakeBeforeRun {
public:
    /// What it asks of the debugger manager that it builds for.
    struct THost {
        /// Receives the calls that follow a build.
        const TObject* Owner;
        TDebugMgrOptions& Options;
        std::function<Ref<IOTAProcess>()> CurrentProcess;
        std::function<size_t()> ProcessCount;
        /// Resets every process, then calls back.
        std::function<void(std::function<void(bool)>)> EndAll;
    };

    explicit TMakeBeforeRun(THost host) : FHost(std::move(host)) {}

    void MakeCurrentProject(std::function<void()> then);
    /// Before a run: a project whose dependencies changed is built again.
    void CheckProjectDependencies();
    /// After loading or attaching: the active project is not to be rebuilt unasked.
    void MarkProjectModifyPrompted();

private:
    /// The active project, unless a process of another one is current.
    Ref<ICustomProject> ProjectToMake();
    /// These answer whether the project is built (or needs no build) now; then follows a build that waits for the
    /// programs being debugged to end first.
    bool BuildCurrentProject(const std::function<void()>& then);
    bool RebuildWhileDebugging(ICustomProject& project, const std::function<void()>& then);
    bool AnsweredShouldBuild(ICustomProject& project, bool should, const std::function<void()>& then);
    bool AskToRebuildWhileDebugging(ICustomProject& project, const std::function<void()>& then);
    bool BuildAfterReset(const Ref<ICustomProject>& project, bool activate, const std::function<void()>& then);
    /// Makes and deploys the project. Answers whether that is done: false when it failed, and also when the build
    /// goes on on the compile thread, after whose success `then` follows.
    bool CompileAndDeploy(const Ref<ICustomProject>& project, const std::function<void()>& then);

    THost FHost;
};

}  // namespace tavrin
