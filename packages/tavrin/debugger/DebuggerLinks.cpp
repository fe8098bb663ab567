/*
 * Connects the debugger manager with the editor and the projects. One link object passes manager
 * events on to the editor's global events and answers the editor's calls about breakpoints, source
 * lines and tips; the other reports processes and modules to the projects and activates the
 * project of the current process. Both are made by LinkDebuggerToIDE and held in global references
 * until UnlinkDebuggerFromIDE lets go of them.
 */
#include "tavrin/debugger/DebuggerLinks.h"

#include "base/Paths.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/ExpandableEvalTree.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"

namespace tavrin {
namespace {

using TProcess = Ref<IOTAProcess>;
using TProcessModule = Ref<IOTAProcessModule>;
using TBreakpoint = Ref<IOTASourceBreakpoint>;

// Holds the manager by plain reference, so the manager must outlive it. Events flow to the editor
// through the constructor's subscriptions, and calls flow back through the overrides.
class TEditorLink : public IEditorDebugger, public IControlDebugger {
public:
    explicit TEditorLink(TDebuggerMgr& manager) : FManager(manager) {
        TEditorDebuggerEvents& editor = EditorDebuggerEvents;
        Relay(manager.Breakpoints.EvSourceBreakpointAdded, editor.SourceBreakpointAdded);
        Relay(manager.Breakpoints.EvSourceBreakpointChanged, editor.SourceBreakpointChanged);
        Relay(manager.Breakpoints.EvSourceBreakpointDeleted, editor.SourceBreakpointDeleted);
        manager.Breakpoints.EvCleared.Add(this, [&] { editor.SourceBreakpointsCleared.Send(); });
        Relay(manager.EvProcessCreated, editor.ProcessCreated);
        Relay(manager.EvProcessDestroyed, editor.ProcessDestroyed);
        Relay(manager.EvCurrentProcessChanged, editor.CurrentProcessChanged);
        // A change of debugger can change the current process too. The editor gets it as the same
        // event, with the process asked for at that moment, which may be null.
        manager.EvCurrentDebuggerChanged.Add(this, [&] { editor.CurrentProcessChanged.Send(GetCurrentProcess()); });
        const auto stateChanged = [&] { editor.ProcessStateChanged.Send(); };
        manager.EvProcessStateChanged.Add(this, stateChanged);
        manager.EvProcessStateChanged.Add(this, [&](const Ref<IOTAProcess>& process) {
            if (process && process->GetProcessState() == TOTAProcessState::Running)
                editor.ProcessRunning.Send(process);
        });
        manager.EvProcessModuleCreated.Add(this, stateChanged);
        manager.EvProcessModuleDestroyed.Add(this, stateChanged);
        // The ending process is taken to be still counted here, so 1 means that it is the last:
        // with two processes the first end finds a count of 2 and sends nothing, the second finds
        // 1 and sends.
        manager.GetProcessEvent(TOTAProcessState::Terminated).Add(this, [&] {
            if (manager.GetAutoCloseViewOption(ImplicitlyOpenedFilesView) && manager.GetProcessCount() == 1)
                editor.DebuggingFilesDone.Send();
        });
    }

    std::vector<TBreakpoint> GetSourceBreakpoints() override { return FManager.Breakpoints.Items(); }
    void ToggleBreakpoint(std::string_view fileName, int line, bool flag) override {
        FManager.Breakpoints.Toggle(fileName, line, flag);
    }
    void DeleteBreakpoint(const TBreakpoint& breakpoint) override { FManager.Breakpoints.Delete(breakpoint); }
    TBreakpoint RestoreBreakpoint(const TBreakpoint& breakpoint, std::string_view fileName, int line) override {
        // One alike set on that line since stands for it; another, such as the second one that the line had, does not.
        const TOTABreakpointProperties properties = breakpoint->GetProperties();
        // File, line and properties must all match, and the standing breakpoint comes back as it
        // is, with its own enabled state.
        for (const TBreakpoint& standing : FManager.Breakpoints.Items())
            if (standing->GetLineNumber() == line && SameFileName(standing->GetFileName(), fileName) &&
                standing->GetProperties() == properties)
                return standing;
        TBreakpoint restored = FManager.Breakpoints.Add(fileName, line, breakpoint->GetProperties());
        // Add is given no enabled state, so it is carried over by a call of its own.
        restored->SetEnabled(breakpoint->GetEnabled());
        return restored;
    }

    TBreakpointValidity GetValidity(const TBreakpoint& breakpoint) override {
        // The order decides: without a live process neither question is asked, and a refusal is
        // tested before a hold, so a refused breakpoint is Invalid whatever the second test would
        // say.
        const TProcess process = LiveProcess();
        if (!process)
            return TBreakpointValidity::Unknown;
        if (RefusedInProcess(*breakpoint, process))
            return TBreakpointValidity::Invalid;
        // Until the process answers, it looks as it does before a process runs.
        return HeldInProcess(*breakpoint, process) ? TBreakpointValidity::Verified : TBreakpointValidity::Unknown;
    }

    Ref<IInterface> GetCurrentProcess() override { return FManager.GetCurrentProcess(); }

    std::optional<std::vector<int>> GetSourceLines(std::string_view fileName) override {
        const TProcess process = LiveProcess();
        // Nothing means that the process cannot answer for this file, which is different from an
        // empty list of lines.
        if (!process || !process->GetSourceIsDebuggable(fileName))
            return std::nullopt;
        // While the process reads them, the lines as they were built stand for them.
        if (const auto prepared = Supports<IOTAProcessPreparedSourceLines>(process);
            prepared && !prepared->PrepareSourceLines(fileName, [] { EditorDebuggerEvents.SourceLinesRead.Send(); }))
            return std::nullopt;
        // Reached when the lines are ready, or when the process offers no way to prepare them. If
        // they are still being read, the method has already answered nothing, and SourceLinesRead
        // later signals that asking again is worthwhile.
        return process->GetSourceLines(fileName);
    }

    bool GetReadOnlyOnRun() override { return FManager.DebugOptions->ReadOnlyOnRun; }
    bool GetRearrangeLocalMenu() override { return FManager.DebugOptions->RearrangeLocalMenu; }
    void AddWatch(std::string_view expression) override { FManager.AddWatchExpression.Send(expression); }

    void Inspect(std::string_view expression, std::string_view fileName, int line) override {
        if (FManager.InspectingSupported() && FManager.CanInspect())
            FManager.DoInspect(expression, fileName, line);
    }

    bool CanMoveExecutionPoint() override {
        const auto debugger = FManager.GetCurrentDebugger();
        return debugger && debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::SetNextStatement);
    }
    bool CanSetNextStatement(std::string_view fileName, int line) override {
        return FManager.CanSetNextStatement(fileName, line);
    }
    bool SetNextStatement(std::string_view fileName, int line) override {
        return FManager.SetNextStatement(fileName, line);
    }

    void CopyBreakpoint(const TBreakpoint& breakpoint, int line) override {
        // Unlike RestoreBreakpoint, this does not look for one alike on the target line before it
        // adds.
        FManager.Breakpoints.Add(breakpoint->GetFileName(), line, breakpoint->GetProperties())
            ->SetEnabled(breakpoint->GetEnabled());
    }
    std::string GetBreakpointHint(const TBreakpoint& breakpoint) override {
        const auto internal = Supports<IInternalBreakpoint>(breakpoint);
        return internal ? internal->GetHintText() : "";
    }

    Ref<ITipEvaluator> GetTipEvaluator() override { return CurrentTipEvaluator(); }
    // The qualifier picks the free function; the bare name would find this method, which would
    // then call itself without end.
    bool EvalToolTipShowing() override { return tavrin::EvalToolTipShowing(); }
    bool ShowEvalToolTip(TCustomEditControl& editor, const TEvalTip& tip) override {
        return tavrin::ShowEvalToolTip(tip.Expression, tip.Value, tip.TokenRect, tip.Position, editor, tip.FileName,
                                       tip.Line);
    }

private:
    void Relay(auto& from, auto& to) {
        // `to` is captured by reference, so the target event must live as long as the
        // subscription; the targets passed above are members of the global EditorDebuggerEvents.
        from.Add(this, [&to](const auto& subject) { to.Send(subject); });
    }

    /// The current process, if it has begun and not ended.
    TProcess LiveProcess() const {
        using enum TOTAProcessState;
        const TOTAProcessState state = FManager.GetProcessState();
        return state == Nothing || state == Terminated ? nullptr : FManager.GetCurrentProcess();
    }

    TDebuggerMgr& FManager;
};

/// A process that names its debugger concerns only the projects whose personality names the same one.
bool MayBelongTo(const TProcess& process, TBaseProject& project) {
    const auto debugger = OwningDebugger(process);
    if (!debugger)
        return true;
    const auto trait = PersonalityServices()->FindTrait<IOTADebuggerTrait>(project.GetProjectPersonality());
    // A personality without a debugger trait matches no process that has an owning debugger, while
    // a process without one has already been accepted for every project.
    return trait && trait->GetDebuggerName() == debugger->GetDebuggerName();
}

/// What the project's options name for the platform of the process, or nothing.
std::string HostApplication(TBaseProject& project, const TProcess& process) {
    const auto debugger = Supports<IOTADebuggerPlatform>(OwningDebugger(process));
    const auto platforms = Supports<IDebugParamOptionsPlatforms>(project.GetOptions());
    // Options that know platforms are asked for the merged ones of the process's platform. If that
    // gives null, the result is empty, without falling back to the plain interface.
    const auto options = platforms ? platforms->GetMergedOptionsForPlatform(debugger ? debugger->GetPlatform() : "")
                                   : Supports<IDebugParamOptions>(project.GetOptions());
    return options ? options->GetHostApplication() : "";
}

class TProjectLink : public virtual TObject {
public:
    explicit TProjectLink(TDebuggerMgr& manager) {
        manager.EvProcessCreated.Add(this, ProcessCreated);
        manager.EvProcessDestroyed.Add(this, ProcessDestroyed);
        manager.EvProcessModuleCreated.Add(this, ModuleCreated);
        manager.EvProcessModuleDestroyed.Add(this, ModuleDestroyed);
        manager.EvCurrentProcessChanged.Add(this, ActivateProjectOf);
        manager.EvCurrentDebuggerChanged.Add(this, [&manager] { ActivateProjectOf(manager.GetCurrentProcess()); });
        // Without this service the other subscriptions still work; only the closing of a group is
        // not reported to the manager.
        if (const auto changes = Service<IProjectGroupChanges>())
            changes->EvChanged.Add(this, [&manager](TGroupChange change, TBaseProject*) {
                if (change == TGroupChange::GroupClosed)
                    manager.NotifyProjectGroupClosed();
            });
    }

private:
    static void ProcessCreated(const TProcess& process) {
        for (TBaseProject* project : ProjectList())
            if (MayBelongTo(process, *project))
                project->Target().Processes().ProcessCreated(process->GetProcessId(), process->GetExeName(),
                                                    HostApplication(*project, process));
        // Modules that the process already has are reported here, after the projects have learned
        // of the process they belong to.
        for (const auto& module : process->GetProcessModules())
            ModuleCreated(module, process);
    }

    // Each project is told, without the MayBelongTo test, so Processes() can receive the id of a
    // process that was never announced to it. The module handlers below do the same.
    static void ProcessDestroyed(const TProcess& process) {
        for (TBaseProject* project : ProjectList())
            project->Target().Processes().ProcessDestroyed(process->GetProcessId());
    }

    static void ModuleCreated(const TProcessModule& module, const TProcess& process) {
        for (TBaseProject* project : ProjectList())
            project->Target().Processes().ProcessModuleCreated(process->GetProcessId(), module->GetModuleFileName());
    }

    static void ModuleDestroyed(const TProcessModule& module, const TProcess& process) {
        for (TBaseProject* project : ProjectList())
            project->Target().Processes().ProcessModuleDestroyed(process->GetProcessId(), module->GetModuleFileName());
    }

    // A null process, as when none is current, leaves the active project as it is.
    static void ActivateProjectOf(const TProcess& process) {
        if (process)
            ActivateProjectOfProcess(process->GetProcessId(), process->GetExeName());
    }
};

Ref<TProjectLink> ProjectLink;

}  // namespace

void LinkDebuggerToIDE(TDebuggerMgr& manager) {
    EditorDebugger = New<TEditorLink>(manager);
    ProjectLink = New<TProjectLink>(manager);
}

// To be called before the manager is destroyed, since the editor link keeps a plain reference to
// it. Afterwards EditorDebugger is null, which its users must expect.
void UnlinkDebuggerFromIDE() {
    EditorDebugger = nullptr;
    ProjectLink = nullptr;
}

}  // namespace tavrin
