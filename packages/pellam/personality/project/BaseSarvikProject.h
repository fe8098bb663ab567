#pragma once

#include <optional>

#include "pellam/Pellam.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace tavrin {
struct ICompiler;
struct IFile;
struct IProjectCreator;
}  // namespace tavrin

namespace pellam {

inline constexpr char SarvikProjectExt[] = ".sproj";
inline constexpr char SarvikProjectFilter[] = "Sarvik projects (*.sproj)|*.sproj";
inline constexpr char MainSourceProperty[] = "MainSource";
inline constexpr TProjectVersion CurrentProjectVersion{12, 3};

/// A personality whose units need not name their form resource: its forms are edited by one designer all the same.
struct IDesignerAfinityTrait : virtual IInterface {
    /// Without the dot.
    virtual TStrings GetFormExtensions() = 0;
    /// The extension of the designer to use.
    virtual std::string GetDesignerExtension() = 0;
};

/// What a Pascal project asks of its module handler beyond IProject.
struct IInternalProject : virtual IInterface {
    virtual void AddProjectModule() = 0;
    virtual void RemoveProjectModule() = 0;
    virtual void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) = 0;
    virtual TCanAddRemove CanAddRemoveModule() = 0;
    /// The entries themselves; none while the source cannot be parsed.
    virtual const TFileEntries& GetFileEntries() = 0;
    /// By the name of its file, its unit or its form.
    virtual TCustomFileEntry* FindFileEntry(std::string_view name) = 0;
    virtual bool ContainsFileEntry(const TCustomFileEntry* entry) = 0;
    virtual bool IsUniqueName(std::string_view name) = 0;
    /// Throws for a name that the source cannot have.
    virtual void CheckProjectName(std::string_view name) = 0;
    /// Has the main source, the options and the resource file follow the project file, which has its new name.
    virtual void ProjectRenamed(const std::string& oldFileName) = 0;
    virtual void SaveFile() = 0;
    virtual bool ShowMainForm() = 0;
};

struct IInternalValidate : virtual IInterface {
    /// Parses the main source anew.
    virtual void Validate() = 0;
    /// Parses the main source unless its last parse is still good, so that an error it holds is shown.
    virtual void CheckValid() = 0;
};

/// Offered by a project that supplies its main source itself, and neither saves nor lists it.
struct IHideMainSource : virtual IInterface {
    virtual bool HidesMainSource() = 0;
    virtual Owned<TEditBuffer> CreateMainSource(std::string_view projectFileName, std::string_view personality,
                                                std::string_view fileSystem) = 0;
};

/// A program or library: a project file, and the main source that lists its units. What is read from that source
/// comes from the module handler.
class TBaseSarvikProject : public TCustomProject {
public:
    /// Opens the project that the origin names.
    TBaseSarvikProject(TProjectOrigin origin, std::string personality);
    /// Makes a new one. The origin's file name and file system are taken from the creator.
    TBaseSarvikProject(TProjectOrigin origin, std::string personality, Ref<IProjectCreator> creator);

    /// The bytes of the icon file that a new resource file gets as "MAINICON"; empty for none.
    virtual std::string GetMainIcon() = 0;
    virtual std::string GetMainFormName() { return {}; }
    std::string GetMainSourceName();
    /// That of its personality and current platform, if there is one.
    Ref<ICompiler> Compiler();
    void SetCompState(int state) { FCompState = state; }
    /// The targets files that its project file imports.
    const TStrings& GetImports() const { return FImports; }
    /// Empty for a project that was opened, and once a new one is whole.
    const Ref<IProjectCreator>& GetProjectCreator() const { return FProjectCreator; }
    bool IsUpgrading() const { return FUpgradingProject; }
    void AddProjectModuleHandler(Ref<IInterface> handler);
    /// The handler that lists its files, as Install gave it; null before and once it is gone. Those who ask for its
    /// files one at a time, such as the project tree for each of 50,000 units, find it here rather than through the
    /// module's delegates.
    IWorkspaceProject* Workspace() const { return FWorkspace.Get(); }
    void SetWorkspace(IWorkspaceProject* workspace) { FWorkspace = workspace; }
    /// Opens the files and adds them.
    void AddProjectModuleFiles(const TStrings& files) override;
    virtual void BeforeRemoveModule(std::string_view /*fileName*/) {}
    /// Brings the project file in memory up to date with the list of files and the options, as a build needs it.
    void UpdateProjectFile();

    // TBaseProject
    TEditBuffer* GetMainSource() override { return FMainSource.get(); }
    bool GetIsValid() override;
    void SetActive(bool active) override;
    Ref<ICustomProjectOptions> GetOptions() override;
    int GetCompState() override;
    bool GetCanDebugProject() override;
    /// Where a build would parse the main source on the main thread while it is read aside, or before it is: the read
    /// goes on at once, and `then` is told once it is done, or with false once the source has gone. False where
    /// nothing is to wait for.
    bool WhenSourceRead(std::function<void(bool read)> then);
    /// Why the read aside of the main source as it stands found nothing; empty where it did, or none has ended.
    std::string SourceReadError();
    /// The next mark of a change parses the main source again, though its text be as it was.
    void ReadSourceAgainAtNextChange();
    bool GetRequiresDebuggingHost() override;
    bool FileInProject(std::string_view fileName) override;
    bool ContainsFileEntry(const TCustomFileEntry* entry) override;
    TCustomFileEntry* FindFileEntry(std::string_view fileName) override;
    TFileEntries GetProjectFileEntries() override;
    TStrings GetProjectFileList() override;
    bool IsUniqueName(std::string_view name) override;
    std::string SearchExcludeExtensions() override { return ".dll,.res,.scp"; }
    TDocModule* OpenModule(std::string_view name, bool show) override;
    TCanAddRemove CanAddRemoveModule() override;
    void AddProjectModule() override;
    void RemoveProjectModule() override;
    void AddFiles(const TStrings& files) override;
    bool AddProjectFile(std::string_view fileName, std::string_view parent) override;
    void AddModule(std::string_view fileName, std::string_view moduleName, std::string_view parent) override;
    void RemoveModule(std::string_view fileName) override;
    void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) override;
    using TCustomProject::RenameModule;
    void RenameModule(const std::string& fileName, const std::string& newFileName,
                      const std::string& newModuleName) override;
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>& model) override;
    void DisplayProject() override;

    // TDocModule
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;
    TStrings GetAssociatedFiles() override;
    TEditBuffer* GetEditorBuffer(std::string_view fileName) override;
    void Modified() override;
    /// A change of the main source that leads its text back to the saved one, by whatever edits, leaves the project
    /// as saved where nothing else changed since: a form renamed and the rename taken back.
    void SourceModified() override;
    void UnModifySource() override;
    void SaveFile() override;
    std::string GetSaveFilter() override;
    bool CheckFileDate() override;
    /// The main source when only it changed; else the project file, which reloading reads together with the source.
    std::string GetChangedFileName() override;
    void ReloadFile() override;
    void Rename(const std::string& newFileName) override;
    void PerformModuleCleanup() override;

protected:
    ~TBaseSarvikProject() override;
    void Initialize() override;
    void AfterConstruction() override;
    void Finalize() override;
    /// The concrete project makes it: a `TSarvikCodeIProject`, for a package a `TSarvikCodeIPackageProject`, which it
    /// also empties of its options handlers before it goes.
    Ref<TCodeIDocModule> CreateModuleIntf() override = 0;
    TStrings GetOverwriteFiles(std::string_view fileName) override;
    void BeforeRename(const std::string& newFileName) override;
    void RenameFiles(const std::string& oldFileName, const std::string& newFileName) override;
    std::string GetDefaultProjectPersonality() override { return FPersonality; }
    bool DoUpgradeProject(bool& backup) override;

    /// Once the main source exists. The concrete project installs the Pascal project's handler
    /// (`TSarvikProjectModuleHandler`) and any of its own.
    virtual void InstallModuleHandlers() = 0;
    virtual bool MainSourceCheckDate() { return true; }
    /// For a personality that upgrades its own part of the project, around the installing of the handlers.
    virtual bool IsUpgradeNeeded(std::string_view /*version*/) { return false; }
    virtual void DoBeginUpgrade(std::string_view /*version*/, const Ref<IXMLDocument>&) {}
    virtual void DoEndUpgrade(std::string_view /*version*/, const Ref<IXMLDocument>&) {}
    /// Converts a project of the older form, and answers whether it did.
    virtual bool UpgradeProjectToMSBuild();

    TStrings FImports;

private:
    Ref<IInternalProject> Internal();
    bool HidesMainSource();
    void OpenExisting();
    void CreateNew(IFile& source);
    void FinishCreated();
    /// False when it failed and the user would go on. With `written`, the text is declared saved only by a
    /// FinishSave of the revision that it was given there.
    bool SaveMainSource(std::optional<uint64_t>* written = nullptr);
    TStrings FilesToSave();
    void WriteProjectList();
    /// The project was saved or read just now.
    void NoteSavedPoint();
    /// Whether nothing differs from what was last saved or read: each change since came with a change of the main
    /// source's text, which is the saved text again, and the options and the resources are unchanged.
    bool IsAsSaved();
    void SetStandardConfigurations();

    std::string FPersonality;
    std::string FMainSourceFileSystem;
    Ref<IProjectCreator> FProjectCreator;
    Owned<TEditBuffer> FMainSource;
    bool FUpgradingProject = false;
    int FCompState = -1;
    bool FOnlySourceChanged = false;
    TWeak<IWorkspaceProject> FWorkspace;
    /// What GetCanDebugProject answered last.
    std::optional<bool> FCanDebug;
    /// Where the project was last saved or read: the changes that it had counted then (`TModuleSaves::Changes`), how
    /// many of those counted since came with a change of the main source's text, and the revision of that text when
    /// the project last heard of it. None while it is not known: before a new project's first save, and once a save
    /// was undone.
    struct TSavedPoint {
        unsigned Changes = 0;
        unsigned BySource = 0;
        uint64_t SourceRevision = 0;
    };
    std::optional<TSavedPoint> FSavedPoint;
};

class TBaseSarvikPackageProject : public TBaseSarvikProject {
public:
    using TBaseSarvikProject::TBaseSarvikProject;

    /// A package's source shows only when it is asked for.
    void Show() override {}
    bool HasExternalViewer() override { return false; }
    void Rename(const std::string& newFileName) override;
    void AddToViewers() override;
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>& model) override;

    /// Its source was made up from the compiled package, and must get another name before it is saved or built.
    bool SourceIsGenerated = false;

protected:
    bool CheckOverwrite(std::string_view fileName, std::string_view dialogTitle) override;
};

/// The full name of the main source that an existing project states; empty when it states none.
std::string StoredMainSourceName(const TProjectOrigin& origin, std::string_view personality);
/// A name in the start-up directory that no project has. The pattern has a "%d" and an extension.
std::string UniqueProjectFileName(std::string_view pattern);
/// Whether it is the source of a package, by its extension.
bool IsPackageSource(std::string_view fileName);

}  // namespace pellam
