#include "msbuild/Session.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "msbuild/Evaluator.h"

namespace msbuild {
namespace {

/// A project that builds itself with ever new properties repeats no target, and has to be stopped by count.
constexpr int MaxNesting = 50;

}  // namespace

TSession::TSession(const TBuildHost& host, std::shared_ptr<const TElement> project) : FHost(host) {
    FFiles[project->Location.File] = project;
}

std::optional<TItems> TSession::Build(const std::string& fileName, const TStrings& targets, const TProperties& globals,
                                      const TLocation& caller) {
    TScopedValue nested(FNesting, FNesting + 1);
    try {
        if (FNesting > MaxNesting)
            throw EProjectError(caller, "Projects build each other without end.");
        Log({TMessageKind::Normal, Format("Project \"%s\":", fileName)});
        TTargetRunner& project = Open(fileName, globals);
        const TProjectState& state = project.State();
        if (targets.empty() && state.DefaultTargets.empty())
            throw EProjectError(caller, Format("The project \"%s\" has no target.", fileName));
        if (project.Run(state.InitialTargets, caller))
            return project.Run(targets.empty() ? state.DefaultTargets : targets, caller);
    } catch (const EProjectError& error) {
        Log({TMessageKind::Error, error.Reason, error.Location});
    } catch (const EOSError& error) {
        Log({TMessageKind::Error, error.Message(), caller});
    }
    return std::nullopt;
}

TTargetRunner& TSession::Open(const std::string& fileName, const TProperties& globals) {
    for (const auto& project : FProjects)
        if (project->State().FileName == fileName && project->State().GlobalProperties == globals)
            return *project;
    TProjectState state = Evaluate(Load(fileName), globals, [this](const std::string& name) { return Load(name); });
    TTargetRunner::THost host{FHost,
                              [this](const std::string& name, const TStrings& targets, const TProperties& properties,
                                     const TLocation& caller) { return Build(name, targets, properties, caller); }};
    return *FProjects.emplace_back(std::make_unique<TTargetRunner>(std::move(host), std::move(state)));
}

std::shared_ptr<const TElement> TSession::Load(const std::string& fileName) {
    auto& file = FFiles[fileName];
    if (!file) {
        auto unsaved = FHost.UnsavedText ? FHost.UnsavedText(fileName) : std::nullopt;
        file = ParseProject(unsaved ? *unsaved : ReadDocumentFile(fileName), fileName);
    }
    return file;
}

void TSession::Log(const TMessage& message) const {
    if (FHost.OnMessage)
        FHost.OnMessage(message);
}

}  // namespace msbuild
