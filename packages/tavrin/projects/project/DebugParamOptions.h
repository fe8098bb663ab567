#pragma once

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

struct ICustomProject;

/// How a program is started for running or debugging, on one platform.
struct IDebugParamOptions : virtual IInterface {
    virtual std::string GetRunParams() = 0;
    virtual void SetRunParams(std::string_view value) = 0;
    virtual std::string GetHostApplication() = 0;
    virtual void SetHostApplication(std::string_view value) = 0;
    virtual std::string GetLauncher() = 0;
    virtual void SetLauncher(std::string_view value) = 0;
    virtual bool GetUseLauncher() = 0;
    virtual void SetUseLauncher(bool value) = 0;
    virtual std::string GetDebugCWD() = 0;
    virtual void SetDebugCWD(std::string_view value) = 0;

    virtual bool GetRemoteDebug() = 0;
    virtual void SetRemoteDebug(bool value) = 0;
    virtual std::string GetRemoteHost() = 0;
    virtual void SetRemoteHost(std::string_view value) = 0;
    virtual std::string GetRemotePath() = 0;
    virtual void SetRemotePath(std::string_view value) = 0;
    virtual std::string GetRemoteParams() = 0;
    virtual void SetRemoteParams(std::string_view value) = 0;
    virtual std::string GetRemoteLauncher() = 0;
    virtual void SetRemoteLauncher(std::string_view value) = 0;
    virtual bool GetUseRemoteLauncher() = 0;
    virtual void SetUseRemoteLauncher(bool value) = 0;
    virtual std::string GetRemoteCWD() = 0;
    virtual void SetRemoteCWD(std::string_view value) = 0;

    virtual bool GetLoadAllSymbols() = 0;
    virtual void SetLoadAllSymbols(bool value) = 0;
    virtual bool GetLoadUnspecifiedSymbols() = 0;
    virtual void SetLoadUnspecifiedSymbols(bool value) = 0;
    virtual std::string GetSymbolSearchPath() = 0;
    virtual void SetSymbolSearchPath(std::string_view value) = 0;
    virtual std::string GetDebugSourcePath() = 0;
    virtual void SetDebugSourcePath(std::string_view value) = 0;
    /// As "module=path".
    virtual TStrings GetSymbolTables() = 0;
    virtual void SetSymbolTables(const TStrings& value) = 0;

    virtual bool GetIncludeSystemVars() = 0;
    virtual void SetIncludeSystemVars(bool value) = 0;
    /// The user's own variables, as "NAME=value".
    virtual TStrings GetDebugEnvBlock() = 0;
    virtual void SetDebugEnvBlock(const TStrings& value) = 0;
    /// All that the program is started with.
    virtual TStrings GetDebugEnvBlockForRunning() = 0;
};

struct IDebugParamOptionsPlatforms : virtual IInterface {
    /// The empty name stands for those that all platforms share. Null when there are none.
    virtual Ref<IDebugParamOptions> GetOptionsForPlatform(std::string_view platform) = 0;
    /// A copy that combines the shared ones with the platform's.
    virtual Ref<IDebugParamOptions> GetMergedOptionsForPlatform(std::string_view platform) = 0;
};

struct IDebugRemoteProfileOption : virtual IInterface {
    virtual std::string GetRemoteProfile() = 0;
    virtual void SetRemoteProfile(std::string_view value) = 0;
};

struct IEditDebugParamOptions : virtual IInterface {
    virtual void EditDebugParamOptions() = 0;
};

/// What the project's program runs with on its current platform: the shared options under the platform's own.
/// None when the project has no run parameters at all.
Ref<IDebugParamOptions> GetDebugParamOptionsFromProject(ICustomProject& project);

}  // namespace tavrin
