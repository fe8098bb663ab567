#pragma once

#include "msbuild/BuildHost.h"
#include "msbuild/TargetRunner.h"

namespace msbuild {

/// One build, with all the projects that it draws in. Each file is read once, and each project is evaluated once for
/// a set of global properties, so that no target runs twice. Cancelling throws EAbort.
class TSession {
public:
    TSession(const TBuildHost& host, std::shared_ptr<const TElement> project);

    /// Answers the targets' outputs; nothing after a failure, which it has logged. `caller` is who asked for it.
    std::optional<TItems> Build(const std::string& fileName, const TStrings& targets, const TProperties& globals,
                                const TLocation& caller);
    /// Throws when the project cannot be read or evaluated.
    TTargetRunner& Open(const std::string& fileName, const TProperties& globals);

    void Log(const TMessage& message) const;

private:
    std::shared_ptr<const TElement> Load(const std::string& fileName);

    const TBuildHost& FHost;
    std::map<std::string, std::shared_ptr<const TElement>> FFiles;
    std::vector<std::unique_ptr<TTargetRunner>> FProjects;
    int FNesting = 0;
};

}  // namespace msbuild
