#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/FlagSet.h"
#include "tavrin/projects/documents/ModuleIntf.h"

inline namespace tessel {
struct IXMLDocument;
struct IXMLNode;
}  // namespace tessel

inline namespace dravel {
enum class TOTAModuleType;
}

/// How the IDE's own code reaches a project without knowing its class: `Supports<ICustomProject>(module)`.
namespace tavrin {

class TBaseProject;
class TCustomFileEntry;
class TDocModule;
class TResFile;
class TTransactionList;
class TUsesEntry;
struct ICustomProjectItemContainer;
struct ICustomProjectOptions;
struct IMSProjectFile;

using TUsesFormType = TOTAModuleType;
using TUsesFormTypes = TFlagSet<TUsesFormType>;
enum class TUsesNameType;

using TFileEntries = std::vector<Ref<TCustomFileEntry>>;
using TProjects = std::vector<TBaseProject*>;

enum class TProjectState {
    Compiled,
    ModSinceCompile,
    CacheCleared,
    KibbitzedSinceCompile,
    Debugging,
    ModifyPrompted,
    BackGroundCompiling
};
using TProjectStates = TFlagSet<TProjectState>;

/// How a project that is being opened relates to the project group.
enum class TProjectCreateMode { CreateNewGroup, AddToGroup, NoAddToGroup };

enum class TModuleTarget { Unknown, Program, Unit, Library, Package, ConsoleApp, StaticLibrary };

struct TCanAddRemove {
    bool CanAdd = false;
    bool CanRemove = false;
};

/// Any project, and the project group.
struct ICustomProject : virtual IBaseModule {
    virtual std::string GetPersonality() = 0;
    virtual TGuid GetProjectGUID() = 0;
    virtual std::string GetProjectSourceName() = 0;
    /// What the project's relative names are relative to.
    virtual std::string GetProjectDirectory() = 0;
    virtual bool GetIsValid() = 0;
    virtual bool GetIsUnnamed() = 0;
    virtual bool GetIsDefaultProject() = 0;
    virtual TProjectStates GetProjectState() = 0;
    virtual void SetProjectState(TProjectStates state) = 0;

    virtual Ref<ICustomProjectOptions> GetOptions() = 0;
    virtual std::string GetCurrentConfiguration() = 0;
    virtual std::string GetCurrentPlatform() = 0;
    /// "Config" and "Platform".
    virtual TTextMap<std::string> GetProjectProperties() = 0;
    virtual bool GetSupportMSBuild() = 0;
    virtual Ref<IMSProjectFile> GetMSProjectFile() = 0;
    /// Where the personality keeps its settings in the project file.
    virtual Ref<IXMLNode> GetProjectNode() = 0;
    virtual int GetCompState() = 0;
    virtual void SetCompState(int state) = 0;
    virtual bool GetCanDebugProject() = 0;
    virtual bool GetRequiresDebuggingHost() = 0;
    virtual void ProjectTargetNameChanged() = 0;

    virtual bool FileInProject(std::string_view fileName) = 0;
    virtual TCustomFileEntry* FindFileEntry(std::string_view fileName) = 0;
    virtual TFileEntries GetProjectFileEntries() = 0;
    virtual TStrings GetProjectFileList() = 0;
    virtual std::string GetModuleFileName(std::string_view name) = 0;
    virtual bool IsFileEntryVisible(const TCustomFileEntry& entry) = 0;
    /// Whether the project saves the module along with itself.
    virtual bool IsModuleOwned(const Ref<IBaseModule>& module) = 0;
    virtual bool IsUniqueName(std::string_view name) = 0;
    virtual TCanAddRemove CanAddRemoveModule() = 0;
    virtual TDocModule* OpenModule(std::string_view fileName, bool show) = 0;
    virtual void RemoveModule(std::string_view fileName) = 0;
    virtual void RenameModule(std::string_view fileName, std::string_view newFileName,
                              std::string_view newModuleName) = 0;
    virtual void AttachToModules() = 0;

    virtual void AddProjectContainer(Ref<IInterface> container) = 0;
    virtual void DisplayProject() = 0;
    virtual void Modified() = 0;
    /// Whether it has changes worth asking about.
    virtual bool PromptForSave() = 0;
    virtual void HideOrClose() = 0;
    /// Offers to save, then frees the project. False when the user cancels.
    virtual bool CloseProject() = 0;
};

/// A project as a member of the group: what the project manager does with it.
struct ICustomProjectGroupProject : virtual IInterface {
    virtual std::string GetPersonality() = 0;
    virtual std::string GetProjectFileName() = 0;
    /// The name under which the group lists it.
    virtual std::string GetProjectGroupSourceName() = 0;
    virtual std::string GetTargetName() = 0;
    virtual void AddToProjectGroup(TBaseProject* group) = 0;
    virtual void SetActive(bool active) = 0;
    virtual void Show() = 0;
    virtual bool SaveProject(bool changeName) = 0;
    virtual bool CloseProject() = 0;
    virtual void EditProjectOptions(std::string_view pageName, std::string_view controlName) = 0;
    virtual void EditLocalOptions(std::string_view pageName) = 0;

    virtual int GetModuleCount() = 0;
    virtual TCustomFileEntry* GetFileEntry(int index) = 0;
    virtual std::string GetFileName(int index) = 0;
    virtual std::string GetModuleName(int index) = 0;
    /// Whether the file has options of its own.
    virtual bool NodeIsOverridden(std::string_view fileName) = 0;
    /// Separated by commas.
    virtual std::string SearchExcludeExtensions() = 0;
    virtual TDocModule* OpenModule(std::string_view fileName, bool show) = 0;
    /// Throws when the file is not open.
    virtual bool SaveFileName(std::string_view fileName, bool changeName) = 0;

    /// These two ask the user which files.
    virtual void AddToProject() = 0;
    virtual void RemoveFromProject() = 0;
    virtual void AddFilesToProject(const TStrings& files) = 0;
    virtual bool AddProjectFile(std::string_view fileName, std::string_view parent) = 0;
    virtual bool CanRemoveModule(std::string_view fileName) = 0;
    virtual void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) = 0;
    /// The folder under which the files added next are placed.
    virtual std::string GetFolderPath() = 0;
    virtual void SetFolderPath(std::string_view path) = 0;
};

struct IProjectFileSearch : virtual IInterface {
    virtual TStrings GetProjectSearchList() = 0;
    virtual std::string GetDefaultSearchMask() = 0;
};

struct IProjectInplaceRename : virtual IInterface {
    /// Renames a file as if the user had done it in the project manager, and answers whether that happened.
    virtual bool InplaceRename(std::string_view fileName, std::string_view newFileName) = 0;
};

struct IProjectDocument : virtual IInterface {
    virtual Ref<IXMLDocument> GetProjectDocument() = 0;
    virtual Ref<IXMLDocument> GetLocalProjectDocument() = 0;
};

struct IProjectTransactionList : virtual IInterface {
    virtual TTransactionList& GetTransactionList() = 0;
};

struct IDebugProject : virtual IInterface {
    virtual bool IsProcessProject(int processId) = 0;
    virtual void AddProcessId(int processId) = 0;
};

/// Both lists are separated by ";".
struct IProjectCheckinFiles : virtual IInterface {
    virtual std::string GetCheckinList() = 0;
    virtual std::string GetAdditionalCheckinFiles(std::string_view fileName) = 0;
};

/// For a project whose new files go elsewhere than beside its project file.
struct IProjectDirectory : virtual IInterface {
    virtual std::string GetNewFileDirectory() = 0;
};

struct IMSBuildProject : virtual IInterface {
    /// The files that a new project file imports.
    virtual TStrings RequiredImports() = 0;
};

// A personality's module handler offers the rest, for a project that has a main source.

/// A file to be added to a project.
struct TNewProjectModule {
    std::string FileName;
    std::string ModuleName;
    std::string FormName;
    TStrings CoClasses;
    std::string DesignClass;
    TStrings AdditionalFiles;
    /// Whether the program creates the form at start-up.
    bool CreateForm = false;
    std::string Parent;
    /// Whether it takes the place of an entry for the same file.
    bool AddExisting = false;
    std::string ContainerId;
};

struct IProject : virtual IModule {
    virtual std::string GetProjectSourceName() = 0;
    virtual std::string GetMainSourceName() = 0;
    virtual TModuleTarget GetModuleTarget() = 0;
    virtual bool SourceIsValid() = 0;
    virtual bool GetIsDefaultProject() = 0;
    virtual bool GetIsUnnamed() = 0;
    virtual bool GetProjectIsClosing() = 0;
    virtual TProjectStates GetProjectState() = 0;
    virtual void SetProjectState(TProjectStates state) = 0;
    virtual int GetCompState() = 0;
    virtual void SetCompState(int state) = 0;
    virtual Ref<ICustomProjectOptions> GetOptions() = 0;
    virtual Ref<IXMLNode> GetProjectNode() = 0;
    virtual std::string MakeRelaviteToProject(std::string_view fileName) = 0;
    virtual void AddProjectContainer(Ref<IInterface> container) = 0;
    virtual bool CloseProject() = 0;

    virtual TFileEntries GetUsesList() = 0;
    virtual TStrings GetUnitList(TUsesFormTypes types) = 0;
    virtual TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) = 0;
    virtual std::string GetUnitFileName(std::string_view unitName) = 0;
    virtual bool FileInProject(std::string_view fileName) = 0;
    virtual bool IsModuleOwned(const Ref<IBaseModule>& module) = 0;
    virtual bool IsUsesEntryVisible(const TCustomFileEntry& entry) = 0;
    virtual Ref<ICustomProjectModule> OpenModule(std::string_view name, TUsesNameType nameType, bool show) = 0;
    virtual bool AddModule(const TNewProjectModule& module) = 0;
    virtual void RemoveModule(std::string_view fileName) = 0;
    virtual void RenameModule(std::string_view fileName, std::string_view newFileName,
                              std::string_view newModuleName) = 0;
    virtual void UsesEntryChanged() = 0;
    virtual void SetRequiresPackages(const TStrings& packages) = 0;
    virtual bool GetExtractedFileList() = 0;
    virtual void SetExtractedFileList(bool extracted) = 0;

    virtual int GetFormCount() = 0;
    virtual std::vector<Ref<TUsesEntry>> GetFormList() = 0;
    virtual TStrings GetFormFileList() = 0;
    virtual std::string GetFormName(std::string_view fileName) = 0;
    virtual void RenameForm(std::string_view oldName, std::string_view newName) = 0;
    virtual std::string GetMainFormName() = 0;
    virtual void SetMainFormName(std::string_view name) = 0;
    virtual std::string GetDesignerType() = 0;
    virtual void SetDesignerType(std::string_view designerType) = 0;
};

struct TAppInfo {
    std::string Title;
    std::string HelpFile;
    std::string TargetExtension;
    /// The forms that the program creates at start-up, the main form first. Setting none leaves them as they are.
    std::optional<TStrings> CreateForms;
};

struct IApplicationProject : virtual IProject {
    virtual TAppInfo GetAppInfo() = 0;
    virtual void SetAppInfo(const TAppInfo& info) = 0;
    virtual TStrings GetCreateFormList() = 0;
    virtual void SetCreateFormList(const TStrings& forms) = 0;
    virtual void ReflectCompilerOptions() = 0;
};

/// What the project manager needs of such a project beyond ICustomProjectGroupProject.
struct IWorkspaceProject : virtual IInterface {
    virtual std::string GetWorkspaceSourceName() = 0;
    virtual std::string GetExeName() = 0;
    virtual TFileEntries GetUsesTList() = 0;
    virtual int GetUsesEntriesCount() = 0;
    virtual TCustomFileEntry* GetUsesEntry(int index) = 0;
    virtual std::string GetProjectFormName(std::string_view unitName) = 0;
    virtual bool FormExists(std::string_view formName) = 0;
    virtual Ref<ICustomProjectModule> OpenProjectModule(std::string_view name, TUsesNameType nameType, bool show) = 0;
    virtual void AddUnitsToProject(const TStrings& files) = 0;
    virtual void ViewSource() = 0;
};

struct IProjectResource : virtual IInterface {
    virtual bool GetHasResourceRef() = 0;
    virtual std::string GetResourceFileName() = 0;
    virtual std::shared_ptr<TResFile> GetResourceFile() = 0;
    virtual void SetResourceFile(std::shared_ptr<TResFile> file) = 0;
    virtual void UpdateResourceFile(bool force) = 0;
};

struct IManifest : virtual IInterface {
    virtual bool FindManifestInfo(TResFile& file) = 0;
    virtual void AddManifest(TResFile& file) = 0;
    virtual void RemoveManifest(TResFile& file) = 0;
};

struct IViewProjectSource : virtual IInterface {
    virtual bool HasSource() = 0;
    virtual void ViewSource() = 0;
    virtual bool HasOptionSource() { return false; }
    virtual void ViewOptionSource() {}
};

enum class TCompileVerdict { GoOn, Skip, Stop };

struct IPackageProjectIntf : virtual IInterface {
    virtual TCompileVerdict CheckBeforeCompile() = 0;
    virtual bool IsDesignPackage() = 0;
    virtual bool IsInstalled() = 0;
};

struct IProjectInstaller : virtual IInterface {
    /// Builds the package when it can be built, then installs it; then, when given, runs once that is over, whatever
    /// came of it. The caller goes on meanwhile.
    virtual void InstallPackage(std::function<void()> then = {}) = 0;
};

struct IInternalUpgradeHelper : virtual IInterface {
    virtual void SetDebugOptions() = 0;
    virtual void SetReleaseOptions() = 0;
    virtual bool LoadedFromDefault() = 0;
};

}  // namespace tavrin
