#include "host/DebugHooks.h"

#include <QMainWindow>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Threads.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/DesktopWindows.h"
#include "ui/Forms.h"

namespace host {
namespace {

using namespace tavrin;

/// The run parameters of the active project for its platform, if it has any.
Ref<IDebugParamOptions> ActiveRunParameters() {
    const auto project = MainProjectGroup().GetActiveProject();
    if (!project)
        return nullptr;
    if (const auto platforms = Supports<IDebugParamOptionsPlatforms>(project->GetOptions()))
        return platforms->GetMergedOptionsForPlatform(project->GetCurrentPlatform());
    return Supports<IDebugParamOptions>(project->GetOptions());
}

void BringIDEToFront() {
    if (QMainWindow* window = QuorvelIDE ? QuorvelIDE->GetMainForm() : nullptr) {
        // The windows that float above the IDE's, as an inspector does, stay above it.
        RaiseWithOwned(*window);
        ActivateOwnWindow(*window);
    }
}

/// Where a program stops, the IDE shows why and where.
void ShowWhereItStopped(bool (TRunCommands::*show)()) {
    BringIDEToFront();
    (DebugMgr->RunCommands.*show)();
}

}  // namespace

void HookDebugger() {
    DebugMgr->OnCheckFileExists = [](std::string_view fileName) {
        return FileExists(fileName) || FindDocModule(fileName) != nullptr;
    };
    DebugMgr->OnGetDebugSourcePath = [] {
        const auto options = ActiveRunParameters();
        return options ? options->GetDebugSourcePath() : "";
    };
    DebugMgr->OnGetDebugSearchPath = [] {
        const auto options = ActiveRunParameters();
        return options ? options->GetSymbolSearchPath() : "";
    };
    // Not while a modal window holds the IDE.
    DebugMgr->OnCanInspectQuery = [] { return QuorvelIDE && QuorvelIDE->GetMainForm()->isEnabled(); };
    DebugMgr->EvDebuggerFocusIDE.Add(DebugMgr.Get(), BringIDEToFront);
    // The program that runs on comes to the front, as the IDE did where it stopped.
    DebugMgr->EvDebuggerFocusProgram.Add(DebugMgr.Get(), [](int processId) { ActivateProcessWindow(processId); });

    using enum TOTAProcessState;
    DebugMgr->SetProcessMainEvent(Stopped, [](const auto&) { ShowWhereItStopped(&TRunCommands::ShowCurrentLocation); });
    // The notice of an exception waits for the stop to be told: the title, the watches and the call stack say that the
    // program stands still while the user reads it, and not that it runs.
    DebugMgr->SetProcessMainEvent(Exception, [](const Ref<IOTAProcess>& process) {
        Post(DebugMgr.Get(), [process] {
            if (process && process == DebugMgr->GetCurrentProcess() && process->GetProcessState() == Exception)
                ShowWhereItStopped(&TRunCommands::ShowException);
        });
    });
    // So does the notice of a fault, which the program's stop follows at once: it is read beside the faulting line.
    for (TOTAProcessState fault : {Fault, ResFault})
        DebugMgr->SetProcessMainEvent(fault, [](const Ref<IOTAProcess>& process) {
            Post(DebugMgr.Get(), [process] {
                if (!process || process != DebugMgr->GetCurrentProcess())
                    return;
                if (const TOTAProcessState state = process->GetProcessState();
                    state == Stopped || state == Fault || state == ResFault)
                    ShowWhereItStopped(&TRunCommands::ShowFault);
            });
        });
}

void UnhookDebugger() {
    if (!DebugMgr)
        return;
    DebugMgr->OnCheckFileExists = nullptr;
    DebugMgr->OnGetDebugSourcePath = nullptr;
    DebugMgr->OnGetDebugSearchPath = nullptr;
    DebugMgr->OnCanInspectQuery = nullptr;
    for (TOTAProcessState state : {TOTAProcessState::Stopped, TOTAProcessState::Exception, TOTAProcessState::Fault,
                                   TOTAProcessState::ResFault})
        DebugMgr->SetProcessMainEvent(state, nullptr);
}

bool CheckDebugCommandLine() {
    bool taken = false;
    Guarded([&] { taken = DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess(CommandLine()); });
    DebugMgr->MarrowGoodies = taken;
    return taken;
}

void RunDebugCommandLine() {
    Guarded([] { DebugMgr->CommandLineSwitches.ParseCommandLine(CommandLine()); });
}

}  // namespace host
