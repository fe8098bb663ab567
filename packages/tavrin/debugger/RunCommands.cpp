#include "tavrin/debugger/RunCommands.h"

#include "base/Scope.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/AttachDlg.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/MakeBeforeRun.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/editor/window/EditWindowCommands.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

/// Every command but set next statement.
constexpr TDebugCommands AllButSetNextStatement =
    TDebugCommands::FromBits((uint64_t{1} << static_cast<unsigned>(TDebugCommand::SetNextStatement)) - 1);

}  // namespace

// Run and step

void TRunCommands::Run() {
    // After the keys pressed before it, as a step goes; a run that they post themselves is a run with the debugger.
    const bool withoutDebugger = FWithoutDebugger;
    const TScopedValue withDebugger(FWithoutDebugger, false);
    TEditWindowCommands::RunAfterWaiting([this, withoutDebugger] {
        const TScopedValue keep(FWithoutDebugger, withoutDebugger);
        RunInTurn();
    });
}

void TRunCommands::RunInTurn() {
    if (!FHost.Current())
        return;
    FHost.Making.CheckProjectDependencies();
    if (!FWithoutDebugger)
        FHost.RunRequested.Send();
    // Run Without Debugging holds also when the run follows later.
    FHost.Making.MakeCurrentProject([this, withoutDebugger = FWithoutDebugger] {
        const TScopedValue keep(FWithoutDebugger, withoutDebugger);
        const Ref<IOTADebugger> current = FHost.Current();
        if (!current)
            return;
        const Ref<IOTAProcess> process = FHost.CurrentProcess();
        const bool resuming = process && IsProcessStopped(process->GetProcessState());
        current->Run();
        if (resuming)
            FHost.FocusProgram.Send(process->GetOSProcessId());
    });
}

void TRunCommands::RunNoDebug() {
    const TScopedValue withoutDebugger(FWithoutDebugger, true);
    Run();
}

void TRunCommands::RunMade(void (IOTADebugger::*command)()) {
    // A key pressed before this one, whose command the editor posted, such as its Run to Cursor, goes first.
    TEditWindowCommands::RunAfterWaiting([this, command] {
        if (!FHost.Current())
            return;
        FHost.RunRequested.Send();
        // Compiling may end the debugger's session, or change the active debugger.
        FHost.Making.MakeCurrentProject([this, command] {
            if (const Ref<IOTADebugger> current = FHost.Current())
                (*current.*command)();
        });
    });
}

void TRunCommands::RunToCursor() { RunMade(&IOTADebugger::RunToCursor); }
void TRunCommands::StepInto() { RunMade(&IOTADebugger::StepInto); }
void TRunCommands::StepOver() { RunMade(&IOTADebugger::StepOver); }
void TRunCommands::StepOut() { RunMade(&IOTADebugger::StepOut); }
void TRunCommands::StepToNextSource() { RunMade(&IOTADebugger::StepToNextSource); }
void TRunCommands::InstructionStepOver() { RunMade(&IOTADebugger::InstructionStepOver); }
void TRunCommands::InstructionStepInto() { RunMade(&IOTADebugger::InstructionStepInto); }

void TRunCommands::Pause() {
    // After the keys pressed before it, as a run goes.
    TEditWindowCommands::RunAfterWaiting([this] {
        if (const Ref<IOTADebugger> current = FHost.Current())
            current->Pause();
    });
}

bool TRunCommands::ShowCurrentLocation() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current && current->ShowCurrentLocation();
}

bool TRunCommands::ShowException() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current && current->ShowException();
}

bool TRunCommands::ShowFault() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current && current->ShowFault();
}

TOTASourceLocation TRunCommands::GetCurrentSourceLocation() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current ? current->GetCurrentSourceLocation() : TOTASourceLocation{};
}

bool TRunCommands::GetStepping() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current && current->GetStepping();
}

void TRunCommands::ProcessDebugEvents() {
    if (const Ref<IOTADebugger> current = FHost.Current())
        current->ProcessDebugEvents();
}

// Loading and attaching

void TRunCommands::LoadProcess() {
    // Once a build in the background has stopped, which the user is asked first; a second request meanwhile waits
    // with the first.
    static const bool waiter = false;
    if (GetBackgroundCompileActive())
        return CancelBackgroundCompileThen([this] { LoadProcess(); }, &waiter, true);
    const auto choice = GetLoadProcessInfo();
    if (!choice)
        return;
    FHost.Activate(Supports<IOTADebugger>(choice->Debugger));
    choice->Debugger->LoadProcess(choice->Process);
    FHost.Making.MarkProjectModifyPrompted();
}

void TRunCommands::AttachToProcess() {
    // Once a build in the background has stopped, which the user is asked first; a second request meanwhile waits
    // with the first.
    static const bool waiter = false;
    if (GetBackgroundCompileActive())
        return CancelBackgroundCompileThen([this] { AttachToProcess(); }, &waiter, true);
    const auto choice = GetAttachToProcessInfo();
    if (!choice)
        return;
    FHost.Activate(Supports<IOTADebugger>(choice->Debugger));
    choice->Debugger->AttachToProcess({choice->ProcessId, choice->ExeName}, choice->RemoteHost,
                                      choice->PauseAfterAttach, false);
    FHost.Making.MarkProjectModifyPrompted();
}

// What the commands may do now

TDebugCommands TRunCommands::GetSupportedDebugCommands() {
    const auto debuggers = FHost.Debuggers();
    if (debuggers.empty())
        return AllButSetNextStatement;
    TDebugCommands commands;
    for (const auto& debugger : debuggers)
        commands |= debugger->GetSupportedDebugCommands();
    return commands;
}

TDebugCommands TRunCommands::GetEnabledDebugCommands() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current ? current->GetEnabledDebugCommands(nullptr) : TDebugCommands{};
}

TDebugCommands TRunCommands::GetSupportedDebugCommandsForProcess(const Ref<IOTAProcess>& process) {
    const auto owner = FHost.OwningDebugger(process);
    return owner ? owner->GetSupportedDebugCommands() : TDebugCommands{};
}

TDebugCommands TRunCommands::GetEnabledDebugCommandsForProcess(const Ref<IOTAProcess>& process) {
    const auto owner = FHost.OwningDebugger(process);
    return owner ? owner->GetEnabledDebugCommands(process) : TDebugCommands{};
}

TWatchFormats TRunCommands::GetSupportedWatchFormats() {
    const Ref<IOTADebugger> current = FHost.Current();
    return current ? current->GetSupportedWatchFormats() : TWatchFormats{};
}

bool TRunCommands::IsLoadProcessEnabled() {
    return FHost.IntegratedDebugging() &&
           std::ranges::any_of(FHost.Debuggers(), [](const auto& d) { return bool(Supports<IOTADebuggerLoadProcess>(d)); });
}

bool TRunCommands::IsAttachToProcessEnabled() {
    return FHost.IntegratedDebugging() && std::ranges::any_of(FHost.Debuggers(), [](const auto& d) {
               return bool(Supports<IOTADebuggerAttachToProcess>(d));
           });
}

}  // namespace tavrin
