#pragma once

#include "msbuild/Expander.h"

namespace msbuild {

class TSession;

/// Runs the targets of one evaluated project, each at most once.
class TTargetRunner {
public:
    TTargetRunner(TSession& session, TProjectState state);

    /// Stops at the first that fails, and then answers nothing; else their outputs. A target that does not exist, or
    /// that waits for itself, is an EProjectError at the caller.
    std::optional<TItems> Run(const TStrings& targets, const TLocation& caller);

    const TProjectState& State() const { return FState; }
    TSession& Session() const { return FSession; }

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

    TSession& FSession;
    TProjectState FState;
    TTextMap<TTarget> FTargets;
};

}  // namespace msbuild
