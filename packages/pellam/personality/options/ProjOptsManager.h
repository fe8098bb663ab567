#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pellam/personality/options/ApplicationOptions.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/options/OptionsHandlers.h"
#include "pellam/personality/options/ProjectPageNames.h"
#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/resources/VerInf.h"

namespace tavrin {
class TDebuggerProjectOptions;
class TResFile;
struct IProject;
struct IProjectBuildConfigurations;
struct IProjectCreator;
}  // namespace tavrin

namespace pellam {

/// The design packages that a project wants loaded. Asks the user what to do about one that fails.
class TInstalledPackages : public TOptionsPackageList {
public:
    bool IsDisabled(int index) const override;
    void HandleError(const std::exception& error, int index) override;
};

/// Holds, loads and saves all the options of one Pascal project or, without a project, the defaults for new ones.
/// Make it with NewOwned and hand it to a TProjectOptions. Main thread only.
class TProjOptsManager : public virtual TObject {
public:
    /// The creator is empty for a project that exists already. The personality counts only without a project.
    TProjOptsManager(const Ref<IProject>& project, std::string_view fileName, const Ref<IProjectCreator>& creator,
                     std::string_view personality = {});
    ~TProjOptsManager() override;

    Ref<IProject> Project() const { return FProject.Lock(); }
    /// From now on it acts as one without a project.
    void ForgetProject() { FProject = nullptr; }
    const std::string& Personality() const { return FPersonality; }
    const Ref<IProjectBuildConfigurations>& Configurations() const { return FConfigurations; }
    /// Bound to the base configuration, except while the dialog shows another.
    TCompilerOptions& CompilerOptions() const { return *FCompilerOptions; }
    TDebuggerProjectOptions& DebuggerOptions() const { return *FDebuggerOptions; }
    std::vector<Ref<IInterface>> Handlers() const;
    std::shared_ptr<TResFile> ResourceFile() const;

    // Its file
    const std::string& OptionFileName() const { return FOptionFileName; }
    void Rename(std::string_view projectFileName);

    // Loading and saving. A project's file is changed in memory only.
    /// From the project's file if it has one, else from the defaults and an old options file.
    void LoadOptions();
    void Load();
    /// Only the first call does anything.
    void LoadFromDefault();
    bool LoadedFromDefault() const { return FDefaultsLoaded; }
    /// Reads the form of the old options file into the base configuration.
    void LoadFrom(TCustomIniFile& ini, bool importing);
    void Save();
    void SaveAsDefault();
    /// How many times the defaults were saved in this session: options read from them before are out of date.
    static int DefaultSaves();
    /// Brings the options in line with the project's source, once they are loaded.
    virtual void Initialize(bool newProject);

    // The configurations that a new project has. The last also makes its own the active one.
    void SetBaseOptions();
    void SetReleaseOptions();
    void SetDebugOptions();

    /// The full name of what a build makes. Empty names stand for the active configuration and platform.
    std::string ExeName(std::string_view configuration = {}, std::string_view platform = {});
    virtual std::string PackageOutputExt() const { return ".qpl"; }
    /// Whether the project's source parses.
    virtual bool IsValid();

    /// Writes the options that the source states as directives.
    virtual void ReflectCompilerOpts();
    void UpdateDllPackageFlags();
    /// Writes the version information to the resource file, or removes it from there.
    void ReflectVersionInfo();
    void ClearCaches(bool unitPathsChanged, bool packagesChanged);

    // Design packages
    /// A project's packages that load from their files load one in each turn of the event loop once the main window
    /// has shown, so that the window stays live however many there are, and the last turn loads the list as a whole;
    /// the design library waits for them. Without a project, or before the window shows, the list loads at once.
    virtual void LoadPackages();
    /// Loads the next package that LoadPackages would load from its file; false when none is left to load alone. In a
    /// turn that `mapsAside`, one whose library is not mapped yet is left, with true, for the turn after NextPackage's
    /// library has been mapped aside.
    bool LoadNextPackage(bool mapsAside = false);
    /// The file of the package that LoadNextPackage would try, or empty.
    std::string NextPackage();
    void InstallPackage(std::string_view fileName);

    // The dialog
    virtual void Edit(std::string_view pageName, std::string_view subPageName);
    void EditPackages();
    void EditDebugParamOptions();
    /// With `optionGroups` it also shows the pages of the build tasks.
    void InternalEdit(std::string_view pageName, TProjPageNames pages, bool optionGroups, std::string_view subPageName);
    virtual void FilterPages(TProjPageNames& pages);

    TApplicationOptions ApplicationOptions;
    TVersionInfo VersionInfo;
    TInstalledPackages InstalledPackages;
    TExcludedPackages ExcludedPackages;
    /// Since the last load or save. The configurations keep a flag of their own.
    bool Modified = false;
    bool LoadingDesktop = false;
    bool PackageListChanged = false;
    /// Where the dialog opens next.
    std::string LastPage, DialogConfiguration, DialogPlatform;

protected:
    void AfterConstruction() override;
    /// These two give the handlers their turn.
    virtual void CustomLoadFrom(TCustomIniFile& ini);
    virtual void CustomSaveTo(TCustomIniFile& ini);

private:
    /// The known packages, less those that these options leave out.
    void ListInstalledPackages();
    /// Loads the next package in this turn of the event loop and posts the next turn; false when none is left.
    bool LoadPackageInTurn();
    /// Whether a package of the list is still to be loaded.
    bool NextPackageWaits();
    /// The packages' turns begin in the next turn: the command that opened the project ends first.
    void BeginPackageTurns();
    void PostPackageTurn();
    /// Loads the rest at once, for one who needs what they register now.
    void FinishPackageTurns();
    std::string OptionFileNameOf(std::string_view projectFileName) const;
    bool HasStoredOptions() const;
    void BindToBase();
    void LoadIDEOptions(TCustomIniFile& ini);
    void SaveIDEOptions(TCustomIniFile& ini);
    void SaveTo(TCustomIniFile& ini);
    void ImportOldOptionsFile();
    Ref<IBuildConfiguration> EnsureConfiguration(std::string_view name);

    TWeak<IProject> FProject;
    std::string FPersonality;
    std::string FOptionFileName;
    bool FFileIsOptionFile;
    bool FNoCreator;
    bool FDefaultsLoaded = false;
    Ref<IProjectBuildConfigurations> FConfigurations;
    /// While the packages load one at a time.
    struct TPackageTurns;
    std::shared_ptr<TPackageTurns> FPackageTurns;
    std::unique_ptr<TCompilerOptions> FCompilerOptions;
    Ref<TDebuggerProjectOptions> FDebuggerOptions;
};

class TPackageProjOptsManager : public TProjOptsManager {
public:
    using TProjOptsManager::TProjOptsManager;

    void Initialize(bool newProject) override;
    void Edit(std::string_view pageName, std::string_view subPageName) override;
};

/// From the first paint of the main window, and whenever the last project has closed, the design packages loaded are
/// those of the default options.
void InitDefaultPackages();
void DoneDefaultPackages();

using TProjOptsManagerClass = std::function<Owned<TProjOptsManager>(
    const Ref<IProject>& project, std::string_view fileName, const Ref<IProjectCreator>& creator)>;

/// `RegisterProjectOptionsClass(personality, ProjOptsManagerClass<TProjOptsManager>())`
template <std::derived_from<TProjOptsManager> T>
TProjOptsManagerClass ProjOptsManagerClass() {
    return [](const Ref<IProject>& project, std::string_view fileName, const Ref<IProjectCreator>& creator) {
        return NewOwned<T>(project, fileName, creator);
    };
}

}  // namespace pellam
