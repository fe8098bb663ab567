#pragma once

#include "msbuild/Expander.h"
#include "msbuild/Task.h"

namespace msbuild {

/// Runs the targets of one evaluated project, each at most once.
class TTargetRunner final : public ITaskProject {
public:
    /// What it takes of the build that holds it. The host outlives it.
    struct THost {
        const TBuildHost& BuildHost;
        /// Builds a project of the same build, as the session's own Build does.
        std::function<std::optional<TItems>(const std::string& fileName, const TStrings& targets,
                                            const TProperties& globals, const TLocation& caller)>
            BuildProject;
    };

    TTargetRunner(THost host, TProjectState state);

    /// Stops at the first that fails, and then answers nothing; else their outputs. A target that does not exist, or
    /// that waits for itself, is an EProjectError at the caller.
    std::optional<TItems> Run(const TStrings& targets, const TLocation& caller) override;
    std::optional<TItems> Build(const std::string& fileName, const TStrings& targets, const TProperties& globals,
                                const TLocation& caller) override {
        return FHost.BuildProject(fileName, targets, globals, caller);
    }

    const TProjectState& State() const override { return FState; }
    const TBuildHost& Host() const override { return FHost.BuildHost; }

private:
    enum class TStatus { Waiting, Running, Succeeded, Failed };
    struct TTarget {
        const TElement* Element;
        /// The targets that name this one in their BeforeTargets and AfterTargets.
        TStrings Before, After;
        TStatus Status = TStatus::Waiting;
        TItems Outputs;
    };

    bool RunTarget(TTarget& target);
    bool RunAfterTargets(TTarget& target);
    bool RunBatches(TTarget& target);
    bool IsUpToDate(const TExpander& target) const;
    bool RunStep(const TElement& step, const TBatch& outer);
    void ApplyGroup(const TElement& group, const TBatch& outer);
    bool RunTask(const TExpander& task, const TBatch& batch);
    void RunErrorTargets(const TElement& target);

    void CheckCancelled() const;

    THost FHost;
    TProjectState FState;
    TTextMap<TTarget> FTargets;
};

}  // namespace msbuild
