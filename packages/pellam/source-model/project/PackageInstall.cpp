/*
 * Builds a package project, installs it in the IDE and tells the user how the component palette
 * changed. InstallPackage makes the package first where it can be built, then Install hands the
 * library to the personality's trait or to the project's options. BeforePackageBuild and
 * AfterPackageBuild enclose a build: the first notes the registered components, the second shows
 * what became of them. SetPackageState must have given a state before the other methods run, as
 * State throws without one. Builds and registration may end after the call that began them, so
 * their callbacks hold weak references.
 */
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "ui/Dialogs.h"

/// What a package project does with its state: adding, building among the IDE's packages, and installing.
namespace pellam {
namespace {

constexpr int PromptInstallHelpContext = 1411;

}  // namespace

void TPascalPackageCodeUpdater::SetPackageState(Ref<IPackageState> state) {
    FPackageState = std::move(state);
    if (FPackageState)
        FPackageState->SetOnGetUsesFormType(GetUsesFormType);
}

IPackageState& TPascalPackageCodeUpdater::State() const {
    if (!FPackageState)
        throw Exception(Format("The package %s has no package editor state.", ExtractFileName(FSource->GetFileName())));
    return *FPackageState;
}

std::string TPascalPackageCodeUpdater::PackageName() const {
    return ExtractFileName(State().GetFileName());
}

void TPascalPackageCodeUpdater::Make(std::function<void(bool succeeded)> then) {
    // Both ways of building below call or pass on the callback without testing it, so an empty one
    // is replaced.
    if (!then)
        then = [](bool) {};
    // Through the project's own builder, so that the build shows as any other, with its messages and progress; the
    // package editor goes on when it ends.
    if (const auto starter = Supports<tavrin::IProjectBuildStarter>(FProjectMgr->Module()))
        return starter->StartBuild({.Mode = tavrin::TCompileMode::Make, .Wait = false}, std::move(then));
    // A project of another personality has only the plug-ins' synchronous build.
    const auto builder = Supports<IOTAProjectBuilder>(FProjectMgr->Module());
    // Here the callback runs before Make returns; without a builder it is told false.
    then(builder && builder->BuildProject(TOTACompileMode::Make, false, true));
}

void TPascalPackageCodeUpdater::InstallPackage(std::function<void()> then) {
    IPackageState& state = State();
    // What the build and the install change on the palette is told once, when both are done.
    TStrings before = state.RegisteredComponents();
    // With nothing to build, the install follows at once, and the guard calls the callback even if
    // Install throws.
    if (!state.GetCanBuild()) {
        const TFinally over([&] {
            if (then)
                then();
        });
        return Install(before);
    }
    // Set before the build starts, since a synchronous one ends inside Make. While it is set,
    // AfterPackageBuild stays silent, and the change is told once, by Install.
    FInstalling = true;
    Make([self = TWeak<TPascalPackageCodeUpdater>(this), before = std::move(before),
          then = std::move(then)](bool succeeded) {
        const TFinally over([&] {
            if (then)
                then();
        });
        // The updater may be gone when the build ends; the guard above still calls the callback,
        // so whoever waits goes on.
        const auto updater = self.Lock();
        if (!updater)
            return;
        // Cleared before the result is looked at, so that a failed build does not silence the
        // reports of later ones.
        updater->FInstalling = false;
        if (succeeded)
            updater->Install(before);  // else the build has told the user why
    });
}

void TPascalPackageCodeUpdater::Install(const TStrings& before) {
    IPackageState& state = State();
    const auto project = Supports<ICustomProject>(FProjectMgr->Module());
    // A relative output name is resolved against the project's folder, or against the source's own
    // where the module is no custom project.
    const std::string library =
        ExpandFileName(state.GetDLLOutputFileName(),
                       project ? project->GetProjectDirectory() : ExtractFilePath(FSource->GetFileName()));
    if (const auto services = PersonalityServices(); project && services) {
        if (const auto trait = services->FindTrait<IPackageInstallTrait>(project->GetPersonality())) {
            // The trait takes over the whole install: nothing below runs, the palette message
            // included.
            trait->InstallPackage(library);
            return;
        }
    }

    if (const auto options = project ? Supports<IProjectOptions>(project->GetOptions()) : nullptr) {
        // A package the IDE refuses says why, and stays uninstalled.
        try {
            options->InstallPackage(library);
        } catch (const EAbort&) {
            // Has to come before the general handler, which would show an abort to the user as an
            // error.
            throw;
        } catch (const std::exception& error) {
            MessageDlg(error.what(), TMsgDlgType::Error, Ok);
            return;
        }
    }
    // The package's components may register only once the code that holds them has been built anew.
    state.AfterRegistration([weakState = TWeak<IPackageState>(FPackageState), library, before] {
        // Runs later, when the state may have been released; there is then nothing left to report.
        const Ref<IPackageState> state = weakState.Lock();
        if (!state)
            return;
        if (!state->IsInstalled()) {
            MessageDlg(Format("Unable to install package %s.", library), TMsgDlgType::Information, Ok);
            return;
        }
        const std::string installed = Format("Package %s has been installed.", library);
        // Where the state answers that it showed no palette change, the plain message still
        // confirms the install.
        if (!state->ShowPaletteChange(before, installed))
            MessageDlg(installed, TMsgDlgType::Information, Ok);
    });
}

void TPascalPackageCodeUpdater::PromptCompleteComponentInstall() {
    IPackageState& state = State();
    const bool installed = state.IsInstalled();
    const std::string question = Format(
        installed ? "Package %s will be rebuilt.  Continue?" : "Package %s will be built then installed. Continue?",
        PackageName());
    if (MessageDlg(question, TMsgDlgType::Confirmation, Yes | No | Help, PromptInstallHelpContext) != Yes)
        return;
    // An installed package only needs the build: AfterPackageBuild reports the change, as
    // BeforePackageBuild has noted that it was installed.
    if (installed)
        Make();
    else
        InstallPackage();
}

bool TPascalPackageCodeUpdater::BeforePackageBuild() {
    IPackageState& state = State();
    const auto package = Supports<IPackageProjectIntf>(FProjectMgr->Module());
    // A module that is no package project has nothing to check and goes on.
    switch (package ? package->CheckBeforeCompile() : TCompileVerdict::GoOn) {
        case TCompileVerdict::GoOn:
            FWasInstalled = state.IsInstalled();
            FOldComponents = FWasInstalled ? state.RegisteredComponents() : TStrings();
            return true;
        case TCompileVerdict::Skip: return true;
        case TCompileVerdict::Stop: return false;
    }
    return false;
}

void TPascalPackageCodeUpdater::AfterPackageBuild(const TBuildControl& control, bool success) {
    IPackageState& state = State();
    // Only a package that was installed before the build has a palette to compare with.
    if (!success || !FWasInstalled || FInstalling)
        return;
    // The state after the build is asked first: a package that is still installed gets the
    // rebuilding text even when the mode was Clean.
    const char* change = state.IsInstalled()
                             ? "The component palette has been updated as a result of rebuilding installed package %s."
                         : control.Mode == TCompileMode::Clean
                             ? "The component palette has been updated as a result of cleaning installed package %s."
                             : "Package %s could not be installed after rebuilding.";
    // The old components and the caption are copied now, because the next build overwrites
    // FOldComponents and the name needs a state that may be gone by then.
    state.AfterRegistration([weakState = TWeak<IPackageState>(FPackageState), before = FOldComponents,
                             caption = Format(change, PackageName())] {
        if (const Ref<IPackageState> state = weakState.Lock())
            state->ShowPaletteChange(before, caption);
    });
}

}  // namespace pellam
