#include "tavrin/debugger/MakeBeforeRun.h"

#include <QPushButton>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/platforms/Deployment.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

void SetState(ICustomProject& project, TProjectState state, bool on = true) {
    TProjectStates states = project.GetProjectState();
    states.Set(state, on);
    project.SetProjectState(states);
}

// Code insight's compile mark still counts here: a project that it read since the last compile is made before the
// program starts, and the compiler finds it up to date unless a source changed. While the program is being debugged
// the builder's answer decides, and that ignores the mark, so no rebuild is asked for after a mere look-up.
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

Ref<ICustomProject> TMakeBeforeRun::ProjectToMake() {
    const auto project = MainProjectGroup().GetActiveProject();
    const auto process = FHost.CurrentProcess();
    if (!project || !process)
        return project;
    const auto debugged = Supports<IDebugProject>(project);
    return debugged && debugged->IsProcessProject(process->GetProcessId()) ? project : nullptr;
}

void TMakeBeforeRun::MakeCurrentProject(std::function<void()> then) {
    // What follows the build runs with background compiling on again.
    if (BuildCurrentProject(then))
        then();
}

bool TMakeBeforeRun::BuildCurrentProject(const std::function<void()>& then) {
    DisableBackgroundCompiling();
    TFinally enable(EnableBackgroundCompiling);

    const auto project = ProjectToMake();
    if (!project)
        return true;
    if (EnvironmentOptions().AutoSaveEditorFiles.Value() && !SaveModifiedModules())
        return false;
    CancelHint();
    // While a program is being debugged the title tells its state, which stays until the program goes on or ends:
    // the question below may be cancelled, and a rebuild ends the program first.
    if (FHost.ProcessCount() == 0)
        SetBuildStatus("");

    const TProjectStates states = project->GetProjectState();
    if (IsUpToDate(states) || states.Has(TProjectState::ModifyPrompted))
        return true;
    if (states.Has(TProjectState::Debugging))
        return RebuildWhileDebugging(*project, then);

    if (FHost.ProcessCount() > 0) {
        if (!AskToResetOthers())
            return false;
        // The build follows once the processes have gone; meanwhile the IDE goes on.
        FHost.EndAll([this, project, then](bool) {
            if (BuildAfterReset(project, true, then))
                then();
        });
        return false;
    }
    return CompileAndDeploy(project, then);
}

bool TMakeBeforeRun::BuildAfterReset(const Ref<ICustomProject>& project, bool activate,
                                     const std::function<void()>& then) {
    DisableBackgroundCompiling();
    TFinally enable(EnableBackgroundCompiling);
    if (activate)
        MainProjectGroup().ActivateCustomProject(project);
    return CompileAndDeploy(project, then);
}

bool TMakeBeforeRun::RebuildWhileDebugging(ICustomProject& project, const std::function<void()>& then) {
    if (!FHost.Options->PromptToRebuild) {
        SetState(project, TProjectState::ModifyPrompted);
        return true;
    }
    const auto builder = Supports<IProjectBuilder>(&project);
    if (!builder)
        return AskToRebuildWhileDebugging(project, then);
    // While a build or a read of compiled units holds the compiler, the question waits for its release, and the
    // window goes on meanwhile.
    const auto should = builder->ShouldBuildUnheld({.Project = Ref<ICustomProject>(&project)},
                                                   [this, made = Ref<ICustomProject>(&project), then](bool should) {
                                                       if (AnsweredShouldBuild(*made, should, then))
                                                           then();
                                                   });
    return should && AnsweredShouldBuild(project, *should, then);
}

bool TMakeBeforeRun::AnsweredShouldBuild(ICustomProject& project, bool should, const std::function<void()>& then) {
    if (!should) {
        SetState(project, TProjectState::ModSinceCompile, false);
        return true;
    }
    return AskToRebuildWhileDebugging(project, then);
}

bool TMakeBeforeRun::AskToRebuildWhileDebugging(ICustomProject& project, const std::function<void()>& then) {
    switch (AskToRebuild()) {
        case Yes:
            FHost.EndAll([this, made = Ref<ICustomProject>(&project), then](bool) {
                if (BuildAfterReset(made, false, then))
                    then();
            });
            return false;
        case No: SetState(project, TProjectState::ModifyPrompted); return true;
        case NoToAll:
            SetState(project, TProjectState::ModifyPrompted);
            FHost.Options.Set(&TDebugSettings::PromptToRebuild, false);
            // "Never" holds also should the IDE end abruptly: written now, not at the end.
            FHost.Options.SaveOptions(AppIniFile());
            AppIniFile().UpdateFileAside();
            return true;
        default: return false;
    }
}

bool TMakeBeforeRun::CompileAndDeploy(const Ref<ICustomProject>& project, const std::function<void()>& then) {
    if (!CompileActiveProject(TCompileMode::Make, false))
        return false;
    // A build that waits for the programs being debugged to end is in progress already.
    if (!CompileThreadActive() && !BuildInProgress())
        return Deploy(project);
    // The build goes on on the compile thread: what follows it waits for its end, and for its success.
    const auto events = Service<IBuilderEvents>();
    auto& ended = events->EvBuilderFinishedEvent;
    auto heard = std::make_shared<TEventBase::THandlerId>();
    *heard = ended.Add(FHost.Owner, [this, project, then, heard, &ended](TCompileResult result) {
        ended.Remove(*heard);
        if (result != TCompileResult::Succeeded)
            return;
        // Once the build has ended wholly, not from within its last report.
        Post(FHost.Owner, [project, then] {
            if (Deploy(project))
                then();
        });
    });
    return false;
}

void TMakeBeforeRun::CheckProjectDependencies() {
    if (const auto project = MainProjectGroup().GetActiveProject(); project && DependenciesModified(project))
        SetState(*project, TProjectState::Compiled, false);
}

void TMakeBeforeRun::MarkProjectModifyPrompted() {
    if (const auto project = ProjectToMake())
        SetState(*project, TProjectState::ModifyPrompted);
}

}  // namespace tavrin
