#pragma once

#include <vector>

#include "plugin-api/Notifier.h"

/// Starting builds and hearing of them. Main thread only.
inline namespace dravel {

struct IOTAProject;

enum class TOTACompileMode { Make, Build, Check, Kibitz, Clean, Link };
/// Background means that the build goes on, on the compile thread.
enum class TOTACompileResult { Failed, Succeeded, Background };

struct IOTACompileNotifier : virtual IOTANotifier {
    virtual void ProjectCompileStarted(const Ref<IOTAProject>&, TOTACompileMode) {}
    virtual void ProjectCompileFinished(const Ref<IOTAProject>&, TOTACompileResult) {}
    virtual void ProjectGroupCompileStarted(TOTACompileMode) {}
    virtual void ProjectGroupCompileFinished(TOTACompileResult) {}
};

struct IOTACompileServices : virtual IInterface {
    virtual int AddNotifier(Ref<IOTACompileNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    /// With `wait` the progress dialog stays to show the outcome.
    virtual TOTACompileResult CompileProjects(const std::vector<Ref<IOTAProject>>& projects, TOTACompileMode mode,
                                              bool wait, bool clearMessages) = 0;

    virtual bool IsBackgroundCompileActive() = 0;
    /// Waits for its end. False when the user, if asked, lets it go on.
    virtual bool CancelBackgroundCompile(bool prompt) = 0;
    /// The calls nest.
    virtual void DisableBackgroundCompilation() = 0;
    virtual void EnableBackgroundCompilation() = 0;
};

}  // namespace dravel
