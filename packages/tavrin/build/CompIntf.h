#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "plugin-api/CompileServices.h"

/// What the build engine and the personalities' builders say to each other.
namespace tavrin {

struct ICustomProject;
struct IProjectBuilder;

using TCompileMode = TOTACompileMode;
using TCompileResult = TOTACompileResult;
enum class TProgKind { Loading, Compiling, Linking, Done, None, Checking, Cleaning };

/// How a build is to run.
struct TBuildControl {
    TCompileMode Mode = TCompileMode::Make;
    /// The caller waits for the result, and the progress dialog stays open to show it.
    bool Wait = true;
    bool ClearMessages = true;
    /// For the personality's builder.
    bool CheckActive = false;
    /// A project of a group that fails becomes the active one.
    bool ChangeActiveOnError = true;
    bool AllowBackground = true;
    /// Without the progress dialog.
    bool Silent = false;
    /// Set by the build host.
    bool Background = false;
};

struct TProjectBuildInfo {
    Ref<ICustomProject> Project;
    /// Nothing for a project that cannot be built.
    Ref<IProjectBuilder> Builder;
    std::string Configuration;
    std::string Platform;
    bool Success = false;
};

/// Offered by a project that can be built. It reports in `info.Success`.
struct IProjectBuilder : virtual IInterface {
    virtual void BeforeCompile(TProjectBuildInfo& info, const TBuildControl& control) = 0;
    virtual void CompileProject(TProjectBuildInfo& info, const TBuildControl& control) = 0;
    virtual void CompileFile(std::string_view fileName, TProjectBuildInfo& info, const TBuildControl& control) = 0;
    virtual void AfterCompile(TProjectBuildInfo& info, const TBuildControl& control) = 0;
    virtual bool ShouldBuild(const TProjectBuildInfo& info) = 0;
    /// ShouldBuild for the main thread, which never waits for the compiler: the answer now, or, while another holds
    /// the compiler, nothing now and the answer told to `later` on the main thread once the compiler is let go.
    virtual std::optional<bool> ShouldBuildUnheld(const TProjectBuildInfo& info,
                                                  std::function<void(bool should)> /*later*/) {
        return ShouldBuild(info);
    }
    /// Where BeforeCompile would parse on the main thread a long source that is being read aside, or is still to be
    /// read: the read starts at once and true is answered, and `then` is told on the main thread once it is done, or
    /// with false once the project has gone. False where nothing is to wait for.
    virtual bool WhenSourcesRead(std::function<void(bool read)> /*then*/) { return false; }
    /// A read that failed is done too, and BeforeCompile reads the source itself; this says why it failed, in the
    /// words of what failed, until the source changes. Empty where nothing failed.
    virtual std::string SourcesReadError() { return {}; }
};

}  // namespace tavrin
