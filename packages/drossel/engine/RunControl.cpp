#include <QApplication>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "debug-interface/Launcher.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/CpuViewStops.h"
#include "drossel/engine/MoveOn.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/ProcessList.h"
#include "drossel/engine/ProgramConsole.h"
#include "drossel/engine/RemoteProfileLaunch.h"
#include "drossel/engine/RunControl.h"
#include "drossel/engine/Thread.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// The working directory: the given one when it exists, else the program's.
std::string WorkingDirectory(std::string_view dir, std::string_view program) {
    if (!dir.empty() && DirectoryExists(dir))
        return std::string(dir);
    return ExtractFileDir(program);
}

}  // namespace

vorn::VornEnvBlock StringListToEnvBlock(const std::optional<TStrings>& list) {
    if (!list || list->empty())
        return std::nullopt;
    return *list;
}

Ref<tavrin::ICustomProject> ActiveDebugProject() {
    return tavrin::MainProjectGroup().GetActiveProject();
}

Ref<tavrin::ICustomProject> TRunControl::ProjectToRun() const {
    auto project = ActiveDebugProject();
    if (!project || !Current())
        return project;
    const auto debugged = Supports<tavrin::IDebugProject>(project);
    return debugged && debugged->IsProcessProject(Current()->GetProcessId()) ? project : nullptr;
}

TProcess* TRunControl::Current() const {
    return FHost.Processes.Current();
}

/// Collects what starts the project's program, then runs it under the debugger, or plainly.
void TRunControl::Launch(const Ref<tavrin::ICustomProject>& project, TOTARunMode mode) {
    if (!project) {
        if (Current())
            Run(nullptr, mode, {});
        return;
    }
    const bool debugging = project->GetProjectState().Has(tavrin::TProjectState::Debugging) && Current();
    TRunStart start;
    Ref<IOTARemoteProfile> profile;
    if (!debugging) {
        for (const auto& notifier : FHost.Notifiers)
            if (!notifier->BeforeProgramLaunch(Supports<IOTAProject>(project)))
                return;
        const auto options = tavrin::GetDebugParamOptionsFromProject(*project);
        const auto projectOptions = Supports<tavrin::IProjectOptions>(project->GetOptions());
        if (options) {
            start.Params = options->GetRunParams();
            start.Env = StringListToEnvBlock(options->GetDebugEnvBlockForRunning());
            start.LoadAllSymbols = options->GetLoadAllSymbols();
            start.LoadUnspecifiedSymbols = options->GetLoadUnspecifiedSymbols();
            start.SymbolSearchPath = options->GetSymbolSearchPath();
            start.SourcePath = options->GetDebugSourcePath();
            start.SymbolTables = options->GetSymbolTables();
            if (options->GetUseLauncher())
                start.Launcher = options->GetLauncher();
            start.Dir = options->GetDebugCWD();
        }
        const std::string baseDir = project->GetProjectDirectory();
        if (project->GetRequiresDebuggingHost()) {
            start.ExeName = options ? ResolveProgram(options->GetHostApplication(), baseDir) : std::string();
            if (start.ExeName.empty())
                throw Exception(
                    "Cannot run project unless a host application is defined.  Use the Run|Parameters... dialog box.");
            if (start.Dir.empty())
                start.Dir = ExtractFileDir(start.ExeName);
        } else if (projectOptions) {
            start.ExeName = ResolveProgram(projectOptions->GetExeName(), baseDir);
        }
        if (!start.Dir.empty())
            start.Dir = ExpandFileName(start.Dir, baseDir);
        profile = RunProfile(project, FHost.Platform());
        const bool integrated = !DebuggerManagerServices || DebuggerManagerServices->GetIntegratedDebuggingOption();
        if (!integrated && !Current())
            return RunWithoutDebugging(start, profile, mode);
    }
    TOTASourceLocation cursor;
    if (mode == TOTARunMode::RunToCursor) {
        const auto services = Service<IOTAEditorServices>();
        const auto view = services ? services->GetTopView() : nullptr;
        const auto buffer = view ? view->GetBuffer() : nullptr;
        if (!buffer)
            return;
        cursor = {buffer->GetFileName(), view->GetCursorPos().Line};
    }
    if (const auto services = Service<IOTARemoteProfileServices>(); profile && services) {
        const auto launched = LaunchThroughProfile(*profile, FHost.CanLaunchLocally(), [&](std::string& error) {
            return services->LaunchDebugServer(*profile, error);
        });
        if (launched == TProfileLaunch::Cancelled)
            return;
        if (launched == TProfileLaunch::Launched) {
            KernelSession();
            start.Host = DebuggerKernel()->ConnectToHost(profile->GetHostName(), profile->GetName());
        }
    }
    Run(project, mode, start, cursor);
}

void TRunControl::PrepareStart() {
    if (Current() || (DebuggerManagerServices && !DebuggerManagerServices->GetIntegratedDebuggingOption()))
        return;
    // The kernel gets ready while the program is built.
    try {
        KernelSession()->PrepareStart();
    } catch (const std::exception&) {
        // The start tells why the kernel cannot run.
    }
}

void TRunControl::RunWithoutDebugging(const TRunStart& start, const Ref<IOTARemoteProfile>& profile, TOTARunMode mode) {
    // The program takes the screen: the IDE's window goes out of its way once the program is under way.
    const auto minimize = [mode] {
        if (!tavrin::EnvironmentOptions().MinimizeOnRun.Value() || mode > TOTARunMode::RunToMain || !tavrin::QuorvelIDE)
            return;
        // All of the IDE's windows go, not its main one alone: a form designed in a window of its own would stay in
        // front of the program, looking like its window.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->parentWidget() && window->windowType() == Qt::Window)
                window->showMinimized();
    };
    TProcessOptions options;
    std::string program = start.ExeName;
    if (const auto services = Service<IOTARemoteProfileServices>(); profile && services) {
        const std::string commandLine = Format("\"%s\" %s", program, start.Params);
        const auto launched = LaunchThroughProfile(*profile, FHost.CanLaunchLocally(), [&](std::string& error) {
            return services->LaunchProcess(*profile, commandLine, start.Dir, error);
        });
        if (launched == TProfileLaunch::Launched)
            minimize();
        if (launched != TProfileLaunch::Local)
            return;
    }
    // "%debuggee%" in the launcher stands for the program and its parameters, as it does under the debugger.
    options.Arguments = vorn::LaunchCommand(start.Launcher, program, start.Params);
    options.Directory = WorkingDirectory(start.Dir, program);
    options.Environment = start.Env;
    try {
        std::function<void(TProgramEnd)> ended;
        if (const auto console = Service<TProgramConsole>()) {
            options.Terminal = console->Begin();
            ended = console->EndTeller(program);
        }
        StartDetached(options, std::move(ended));
    } catch (const Exception& e) {
        throw Exception(Format("Unable to create process: %s", e.Message()));
    }
    minimize();
}

void TRunControl::Run(const Ref<tavrin::ICustomProject>& project, TOTARunMode mode, const TRunStart& start,
                      const TOTASourceLocation& cursor) {
    if (FInCriticalSection)
        return;
    const bool projectDebugging = project && project->GetProjectState().Has(tavrin::TProjectState::Debugging);
    // A step taken from those asked has not stopped yet: it was waiting when the user may have asked this one, so the
    // keys go in the order pressed, however soon the debugger took it. Behind a run asked directly a run is refused.
    const bool afterTakenStep = Current() && AsksGoAfterTakenRun(*Current());
    if (projectDebugging && Current() && Current()->FRunRequested && !afterTakenStep)
        return;
    // A step asked while a window's evaluation is under way goes on once that is over; one asked while others wait
    // goes after them, each after the stop of the one before it.
    if ((projectDebugging || !project) && Current() && !FAskedSteps.Taking &&
        (Current()->EvaluatorBusy() || afterTakenStep ||
         (FAskedSteps.Of.Get() == Current() && !FAskedSteps.Steps.empty()))) {
        if (FAskedSteps.Of.Get() != Current()) {
            DropAskedSteps();
            FAskedSteps.Of = Current();
        }
        FAskedSteps.Steps.push_back([this, project, mode, start, cursor] { Run(project, mode, start, cursor); });
        // Asked again where the first waits: a stop whose reads are over and that nothing runs on from lets it go.
        TakeAskedStep();
        return;
    }
    const TProcessState state = FHost.Processes.GetProcessState();
    if (state == TProcessState::Running || state == TProcessState::Stopping)
        return;
    FInCriticalSection = true;
    const TFinally guard([this] { FInCriticalSection = false; });

    if (!Current() || (project && !projectDebugging)) {
        TProcess& process = CreateProcess(start);
        if (project)
            process.FProjectCurrentDir = project->GetProjectDirectory();
        process.FRunRequested = true;
        if (RunsAfterCreate(mode)) {
            process.FRunAfterCreate = true;
            process.FRunToFirstSource = mode == TOTARunMode::RunToEntry;
            process.FRunToMain = mode == TOTARunMode::RunToMain;
        } else {
            // A step from rest stops at the main program's first line.
            process.FRunAfterCreate = true;
            process.FRunToMain = true;
            process.FStepping = true;
        }
        if (mode == TOTARunMode::RunToCursor && !cursor.FileName.empty())
            process.FTempBreakpoint = New<TBreakpoint>(
                cursor.FileName, tavrin::CompiledLine(cursor.FileName, cursor.Line), FHost.Debugger, &process);
        return;
    }
    MoveProcessOn(*Current(), mode, cursor);
}

void TRunControl::TakeAskedStep() {
    // The steps were asked of this program: once it is reset or ended meanwhile, they start no other.
    TProcess* process = FAskedSteps.Of.Get();
    if (!process || process != Current())
        return DropAskedSteps();
    // The run control lives as long as its debugger.
    const auto again = [this, owner = TWeak<TObject>(FHost.Owner)] {
        if (owner)
            TakeAskedStep();
    };
    // The step before it is under way: the next goes from its stop, once what the stop shows is read.
    if (!IsPausedState(process->GetProcessState()) || process->RunRequested()) {
        FAskedSteps.Awaited = true;
        if (!FAskedSteps.Stopped)
            FAskedSteps.Stopped = FHost.ProcessStateChanged.Add(FHost.Owner, [this, again](TProcess* changed) {
                if (changed != FAskedSteps.Of.Get() && FAskedSteps.Of)
                    return;
                FHost.ProcessStateChanged.Remove(std::exchange(FAskedSteps.Stopped, 0));
                // Those who read what the stop shows hear of it too: the step goes once they have begun.
                Post(FHost.Owner, again);
            });
        return;
    }
    FAskedSteps.Moving = false;
    if (FAskedSteps.Steps.empty()) {
        FAskedSteps.Awaited = false;
        return;
    }
    // A stop that the step before did not end, at a breakpoint, an exception or a pause, is where the user looks
    // first: the steps asked before it was seen go no further. A breakpoint on the line where the step ended is no
    // such stop, which the kernel may have to weigh first.
    if (FAskedSteps.Awaited) {
        const std::optional<bool> ended = EndedAStep(*process, again);
        if (!ended)
            return;
        FAskedSteps.Awaited = false;
        if (!*ended)
            return DropAskedSteps();
    }
    // Free by the engine's count but not yet by the kernel's: once the kernel tells that its work is over.
    if (process->EvaluatorBusy()) {
        if (FHost.Evaluator.WhenFree(again) && process->VornProcess().WhenAsideDone(again))
            Post(FHost.Owner, again);
        return;
    }
    const std::function<void()> step = std::move(FAskedSteps.Steps.front());
    FAskedSteps.Steps.pop_front();
    FAskedSteps.Taking = true;
    const TFinally taken([this] { FAskedSteps.Taking = false; });
    step();
    // Until it stops, a step asked goes after it.
    FAskedSteps.Moving = true;
    TakeAskedStep();
}

std::optional<bool> TRunControl::EndedAStep(TProcess& process, const std::function<void()>& weighed) {
    TThread* thread = process.CurrentThread();
    if (process.FReachedTempBreakpoint)
        return true;
    try {
        return thread ? thread->VornThread().StopEndedStep(weighed) : false;
    } catch (...) {
        return false;  // The thread is gone.
    }
}

void TRunControl::DropAskedSteps() {
    if (FAskedSteps.Stopped)
        FHost.ProcessStateChanged.Remove(FAskedSteps.Stopped);
    FAskedSteps = {};
}

TProcess& TRunControl::CreateProcess(const TRunStart& start) {
    TProcess* previous = Current();
    const Ref<TProcess> process = FHost.CreateProcessObject();
    try {
        const std::string program = ResolveProgram(start.ExeName);
        process->FExeName = ExtractFileName(program);
        process->FDebugSourcePath += start.SourcePath;
        process->FSymbolSearchPath = start.SymbolSearchPath;
        process->FLoadAllSymbols = start.LoadAllSymbols;
        process->FLoadUnspecifiedSymbols = start.LoadUnspecifiedSymbols;
        process->FSymTabs = start.SymbolTables;
        vorn::TProcessStart kernelStart;
        kernelStart.ExeName = program;
        kernelStart.Launcher = start.Launcher;
        kernelStart.Params = start.Params;
        kernelStart.Env = start.Env;
        kernelStart.Dir = WorkingDirectory(start.Dir, program);
        kernelStart.DebugAs = FHost.DebugAs();
        kernelStart.UnitFolders = FHost.UnitFolders();
        kernelStart.DeclaredSpelling = FHost.DeclaredSpelling();
        kernelStart.UnitInterfacesRead = FHost.UnitInterfacesRead;
        // Both answer alike: the stopped program's windows are read again.
        kernelStart.SourceWordsRead = FHost.UnitInterfacesRead;
        kernelStart.SourceText = [](const std::string& fileName) -> std::optional<std::string> {
            // An editor's text, which a unit of a project that was never saved has nowhere else.
            return tavrin::LockEditBuffer(fileName).Text();
        };
        KernelSession();  // A kernel that cannot start is told before anything else.
        if (const auto console = Service<TProgramConsole>(); console && start.Host == vorn::LocalHost)
            kernelStart.Terminal = console->Begin();
        uint16_t deferred = 0;
        const uint32_t processId = DebuggerKernel()->CreateProcess(process, start.Host, kernelStart, &deferred);
        if (processId == 0)
            throw vorn::EVornError(VornErrorMessage(static_cast<uint16_t>(vorn::TKernelError::CreateProcess)));
        process->FProcessId = processId;
        // The kernel may still be starting the program: the window goes on meanwhile.
        if (deferred)
            process->Replies().AwaitStart(deferred, kernelStart);
        FHost.Processes.Introduce(*process);
    } catch (...) {
        FHost.Processes.Remove(*process);
        FHost.Processes.RestoreCurrent(previous);
        throw;
    }
    return *process;
}

void TRunControl::AttachProcess(uint32_t osProcessId, std::string_view exeName, std::string_view remoteHost, bool pause,
                                bool detachOnReset) {
    TProcess* previous = Current();
    const Ref<TProcess> process = FHost.CreateProcessObject();
    try {
        KernelSession();
        const vorn::THostId host =
            remoteHost.empty() ? vorn::LocalHost : DebuggerKernel()->ConnectToHost(std::string(remoteHost), {});
        uint16_t deferred = 0;
        const uint32_t processId =
            DebuggerKernel()->AttachProcess(process, host, osProcessId, FHost.DebugAs(), &deferred);
        if (processId == 0)
            throw vorn::EVornError(VornErrorMessage(static_cast<uint16_t>(vorn::TKernelError::AttachRefused)));
        process->FProcessId = processId;
        // gdb may still be attaching: the window goes on meanwhile, and a refusal shows when it comes.
        if (deferred)
            process->Replies().AwaitAttach(deferred);
        process->FExeName = std::string(exeName);
        process->FRunAfterCreate = !pause;
        process->FDetachOnReset = detachOnReset;
        process->FAttachedOrSpawned = true;
        FHost.Processes.Introduce(*process);
    } catch (...) {
        FHost.Processes.Remove(*process);
        FHost.Processes.RestoreCurrent(previous);
        throw;
    }
}

std::vector<TOTARunningProcess> TRunControl::GetRunningProcessList(std::string_view remoteHost,
                                                                   std::string_view remoteProfile,
                                                                   bool /*showSystemProcesses*/) {
    KernelSession();
    std::vector<TOTARunningProcess> processes;
    for (const auto& info : DebuggerKernel()->GetRunningProcessList(std::string(remoteHost), std::string(remoteProfile),
                                                                    false, FHost.SupportedProcessTypes()))
        processes.push_back({static_cast<int>(info.ProcessId), info.ExePath, info.Attachable});
    return processes;
}

void TRunControl::LoadProcess(const TOTALoadProcess& load) {
    TRunStart start{load.ProcessName, load.Params,           load.Launcher,
                    load.WorkingDir,  load.SourcePath,       StringListToEnvBlock(load.EnvBlock),
                    vorn::LocalHost,  load.SymbolSearchPath, load.LoadAllSymbols,
                    load.LoadUnspecifiedSymbols, load.SymbolTables};
    if (!load.RemoteHost.empty())
        start.Host = DebuggerKernel()->ConnectToHost(load.RemoteHost, load.RemoteProfile);
    TProcess& process = CreateProcess(start);
    if (load.AfterLoad != TLoadProcessAfterLoad::DoNotRun) {
        process.FRunRequested = true;
        process.FRunAfterCreate = true;
        process.FRunToMain = load.AfterLoad == TLoadProcessAfterLoad::RunToEntryPoint;
        process.FRunToFirstSource = load.AfterLoad == TLoadProcessAfterLoad::RunToFirstSource;
    }
}

void TRunControl::Pause() {
    if (!Current())
        return;
    // A program that does not stop when asked can still be ended.
    if (Current()->GetProcessState() == TProcessState::Stopping) {
        if (MessageDlg(Format("%s is already stopping the process.\n  This will terminate the process.",
                              tavrin::fnBaseExeName()),
                       TMsgDlgType::Confirmation, Ok | Cancel) == TModalResult::Ok)
            FHost.Reset();
        return;
    }
    Current()->Pause();
}

namespace {

bool CpuViewFocusedAndEnabled() {
    const auto view = Service<ICpuViewStops>();
    return view && view->FocusedAndEnabled();
}

}  // namespace

void TRunControl::RunToCursor() {
    if (const auto view = Service<ICpuViewStops>(); view && view->FocusedAndEnabled())
        return view->RunToCurrent();
    Launch(ProjectToRun(), TOTARunMode::RunToCursor);
}

void TRunControl::StepOver() {
    Launch(ProjectToRun(), CpuViewFocusedAndEnabled() ? TOTARunMode::InstStepOver : TOTARunMode::StmtStepOver);
}

void TRunControl::StepInto() {
    Launch(ProjectToRun(), CpuViewFocusedAndEnabled() ? TOTARunMode::InstStepInto : TOTARunMode::StmtStepInto);
}

}  // namespace drossel
