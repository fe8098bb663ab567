#pragma once

#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

struct IProjectVersionOptions : virtual IInterface {
    virtual TVersionInfo& GetVerInfOptions() = 0;
};

/// The object through which all else reaches a Pascal project's options. Make it with New, then call Initialize.
///
/// An option's name is that of a property of the compiler options, the version information, the run parameters or a
/// handler, in that order; any other name is an MSBuild property of the base configuration.
///
/// It also answers for IProjectBuildConfigurations, IOTAProjectOptionsConfigurations, IDebugParamOptionsPlatforms,
/// IDotNetSigningOptions and, where the project is such, IDynamicLibraryProjectOptions and IPackageProjectOptions.
class TProjectOptions : public virtual IProjectOptions,
                        public virtual IOTAProjectOptions,
                        public virtual IOTAModuleNotifier,
                        public virtual IProjectVersionOptions,
                        public virtual IDirectiveOptions,
                        public virtual IPackageOptions,
                        public virtual ISetExcludedPackagesOptions,
                        public virtual IInternalUpgradeHelper,
                        public virtual IEditConfiguration,
                        public virtual IEditDebugParamOptions {
public:
    /// The project is the manager's.
    explicit TProjectOptions(Owned<TProjOptsManager> manager, bool newProject = false);

    TProjOptsManager& Manager() const { return *FManager; }
    bool QueryDelegates(TInterfaceQuery& query) override;

    // IProjectOptions
    void Initialize() override;
    TVariant GetOption(std::string_view name) override;
    void SetOption(std::string_view name, const TVariant& value) override;
    TBaseCompilerOptions* GetCompilerOpts() override { return &FManager->CompilerOptions(); }
    std::string GetTargetName() override { return FManager->ExeName(); }
    std::string GetExeName(std::string_view configuration = {}, std::string_view platform = {}) override {
        return FManager->ExeName(configuration, platform);
    }
    bool GetModified() override { return FManager->Modified || FManager->Configurations()->GetIsModified(); }
    void SetModified(bool modified) override { FManager->Modified = modified; }
    void Save() override { FManager->Save(); }
    void ReloadIDEOptions() override { FManager->Load(); }
    std::string Rename(std::string_view projectFileName) override;
    void Edit(std::string_view pageName, std::string_view controlName) override {
        FManager->Edit(pageName, controlName);
    }
    bool GetLoadingDesktop() override { return FManager->LoadingDesktop; }
    void SetLoadingDesktop(bool loading) override { FManager->LoadingDesktop = loading; }
    void UpdateVersionInfo(TResFile* resourceFile) override;
    void EditPackages() override { FManager->EditPackages(); }
    void LoadPackages() override { FManager->LoadPackages(); }
    void InstallPackage(std::string_view fileName) override { FManager->InstallPackage(fileName); }
    TOptionsPackageList* GetInstalledPackages() override { return &FManager->InstalledPackages; }

    // IOTAProjectOptions. The compiler options are those of the active configuration here.
    std::vector<TOTAOptionName> GetOptionNames() override;
    TVariant GetOptionValue(std::string_view name) override;
    void SetOptionValue(std::string_view name, const TVariant& value) override;
    void EditOptions() override { Edit({}, {}); }

    // IDirectiveOptions, of the base configuration
    TDirectiveOptions GetDirectiveOptions() override;
    void SetDirectiveOptions(const TDirectiveOptions& options) override;

    // IPackageOptions
    bool IsAPackage() override;
    bool GetUsePackages() override { return FManager->CompilerOptions().Get(opt::UsePackages); }
    void SetUsePackages(bool value) override;
    std::string GetPackages() override { return FManager->CompilerOptions().Get(opt::Packages); }
    void SetPackages(std::string_view value) override { FManager->CompilerOptions().Set(opt::Packages, value); }
    bool GetClearPackageCache() override { return FManager->PackageListChanged; }
    void SetClearPackageCache(bool value) override { FManager->PackageListChanged = value; }

    // IInternalUpgradeHelper
    void SetDebugOptions() override { FManager->SetDebugOptions(); }
    void SetReleaseOptions() override { FManager->SetReleaseOptions(); }
    bool LoadedFromDefault() override { return FManager->LoadedFromDefault(); }

    TVersionInfo& GetVerInfOptions() override { return FManager->VersionInfo; }
    void SetExcludedPackageList(const TStrings& packages) override;
    TStrings GetExcludedPackageList() override;
    void EditConfiguration(const Ref<IBuildConfiguration>& config) override;
    void EditDebugParamOptions() override { FManager->EditDebugParamOptions(); }
    void Destroyed() override;

protected:
    void AfterConstruction() override;

private:
    /// Offers the interface that merely passes calls on, if the query wants one that fits the kind of project.
    bool AskFacets(TInterfaceQuery& query);
    /// The version information, by the names of its properties.
    Ref<IOTAOptionValues> VersionInfoValues();
    /// Those that have named properties, in the order of asking.
    std::vector<Ref<IOTAOptionValues>> OptionObjects();
    /// The first that has the name, or nothing.
    Ref<IOTAOptionValues> FindOptionObject(std::string_view name);

    Owned<TProjOptsManager> FManager;
    bool FNewProject;
    TNotifierSlot<IOTAProject> FNotifier;
};

/// The loaded options that the personality's new projects start from, for its IDefaultOptionsTrait.
Ref<TProjectOptions> CreateDefaultProjectOptions(std::string_view personality);

}  // namespace pellam
