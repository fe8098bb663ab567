/*
 * Gives access to the parameters with which a project's program is run, by name for plug-ins and
 * through typed accessors. The accessors forward to GetOptionValue and SetOptionValue, so there is
 * one store of values and one place that announces a change. TDebuggerProjectOptions owns one such
 * object for each platform and one under the empty name for the shared values. A caller that wants
 * to edit takes the live object of a platform; the merged one is a separate copy, and changes to
 * it go nowhere else.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "plugin-api/Options.h"
#include "tavrin/projects/project/DebugParamOptions.h"

// The forward declaration has to name the inline namespace, or it would declare a different class.
// Being inline, it lets the code below use the bare name.
inline namespace tessel {
class TCustomIniFile;
}

/// How a project's program is started.
namespace tavrin {

/// The parameters of one platform or, without a name, those that all share. Plug-ins reach them by name.
class TDebugProjectOption : public IDebugParamOptions, public IOTAOptionValues {
public:
    // The platform is fixed here and affects only the names of the ini sections.
    explicit TDebugProjectOption(std::string_view platform = {}) : FPlatform(platform) {}

    /// Loading is no change. What concerns remote debugging is not stored.
    void LoadOptions(const TCustomIniFile& ini);
    void SaveOptions(TCustomIniFile& ini) const;
    /// Takes the other's texts where it has any, its flags where they are set, and adds its lists.
    void Merge(const TDebugProjectOption& other);

    // Lists all parameters, also those that are not stored.
    std::vector<TOTAOptionName> GetOptionNames() override;
    // An unknown name gives an empty variant.
    TVariant GetOptionValue(std::string_view name) override;
    void SetOptionValue(std::string_view name, const TVariant& value) override;

    // The names in these accessors must match the Parameters table, which the compiler cannot
    // check: with a misspelt name the getter would return a blank value and the setter would do
    // nothing.
    std::string GetRunParams() override { return GetOptionValue("RunParams").AsString(); }
    void SetRunParams(std::string_view value) override { SetOptionValue("RunParams", value); }
    std::string GetHostApplication() override { return GetOptionValue("HostApplication").AsString(); }
    void SetHostApplication(std::string_view value) override { SetOptionValue("HostApplication", value); }
    std::string GetLauncher() override { return GetOptionValue("Launcher").AsString(); }
    void SetLauncher(std::string_view value) override { SetOptionValue("Launcher", value); }
    bool GetUseLauncher() override { return GetOptionValue("UseLauncher").AsBoolean(); }
    void SetUseLauncher(bool value) override { SetOptionValue("UseLauncher", value); }
    std::string GetDebugCWD() override { return GetOptionValue("DebugCWD").AsString(); }
    void SetDebugCWD(std::string_view value) override { SetOptionValue("DebugCWD", value); }
    bool GetRemoteDebug() override { return GetOptionValue("RemoteDebug").AsBoolean(); }
    void SetRemoteDebug(bool value) override { SetOptionValue("RemoteDebug", value); }
    std::string GetRemoteHost() override { return GetOptionValue("RemoteHost").AsString(); }
    void SetRemoteHost(std::string_view value) override { SetOptionValue("RemoteHost", value); }
    std::string GetRemotePath() override { return GetOptionValue("RemotePath").AsString(); }
    void SetRemotePath(std::string_view value) override { SetOptionValue("RemotePath", value); }
    std::string GetRemoteParams() override { return GetOptionValue("RemoteParams").AsString(); }
    void SetRemoteParams(std::string_view value) override { SetOptionValue("RemoteParams", value); }
    std::string GetRemoteLauncher() override { return GetOptionValue("RemoteLauncher").AsString(); }
    void SetRemoteLauncher(std::string_view value) override { SetOptionValue("RemoteLauncher", value); }
    bool GetUseRemoteLauncher() override { return GetOptionValue("UseRemoteLauncher").AsBoolean(); }
    void SetUseRemoteLauncher(bool value) override { SetOptionValue("UseRemoteLauncher", value); }
    std::string GetRemoteCWD() override { return GetOptionValue("RemoteCWD").AsString(); }
    void SetRemoteCWD(std::string_view value) override { SetOptionValue("RemoteCWD", value); }
    // True after a load that finds no key, whereas the other stored flags are then false.
    bool GetLoadAllSymbols() override { return GetOptionValue("LoadAllSymbols").AsBoolean(); }
    void SetLoadAllSymbols(bool value) override { SetOptionValue("LoadAllSymbols", value); }
    bool GetLoadUnspecifiedSymbols() override { return GetOptionValue("LoadUnspecifiedSymbols").AsBoolean(); }
    void SetLoadUnspecifiedSymbols(bool value) override { SetOptionValue("LoadUnspecifiedSymbols", value); }
    std::string GetSymbolSearchPath() override { return GetOptionValue("SymbolSearchPath").AsString(); }
    void SetSymbolSearchPath(std::string_view value) override { SetOptionValue("SymbolSearchPath", value); }
    // The file keeps this under the key DebugSourceDirs, so the parameter's name and its key are
    // not the same.
    std::string GetDebugSourcePath() override { return GetOptionValue("DebugSourcePath").AsString(); }
    void SetDebugSourcePath(std::string_view value) override { SetOptionValue("DebugSourcePath", value); }
    bool GetIncludeSystemVars() override { return GetOptionValue("IncludeSystemVars").AsBoolean(); }
    void SetIncludeSystemVars(bool value) override { SetOptionValue("IncludeSystemVars", value); }
    TStrings GetSymbolTables() override { return GetOptionValue("SymTabs").AsStrings(); }
    void SetSymbolTables(const TStrings& value) override { SetOptionValue("SymTabs", value); }
    // Just the project's own lines; GetDebugEnvBlockForRunning lays them over the IDE's
    // environment.
    TStrings GetDebugEnvBlock() override { return GetOptionValue("EnvVars").AsStrings(); }
    void SetDebugEnvBlock(const TStrings& value) override { SetOptionValue("EnvVars", value); }
    TStrings GetDebugEnvBlockForRunning() override;

    // Sent after the new value is in place, so a handler can read it at once.
    TEvent<> Changed;

private:
    std::string Section(std::string_view base) const;

    std::string FPlatform;
    /// By the names that plug-ins use.
    TTextMap<TVariant> FValues;
};

class TDebuggerProjectOptions : public IDebugParamOptionsPlatforms {
public:
    // Makes the shared set, which GetMergedOptionsForPlatform uses without a check for null.
    TDebuggerProjectOptions() { AddPlatform({}); }

    // Null for a platform that was never added. Otherwise the live object, so changes made through
    // it are kept and announced.
    Ref<IDebugParamOptions> GetOptionsForPlatform(std::string_view platform) override {
        return GetOptionClassObject(platform);
    }
    /// For an unknown platform, a copy of the shared ones.
    Ref<IDebugParamOptions> GetMergedOptionsForPlatform(std::string_view platform) override;
    Ref<TDebugProjectOption> GetOptionClassObject(std::string_view platform) const;

    /// Platforms are only ever added.
    void LoadOptions(const TCustomIniFile& ini, const TStrings& platforms);
    void SaveOptions(TCustomIniFile& ini) const;

    // Passes on the Changed of any platform's set without saying which one it was. Loading does
    // not send it.
    TEvent<> Changed;

private:
    void AddPlatform(std::string_view platform);

    // The empty name holds the shared set. std::less<> allows a search by string_view without
    // making a string first.
    std::map<std::string, Ref<TDebugProjectOption>, std::less<>> FPlatformOptions;
};

}  // namespace tavrin
