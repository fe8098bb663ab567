/*
 * Connects builds with plug-ins: a service object passes the builder events on to the registered
 * notifiers, and starts builds of the projects it is handed. Beside it, a function answers which
 * code lines of a file the active project's last build knows. The builder events have to be
 * offered before the service is created, since it subscribes in its constructor alone.
 */
#include "tavrin/build/builders/CompileServices.h"

#include "base/Errors.h"
#include "base/NotifierList.h"
#include "plugin-api/CompileServices.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectBuildList.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

class TCompileServices : public IOTACompileServices {
public:
    TCompileServices() {
        using N = IOTACompileNotifier;
        // Without the events nothing is subscribed, and there is no later attempt: notifiers could
        // still be added, but would hear nothing of builds.
        if (const auto events = Service<IBuilderEvents>()) {
            events->EvProjectGroupCompileStarted.Add(
                this, [this](const TBuildControl& control) { Tell(&N::ProjectGroupCompileStarted, control.Mode); });
            events->EvProjectCompileStarted.Add(this, [this](TProjectBuildInfo& info, const TBuildControl& control) {
                Tell(&N::ProjectCompileStarted, Supports<IOTAProject>(info.Project), control.Mode);
            });
            events->EvProjectCompileFinished.Add(this, [this](TProjectBuildInfo& info, const TBuildControl&) {
                Tell(&N::ProjectCompileFinished, Supports<IOTAProject>(info.Project),
                     info.Success ? TCompileResult::Succeeded : TCompileResult::Failed);
            });
            events->EvProjectGroupCompileFinished.Add(this, [this](TCompileResult result, const TBuildControl&) {
                // The project's state changed while the compile thread still held the compiler, which could not
                // tell the lines then.
                BuiltCodeLinesChanged();
                Tell(&N::ProjectGroupCompileFinished, result);
            });
        }
        if (const auto services = Service<IIDEServicesEvents>())
            services->EvDestroying.Add(this, [this] {
                // Tell walks the notifier list, so the last call has to come before the list is
                // emptied.
                Tell(&N::Destroyed);
                FNotifiers.Clear();
            });
    }

    int AddNotifier(Ref<IOTACompileNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }

    TOTACompileResult CompileProjects(const std::vector<Ref<IOTAProject>>& projects, TOTACompileMode mode, bool wait,
                                      bool clearMessages) override {
        // A project handed over twice gets one entry, as Add refuses a second with the same
        // configuration and platform.
        TProjectBuildList list;
        for (const auto& project : projects)
            list.Add(As<ICustomProject>(project));
        const TBuildControl control{
            .Mode = mode, .Wait = wait, .ClearMessages = clearMessages, .ChangeActiveOnError = false};
        // A caller that waits is told the outcome on return; the others hear it from their notifiers.
        if (wait)
            return WaitForBuild([&] { return BuildProjects(list, control); });
        // Without wait the answer goes straight back to the caller, Background included if the
        // build goes on.
        return BuildProjects(list, control);
    }

    bool IsBackgroundCompileActive() override { return GetBackgroundCompileActive(); }
    // The qualified name reaches the free function; unqualified, the method would call itself
    // without end.
    bool CancelBackgroundCompile(bool prompt) override { return tavrin::CancelBackgroundCompile(prompt); }
    void DisableBackgroundCompilation() override { DisableBackgroundCompiling(); }
    void EnableBackgroundCompilation() override { EnableBackgroundCompiling(); }

private:
    /// A plug-in's failure is shown, and is not the build's.
    void Tell(auto method, const auto&... args) {
        // Each call is guarded by itself, so a notifier that throws does not keep those after it
        // from being told.
        for (const auto& notifier : FNotifiers)
            Guarded([&] { ((*notifier).*method)(args...); });
    }

    TNotifierList<IOTACompileNotifier> FNotifiers;
};

TOTAExtensionSlot ExtensionSlot;

/// What the active project's last build knows of the file's lines, unless a build runs or the project has changed since.
std::vector<int> BuiltCodeLines(std::string_view fileName) {
    using enum TProjectState;
    auto project = MainProjectGroup().GetActiveProject();
    // Of the three states in the mask, Compiled has to be set and the other two clear: Compiled
    // with Debugging gives no lines, while a state outside the mask makes no difference.
    if (!project || GetBackgroundCompileActive() ||
        (project->GetProjectState() & TProjectStates{Compiled, CacheCleared, Debugging}) != Compiled)
        return {};
    auto compiler = Compiler(project->GetPersonality(), project->GetCurrentPlatform());
    if (!compiler)
        return {};
    // The project that was built last need not be the active one.
    if (!BuildInProgress())
        compiler->SetCompState(project->GetCompState());
    const int index = compiler->GetFileIndex(fileName);
    return index < 0 ? std::vector<int>() : compiler->GetSrcLines({.FileIndex = index});
}

}  // namespace

void InitCompileServices() {
    ExtensionSlot.Add(New<TCompileServices>());
    SetBuiltCodeLines(BuiltCodeLines);
}

// Takes the line function away before the service, the reverse of the order in which they were set
// up.
void DoneCompileServices() {
    SetBuiltCodeLines(nullptr);
    ExtensionSlot.Remove();
}

}  // namespace tavrin
