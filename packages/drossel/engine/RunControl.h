#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/NotifierList.h"
#include "base/Object.h"
#include "drossel/engine/ProcessDebugger.h"
#include "drossel/engine/RunStart.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/DebuggerAbilities.h"

namespace tavrin {
struct ICustomProject;
}
inline namespace dravel {
struct IOTARemoteProfile;
}

namespace drossel {

class TProcessList;

/// The environment list of the run parameters as the kernel takes it: an empty list, like none, gives nothing, so that
/// the program inherits the IDE's environment rather than starting with none at all.
vorn::VornEnvBlock StringListToEnvBlock(const std::optional<TStrings>& list);

/// The active project, when it can be run or debugged by the active debugger.
Ref<tavrin::ICustomProject> ActiveDebugProject();

/// A debugger's run control: starts the project's program under the debugger or plainly, creates, loads and attaches
/// to processes, and moves the current one on (Run, the steps, Run to Cursor, Pause). Only one start or move is under
/// way at a time; a step asked while an evaluation runs goes on once that is over. Its debugger offers it as the
/// delegate that answers IOTADebuggerLoadProcess and IOTADebuggerAttachToProcess; it asks the debugger for every other
/// interface, and lives and dies with it.
class TRunControl : public IOTADebuggerLoadProcess, public IOTADebuggerAttachToProcess {
public:
    /// What it asks of the debugger whose processes it runs.
    struct THost {
        /// The debugger: a step deferred past an evaluation is dropped once it is gone. It answers the interfaces that
        /// the run control does not.
        TObject* Owner;
        /// The debugger itself, as its breakpoints and processes know it.
        IProcessDebugger& Debugger;
        TProcessList& Processes;
        TEvaluatorLock& Evaluator;
        TNotifierList<IOTADebuggerNotifier>& Notifiers;
        /// Makes the engine's object for one process.
        std::function<Ref<TProcess>()> CreateProcessObject;
        /// What the concrete debugger says of itself.
        std::function<std::string()> Platform;
        std::function<bool()> CanLaunchLocally;
        std::function<uint32_t()> DebugAs;
        std::function<TStrings()> UnitFolders;
        std::function<std::function<std::string(std::string_view)>()> DeclaredSpelling;
        /// Told on the reading thread once the compiled interfaces of the program's units have been read.
        std::function<void()> UnitInterfacesRead;
        std::function<std::vector<vorn::TProcessType>()> SupportedProcessTypes;
        /// Ends the current process, without waiting for it.
        std::function<void()> Reset;
        /// Sent when a process's state changes: a step asked while others wait goes from the stop of the one before.
        TEvent<TProcess*>& ProcessStateChanged;
    };

    explicit TRunControl(THost host) : FHost(std::move(host)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FHost.Owner); }

    /// Collects what starts the project's program, then runs it under the debugger, or plainly; without a project,
    /// moves the current process on.
    void Launch(const Ref<tavrin::ICustomProject>& project, TOTARunMode mode);
    /// The same for the active project: the debugger's run and step commands.
    void Launch(TOTARunMode mode) { Launch(ProjectToRun(), mode); }
    /// The active project, unless a process is being debugged that is not the project's, as one attached to or loaded:
    /// then none, so that the run and step commands move that process on rather than start the project's program.
    Ref<tavrin::ICustomProject> ProjectToRun() const;
    /// Starts a program (no current process, or a project that is not being debugged) or moves the current
    /// process on in the given mode. For RunToCursor, cursor is the position to run to.
    void Run(const Ref<tavrin::ICustomProject>& project, TOTARunMode mode, const TRunStart& start,
             const TOTASourceLocation& cursor = {});
    /// Creates a process, stopped at its start. Throws, leaving the process list as it was, when that fails.
    TProcess& CreateProcess(const TRunStart& start);
    void AttachProcess(uint32_t osProcessId, std::string_view exeName, std::string_view remoteHost, bool pause,
                       bool detachOnReset);
    void AttachToProcess(const TOTARunningProcess& process, std::string_view remoteHost, bool pauseAfterAttach,
                         bool detachOnReset) override {
        AttachProcess(static_cast<uint32_t>(process.Pid), process.Name, remoteHost, pauseAfterAttach, detachOnReset);
    }
    void LoadProcess(const TOTALoadProcess& load) override;
    /// System processes are never offered: the kernel lists the user's own.
    std::vector<TOTARunningProcess> GetRunningProcessList(std::string_view remoteHost, std::string_view remoteProfile,
                                                          bool showSystemProcesses) override;

    /// While the CPU view's disassembly has the focus, these three go by instructions.
    void RunToCursor();
    void StepOver();
    void StepInto();
    /// Pauses the current process; one that is already stopping may be ended instead, when the user agrees.
    void Pause();
    /// Whether a run or step asked of the process now goes from the stop of one that waited for a stop's reads and
    /// has been taken since, which has not stopped yet.
    bool AsksGoAfterTakenRun(const TProcess& process) const {
        return FAskedSteps.Moving && FAskedSteps.Of.Get() == &process;
    }
    /// Lets the kernel get ready for a start while the program is built; nothing when a process runs.
    void PrepareStart();

private:
    void RunWithoutDebugging(const TRunStart& start, const Ref<IOTARemoteProfile>& profile, TOTARunMode mode);
    TProcess* Current() const;

    /// Takes the first of the steps asked while others were under way, or waits until it can go.
    void TakeAskedStep();
    void DropAskedSteps();
    /// Whether the process's last stop ended a step or a run to a place, not a breakpoint's hit on the way, an
    /// exception or a pause. A hit where the step ended counts as its end; where the kernel has yet to weigh it,
    /// nothing, and `weighed` is called once it has.
    static std::optional<bool> EndedAStep(TProcess& process, const std::function<void()>& weighed);

    THost FHost;
    bool FInCriticalSection = false;
    /// The steps asked of one program while a stop's reads were under way, in the order asked; dropped with the
    /// program.
    struct TAskedSteps {
        TWeak<TProcess> Of;
        std::deque<std::function<void()>> Steps;
        TEventBase::THandlerId Stopped = 0;
        /// The step before the first of them was under way when it was asked: its stop decides whether they go.
        bool Awaited = false;
        /// One of them is being taken: it goes as asked.
        bool Taking = false;
        /// The last one taken has not stopped yet: those asked meanwhile wait for its stop.
        bool Moving = false;
    } FAskedSteps;
};

}  // namespace drossel
