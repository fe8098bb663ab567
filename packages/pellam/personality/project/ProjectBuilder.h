#pragma once

#include "base/NotifierList.h"
#include "pellam/Pellam.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/build/builders/BuildHost.h"

namespace pellam {

class TBaseSarvikProject;
class TPackageState;

/// Takes a Pascal project through a build. Only CompileProject may run off the main thread.
class TProjectBuilder : public virtual IProjectBuilder,
                        public virtual IOTAProjectBuilder,
                        public virtual tavrin::IProjectBuildStarter {
public:
    explicit TProjectBuilder(TBaseSarvikProject& project);
    ~TProjectBuilder() override;

    void BeforeCompile(TProjectBuildInfo& info, const TBuildControl& control) override;
    void CompileProject(TProjectBuildInfo& info, const TBuildControl& control) override;
    /// Only a file with a tool of its own: a unit is compiled with its project.
    void CompileFile(std::string_view fileName, TProjectBuildInfo& info, const TBuildControl& control) override;
    void AfterCompile(TProjectBuildInfo& info, const TBuildControl& control) override;
    bool ShouldBuild(const TProjectBuildInfo& info) override;
    std::optional<bool> ShouldBuildUnheld(const TProjectBuildInfo& info,
                                          std::function<void(bool should)> later) override;
    bool WhenSourcesRead(std::function<void(bool read)> then) override;
    std::string SourcesReadError() override;

    bool ShouldBuild() override;
    bool BuildProject(TOTACompileMode mode, bool wait, bool clearMessages = true) override;
    void StartBuild(const TBuildControl& control, std::function<void(bool succeeded)> then) override;
    int AddCompileNotifier(Ref<IOTAProjectCompileNotifier> notifier) override { return FNotifiers.Add(notifier); }
    void RemoveCompileNotifier(int index) override { FNotifiers.Remove(index); }

    /// The project is closing.
    void Destroyed();
    /// What a package knows beyond a program; null for a project that is no package.
    TPackageState* PackageState();

protected:
    /// The compiler is locked, and has the project's state.
    virtual void DoCompile(ICompiler& compiler, TProjectBuildInfo& info, const TBuildControl& control);
    /// After a success: raises the build number, and notes the project's new state.
    void RecordCompile(TCompileMode mode);

    TWeak<TBaseSarvikProject> FProject;

private:
    std::unique_ptr<TPackageState> FPackageState;

    /// Answers false, without calling, when there is no compiler or the wait for it was given up.
    bool WithCompiler(const TProjectBuildInfo& info, const std::function<void(ICompiler&)>& use);
    void IncreaseBuildNumber();

    TNotifierList<IOTAProjectCompileNotifier> FNotifiers;
};

}  // namespace pellam
