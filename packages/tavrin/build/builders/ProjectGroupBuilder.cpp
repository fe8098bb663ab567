/*
 * Runs builds of projects and of single files, each as a builder object handed to Build. The
 * builders rely on the order PreBuild, DoBuild, PostBuild: the first prepares every project before
 * anything compiles, the second compiles until something fails, and the last undoes the
 * preparation and tells the outcome. A project's own builder reports failure through the Success
 * flag of its entry, which the steps read after each call. DoBuild marshals its announcements to
 * the main thread and leaves the end of the last project for PostBuild to tell. The free functions
 * at the end turn a project, a group or file names into one of the two builders.
 */
#include "tavrin/build/builders/ProjectGroupBuilder.h"

#include <algorithm>
#include <list>

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectBuildList.h"
#include "tavrin/build/msbuild/MSBuildInterop.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/project/CompileInformation.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

constexpr char sBuildUnit[] = "Build Unit";

struct TModeTraits {
    /// Of the dialog, of each project's heading in the message view, and of what the dialog says is going on.
    std::string_view Title, Verb, Action;
    // The rows for Check and Clean omit it, so those modes take the projects in the order the list
    // already has.
    bool ResolvesDependencies = false;
};

// A mode without a case gets empty texts and no dependency step.
TModeTraits TraitsOf(TCompileMode mode) {
    switch (mode) {
        case TCompileMode::Make: return {"Compile", "Compiling", sProgressCompiling, true};
        case TCompileMode::Build: return {"Build", "Building", sProgressCompiling, true};
        case TCompileMode::Check: return {sBuildUnit, "Checking", sProgressChecking};
        case TCompileMode::Clean: return {"Clean", "Cleaning", sProgressCleaning};
        case TCompileMode::Link: return {"Link", "Linking", sProgressLinking, true};
        default: return {};
    }
}

void ShowBuildStatus(bool built) {
    SetBuildStatus(built ? BuiltStatus : "");
}

// Keeps one list of entries for all its steps. FUnconcluded points into that list, so no entry may
// be added, removed or moved once DoBuild has begun.
class TProjectGroupBuilder : public IBuilder {
public:
    // Takes the list by value: PreBuild reorders it, and a build that goes on in the background
    // outlasts the list its caller made.
    explicit TProjectGroupBuilder(TProjectBuildList projects) : FProjectsToBuild(std::move(projects)) {}

    // Prepares all projects or none. When one refuses or throws, those before it are unwound
    // together with it, and DoBuild would find nothing prepared.
    bool PreBuild(const TBuildControl& control) override {
        SendServiceEvent(&IBuilderEvents::EvProjectGroupCompileStarted, control);
        const TModeTraits mode = TraitsOf(control.Mode);
        ProgressMonitor().SetTitle(mode.Title);
        ProgressMonitor().DoUpdate();
        TellFailedReads();
        // This has to come before the loop below, since it can add projects that need preparing
        // too.
        if (mode.ResolvesDependencies) {
            Service<IOTAMessageServices>()->AddTitleMessage("Checking project dependencies...");
            FProjectsToBuild.ResolveDependencies();
        }

        for (auto entry = FProjectsToBuild.begin(); entry != FProjectsToBuild.end(); ++entry) {
            if (!entry->Builder)
                continue;
            try {
                entry->Builder->BeforeCompile(*entry, control);
            } catch (...) {
                // std::next takes in the entry that threw, which may have been prepared halfway.
                // With A, B and C in the list and B throwing, A and B are unwound and C is left
                // alone.
                Unprepare(std::next(entry), control);
                throw;
            }
            if (!entry->Success) {
                Unprepare(std::next(entry), control);
                // A refusal is told here as the end of the group's build, to match the start event
                // sent at the top.
                SendServiceEvent(&IBuilderEvents::EvProjectGroupCompileFinished, TCompileResult::Failed, control);
                return false;
            }
        }
        // A second pass, so that no TPreparedProject exists until every project has agreed to be
        // built. PostBuild clears them.
        for (const TProjectBuildInfo& entry : FProjectsToBuild)
            FPrepared.emplace_back(*entry.Project, control);
        return true;
    }

    // Answers false when nothing is being read, and then `then` is not called. With A and B both
    // being read, it waits for A; A's callback searches the list again, finds B and waits for
    // that; B's callback finds none and calls then(true). A failed read calls then(false) at once.
    // The callback holds `this`, so the builder must live until it has run.
    bool AwaitsSources(std::function<void(bool read)> then) override {
        // One project after another: once one is read, the next that is being read is waited for.
        for (const TProjectBuildInfo& entry : FProjectsToBuild)
            if (entry.Builder && entry.Builder->WhenSourcesRead([this, then](bool read) {
                    if (!read || !AwaitsSources(then))
                        then(read);
                }))
                return true;
        return false;
    }

    // Stops at the first failure or cancel. The cancel is looked at between projects; while one
    // compiles, stopping is up to its own builder.
    bool DoBuild(const TBuildControl& control) override {
        for (TProjectBuildInfo& entry : FProjectsToBuild) {
            if (!entry.Builder)
                continue;
            if (ProgressMonitor().CheckCancelled())
                return false;
            // Remembered so that PostBuild can activate the project at which a failed build
            // stopped.
            FCurrentProject = entry.Project;
            CallMainThread([&] { Announce(entry, control); });
            try {
                entry.Builder->CompileProject(entry, control);
            } catch (...) {
                // Conclude reports Success to the listeners, so it is cleared first. FUnconcluded
                // stays null on this path, which keeps PostBuild from telling the same end twice.
                entry.Success = false;
                CallMainThread([&] { Conclude(entry, control); });
                throw;
            }
            // The last project's end is told on the main thread with the build's, where the compile thread need not
            // wait for it.
            if (&entry == &LastToBuild()) {
                // Set for a failed last project as well; its Success travels with the entry to
                // PostBuild.
                FUnconcluded = &entry;
                return entry.Success;
            }
            CallMainThread([&] { Conclude(entry, control); });
            if (!entry.Success)
                return false;
        }
        return true;
    }

    // The order matters: the last project's end is told first, then the prepared state is
    // released, then each builder gets its AfterCompile, and only then do listeners hear that the
    // group is finished.
    bool PostBuild(const TBuildControl& control, bool succeeded) override {
        // The exchange empties the field, so the end is told once. It is null when the build
        // stopped before its last project, whose predecessors DoBuild has concluded itself.
        if (TProjectBuildInfo* last = std::exchange(FUnconcluded, nullptr))
            Conclude(*last, control);
        FPrepared.clear();
        bool allBuilt = succeeded;
        // Goes over all entries, including those never reached, because PreBuild called
        // BeforeCompile for each one with a builder.
        for (TProjectBuildInfo& entry : FProjectsToBuild) {
            if (entry.Builder)
                entry.Builder->AfterCompile(entry, control);
            allBuilt = allBuilt && entry.Success;
        }
        if (!succeeded && FCurrentProject && control.ChangeActiveOnError && !control.Background)
            MainProjectGroup().ActivateCustomProject(FCurrentProject);
        // A clean leaves nothing built, so its status is blank even on success. allBuilt also
        // needs each Success as it stands after AfterCompile, so the status can be blank though
        // the build's result is a success.
        ShowBuildStatus(allBuilt && control.Mode != TCompileMode::Clean);
        SendServiceEvent(&IBuilderEvents::EvProjectGroupCompileFinished,
                         succeeded ? TCompileResult::Succeeded : TCompileResult::Failed, control);

        FreezeBuffers();
        // With the progress display switched off, a background build shows its outcome by opening
        // the message view.
        if (control.Background && !EnvironmentOptions().ShowCompilerProgress.Value())
            OpenMsgView(&LineBufferList().BuildGroup());
        return succeeded;
    }

private:
    /// A build refused while its projects were being prepared ends for those prepared so far as a failed one does,
    /// which puts back what preparing them put aside, such as a package's library.
    void Unprepare(decltype(std::declval<TProjectBuildList&>().begin()) end, const TBuildControl& control) {
        // `end` is exclusive: callers pass the position after the last entry for which
        // BeforeCompile was called.
        for (auto entry = FProjectsToBuild.begin(); entry != end; ++entry)
            if (entry->Builder) {
                entry->Success = false;
                // Guarded one by one, so that an exception from one project's AfterCompile does
                // not keep the rest from being put back.
                Guarded([&] { entry->Builder->AfterCompile(*entry, control); });
            }
    }

    /// A project's source that could not be read aside is parsed by the build itself, which goes on: why the read
    /// failed is told beside the build's own messages, for what the parse and the compiler may meet as well.
    void TellFailedReads() {
        for (const TProjectBuildInfo& entry : FProjectsToBuild)
            if (const std::string error = entry.Builder ? entry.Builder->SourcesReadError() : ""; !error.empty())
                Service<IOTAMessageServices>()->AddCompilerMessage(
                    {.FileName = entry.Project->GetFileName(), .MessageStr = error}, TMsgKind::Warn);
    }

    // Touches the progress display and the message view, so DoBuild calls it through
    // CallMainThread. The texts come before the event, so listeners find the display already on
    // this project.
    static void Announce(TProjectBuildInfo& entry, const TBuildControl& control) {
        const TModeTraits mode = TraitsOf(control.Mode);
        ProgressMonitor().SetProject(entry.Project);
        ProgressMonitor().SetAction(mode.Action);
        ProgressMonitor().DoUpdate();
        Service<IOTAMessageServices>()->AddTitleMessage(Format("%s %s (%s, %s)", mode.Verb,
                                                               ExtractFileName(entry.Project->GetFileName()),
                                                               entry.Configuration, entry.Platform));
        SendServiceEvent(&IBuilderEvents::EvProjectCompileStarted, entry, control);
    }

    // Runs once for each project that was announced, whatever its outcome, and on the main thread.
    // The project's own state is brought up to date before any listener is told.
    static void Conclude(TProjectBuildInfo& entry, const TBuildControl& control) {
        // Only the Compiled flag is taken out of the state set, and a clean that failed leaves it
        // as it was.
        if (entry.Success && control.Mode == TCompileMode::Clean)
            entry.Project->SetProjectState(entry.Project->GetProjectState() - TProjectState::Compiled);
        if (auto information = Supports<IProjectCompileInformation>(entry.Project))
            information->UpdateCompileInfo();
        SendServiceEvent(&ICompileEvents::EvAfterCompile, entry.Project, entry.Success);
        SendServiceEvent(&IBuilderEvents::EvProjectCompileFinished, entry, control);
        // The free function, not the builder's method of the same name that PostBuild calls.
        AfterCompile(Supports<IOTAProject>(entry.Project), entry.Success, false);
    }

    /// The last of the projects that have a builder.
    TProjectBuildInfo& LastToBuild() {
        TProjectBuildInfo* last = nullptr;
        for (TProjectBuildInfo& entry : FProjectsToBuild)
            if (entry.Builder)
                last = &entry;
        return *last;
    }

    TProjectBuildList FProjectsToBuild;
    // A std::list builds each element in place and never moves it afterwards.
    std::list<TPreparedProject> FPrepared;
    Ref<ICustomProject> FCurrentProject;
    /// A project built to its end whose end has not been told yet.
    TProjectBuildInfo* FUnconcluded = nullptr;
};

// Compiles chosen files of one project in its current configuration and platform. It resolves no
// dependencies and sends none of the group's events.
class TFileBuilder : public IBuilder {
public:
    TFileBuilder(const Ref<ICustomProject>& project, TStrings fileNames)
        : FInfo{project, Supports<IProjectBuilder>(project), project->GetCurrentConfiguration(),
                project->GetCurrentPlatform(), true},
          FFileNames(std::move(fileNames)) {}

    bool PreBuild(const TBuildControl& control) override {
        ProgressMonitor().SetTitle(sBuildUnit);
        ProgressMonitor().SetProject(FInfo.Project);
        // Refuses a project that offers no IProjectBuilder; the later steps use Builder without a
        // check and depend on this.
        if (!FInfo.Builder)
            return false;
        FInfo.Builder->BeforeCompile(FInfo, control);
        if (FInfo.Success)
            FPrepared.emplace(*FInfo.Project, control);
        else
            // As a project group's refused build does.
            Guarded([&] { FInfo.Builder->AfterCompile(FInfo, control); });
        return FInfo.Success;
    }

    bool DoBuild(const TBuildControl& control) override {
        // all_of stops at the first file that fails, so the files after it are not compiled. An
        // empty list of names succeeds.
        return std::ranges::all_of(FFileNames, [&](const std::string& fileName) {
            FInfo.Builder->CompileFile(fileName, FInfo, control);
            return FInfo.Success;
        });
    }

    bool PostBuild(const TBuildControl& control, bool succeeded) override {
        FPrepared.reset();
        // Takes over the outcome of the whole build before AfterCompile sees the entry, for
        // Success may still be true from an earlier file when the build ended in another way.
        FInfo.Success = succeeded;
        FInfo.Builder->AfterCompile(FInfo, control);
        ShowBuildStatus(succeeded);
        return succeeded;
    }

private:
    TProjectBuildInfo FInfo;
    TStrings FFileNames;
    std::optional<TPreparedProject> FPrepared;
};

}  // namespace

TCompileResult BuildProject(const Ref<ICustomProject>& project, const TBuildControl& control) {
    TProjectBuildList list;
    list.Add(project);
    return BuildProjects(list, control);
}

TCompileResult BuildProjects(const TProjectBuildList& projects, const TBuildControl& control) {
    return Build(New<TProjectGroupBuilder>(projects), control);
}

// Without an active project it answers false and starts nothing.
bool CompileActiveProject(TCompileMode mode, bool wait) {
    const Ref<ICustomProject> active = MainProjectGroup().GetActiveProject();
    return active && CompileProjectArray({active}, mode, wait, true, false);
}

bool CompileGroupProjects(TCompileMode mode, bool wait, const TBaseProject* start) {
    TProjects projects = MainProjectGroup().GetItems();
    // With A, B and C in the group and `start` at B, A is erased and B and C are built. A `start`
    // that is not in the group erases them all.
    if (start)
        projects.erase(projects.begin(), std::ranges::find(projects, start));
    return MainProjectGroup().HasProjectGroup() &&
           CompileProjectArray(InterfacesOf<ICustomProject>(projects), mode, wait, true, true);
}

bool CompileProjectArray(const std::vector<Ref<ICustomProject>>& projects, TCompileMode mode, bool wait,
                         bool clearMessages, bool changeActiveOnError) {
    TProjectBuildList list;
    for (const auto& project : projects)
        list.Add(project);
    const TBuildControl control{
        .Mode = mode, .Wait = wait, .ClearMessages = clearMessages, .ChangeActiveOnError = changeActiveOnError};
    // Anything but Failed counts as true, which includes a build that has only been started.
    return BuildProjects(list, control) != TCompileResult::Failed;
}

TCompileResult CompileFile(const Ref<ICustomProject>& project, std::string_view fileName,
                           const TBuildControl& control) {
    return CompileFiles(project, {std::string(fileName)}, control);
}

TCompileResult CompileFiles(const Ref<ICustomProject>& project, TStrings fileNames, const TBuildControl& control) {
    return Build(New<TFileBuilder>(project, std::move(fileNames)), control);
}

}  // namespace tavrin
