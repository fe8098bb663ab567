#pragma once

#include <string>

#include "plugin-api/CompileServices.h"

/// Building a project, as plug-ins see it.
inline namespace dravel {

struct TOTAProjectCompileInfo {
    TOTACompileMode Mode = TOTACompileMode::Make;
    std::string Configuration, Platform;
    bool Result = false;
};

struct IOTAProjectCompileNotifier : virtual IOTANotifier {
    /// Clearing the result stops the build.
    virtual void BeforeCompile(TOTAProjectCompileInfo&) {}
    virtual void AfterCompile(const TOTAProjectCompileInfo&) {}
};

struct IOTAProjectBuilder : virtual IInterface {
    virtual bool ShouldBuild() = 0;
    /// Never in the background. With `wait` the progress dialog stays open to show the result.
    virtual bool BuildProject(TOTACompileMode mode, bool wait, bool clearMessages = true) = 0;
    virtual int AddCompileNotifier(Ref<IOTAProjectCompileNotifier> notifier) = 0;
    virtual void RemoveCompileNotifier(int index) = 0;
};

}  // namespace dravel
