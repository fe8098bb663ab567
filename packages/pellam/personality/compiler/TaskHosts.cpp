/*
 * Carries out what build tasks ask of the IDE: running the platform's Pascal compiler, asking a
 * project's builder whether a build is needed, compiling resource scripts and reporting
 * deployment. Project lookups and deploy messages go through Synchronize, while the compiler
 * itself runs on the calling thread. The hosts keep no state here, so their calls need no set
 * order.
 */
#include "pellam/personality/compiler/TaskHosts.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "compiler/Pirrel.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

namespace {

void AddDeployMessage(std::string text) {
    Synchronize([&] { Service<IOTAMessageServices>()->AddToolMessage({.MessageStr = text, .ToolName = "Deploy"}); });
}

}  // namespace

bool TSarvikMsBuildHost::OrmicCompile(std::string_view personality, std::string_view platform,
                                      const std::string& options, const std::string& fileName, TOrmicMode mode) {
    const auto compiler = Supports<IPascalCompiler>(PlatformManager().GetCompiler(platform, personality));
    if (!compiler)
        throw ECompilerNotSupported(platform, personality);

    // Locals go in reverse order, so the cache is invalidated while the batch is still open, on
    // each way out from here, a throw included.
    TFileCacheBatch batch;
    // The compiler writes its output behind the back of the cache.
    TFinally written(InvalidateFileCache);
    if (mode == TOrmicMode::Clean)
        return compiler->CompilerClean(options, fileName);
    const bool succeeded = mode == TOrmicMode::SyntaxCheck
                               ? compiler->CompilerSyntaxCheck(options, fileName)
                               : compiler->CompilerCompile(options, fileName, mode == TOrmicMode::Link);
    // A syntax check that succeeds is announced like a compile; a clean has already returned
    // above. The listener runs before the cache is invalidated.
    if (const auto listener = succeeded ? Service<IOrmicPostCompile>() : nullptr)
        listener->Compiled(fileName, options, GetProjectFullPath());
    return succeeded;
}

void TSarvikMsBuildHost::ShouldBuild(std::string_view projectFile, std::string_view, bool& build) {
    // For another extension `build` keeps the caller's value; a project without a builder sets it
    // to false below.
    if (!HasExtension(projectFile, ".sproj"))
        return;
    TProjectBuildInfo info;
    Synchronize([&] {
        info.Project = FindProject(projectFile, {});
        info.Builder = Supports<IProjectBuilder>(info.Project);
    });
    build = info.Builder && info.Builder->ShouldBuild(info);
}

bool TQRCCTaskHost::Compile(const std::string& output, const std::string& script, std::string_view options) {
    return ormic::CompileResourceFile(script, output, options);
}

bool TRAClientTaskHost::Deploying(std::string_view sourceFile, std::string_view destination) {
    ProgressMonitor().SetAction("Deploying");
    ProgressMonitor().SetFileName(sourceFile);
    AddDeployMessage(Format("Deploying \"%s\" to \"%s\"", sourceFile, destination));
    if (!ProgressMonitor().CheckCancelled())
        return true;
    // Cancelling counts as an error of the build, besides the false that stops this deployment.
    IncErrorCount();
    AddDeployMessage("Deployment cancelled by user.");
    return false;
}

}  // namespace pellam
