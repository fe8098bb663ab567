/*
 * Builds whole projects through MSBuild and hands single files to the compiler library. Compile
 * prepares the project on the main thread, takes the compiler lock and holds it through DoCompile
 * and PostCompile. Within a build, the project's options and the current personality are reached
 * through Synchronize, while the build itself runs on the calling thread. The error counts are
 * atomic and the last result has a lock of its own, so both can be read while a build holds the
 * compiler lock.
 */
#include "pellam/personality/compiler/BasePasComIntf.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "msbuild/Items.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/build/platforms/Deployment.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

/// Empty for a mode that compiles no project.
std::string_view TargetFor(TCompileMode mode) {
    switch (mode) {
        case TCompileMode::Make: return "Make";
        case TCompileMode::Build:
        // A check runs the Build target too; what sets it apart is the SyntaxCheck property that
        // DoCompile passes along.
        case TCompileMode::Check: return "Build";
        case TCompileMode::Clean: return "Clean";
        case TCompileMode::Kibitz:
        case TCompileMode::Link: break;
    }
    return {};
}

/// Answers the one that was current.
std::string SelectPersonality(const std::string& personality) {
    std::string previous;
    Synchronize([&] {
        previous = PersonalityServices()->GetCurrentPersonality();
        // A personality that is not registered leaves the current one in place, and the answer is
        // still the one that was current.
        if (previous != personality && PersonalityServices()->IsRegistered(personality))
            PersonalityServices()->SetCurrentPersonality(personality);
    });
    return previous;
}

// Empty without a project, or when its options are not compiler options.
std::string DebugSourcePathOf(const Ref<ICustomProject>& project) {
    TCompilerOptions* options = project ? CompilerOptionsOf(project->GetOptions()) : nullptr;
    return options ? ExpandRootMacro(options->Get(opt::DebugSourcePath)) : std::string();
}

}  // namespace

TCompiler::TCompiler(std::string personality, std::string platform)
    : FPersonality(std::move(personality)), FPlatform(std::move(platform)), FCallbacks(GetOrmicCallbacks()) {
    // Each message is counted first and then passed to the personality's own callback. The lambda
    // keeps this, so the object has to stay where it was built.
    FCallbacks.Msg = [this](const ormic::TMessage& message) {
        IncErrorCount(MsgKindOf(message.Kind));
        GetOrmicCallbacks().Msg(message);
    };
}

void TCompiler::Compile(TProjectBuildInfo& info, const TBuildControl& control) {
    int state = 0;
    Synchronize([&] {
        info.Success = EnsureProfile(true, info.Project, info.Platform);
        if (!info.Success)
            return;
        info.Project->SetProjectState({});
        state = info.Project->GetCompState();
        if (control.ClearMessages)
            LineBufferList().BuildGroup().Clear();
    });
    // Without a profile the build ends here: the lock is not taken, and the error counts and last
    // result stay those of the compile before.
    if (!info.Success)
        return;

    TCompilerLock lock;
    FLibrary.SetCompState(state);
    // The build may change this state, so its symbol file no longer counts as up to date. Without
    // this, CompilerSaveCompState could answer true and leave the old file in place.
    FSymbolFiles.erase(state);
    SymbolsUpToDate = false;
    ClearErrors();
    DoCompile(info, control);
    PostCompile(info);
}

void TCompiler::DoCompile(TProjectBuildInfo& info, const TBuildControl& control) {
    // Failure is assumed until the build has answered, so that leaving early cannot pass for
    // success.
    info.Success = false;
    FreeVirtualFiles();
    ProgressMonitor().SetAction(sProgressCompiling);
    ProgressMonitor().SetFileName({});
    ProgressMonitor().SetProject(info.Project);
    ProgressMonitor().DoUpdate();

    TFileCacheBatch batch;
    // Clear takes the compiler lock again through Library() while Compile holds it, so the lock
    // must allow the same thread to enter twice.
    Clear();
    // Where it was current already there is nothing to put back, and the build's end need not wait for the window.
    TFinally restore([previous = SelectPersonality(FPersonality), this] {
        if (previous != FPersonality)
            SelectPersonality(previous);
    });

    Ref<IMSProjectFile> file;
    TMSBuildVerbosity verbosity{};
    Synchronize([&] {
        // The options are saved before the build unless a background compile is active.
        if (!GetBackgroundCompileActive())
            info.Project->GetOptions()->Save();
        file = info.Project->GetMSProjectFile();
        verbosity = static_cast<TMSBuildVerbosity>(EnvironmentOptions().Verbosity.Value());
    });
    const std::string properties =
        BuildProperties(info.Configuration, info.Platform, control.Mode == TCompileMode::Check);
    const std::string_view target = TargetFor(control.Mode);
    // No project file, or a mode without a target such as Link, counts as a failed build and
    // starts nothing.
    info.Success = file && !target.empty() && file->Build(target, properties, verbosity);
}

void TCompiler::PostCompile(const TProjectBuildInfo& info) {
    FreeVirtualFiles();
    std::string debugSourcePath;
    Synchronize([&] {
        // Read before the test for success, because the debug directory is set below after a
        // failed build as well.
        debugSourcePath = DebugSourcePathOf(info.Project);
        // A failed build leaves the project with an empty state, its buffers not frozen and its
        // options untouched.
        if (!info.Success)
            return info.Project->SetProjectState({});
        FreezeBuffers();
        info.Project->SetProjectState(TProjectState::Compiled);
        // Only a difference is written, or compiling would modify every project.
        if (TCompilerOptions* options = CompilerOptionsOf(info.Project->GetOptions()))
            if (constexpr TOptionKey<bool> image{"ImageDebugInfo"}; options->Get(image) != options->Get(opt::DebugInfo))
                options->Set(image, options->Get(opt::DebugInfo));
    });
    FLibrary.SetDebugDir(debugSourcePath);
}

bool TCompiler::CompilerCompile(std::string_view options, std::string_view fileName, bool doLink) {
    ClearErrors();
    // The lock is held only to the end of this statement, so the result is stored after it is
    // released.
    const auto result = Library()->Compile(options, fileName, doLink);
    // A failed compile stores an empty result, so that the one before it is not taken for its own.
    SetCompResult(result.value_or(TCompResult()));
    return result.has_value();
}

bool TCompiler::CompileSyntaxCheck(std::string_view options, std::string_view fileName) {
    return CompilerCompile(options, fileName, false);
}

bool TCompiler::CompilerClean(std::string_view options, std::string_view fileName) {
    return Library()->Clean(options, fileName);
}

TKibitzResult TCompiler::CompilerKibitz(const TKibitzRequest& request) {
    TFileCacheBatch batch;
    TCompilerLock lock;
    CompilerKibbitzing = true;
    // Declared after the lock and so run before it is released: the flag is set only while this
    // thread holds the lock, and is cleared on an exception too.
    TFinally done([] { CompilerKibbitzing = false; });
    return FBrowser.Kibitz(request);
}

bool TCompiler::CompilerLoadCompState(const std::string& fileName) {
    TCompilerLock lock;
    if (!FLibrary.LoadCompState(fileName))
        return false;
    FSymbolFiles[FLibrary.CompState()] = fileName;
    return true;
}

bool TCompiler::CompilerSaveCompState(const std::string& fileName) {
    TCompilerLock lock;
    // After state 3 is loaded from a.sym, saving it to a.sym writes nothing. It is written again
    // once a build has dropped the entry, the file is gone, or another name is given.
    if (FSymbolFiles[FLibrary.CompState()] == fileName && FileExists(fileName))
        return true;
    const bool saved = FLibrary.SaveCompState(fileName);
    // A failed save may have left the file incomplete, so the empty name makes the next save write
    // it.
    FSymbolFiles[FLibrary.CompState()] = saved ? fileName : std::string();
    return saved;
}

void TCompiler::ClearErrors() {
    for (auto& count : FErrorCounts)
        count = 0;
}

bool TCompiler::ErrorInLastCompile() const {
    // Messages of the Info kind are counted but do not matter here.
    return std::ranges::any_of(std::array{TMsgKind::Hint, TMsgKind::Warn, TMsgKind::Error, TMsgKind::Fatal},
                               [&](TMsgKind kind) { return GetErrorCount(kind) > 0; });
}

TCompResult TCompiler::GetCompResult() const {
    std::scoped_lock lock(FResultLock);
    return FCompResult;
}

void TCompiler::SetCompResult(TCompResult result) {
    std::scoped_lock lock(FResultLock);
    FCompResult = std::move(result);
}

void TCompiler::SetCompiledName(std::string_view fileName) {
    // Replaces the whole result, so nothing but the file name remains of the one before.
    SetCompResult({.ExeFileName = std::string(fileName)});
    Library()->SetDebugDir(DebugSourcePathOf(MainProjectGroup().GetActiveProject()));
}

void TCompiler::Clear() {
    Library()->FreeCompile();
    SetCompResult({});
}

std::string BuildProperties(std::string_view configuration, std::string_view platform, bool syntaxCheck) {
    const auto property = [](std::string_view name, std::string_view value) {
        // Quotes are replaced after escaping, so that the percent sign of %22 is not escaped in
        // turn. An empty value drops its property altogether.
        return value.empty() ? std::string() : Format("%s=%s;", name, ReplaceStr(msbuild::Escape(value), "\"", "%22"));
    };
    // "Debug", "Win32" and a syntax check give Config=Debug;Platform=Win32;SyntaxCheck=true; and
    // without the check the last property is left out, not set to false.
    return property("Config", configuration) + property("Platform", platform) +
           property("SyntaxCheck", syntaxCheck ? "true" : "");
}

std::string GetCompilerCommandLine(const Ref<ICustomProject>& project) {
    std::string properties;
    Synchronize(
        [&] { properties = BuildProperties(project->GetCurrentConfiguration(), project->GetCurrentPlatform()); });
    // Only the configuration and platform are read on the main thread; this call runs on the
    // caller's.
    return RunMSBuildKibitzer(project, "ORMIC_CmdLine", properties);
}

}  // namespace pellam
