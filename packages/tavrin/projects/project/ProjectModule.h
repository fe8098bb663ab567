#pragma once

#include <functional>

#include "base/DateTime.h"
#include "base/Files.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectManagerNodes.h"
#include "tavrin/projects/project/ProjectParts.h"

inline namespace tessel {
class TStream;
}  // namespace tessel

namespace tavrin {

class TCustomCodeIProject;
class TProjectProcesses;
struct ICustomProjectContainer;
struct IModelContainer;
struct TModuleRename;

inline constexpr char XmlProjectFilter[] = "Ostreva Project (*.orvoproj)|*.orvoproj";

/// Where a project comes from. Without a document it is a new one.
struct TProjectOrigin {
    /// The project group.
    TBaseProject* OwnerProject = nullptr;
    std::string FileName;
    std::string FileSystem;
    std::string ProjectType;
    Ref<IXMLDocument> Document;
    bool SupportMSBuild = false;
    Ref<IMSProjectFile> MSProjectFile;
};

struct TProjectVersion {
    int Major = 0;
    int Minor = 0;

    static TProjectVersion Parse(std::string_view text);
    auto operator<=>(const TProjectVersion&) const = default;
};

/// Writes an XML declaration, then the document's text, as a project file and its companions are written.
void WriteProjectXml(TStream& stream, std::string_view xml);

/// A project's ".local" companion: the settings of this user that are not the project's own, as one document beside
/// the project file. It is written only when it holds something the file on the disk does not, and a save that
/// could not reach the disk leaves it to be written again. A part of `TBaseProject`, reached through
/// `TBaseProject::LocalFile`; its work is in ProjectModuleLocalFile.cpp.
class TProjectLocalFile {
public:
    explicit TProjectLocalFile(TBaseProject& project) : FProject(project) {}
    TProjectLocalFile(const TProjectLocalFile&) = delete;
    TProjectLocalFile& operator=(const TProjectLocalFile&) = delete;

    /// Beside the project file, and renamed with it.
    std::string Name() const;
    /// Reads it, or starts an empty one where there is none.
    void Read();
    const Ref<IXMLDocument>& Document() const { return FDocument; }
    /// Its name when its next save writes it, or nothing when the file holds what it would write.
    std::string ToSave() const;
    /// Writes it unless the file holds what it would write: with the project's files when they are being saved, and
    /// otherwise alone, aside, unless saves must be on the disk when they return.
    void SaveLocalFile();
    /// The file on the disk no longer holds it, as after a rename: the next save writes it.
    void Forget() { FXmlOnDisk.clear(); }

private:
    TBaseProject& FProject;
    Ref<IXMLDocument> FDocument;
    /// What the file holds, so that it is not written without need.
    std::string FXmlOnDisk;
};

/// A project's file as the project writes and reads it: what the project keeps beside it is put into it first, a
/// failure to write it asks whether to go on without it, and its content can be read from another file. A part of
/// `TBaseProject`, reached through `TBaseProject::ProjectFile`; its work is in ProjectModuleSave.cpp.
class TProjectFile {
public:
    explicit TProjectFile(TBaseProject& project) : FProject(project) {}
    TProjectFile(const TProjectFile&) = delete;
    TProjectFile& operator=(const TProjectFile&) = delete;

    /// Puts into the project file in memory what the project keeps beside it until it is saved (its parts, and the
    /// section that its options and the IDE's plug-ins write into), as a save does before writing it. Nothing reaches
    /// the disk. For a project with an MSBuild file.
    void Store();
    /// Reads the project file's content from another file, such as a copy kept for recovery, with what the project
    /// keeps of it beside it. The project keeps its own file name; its options are the caller's to read again.
    void LoadFrom(std::string_view fileName);
    /// Writes the project file to the disk.
    void Write();
    /// A change of the project file alone, as an upgrade makes: the main source, and what was read of it, stay as
    /// they were, so a large source is not parsed again for it.
    void Modified();
    /// After a failure it aborts, unless the user would go on: then it answers false.
    bool GuardWrite(const std::function<void()>& write);
    /// Lets plug-ins write their sections: of the ".local" file, then of the project file.
    void NotifyProjectStorageSaving();

private:
    TBaseProject& FProject;
};

/// What the project did to its files, as its log of transactions holds it (a file added, deleted or renamed), and
/// the plug-ins told as the log changes. A part of `TBaseProject`; its work is in ProjectModuleFiles.cpp.
class TProjectTransactions {
public:
    explicit TProjectTransactions(TBaseProject& project);
    TProjectTransactions(const TProjectTransactions&) = delete;
    TProjectTransactions& operator=(const TProjectTransactions&) = delete;
    ~TProjectTransactions();

    TTransactionList& List() { return *FList; }
    void Added(const std::string& fileName);
    /// Logs a file that the project let go of and that is still on the disk, and tells of the change.
    void Deleted(const std::string& fileName);
    void Renamed(const std::string& oldName, const std::string& newName);
    /// Tells the plug-ins that the log changed; the ".local" file keeps it.
    void Changed();

private:
    TBaseProject& FProject;
    std::unique_ptr<TTransactionList> FList;
};

/// The files that a project lists, as they meet the rest of the IDE: the open modules that it owns, the news of a
/// change to the list that the personality has made, told to the project's nodes, its listeners, the plug-ins and its
/// log, and the rename of one of its files with the files named like it that it holds under it. A part of
/// `TBaseProject`, reached through `TBaseProject::Members`; its work is in ProjectModuleMembers.cpp.
class TProjectMembers {
public:
    explicit TProjectMembers(TBaseProject& project) : FProject(project) {}
    TProjectMembers(const TProjectMembers&) = delete;
    TProjectMembers& operator=(const TProjectMembers&) = delete;

    /// Makes the project an owner of the module if it lists its file.
    void AttachToModule(TDocModule& module);
    /// Of every open module.
    void AttachToModules();

    /// For the personality, after it has changed the list.
    void NotifyModuleAdded(TCustomFileEntry& entry);
    void NotifyModuleRemoved(const std::string& fileName);
    void NotifyModuleRenamed(const TModuleRename& rename);

    /// Renames a file as if the user had done it in the project manager, and answers whether that happened.
    bool InplaceRename(std::string_view fileName, std::string_view newFileName);
    /// Logs the change of a listed file's name, and renames the file's children that are named like it.
    void Rename(const std::string& fileName, const std::string& newFileName);

private:
    void RenameChild(const std::string& oldName, const std::string& newParent);

    TBaseProject& FProject;
};

/// The version of a project's file, as it is now and as it was when it was read, and the upgrade that brings an older
/// file up to date, with a copy of the old file kept beside it. A part of `TBaseProject`, reached through
/// `TBaseProject::Versions`; its work is in ProjectModuleVersions.cpp.
class TProjectVersions {
public:
    explicit TProjectVersions(TBaseProject& project) : FProject(project) {}
    TProjectVersions(const TProjectVersions&) = delete;
    TProjectVersions& operator=(const TProjectVersions&) = delete;

    TProjectVersion Current() const { return FCurrent; }
    void SetCurrent(TProjectVersion version) { FCurrent = version; }
    /// The version that the file had when it was read.
    TProjectVersion Old() const { return FOld; }
    void SetOld(TProjectVersion version) { FOld = version; }
    /// Reads both from an MSBuild file.
    void ReadProjectVersion();
    /// Makes it the current one, and the MSBuild file's.
    void WriteProjectVersion(TProjectVersion version);
    /// Lets the personality upgrade the project; when it did, the project is changed and, unless the personality
    /// decided against it, the old file is copied first.
    void UpgradeProject(bool backup);

private:
    /// Throws when the copy fails, so that the old file is never written over without one.
    void BackupProject();

    TBaseProject& FProject;
    TProjectVersion FCurrent;
    TProjectVersion FOld;
};

/// A project's renaming: the checks before it (a name that no other project of its group has, and one that the group
/// can tell from its other contents), the plug-ins told before and after it, its nodes and its group following the
/// new name, and the name that the user types over its node. A part of `TBaseProject`, reached through
/// `TBaseProject::Renaming`, which keeps the names of its operations and forwards them; its work is in
/// ProjectModuleRenaming.cpp.
class TProjectRenaming {
public:
    explicit TProjectRenaming(TBaseProject& project) : FProject(project) {}
    TProjectRenaming(const TProjectRenaming&) = delete;
    TProjectRenaming& operator=(const TProjectRenaming&) = delete;

    /// Throws when the new name is taken in the group, or the group cannot take it; else the plug-ins hear that the
    /// project is about to be renamed.
    void BeforeRename(const std::string& newFileName);
    /// Its nodes and its group follow the new name, and the plug-ins hear of it.
    void AfterRename(const std::string& oldFileName);
    /// Gives the project the name that the user typed over its node, and saves it unless it is unnamed.
    void RenameInPlace(std::string_view name);

private:
    TBaseProject& FProject;
};

/// What a project builds and runs: its state (compiled, changed since, debugging and the rest), which the IDE hears of
/// as it changes; its options as the IDE reads them, and the dialog that edits them; what the build keeps of it, made
/// and read on first use; and the debugger's processes that run its target. A part of `TBaseProject`, reached through
/// `TBaseProject::Target`; the project keeps the names `GetProjectState`, `SetProjectState` and `EditProjectOptions`
/// and hands them to it. Its work is in ProjectModuleTarget.cpp.
class TProjectTarget {
public:
    explicit TProjectTarget(TBaseProject& project);
    TProjectTarget(const TProjectTarget&) = delete;
    TProjectTarget& operator=(const TProjectTarget&) = delete;
    ~TProjectTarget();

    TProjectStates GetProjectState() const { return FProjectState; }
    /// Tells the IDE when the state changed.
    void SetProjectState(TProjectStates state);

    bool GetOptionsModified();
    /// Empty without options.
    std::string GetTargetName();
    void EditProjectOptions(std::string_view pageName, std::string_view controlName);
    /// Its nodes, its group and the plug-ins follow the target's new name.
    void ProjectTargetNameChanged();

    /// What the build keeps of the project. Null while nobody keeps one.
    IProjectPart* GetPart();
    /// The debugger's processes that run its target.
    TProjectProcesses& Processes() { return *FProcesses; }

private:
    TBaseProject& FProject;
    std::unique_ptr<TProjectProcesses> FProcesses;
    Ref<IProjectPart> FPart;
    TProjectStates FProjectState;
};

/// How a project closes, and how it ends. A close is refused while its program runs, and saves an unnamed project first;
/// the documents that are its alone are hidden where it lists them, and saved and closed where it does not; then the
/// project is hidden where its group lists it, and saved and closed where not. Its end waits for a build that may be
/// using it; as it ends, the plug-ins hear of it, the documents that are its alone close with it and it enters the
/// reopen list, and until it has ended it counts as closing, so that its log and its nodes no longer follow its
/// files. A part of `TBaseProject`, reached through `TBaseProject::Closing`, which keeps `HideOrClose` and hands it
/// over; its work is in ProjectModuleClosing.cpp.
class TProjectClosing {
public:
    explicit TProjectClosing(TBaseProject& project) : FProject(project) {}
    TProjectClosing(const TProjectClosing&) = delete;
    TProjectClosing& operator=(const TProjectClosing&) = delete;

    /// The work of `TBaseProject::HideOrClose`: aborts when the user cancels a save.
    void HideOrClose();
    /// A build may be using the project: true when it was asked to stop, and frees the project once it has.
    bool FreeingWaits();
    /// Ends the project, then runs `rest`, the document's own end, while the project still counts as closing.
    void End(const std::function<void()>& rest);
    /// From the start of its end to the end of it.
    bool ProjectIsClosing() const { return FProjectIsClosing; }

private:
    /// Closes the documents that are the project's alone, and leaves the others.
    void CloseOwnedModules();

    TBaseProject& FProject;
    bool FProjectIsClosing = false;
};

/// How a project opens, and what of its opening its end undoes. As it opens it asks the open projects whether a
/// group must be made for it, joins its group and the list of open projects, takes its file system, and makes the
/// document of a new project or reads the age of its file; once made, its GUID is read, or given to a file of the
/// older form that has none, it is listed with its group, the plug-ins hear of its document, a new project is told to
/// the storage notifiers and given the imports that its personality requires, and what the build keeps of it is read
/// before anything can rewrite the file. A group made for a project whose opening failed halfway goes with it. A part
/// of `TBaseProject`, which keeps `Initialize`, `AfterConstruction` and `Finalize` and hands their work to it; its work
/// is in ProjectModuleOpening.cpp.
class TProjectOpening {
public:
    /// A project opened without a document is a new one.
    TProjectOpening(TBaseProject& project, bool newlyCreated) : FProject(project), FNewlyCreated(newlyCreated) {}
    TProjectOpening(const TProjectOpening&) = delete;
    TProjectOpening& operator=(const TProjectOpening&) = delete;

    /// Made without a document, until its opening has told the plug-ins.
    bool NewlyCreated() const { return FNewlyCreated; }
    /// Its opening reached its end.
    bool FullyOpened() const { return FFullyOpened; }
    /// The work of `Initialize` up to the project's personality: its group, file system and document.
    void Begin();
    /// The work of `AfterConstruction`: its GUID, nodes, plug-ins and what the build keeps of it.
    void Finish();
    /// The work of `Finalize` around `rest`, the document's own end: it leaves the open projects, and a group made
    /// for it goes too when its opening did not reach its end.
    void End(const std::function<void()>& rest);

private:
    /// The document of a new project: the older form, or an MSBuild file unless one was given.
    void CreateDocument();

    TBaseProject& FProject;
    bool FNewlyCreated;
    /// The open projects made a group for it.
    bool FProjectGroupCreated = false;
    bool FFullyOpened = false;
};

/// What a project tells the group that owns it, which the group fills.
struct IProjectOwner : virtual IInterface {
    /// Appends the project unless it is there, and activates it.
    virtual void AddTarget(TBaseProject& project) = 0;
    /// Throws when the group could not tell the project, under that name, from its other contents.
    virtual void CheckOwnedProjectName(TBaseProject& project, std::string_view fileName) = 0;
    virtual void OwnedProjectClosing(std::string_view sourceName) = 0;
    virtual void RenameOwnedProject(std::string_view oldName, std::string_view targetName,
                                    std::string_view sourceName) = 0;
    virtual void RemoveOwnedProject(std::string_view fileName) = 0;
};

/// The group that owns a project, as the project joins it and leaves it. A part of `TBaseProject`, reached through
/// `TBaseProject::Membership`; its work is in ProjectModule.cpp.
class TProjectMembership {
public:
    TProjectMembership(TBaseProject& project, TBaseProject* owner) : FProject(project), FOwner(owner) {}
    TProjectMembership(const TProjectMembership&) = delete;
    TProjectMembership& operator=(const TProjectMembership&) = delete;

    /// The group, or none.
    TBaseProject* Owner() const { return FOwner.Get(); }
    /// What the project tells its group; none without one.
    Ref<IProjectOwner> Group() const;
    /// Leaves its group for this one, and is listed there.
    void AddToProjectGroup(TBaseProject* group);
    /// Only forgets the group.
    void RemoveFromProjectGroup() { FOwner = nullptr; }

private:
    friend TBaseProject;
    friend TProjectOpening;

    TBaseProject& FProject;
    TWeak<TBaseProject> FOwner;
};

/// A project or the project group as a document: its file, its ".local" companion, and the documents that it owns.
class TBaseProject : public TDocModule {
public:
    Ref<TCustomCodeIProject> GetProjectIntf();
    /// The group that owns it.
    TProjectMembership& Membership() { return FMembership; }
    virtual std::string GetProjectPersonality() { return FProjectPersonality; }
    const std::string& GetProjectType() const { return FProjectType; }
    virtual TGuid GetProjectGUID() { return FProjectGUID; }
    virtual std::string GetProjectGroupSourceName() { return GetFileName(); }
    virtual TEditBuffer* GetMainSource() { return nullptr; }
    virtual bool GetIsDefaultProject() { return false; }
    virtual bool GetIsValid() { return true; }
    virtual bool RequiresProjectGroup() { return true; }
    /// How it opened: whether it is a new one, and whether its opening reached its end.
    const TProjectOpening& Opening() const { return FOpening; }
    virtual TProjectStates GetProjectState() { return FTarget.GetProjectState(); }
    virtual void SetProjectState(TProjectStates state) { FTarget.SetProjectState(state); }
    virtual void SetActive(bool active);

    // Its files

    const Ref<IXMLDocument>& GetProjectDocument() const { return FProjectDocument; }
    const Ref<IMSProjectFile>& GetMSProjectFile() const { return FMSProjectFile; }
    bool GetSupportMSBuild() const { return FSupportMSBuild; }
    /// Its log of what it did to its files.
    TProjectTransactions& Transactions() { return FTransactions; }
    /// Its ".local" companion.
    TProjectLocalFile& LocalFile() { return FLocalFile; }
    /// Its file, as it writes and reads it.
    TProjectFile& ProjectFile() { return FProjectFile; }
    /// Whether it has changes worth asking about.
    virtual bool PromptForSave();
    virtual bool IsProjectModified() { return false; }

    /// Its file's version, and the upgrade.
    TProjectVersions& Versions() { return FVersions; }

    // Options, building and running

    virtual Ref<ICustomProjectOptions> GetOptions() { return {}; }
    /// What it builds and runs: its state, options, build part and processes.
    TProjectTarget& Target() { return FTarget; }
    /// Empty without options.
    std::string GetTargetName() { return FTarget.GetTargetName(); }
    virtual void EditProjectOptions(std::string_view pageName, std::string_view controlName) {
        FTarget.EditProjectOptions(pageName, controlName);
    }
    virtual void EditLocalOptions(std::string_view /*pageName*/) {}
    virtual int GetCompState() { return -1; }
    virtual bool GetCanDebugProject() { return true; }
    virtual bool GetRequiresDebuggingHost() { return false; }

    // The files that it lists

    virtual bool FileInProject(std::string_view fileName) = 0;
    virtual bool ContainsFileEntry(const TCustomFileEntry* entry) = 0;
    virtual TCustomFileEntry* FindFileEntry(std::string_view /*fileName*/) { return nullptr; }
    virtual TFileEntries GetProjectFileEntries() { return {}; }
    virtual TFileEntries GetContents() { return GetProjectFileEntries(); }
    virtual TStrings GetProjectFileList() { return {}; }
    virtual std::string GetModuleFileName(std::string_view name);
    virtual bool IsUniqueName(std::string_view /*name*/) { return true; }
    virtual std::string SearchExcludeExtensions() { return {}; }
    virtual TDocModule* OpenModule(std::string_view fileName, bool show) = 0;

    virtual TCanAddRemove CanAddRemoveModule() { return {}; }
    /// These two ask the user which files.
    virtual void AddProjectModule() = 0;
    virtual void RemoveProjectModule() = 0;
    virtual void AddFiles(const TStrings& /*files*/) {}
    /// The files that the user chose to add: each is opened, and joins the project as what it is (a form with
    /// its form).
    virtual void AddProjectModuleFiles(const TStrings& files) { AddFiles(files); }
    virtual bool AddProjectFile(std::string_view /*fileName*/, std::string_view /*parent*/) { return false; }
    virtual void AddModule(std::string_view /*fileName*/, std::string_view /*moduleName*/,
                           std::string_view /*parent*/) {}
    virtual void RemoveModule(std::string_view /*fileName*/) {}
    virtual void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& /*item*/, bool /*prompt*/) {}
    using TDocModule::RenameModule;
    /// Logs the change, and renames the file's children that are named like it.
    virtual void RenameModule(const std::string& fileName, const std::string& newFileName,
                              const std::string& newModuleName);
    /// The files that it lists, as they meet the rest of the IDE.
    TProjectMembers& Members() { return FMembers; }
    void AttachToModule(TDocModule& module) override { FMembers.AttachToModule(module); }

    // The project manager and the group

    /// Makes its node. Nothing leaves that to the registered functions.
    virtual Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>& model) = 0;
    /// Its nodes, each told of the project's changes for as long as it lives.
    TProjectManagerNodes& Nodes() { return FNodes; }
    virtual void AddProjectContainer(Ref<IInterface> container) { FNodes.Add(container); }
    virtual void AddToViewers();
    virtual void DisplayProject() { Show(); }
    /// Aborts when the user cancels a save.
    virtual void HideOrClose() { FClosing.HideOrClose(); }
    /// How it closes and ends.
    TProjectClosing& Closing() { return FClosing; }
    /// Its renaming: the checks before it, and the name that the user types over its node.
    TProjectRenaming& Renaming() { return FRenaming; }

    // TDocModule
    std::string GetFileName() override { return FProjectFileName; }
    std::string GetCompileUnitName() override { return GetFileName(); }
    bool GetIsProject() override { return true; }
    bool ModuleIs(std::string_view fileName) override;
    TStrings GetSearchFiles() override;
    TVirtualFileSystem* GetFileSystem() override;
    void Modified() override;
    void SaveFile() override;
    std::string GetSaveFilter() override;
    std::string GetSaveFileDirectory() override;
    bool CheckFileDate() override;
    void ReloadFile() override;
    void Rename(const std::string& newFileName) override;
    void ShowEditor(bool activate) override;
    bool HasEditView() override;
    void Hide() override;

protected:
    explicit TBaseProject(TProjectOrigin origin);
    ~TBaseProject() override;

    /// Joins the group, makes the document of a new project, and reads the ".local" file.
    void Initialize() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Finalize() override;
    bool FreeingWaits() override { return FClosing.FreeingWaits(); }
    Ref<TCodeIDocModule> CreateModuleIntf() override;
    void NotifyFileOpened() override {}
    bool OverrideExtension() override { return true; }
    void BeforeRename(const std::string& newFileName) override;
    void AfterRename(const std::string& oldFileName, const std::string& newFileName) override;
    void RenameFiles(const std::string& oldFileName, const std::string& newFileName) override;

    virtual std::string GetDefaultProjectPersonality() { return {}; }
    virtual std::string GetDefaultProjectPersonalityVersion() { return "1.0"; }
    /// Answers whether it changed the project. It may decide against the backup.
    virtual bool DoUpgradeProject(bool& /*backup*/) { return false; }
    std::string FProjectFileName;
    std::string FProjectPersonality;
    TGuid FProjectGUID;
    Ref<IXMLDocument> FProjectDocument;
    Ref<IMSProjectFile> FMSProjectFile;
    bool FSupportMSBuild;
    /// Of the content in memory and of the file; they differ while there is something to save.
    TTimeStamp FFileAge = NoTime;
    TTimeStamp FDiskAge = NoTime;
    /// What else the file system told of the file when FDiskAge was taken, so that a file that another program
    /// rewrote within the time's tick, or with its time kept or put back, is seen to have changed.
    std::optional<TFileSignature> FDiskFile;
    /// Takes FDiskAge, and what else the file system tells of the file, from the file as it is now.
    void NoteDiskAge();

private:
    friend TProjectLocalFile;
    friend TProjectFile;
    friend TProjectTransactions;
    friend TProjectVersions;
    friend TProjectMembers;
    friend TProjectTarget;
    friend TProjectClosing;
    friend TProjectOpening;

    TProjectMembership FMembership;
    std::string FProjectType;
    std::string FFileSystemId;
    TProjectLocalFile FLocalFile{*this};
    TProjectFile FProjectFile{*this};
    std::unique_ptr<TVirtualFileSystem> FFileSystem;
    TProjectTransactions FTransactions{*this};
    TProjectVersions FVersions{*this};
    TProjectMembers FMembers{*this};
    TProjectRenaming FRenaming{*this};
    TProjectTarget FTarget{*this};
    TProjectManagerNodes FNodes;
    TProjectOpening FOpening;
    TProjectClosing FClosing{*this};
};

/// The base of the personalities' projects.
class TCustomProject : public TBaseProject {
public:
    /// Saves the project's changed files first.
    bool Save(bool changeName, bool forceSave) override;

protected:
    using TBaseProject::TBaseProject;

private:
    bool SaveMembers();
    bool SaveProjectFile(bool changeName);
};

/// Of a project's interface object, what the project builds and how it runs: its options, builder, configuration and
/// platform, its target's name, whether it can be debugged and the processes started from it.
class TCodeIProjectTarget : public virtual IOTAProject,
                            public virtual ICustomProject,
                            public virtual ICustomProjectGroupProject,
                            public virtual IDebugProject {
public:
    // IOTAProject
    Ref<IOTAProjectOptions> GetProjectOptions() override;
    Ref<IOTAProjectBuilder> GetProjectBuilder() override;
    std::string GetCurrentConfiguration() override;
    std::string GetCurrentPlatform() override;
    TStrings SupportedPlatforms() override;

    // ICustomProject
    Ref<ICustomProjectOptions> GetOptions() override;
    TTextMap<std::string> GetProjectProperties() override;
    int GetCompState() override;
    void SetCompState(int) override {}
    bool GetCanDebugProject() override;
    bool GetRequiresDebuggingHost() override;
    void ProjectTargetNameChanged() override;

    // ICustomProjectGroupProject
    std::string GetTargetName() override;
    void EditProjectOptions(std::string_view pageName, std::string_view controlName) override;
    void EditLocalOptions(std::string_view pageName) override;

    // IDebugProject
    bool IsProcessProject(int processId) override;
    void AddProcessId(int processId) override;

protected:
    virtual TBaseProject* Project() const = 0;
};

/// Of a project's interface object, the files that the project lists: finding them, adding, removing and renaming
/// them, those that belong under version control, and the list that a search in the project's files goes through.
class TCodeIProjectFiles : public virtual IOTAProject,
                           public virtual ICustomProject,
                           public virtual ICustomProjectGroupProject,
                           public virtual IProjectFileSearch,
                           public virtual IProjectInplaceRename {
public:
    // IOTAProject
    int GetModuleCount() override { return 0; }
    Ref<IOTAModuleInfo> GetModule(int) override { return {}; }
    Ref<IOTAModuleInfo> FindModuleInfo(std::string_view fileName) override;
    void AddFileWithParent(std::string_view fileName, bool isUnitOrForm, std::string_view parent) override;
    void RemoveFile(std::string_view fileName) override { RemoveModule(fileName); }
    bool Rename(std::string_view fileName, std::string_view newFileName) override;
    TStrings GetCompleteFileList() override;
    TStrings GetAssociatedFiles(std::string_view fileName) override;

    // ICustomProject
    bool FileInProject(std::string_view fileName) override;
    TCustomFileEntry* FindFileEntry(std::string_view fileName) override;
    TFileEntries GetProjectFileEntries() override;
    TStrings GetProjectFileList() override;
    std::string GetModuleFileName(std::string_view name) override;
    bool IsFileEntryVisible(const TCustomFileEntry&) override { return false; }
    bool IsModuleOwned(const Ref<IBaseModule>&) override { return false; }
    bool IsUniqueName(std::string_view name) override;
    TCanAddRemove CanAddRemoveModule() override;
    TDocModule* OpenModule(std::string_view fileName, bool show) override;
    void RemoveModule(std::string_view fileName) override;
    void RenameModule(std::string_view fileName, std::string_view newFileName, std::string_view newModuleName) override;
    void AttachToModules() override;

    // ICustomProjectGroupProject
    bool NodeIsOverridden(std::string_view) override { return false; }
    std::string SearchExcludeExtensions() override;
    bool SaveFileName(std::string_view fileName, bool changeName) override;
    void AddFilesToProject(const TStrings& files) override;
    bool AddProjectFile(std::string_view fileName, std::string_view parent) override;
    bool CanRemoveModule(std::string_view fileName) override;
    void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) override;
    std::string GetFolderPath() override { return FFolderPath; }
    void SetFolderPath(std::string_view path) override { FFolderPath = path; }

    // IProjectFileSearch
    TStrings GetProjectSearchList() override;
    std::string GetDefaultSearchMask() override { return "*.*"; }

    // IProjectInplaceRename
    bool InplaceRename(std::string_view fileName, std::string_view newFileName) override;

protected:
    virtual TBaseProject* Project() const = 0;

private:
    std::string FFolderPath;
};

/// Of a project's interface object, the project's log of what it did to its files: added, deleted and renamed. Both
/// parts answer through the interfaces that they share with the object, and reach the project through `Project()`,
/// which is null once the project is gone; their work is in ProjectModuleIntfParts.cpp.
class TCodeIProjectTransactions : public virtual IOTAProject, public virtual IProjectTransactionList {
public:
    // IOTAProject
    void BeginFileTransactionUpdate() override;
    void EndFileTransactionUpdate(bool commit) override;
    std::vector<Ref<IOTATransactionItem>> GetAddedDeletedFiles() override;
    std::optional<TOTAFileTransaction> GetFileTransaction(std::string_view fileName) override;
    std::vector<Ref<IOTATransactionItem>> GetFileTransactionList(std::string_view fileName) override;

    // IProjectTransactionList
    TTransactionList& GetTransactionList() override;

protected:
    virtual TBaseProject* Project() const = 0;
};

/// The interface object of a project. It also answers for the project's build events. It is defined in
/// ProjectModuleIntf.cpp; what the project builds and how it runs (`TCodeIProjectTarget`), the files that it lists
/// (`TCodeIProjectFiles`) and its log of what it did to them (`TCodeIProjectTransactions`) are parts of their own.
class TCustomCodeIProject : public TCodeIDocModule,
                            public TCodeIProjectTarget,
                            public TCodeIProjectFiles,
                            public TCodeIProjectTransactions,
                            public virtual IOTAProject,
                            public virtual ICustomProject,
                            public virtual ICustomProjectGroupProject,
                            public virtual IModule,
                            public virtual IProjectDocument {
public:
    explicit TCustomCodeIProject(TBaseProject* project);

    /// Null once the project is gone.
    TBaseProject* Project() const override;
    bool QueryDelegates(TInterfaceQuery& query) override;

    using TCodeIDocModule::AddToProject;
    using TCodeIDocModule::GetFileName;
    using TCodeIDocModule::GetModuleName;
    void Show() override { TCodeIDocModule::Show(); }

    // IOTAProject
    TGuid GetProjectGUID() override;
    std::string GetPersonality() override;
    std::string GetProjectType() override;

    // ICustomProject
    std::string GetProjectSourceName() override { return GetProjectFileName(); }
    std::string GetProjectDirectory() override;
    bool GetIsValid() override;
    bool GetIsUnnamed() override;
    bool GetIsDefaultProject() override { return false; }
    TProjectStates GetProjectState() override;
    void SetProjectState(TProjectStates state) override;
    bool GetSupportMSBuild() override;
    Ref<IMSProjectFile> GetMSProjectFile() override;
    Ref<IXMLNode> GetProjectNode() override;
    void AddProjectContainer(Ref<IInterface> container) override;
    void DisplayProject() override;
    void Modified() override { MarkModified(); }
    bool PromptForSave() override;
    void HideOrClose() override;
    bool CloseProject() override;

    // ICustomProjectGroupProject
    std::string GetProjectFileName() override { return TCodeIDocModule::GetFileName(); }
    std::string GetProjectGroupSourceName() override;
    void AddToProjectGroup(TBaseProject* group) override;
    void SetActive(bool active) override;
    bool SaveProject(bool changeName) override { return Save(changeName, true); }
    TCustomFileEntry* GetFileEntry(int) override { return nullptr; }
    std::string GetFileName(int) override { return {}; }
    std::string GetModuleName(int) override { return {}; }
    void AddToProject() override;
    void RemoveFromProject() override;

    Ref<ISource> GetSource() override;
    Ref<IXMLDocument> GetProjectDocument() override;
    Ref<IXMLDocument> GetLocalProjectDocument() override;

    // For the project
    void NotifyModuleAdded(std::string_view fileName);
    void NotifyModuleRemoved(std::string_view fileName);
    void NotifyModuleRenamed(std::string_view oldFileName, std::string_view newFileName);
};

/// Every project and group, oldest first.
const std::vector<TBaseProject*>& ProjectList();

/// Runs `rename`, which saves the project under a name still to be asked for, once a build has stopped and, while the
/// project is being debugged, once the programs have ended, asking the user about either: the window goes on
/// meanwhile, and a later call meanwhile takes the place of the earlier.
void RenameProjectThen(TBaseProject& project, std::function<void()> rename);

/// Opens a file on behalf of a project, by default the active one.
TDocModule* OpenProjectFile(std::string_view fileName, bool show, TDocModule* owner = nullptr);

/// Offers IProjectEvents.
void InitProjectModule();
void DoneProjectModule();

}  // namespace tavrin
