#include <QPushButton>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/platforms/Deployment.h"
#include "tavrin/debugger/AttachDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

constexpr std::string_view DebuggerSwitch = "-debugger=";

/// Every command but set next statement.
constexpr TDebugCommands AllButSetNextStatement =
    TDebugCommands::FromBits((uint64_t{1} << static_cast<unsigned>(TDebugCommand::SetNextStatement)) - 1);

void SetState(ICustomProject& project, TProjectState state, bool on = true) {
    TProjectStates states = project.GetProjectState();
    states.Set(state, on);
    project.SetProjectState(states);
}

bool IsUpToDate(TProjectStates states) {
    using enum TProjectState;
    return states.Has(Compiled) && !states.Has(KibbitzedSinceCompile) && !states.Has(ModSinceCompile);
}

TModalResult AskToRebuild() {
    TMessageBox box{.Text = "Source has been modified. Rebuild?",
                    .Type = TMsgDlgType::Confirmation,
                    .Buttons = {Yes, No, NoToAll, Cancel, Help},
                    .Default = Yes,
                    .HelpContext = 5000};
    box.Prepare = [](QWidget& dialog) {
        if (auto* form = dynamic_cast<TDialog*>(&dialog))
            if (auto* never = form->StandardButton(NoToAll))
                never->setText("Ne&ver");
    };
    return box.Show();
}

bool AskToResetOthers() {
    return MessageDlg(Format("This project cannot be compiled while another process is being debugged.  Use "
                             "Project|%s to make sure all projects are compiled before debugging multiple processes.  "
                             "Continue and reset all processes?",
                             StripHotkey("Compil&e All Projects")),
                      TMsgDlgType::Confirmation, {Ok, Cancel}) == Ok;
}

}  // namespace

// Compiling first

Ref<ICustomProject> TDebuggerMgr::ProjectToMake() {
    const auto project = MainProjectGroup().GetActiveProject();
    const auto process = GetCurrentProcess();
    if (!project || !process)
        return project;
    const auto debugged = Supports<IDebugProject>(project);
    return debugged && debugged->IsProcessProject(process->GetProcessId()) ? project : nullptr;
}

void TDebuggerMgr::MakeCurrentProject(std::function<void()> then) {
    // What follows the build runs with background compiling on again.
    if (BuildCurrentProject(then))
        then();
}

bool TDebuggerMgr::BuildCurrentProject(const std::function<void()>& then) {
    DisableBackgroundCompiling();
    TFinally enable(EnableBackgroundCompiling);

    const auto project = ProjectToMake();
    if (!project)
        return true;
    if (EnvironmentOptions().AutoSaveEditorFiles.Value() && !SaveModifiedModules())
        return false;
    CancelHint();
    SetBuildStatus("");

    const TProjectStates states = project->GetProjectState();
    if (IsUpToDate(states) || states.Has(TProjectState::ModifyPrompted))
        return true;
    if (states.Has(TProjectState::Debugging))
        return RebuildWhileDebugging(*project, then);

    if (GetProcessCount() > 0) {
        if (!AskToResetOthers())
            return false;
        // The build follows once the processes have gone; meanwhile the IDE goes on.
        EndAllThen(false, [this, project, then](bool) {
            if (BuildAfterReset(project, true, then))
                then();
        });
        return false;
    }
    return CompileAndDeploy(project, then);
}

bool TDebuggerMgr::BuildAfterReset(const Ref<ICustomProject>& project, bool activate, const std::function<void()>& then) {
    DisableBackgroundCompiling();
    TFinally enable(EnableBackgroundCompiling);
    if (activate)
        MainProjectGroup().ActivateCustomProject(project);
    return CompileAndDeploy(project, then);
}

bool TDebuggerMgr::RebuildWhileDebugging(ICustomProject& project, const std::function<void()>& then) {
    if (!DebugOptions->PromptToRebuild) {
        SetState(project, TProjectState::ModifyPrompted);
        return true;
    }
    if (const auto builder = Supports<IProjectBuilder>(&project);
        builder && !builder->ShouldBuild({.Project = Ref<ICustomProject>(&project)})) {
        SetState(project, TProjectState::ModSinceCompile, false);
        return true;
    }
    switch (AskToRebuild()) {
        case Yes:
            EndAllThen(false, [this, made = Ref<ICustomProject>(&project), then](bool) {
                if (BuildAfterReset(made, false, then))
                    then();
            });
            return false;
        case No: SetState(project, TProjectState::ModifyPrompted); return true;
        case NoToAll:
            SetState(project, TProjectState::ModifyPrompted);
            DebugOptions.Set(&TDebugSettings::PromptToRebuild, false);
            // "Never" holds also should the IDE end abruptly: on disk now, not at the end.
            DebugOptions.SaveOptions(AppIniFile());
            AppIniFile().UpdateFile();
            return true;
        default: return false;
    }
}

bool TDebuggerMgr::CompileAndDeploy(const Ref<ICustomProject>& project, const std::function<void()>& then) {
    if (!MainProjectGroup().CompileActive(TCompileMode::Make, false))
        return false;
    if (!CompileThreadActive())
        return Deploy(project);
    // The build goes on on the compile thread: what follows it waits for its end, and for its success.
    auto heard = std::make_shared<TEventBase::THandlerId>();
    *heard = EvBuilderFinishedEvent.Add(this, [this, project, then, heard](TCompileResult result) {
        EvBuilderFinishedEvent.Remove(*heard);
        if (result != TCompileResult::Succeeded)
            return;
        // Once the build has ended wholly, not from within its last report.
        Post(this, [project, then] {
            if (Deploy(project))
                then();
        });
    });
    return false;
}

void TDebuggerMgr::CheckProjectDependencies() {
    if (const auto project = MainProjectGroup().GetActiveProject(); project && DependenciesModified(project))
        SetState(*project, TProjectState::Compiled, false);
}

void TDebuggerMgr::MarkProjectModifyPrompted() {
    if (const auto project = ProjectToMake())
        SetState(*project, TProjectState::ModifyPrompted);
}

// Run and step

void TDebuggerMgr::Run() {
    if (!FCurrent)
        return;
    CheckProjectDependencies();
    // Run Without Debugging holds also when the run follows later.
    MakeCurrentProject([this, withoutDebugger = FRunWithoutDebugger] {
        const TScopedValue keep(FRunWithoutDebugger, withoutDebugger);
        if (!FCurrent)
            return;
        const Ref<IOTAProcess> process = GetCurrentProcess();
        const bool resuming = process && IsProcessStopped(process->GetProcessState());
        FCurrent->Run();
        if (resuming)
            EvDebuggerFocusProgram.Send(process->GetOSProcessId());
    });
}

void TDebuggerMgr::RunNoDebug() {
    const TScopedValue withoutDebugger(FRunWithoutDebugger, true);
    Run();
}

void TDebuggerMgr::RunMade(void (IOTADebugger::*command)()) {
    // Compiling may end the debugger's session, or change the active debugger.
    if (FCurrent)
        MakeCurrentProject([this, command] {
            if (FCurrent)
                (*FCurrent.*command)();
        });
}

void TDebuggerMgr::RunToCursor() { RunMade(&IOTADebugger::RunToCursor); }
void TDebuggerMgr::StepInto() { RunMade(&IOTADebugger::StepInto); }
void TDebuggerMgr::StepOver() { RunMade(&IOTADebugger::StepOver); }
void TDebuggerMgr::StepOut() { RunMade(&IOTADebugger::StepOut); }
void TDebuggerMgr::StepToNextSource() { RunMade(&IOTADebugger::StepToNextSource); }
void TDebuggerMgr::InstructionStepOver() { RunMade(&IOTADebugger::InstructionStepOver); }
void TDebuggerMgr::InstructionStepInto() { RunMade(&IOTADebugger::InstructionStepInto); }

void TDebuggerMgr::Pause() {
    if (FCurrent)
        FCurrent->Pause();
}

void TDebuggerMgr::Reset() {
    if (const auto ending = Supports<IEndingDebugger>(FCurrent))
        ending->EndCurrentThen(true, false, {});
    else if (FCurrent)
        FCurrent->Reset();
}

void TDebuggerMgr::Detach() {
    if (const auto ending = Supports<IEndingDebugger>(FCurrent))
        ending->EndCurrentThen(false, true, {});
    else if (FCurrent)
        FCurrent->Detach();
}

bool TDebuggerMgr::DetachAll() {
    return std::ranges::all_of(GetDebuggers(), [](const auto& debugger) { return debugger->DetachAll(); });
}

bool TDebuggerMgr::ShowCurrentLocation() {
    return FCurrent && FCurrent->ShowCurrentLocation();
}

bool TDebuggerMgr::ShowException() {
    return FCurrent && FCurrent->ShowException();
}

bool TDebuggerMgr::ShowFault() {
    return FCurrent && FCurrent->ShowFault();
}

TOTASourceLocation TDebuggerMgr::GetCurrentSourceLocation() {
    return FCurrent ? FCurrent->GetCurrentSourceLocation() : TOTASourceLocation{};
}

bool TDebuggerMgr::GetStepping() {
    return FCurrent && FCurrent->GetStepping();
}

void TDebuggerMgr::ProcessDebugEvents() {
    if (FCurrent)
        FCurrent->ProcessDebugEvents();
}

// Loading and attaching

void TDebuggerMgr::LoadProcess() {
    if (!CancelBackgroundCompile(true))
        return;
    const auto choice = GetLoadProcessInfo();
    if (!choice)
        return;
    ActivateDebugger(Supports<IOTADebugger>(choice->Debugger));
    choice->Debugger->LoadProcess(choice->Process);
    MarkProjectModifyPrompted();
}

void TDebuggerMgr::AttachToProcess() {
    if (!CancelBackgroundCompile(true))
        return;
    const auto choice = GetAttachToProcessInfo();
    if (!choice)
        return;
    ActivateDebugger(Supports<IOTADebugger>(choice->Debugger));
    choice->Debugger->AttachToProcess({choice->ProcessId, choice->ExeName}, choice->RemoteHost,
                                      choice->PauseAfterAttach, false);
    MarkProjectModifyPrompted();
}

// Inspection

bool TDebuggerMgr::InspectingSupported() {
    return OnCanInspectQuery && OnCanInspectQuery() && std::ranges::any_of(GetDebuggers(), [](const auto& debugger) {
               return bool(Supports<IOTADebuggerInspector>(debugger));
           });
}

bool TDebuggerMgr::CanInspect() {
    const TOTAProcessState state = GetProcessState();
    return GetCurrentProcess() && state != TOTAProcessState::Running && state != TOTAProcessState::Stopping;
}

void TDebuggerMgr::DoInspect(std::string_view expression, std::string_view fileName, int line) {
    const auto inspector = Supports<IOTADebuggerInspector>(FCurrent);
    if (!inspector)
        return;
    std::optional<std::string> asked;
    if (expression.empty()) {
        asked = InspectDialog();
        if (!asked || asked->empty())
            return;
        expression = *asked;
    }
    fileName.empty() ? inspector->Inspect(expression) : inspector->InspectAtSource(expression, fileName, line);
}

// What may be done

TDebugCommands TDebuggerMgr::GetSupportedDebugCommands() {
    if (FDebuggerList.empty())
        return AllButSetNextStatement;
    TDebugCommands commands;
    for (const auto& debugger : GetDebuggers())
        commands |= debugger->GetSupportedDebugCommands();
    return commands;
}

TDebugCommands TDebuggerMgr::GetEnabledDebugCommands() {
    return FCurrent ? FCurrent->GetEnabledDebugCommands(nullptr) : TDebugCommands{};
}

TDebugCommands TDebuggerMgr::GetSupportedDebugCommandsForProcess(const Ref<IOTAProcess>& process) {
    const auto owner = OwningDebugger(process);
    return owner ? owner->GetSupportedDebugCommands() : TDebugCommands{};
}

TDebugCommands TDebuggerMgr::GetEnabledDebugCommandsForProcess(const Ref<IOTAProcess>& process) {
    const auto owner = OwningDebugger(process);
    return owner ? owner->GetEnabledDebugCommands(process) : TDebugCommands{};
}

TWatchFormats TDebuggerMgr::GetSupportedWatchFormats() {
    return FCurrent ? FCurrent->GetSupportedWatchFormats() : TWatchFormats{};
}

bool TDebuggerMgr::IsLoadProcessEnabled() {
    return DebugOptions->IntegratedDebugging &&
           std::ranges::any_of(GetDebuggers(), [](const auto& d) { return bool(Supports<IOTADebuggerLoadProcess>(d)); });
}

bool TDebuggerMgr::IsAttachToProcessEnabled() {
    return DebugOptions->IntegratedDebugging && std::ranges::any_of(GetDebuggers(), [](const auto& d) {
               return bool(Supports<IOTADebuggerAttachToProcess>(d));
           });
}

// The command line

bool TDebuggerMgr::ProcessCommandLine(const TStrings& words, bool checkOnly) {
    TStrings rest = words;
    std::optional<std::string> requested;
    if (const auto found = std::ranges::find_if(rest, [](const std::string& word) {
            return StartsText(word, DebuggerSwitch);
        });
        found != rest.end()) {
        requested = found->substr(DebuggerSwitch.size());
        rest.erase(found);
    }

    std::string known;
    for (const auto& debugger : GetDebuggers()) {
        const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger);
        if (!parser)
            continue;
        const std::string own = parser->GetCommandLineSwitch();
        known += Format("%s%s (%s%s)", CRLF, debugger->GetDisplayableDebuggerName(), DebuggerSwitch, own);
        const TStrings older = parser->GetOldCommandLineSwitches();
        const auto matches = [&](const std::string& name) { return SameText(name, *requested); };
        if (!requested || matches(own) || std::ranges::any_of(older, matches))
            return parser->ParseCommandLine(rest, checkOnly);
    }

    MarrowGoodies = false;
    if (!requested)
        return false;
    if (known.empty())
        throw ENonAIRException(
            Format("The specified debugger '%s' is not registered.  There are no registered debuggers", *requested));
    throw ENonAIRException(Format("The specified debugger '%s' is not registered.  Use one of the following "
                                  "registered debuggers:",
                                  *requested) +
                           std::string(CRLF) + known);
}

bool TDebuggerMgr::CheckCommandLineForDebugProcess(const TStrings& words) {
    return ProcessCommandLine(words, true);
}

bool TDebuggerMgr::ParseCommandLine(const TStrings& words) {
    return ProcessCommandLine(words, false);
}

std::string TDebuggerMgr::GetCommandLineInfo() {
    std::string info;
    for (const auto& debugger : GetDebuggers())
        if (const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger))
            if (const std::string text = parser->GetCommandLineInfo(); !text.empty())
                info += Concat({text, CRLF});
    return info;
}

}  // namespace tavrin
