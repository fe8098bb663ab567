#include "tavrin/build/msbuild/MSBuild.h"

#include "base/Format.h"
#include "base/Threads.h"
#include "msbuild/Items.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/compiling/AgeCache.h"
#include "tavrin/build/msbuild/CommonTasks.h"
#include "tavrin/build/msbuild/MSBuildInterop.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

class TMSBuilder : public IBuilder {
public:
    struct TRequest {
        Ref<ICustomProject> Project;
        std::string Targets, Properties, Caption;
        TMSBuildVerbosity Verbosity;
    };

    explicit TMSBuilder(TRequest request) : FRequest(std::move(request)) {}

    bool PreBuild(const TBuildControl& control) override {
        const auto& project = FRequest.Project;
        FFile = project ? project->GetMSProjectFile() : nullptr;
        if (!FFile)
            return false;
        FPrepared.emplace(*project, control);
        FileAgeCache.Clear();
        if (auto compiler = Compiler(project->GetPersonality(), project->GetCurrentPlatform()))
            compiler->ClearErrors();
        return true;
    }

    bool DoBuild(const TBuildControl&) override {
        TProgressMonitor& monitor = ProgressMonitor();
        monitor.SetProject(FRequest.Project);
        monitor.SetAction("Executing:");
        monitor.SetFileName(FRequest.Caption.empty() ? FRequest.Targets : FRequest.Caption);
        monitor.DoUpdate();
        return FFile->Build(FRequest.Targets, FRequest.Properties, FRequest.Verbosity);
    }

private:
    TRequest FRequest;
    Ref<IMSProjectFile> FFile;
    std::optional<TPreparedProject> FPrepared;
};

/// Runs targets that end in the task "KibitzResult".
std::string Ask(const Ref<ICustomProject>& project, std::string_view targets, std::string_view properties,
                TMSBuildVerbosity verbosity) {
    Ref<IMSBuildProjectInterop> interop;
    Synchronize([&] {
        if (auto file = project->GetMSProjectFile()) {
            UpdateProjectFile(*project);
            interop = GetMSBuildProjectInterop(file->GetXml(), project->GetFileName());
        }
    });
    const TKibitzResult result;
    return interop && interop->Build(targets, properties, verbosity) ? result.Value() : "";
}

/// Whatever the value holds, it stays one value.
std::string Property(std::string_view name, std::string_view value) {
    return Concat({name, "=", ReplaceStr(msbuild::Escape(value), "\"", "%22"), ";"});
}

std::string EvaluationProperties(ICustomProject& project, const TMSBuildQuery& query) {
    std::string properties =
        Property("_EvaluateName", query.Name) +
        Property("Config", query.Configuration.empty() ? project.GetCurrentConfiguration() : query.Configuration) +
        Property("Platform", query.Platform.empty() ? project.GetCurrentPlatform() : query.Platform);
    if (!query.FileToCompile.empty())
        properties += Property("FileToCompile", MakeRelativeFileNames(project.GetFileName(), query.FileToCompile));
    if (query.IsItem)
        properties += Property("__MetadataName", query.MetadataName);
    return properties + query.ExtraProperties;
}

}  // namespace

bool InvokeMSBuild(const Ref<ICustomProject>& project, std::string_view targets, std::string_view properties,
                   const TBuildControl& control, TMSBuildVerbosity verbosity, std::string_view translatedTargetNames) {
    TMSBuilder::TRequest request{project, std::string(targets), std::string(properties),
                                 std::string(translatedTargetNames), verbosity};
    return Build(New<TMSBuilder>(std::move(request)), control) != TCompileResult::Failed;
}

bool InvokeMSBuildSilent(const Ref<ICustomProject>& project, std::string_view targets, std::string_view properties,
                         TMSBuildVerbosity verbosity) {
    auto file = project ? project->GetMSProjectFile() : nullptr;
    return file && file->Build(targets, properties, verbosity);
}

bool MSBuildCompileFile(const TProjectBuildInfo& info, std::string_view fileName) {
    const std::string properties =
        Property("Config", info.Configuration) + Property("Platform", info.Platform) +
        Property("FileToCompile", MakeRelativeFileNames(info.Project->GetFileName(), fileName));
    // The build host already shows this build, and the user reads its messages.
    return InvokeMSBuildSilent(info.Project, "CompileFile", properties, TMSBuildVerbosity::Default);
}

std::string RunMSBuildKibitzer(const Ref<ICustomProject>& project, std::string_view taskName,
                               std::string_view properties) {
    if (!project)
        return {};
    return Ask(project, "_Kibitz", Concat({properties, ";", Property("_KibitzTask", taskName)}),
               TMSBuildVerbosity::Silent);
}

std::string EvaluateMSBuild(const Ref<ICustomProject>& project, const TMSBuildQuery& query) {
    if (!project)
        return {};
    std::string properties;
    Synchronize([&] { properties = EvaluationProperties(*project, query); });
    return Ask(project, query.Targets + (query.IsItem ? ";_EvaluateItem" : ";_EvaluateProperty"), properties,
               TMSBuildVerbosity::Quiet);
}

}  // namespace tavrin
