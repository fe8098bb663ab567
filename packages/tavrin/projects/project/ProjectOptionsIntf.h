#pragma once

#include "base/Interfaces.h"
#include "base/Variant.h"

namespace tavrin {

class TOptionsPackageList;
class TResFile;
struct ICustomProject;

/// The base of the personalities' compiler options.
class TBaseCompilerOptions : public virtual TObject {};

/// What a project reads of the configurations that its options hold: the build's configurations offer it.
struct IActiveBuildTarget : virtual IInterface {
    /// Empty when none is active.
    virtual std::string GetActiveConfigurationName() = 0;
    virtual std::string GetActivePlatform() = 0;
    virtual TStrings GetSupportedPlatforms() = 0;
};

/// A project's options, whatever its personality. Ask them for IProjectBuildConfigurations and for what follows here.
struct ICustomProjectOptions : virtual IInterface {
    /// By MSBuild property name.
    virtual TVariant GetOption(std::string_view name) = 0;
    virtual void SetOption(std::string_view name, const TVariant& value) = 0;
    /// The file that building the project makes.
    virtual std::string GetTargetName() = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool modified) = 0;
    /// Writes them into the project's file in memory.
    virtual void Save() = 0;
    /// Reads them from there again.
    virtual void ReloadIDEOptions() = 0;
    /// Shows the options dialog, at a page and control if they are named.
    virtual void Edit(std::string_view pageName, std::string_view controlName) = 0;

    /// Loads them, once the project is whole.
    virtual void Initialize() {}
    /// Null for a project that no compiler builds.
    virtual TBaseCompilerOptions* GetCompilerOpts() { return nullptr; }
    virtual bool GetLoadingDesktop() { return false; }
    virtual void SetLoadingDesktop(bool) {}
    virtual void ReflectIDEOptions() {}
    virtual void UpdateLibraries() {}
};

/// The options of a project that has a main source.
struct IProjectOptions : virtual ICustomProjectOptions {
    /// Empty names stand for the active configuration and platform.
    virtual std::string GetExeName(std::string_view configuration = {}, std::string_view platform = {}) = 0;
    /// Follows the project to its new file, and answers the new name of the option file.
    virtual std::string Rename(std::string_view projectFileName) = 0;
    virtual void UpdateVersionInfo(TResFile* resourceFile) = 0;

    virtual void EditPackages() = 0;
    virtual void LoadPackages() = 0;
    virtual void InstallPackage(std::string_view fileName) = 0;
    virtual TOptionsPackageList* GetInstalledPackages() = 0;

    virtual void EditLocalOptions(std::string_view /*fileName*/) {}
    virtual bool NodeIsOverridden(std::string_view /*fileName*/) { return false; }
    virtual std::string GetMainSourceName() { return {}; }
    virtual std::string GetOptionFileName() { return {}; }
    virtual void ShowOptionFile() {}
};

/// Offered by a project, or its options, that knows better than the file dates whether it must be built.
struct IProjectBuildStatus : virtual IInterface {
    virtual void ShouldBuild(std::string_view projectFile, std::string_view fileName, bool& build) = 0;
    virtual void PostCompile(std::string_view projectFile, std::string_view fileName, bool succeeded) = 0;
    virtual void SetNeedsRebuild(bool needed) = 0;
};

/// The run-time packages that a project is built with.
struct IPackageOptions : virtual IInterface {
    virtual bool IsAPackage() = 0;
    virtual bool GetUsePackages() = 0;
    virtual void SetUsePackages(bool value) = 0;
    virtual std::string GetPackages() = 0;
    virtual void SetPackages(std::string_view value) = 0;
    virtual bool GetClearPackageCache() = 0;
    virtual void SetClearPackageCache(bool value) = 0;
};

struct ISetExcludedPackagesOptions : virtual IInterface {
    virtual void SetExcludedPackageList(const TStrings& packages) = 0;
    /// The files of the design packages that the options leave out.
    virtual TStrings GetExcludedPackageList() = 0;
};

struct IDotNetSigningOptions : virtual IInterface {
    virtual bool GetSignAssembly() = 0;
    virtual void SetSignAssembly(bool value) = 0;
    virtual bool GetDelaySign() = 0;
    virtual void SetDelaySign(bool value) = 0;
    virtual std::string GetKeyFile() = 0;
    virtual void SetKeyFile(std::string_view value) = 0;
    virtual std::string GetKeyContainer() = 0;
    virtual void SetKeyContainer(std::string_view value) = 0;
};

struct IDynamicLibraryProjectOptions : virtual IInterface {
    virtual std::string GetDllBaseName() = 0;
    virtual void SetDllBaseName(std::string_view value) = 0;
    virtual std::string GetDllDescription() = 0;
    virtual void SetDllDescription(std::string_view value) = 0;
    virtual std::string GetDllPrefix() = 0;
    virtual void SetDllPrefix(std::string_view value) = 0;
    virtual bool GetDllPrefixDefined() = 0;
    virtual void SetDllPrefixDefined(bool value) = 0;
    virtual std::string GetDllSuffix() = 0;
    virtual void SetDllSuffix(std::string_view value) = 0;
    virtual std::string GetDllVersion() = 0;
    virtual void SetDllVersion(std::string_view value) = 0;
    virtual std::string GetUnitSourceDirs() = 0;
};

struct IPackageProjectOptions : virtual IDynamicLibraryProjectOptions {
    virtual bool GetDesignOnly() = 0;
    virtual void SetDesignOnly(bool value) = 0;
    virtual bool GetRuntimeOnly() = 0;
    virtual void SetRuntimeOnly(bool value) = 0;
    virtual bool GetNeverBuild() = 0;
    virtual void SetNeverBuild(bool value) = 0;
};

/// The project's own, else that of its options, else none.
Ref<IProjectBuildStatus> GetBuildStatus(ICustomProject& project);

}  // namespace tavrin
