/*
 * Takes a Pascal project through a build in three steps: BeforeCompile asks everyone concerned and
 * readies the project's files, CompileProject runs the compiler under its lock, and AfterCompile
 * reloads packages, records the new state and tells the notifiers. The outcome travels from step
 * to step in info.Success. A package passes through a TPackageState as well, made on first use.
 * Whether a build is due is asked under the same compiler lock, so ShouldBuildUnheld may put off
 * its answer. BuildProject and StartBuild pass a whole build to the IDE's build functions and keep
 * background compiling off while they run.
 */
#include "pellam/personality/project/ProjectBuilder.h"

#include "base/Scope.h"
#include "base/Threads.h"
#include "pellam/personality/compiler/CheckErrors.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/PackageState.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "pellam/source-model/project/UsesList.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

// The mode is carried over by its number, so TCompileMode and TOTACompileMode must number their
// modes alike. BuildProject casts the other way on the same footing.
TOTAProjectCompileInfo ForNotifiers(const TProjectBuildInfo& info, const TBuildControl& control) {
    return {static_cast<TOTACompileMode>(control.Mode), info.Configuration, info.Platform, info.Success};
}

/// A build in the background tries again and again, until it is cancelled.
bool LockCompiler(ICompiler& compiler) {
    // Off the compile thread the first EAbort ends the wait. On it the loop starts over until
    // CancelPrepare is set, which is looked at only after an attempt was aborted. Other exceptions
    // pass through to the caller.
    for (;;) {
        try {
            compiler.Lock();
            return true;
        } catch (const EAbort&) {
            if (!IsCompileThread() || CancelPrepare)
                return false;
        }
    }
}

}  // namespace

// The project is held weakly, so the builder does not keep it alive. The build steps count on it
// being there; StartBuild and the source reading methods lock the reference first.
TProjectBuilder::TProjectBuilder(TBaseSarvikProject& project) : FProject(&project) {}

// Defined here, where TPackageState is a complete type: the header only declares it, and the
// unique_ptr could not delete it there.
TProjectBuilder::~TProjectBuilder() = default;

// The main source is looked at on each call, so a state made earlier is no longer handed out once
// that source is not a package.
TPackageState* TProjectBuilder::PackageState() {
    if (!FProject || !IsPackageSource(FProject->GetMainSourceName()))
        return nullptr;
    if (!FPackageState) {
        FPackageState = std::make_unique<TPackageState>(As<IProject>(FProject.Get()));
        // Set before Reload, which would otherwise run without it.
        FPackageState->OnGetUsesFormType = GetUsesFormType;
        FPackageState->Reload();
    }
    return FPackageState.get();
}

void TProjectBuilder::Destroyed() {
    // Each notifier has a Guarded call of its own, and the list is cleared only after all have
    // been told.
    for (const auto& notifier : FNotifiers)
        Guarded([&] { notifier->Destroyed(); });
    FNotifiers.Clear();
}

void TProjectBuilder::BeforeCompile(TProjectBuildInfo& info, const TBuildControl& control) {
    bool cancel = false;
    SendServiceEvent(&ICompileEvents::EvBeforeCompile, info.Project, TCompileType::Normal, cancel);
    // Once a service has cancelled, this second question is not asked.
    cancel = cancel || tavrin::BeforeCompile(FProject->GetProjectIntf(), false);
    // One record goes to all notifiers in turn and its Result is read back, so a notifier can
    // refuse the build. They are told even if it is already cancelled: with Result true and cancel
    // true, Success still ends as false.
    TOTAProjectCompileInfo told = ForNotifiers(info, control);
    for (const auto& notifier : FNotifiers)
        notifier->BeforeCompile(told);
    info.Success = told.Result && !cancel;
    if (!info.Success)
        return;
    if (TPackageState* package = PackageState()) {
        // The source's own questions come before the library is put aside.
        const auto updater = Supports<TPascalPackageCodeUpdater>(FProject.Get());
        // When the updater refuses, the package's BeforeBuild is not called at all.
        if ((updater && !updater->BeforePackageBuild()) || !package->BeforeBuild(control)) {
            info.Success = false;
            return;
        }
    }

    // Reached only by a build that nobody refused, so a cancelled one leaves the project file
    // alone.
    FProject->UpdateProjectFile();
    // The compile thread cannot make one.
    FProject->GetCompState();
    if (const auto resource = Supports<IProjectResource>(FProject);
        control.Background && resource && resource->GetResourceFile())
        AliasVFSFile(resource->GetResourceFileName());
}

// Lends the locked compiler to the callback. True means that the callback ran, not that it
// succeeded: a failed compile is reported through info.Success.
bool TProjectBuilder::WithCompiler(const TProjectBuildInfo& info, const std::function<void(ICompiler&)>& use) {
    const auto compiler = Compiler(FProject->GetProjectPersonality(), info.Platform, TNoCompilerWarning::MessageView);
    if (!compiler || !LockCompiler(*compiler))
        return false;
    // Set up only after the lock was gained, so a failed wait unlocks nothing. It also lets the
    // compiler go when the callback throws.
    TFinally unlock([&] { compiler->UnLock(); });
    compiler->SetCompState(FProject->GetCompState());
    use(*compiler);
    return true;
}

void TProjectBuilder::DoCompile(ICompiler& compiler, TProjectBuildInfo& info, const TBuildControl& control) {
    // Reads the field rather than calling PackageState, which could make and load a state on the
    // compile thread; BeforeCompile has made it by then. The source is tested again since a kept
    // state may belong to a source that is no longer a package.
    if (TPackageState* package = FPackageState.get(); package && IsPackageSource(FProject->GetMainSourceName()))
        package->Build(compiler, info, control);
    else
        compiler.Compile(info, control, {});
}

void TProjectBuilder::CompileProject(TProjectBuildInfo& info, const TBuildControl& control) {
    // Runs on every way out, an exception included, and last of all: the compiler has been
    // unlocked and the buffers have been dealt with by then.
    TFinally offerRepairs([&] { CheckErrors(info.Project); });
    if (!WithCompiler(info, [&](ICompiler& compiler) { DoCompile(compiler, info, control); }))
        info.Success = false;
    if (info.Success)
        Synchronize(FreezeBuffers);
}

void TProjectBuilder::CompileFile(std::string_view fileName, TProjectBuildInfo& info, const TBuildControl&) {
    bool hasTool = false;
    // The entry is looked up and read inside Synchronize, and only the flag leaves it, so no entry
    // pointer is used on the calling thread.
    Synchronize([&] {
        const TCustomFileEntry* entry = FProject->FindFileEntry(fileName);
        hasTool = entry && !entry->BuildToolName().empty();
    });
    // For a file without a tool, Success stays as the caller set it.
    if (hasTool)
        info.Success = MSBuildCompileFile(info, fileName);
}

// Failed builds come through here as well: the package steps are told the outcome, and only the
// recording depends on success.
void TProjectBuilder::AfterCompile(TProjectBuildInfo& info, const TBuildControl& control) {
    if (TPackageState* package = PackageState())
        package->AfterBuild(control, info.Success);
    // A clean leaves out of the IDE what it unloaded, as its library is gone.
    Packages().ReloadPackages(false, control.Mode == TCompileMode::Clean);
    if (const auto updater = PackageState() ? Supports<TPascalPackageCodeUpdater>(FProject.Get()) : nullptr)
        updater->AfterPackageBuild(control, info.Success);
    if (info.Success)
        RecordCompile(control.Mode);
    // Each notifier gets a record of its own here, so what one changes the next does not see,
    // unlike in BeforeCompile.
    for (const auto& notifier : FNotifiers)
        notifier->AfterCompile(ForNotifiers(info, control));
}

void TProjectBuilder::RecordCompile(TCompileMode mode) {
    // Raised before the state is read, so that any flag set by marking the project modified is
    // already in the value worked on below.
    if (mode == TCompileMode::Build)
        IncreaseBuildNumber();
    using enum TProjectState;
    TProjectStates state = FProject->GetProjectState() - KibbitzedSinceCompile - ModifyPrompted;
    // A check leaves the project due for a build: {Compiled} becomes {Compiled, ModSinceCompile}.
    // A build turns {ModSinceCompile, CacheCleared} into {Compiled}. Clean and Kibitz drop just
    // the two flags above.
    if (mode == TCompileMode::Check)
        state = state | ModSinceCompile;
    else if (mode != TCompileMode::Clean && mode != TCompileMode::Kibitz)
        state = (state | Compiled) - ModSinceCompile - CacheCleared;
    FProject->SetProjectState(state);
}

void TProjectBuilder::IncreaseBuildNumber() {
    const auto options = Supports<IProjectVersionOptions>(FProject->GetOptions());
    if (!options || !options->GetVerInfOptions().AutoIncBuildNum)
        return;
    TVersionInfo& version = options->GetVerInfOptions();
    // Build 41 becomes 42. The options and the project are then marked modified so that the new
    // number gets saved, while the resource is written only if version information is included.
    version.SetBuild(version.Build() + 1);
    if (const auto resource = Supports<IProjectResource>(FProject); resource && version.IncludeVersionInfo)
        version.WriteVerInfo(resource->GetResourceFile().get());
    FProject->GetOptions()->SetModified(true);
    FProject->Modified();
}

// Answers false as well when no compiler could be had, since the callback then never ran. The
// compiler is asked only if the project's own flags do not already call for a build.
bool TProjectBuilder::ShouldBuild(const TProjectBuildInfo& info) {
    using enum TProjectState;
    bool should = false;
    WithCompiler(info, [&](ICompiler& compiler) {
        const TProjectStates state = FProject->GetProjectState();
        // Code insight reads the sources aside and writes nothing that the program is built from: after it, the
        // compiler alone tells whether the program is out of date.
        should = !state.Has(Compiled) || state.Has(ModSinceCompile) ||
                 compiler.ShouldCompile(info, FProject->GetMainSourceName());
    });
    return should;
}

// Returns the answer if the compiler is free now. Otherwise it returns nothing, and later receives
// the answer once the compiler is let go.
std::optional<bool> TProjectBuilder::ShouldBuildUnheld(const TProjectBuildInfo& info,
                                                       std::function<void(bool should)> later) {
    // Held here, the compiler's lock is taken again at once inside.
    if (const TCompilerLock held(std::try_to_lock); held)
        return ShouldBuild(info);
    // Asked anew once the compiler is let go, of the project's builder then, should this one be gone meanwhile.
    WhenCompilerFree(
        [info, later = std::move(later)] {
            // The closure holds its own copy of info, and through it the project, not this
            // builder. If the project has no builder any more, later is not called.
            const auto builder = Supports<IProjectBuilder>(info.Project);
            if (!builder)
                return;
            // The compiler may be taken again by now. The call then queues itself once more and
            // returns nothing, so later is called just once, when an answer is there.
            if (const auto should = builder->ShouldBuildUnheld(info, later))
                later(*should);
        },
        this);
    return std::nullopt;
}

// False if the project is gone, and then is dropped uncalled.
bool TProjectBuilder::WhenSourcesRead(std::function<void(bool read)> then) {
    const auto project = FProject.Lock();
    return project && project->WhenSourceRead(std::move(then));
}

std::string TProjectBuilder::SourcesReadError() {
    const auto project = FProject.Lock();
    return project ? project->SourceReadError() : "";
}

bool TProjectBuilder::ShouldBuild() {
    const auto project = FProject->GetProjectIntf();
    return ShouldBuild({project, this, project->GetCurrentConfiguration(), project->GetCurrentPlatform()});
}

bool TProjectBuilder::BuildProject(TOTACompileMode mode, bool wait, bool clearMessages) {
    DisableBackgroundCompiling();
    // Turns background compiling on again on every way out, also if the build throws.
    TFinally enable(EnableBackgroundCompiling);
    // The caller is told the outcome on return: the build runs on the compile thread while this waits for it.
    return WaitForBuild([&] {
               return tavrin::BuildProject(FProject->GetProjectIntf(), {.Mode = static_cast<TCompileMode>(mode),
                                                                        .Wait = wait,
                                                                        .ClearMessages = clearMessages,
                                                                        .ChangeActiveOnError = false});
           }) == TCompileResult::Succeeded;
}

void TProjectBuilder::StartBuild(const TBuildControl& control, std::function<void(bool succeeded)> then) {
    const auto project = FProject.Lock();
    if (!project) {
        // Without a project the caller still hears of the outcome, before this returns.
        then(false);
        return;
    }
    // As BuildProject builds: in the foreground, behind the progress dialog, which the host chooses at the start.
    DisableBackgroundCompiling();
    // Runs when StartBuild returns; the result comes separately, through then.
    TFinally enable(EnableBackgroundCompiling);
    TBuildControl foreground = control;
    foreground.ChangeActiveOnError = false;
    BuildThen([&] { return tavrin::BuildProject(project->GetProjectIntf(), foreground); },
              [then = std::move(then)](TCompileResult result) { then(result == TCompileResult::Succeeded); });
}

}  // namespace pellam
