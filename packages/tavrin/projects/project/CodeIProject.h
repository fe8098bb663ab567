/*
 * Presents one project to plug-ins and to the IDE through many interfaces at once, on top of the
 * interface object that document modules have. The object can outlive its project, which it
 * reaches through a pointer that turns null when the project goes. Questions by index about
 * modules and file entries get empty answers here, which a subclass that has such lists must
 * replace. Where interfaces ask the same thing under different names, one method forwards to
 * another, so that the answers agree.
 */
#pragma once

#include "plugin-api/Projects.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

/// The interface object of a project. It also answers for the project's build events.
class TCustomCodeIProject : public TCodeIDocModule,
                            public virtual IOTAProject,
                            public virtual ICustomProject,
                            public virtual ICustomProjectGroupProject,
                            public virtual IModule,
                            public virtual IDebugProject,
                            public virtual IProjectDocument,
                            public virtual IProjectFileSearch,
                            public virtual IProjectInplaceRename,
                            public virtual IProjectTransactionList {
public:
    // The object does not keep the project alive. Code that goes through Project() has to allow
    // for null, since a plug-in may still hold this object after the project has closed.
    explicit TCustomCodeIProject(TBaseProject* project);

    /// Null once the project is gone.
    TBaseProject* Project() const;
    bool QueryDelegates(TInterfaceQuery& query) override;

    using TCodeIDocModule::AddToProject;
    using TCodeIDocModule::GetFileName;
    using TCodeIDocModule::GetModuleName;
    // Overrides Show for all the bases that declare it, and settles on what the document module
    // does.
    void Show() override { TCodeIDocModule::Show(); }

    // IOTAProject
    TGuid GetProjectGUID() override;
    std::string GetPersonality() override;
    std::string GetProjectType() override;
    Ref<IOTAProjectOptions> GetProjectOptions() override;
    Ref<IOTAProjectBuilder> GetProjectBuilder() override;
    std::string GetCurrentConfiguration() override;
    std::string GetCurrentPlatform() override;
    TStrings SupportedPlatforms() override;
    // The count and GetModule belong together: with a count of 0 no index is valid, so an empty
    // answer is right for each. A subclass that reports modules must override both.
    int GetModuleCount() override { return 0; }
    Ref<IOTAModuleInfo> GetModule(int) override { return {}; }
    Ref<IOTAModuleInfo> FindModuleInfo(std::string_view fileName) override;
    void AddFileWithParent(std::string_view fileName, bool isUnitOrForm, std::string_view parent) override;
    // Goes through the virtual RemoveModule, so a subclass that overrides that method changes both
    // ways of removing a file.
    void RemoveFile(std::string_view fileName) override { RemoveModule(fileName); }
    bool Rename(std::string_view fileName, std::string_view newFileName) override;
    TStrings GetCompleteFileList() override;
    TStrings GetAssociatedFiles(std::string_view fileName) override;
    void BeginFileTransactionUpdate() override;
    void EndFileTransactionUpdate(bool commit) override;
    std::vector<Ref<IOTATransactionItem>> GetAddedDeletedFiles() override;
    // The answer is optional, so a caller must check that there is a transaction before reading
    // it.
    std::optional<TOTAFileTransaction> GetFileTransaction(std::string_view fileName) override;
    std::vector<Ref<IOTATransactionItem>> GetFileTransactionList(std::string_view fileName) override;

    // ICustomProject
    std::string GetProjectSourceName() override { return GetProjectFileName(); }
    std::string GetProjectDirectory() override;
    bool GetIsValid() override;
    bool GetIsUnnamed() override;
    bool GetIsDefaultProject() override { return false; }
    TProjectStates GetProjectState() override;
    void SetProjectState(TProjectStates state) override;
    Ref<ICustomProjectOptions> GetOptions() override;
    TTextMap<std::string> GetProjectProperties() override;
    bool GetSupportMSBuild() override;
    Ref<IMSProjectFile> GetMSProjectFile() override;
    Ref<IXMLNode> GetProjectNode() override;
    int GetCompState() override;
    // The value is dropped: what GetCompState answers cannot be set through this interface.
    void SetCompState(int) override {}
    bool GetCanDebugProject() override;
    bool GetRequiresDebuggingHost() override;
    void ProjectTargetNameChanged() override;
    bool FileInProject(std::string_view fileName) override;
    // The entry comes as a plain pointer, not as a Ref. Holding it does not keep it alive, so look
    // it up again after files have been added or removed.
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
    void AddProjectContainer(Ref<IInterface> container) override;
    void DisplayProject() override;
    void Modified() override { MarkModified(); }
    bool PromptForSave() override;
    void HideOrClose() override;
    bool CloseProject() override;

    // ICustomProjectGroupProject
    std::string GetProjectFileName() override { return TCodeIDocModule::GetFileName(); }
    std::string GetProjectGroupSourceName() override;
    std::string GetTargetName() override;
    void AddToProjectGroup(TBaseProject* group) override;
    void SetActive(bool active) override;
    // Leaves the caller just the choice of a new name; the second argument of Save is fixed.
    bool SaveProject(bool changeName) override { return Save(changeName, true); }
    void EditProjectOptions(std::string_view pageName, std::string_view controlName) override;
    void EditLocalOptions(std::string_view pageName) override;
    TCustomFileEntry* GetFileEntry(int) override { return nullptr; }
    // The overloads with an index hide the base class's methods of the same name. The using
    // declarations at the top of the class bring those back, and without them a plain
    // GetFileName() or GetModuleName() on this class would not compile.
    std::string GetFileName(int) override { return {}; }
    std::string GetModuleName(int) override { return {}; }
    bool NodeIsOverridden(std::string_view) override { return false; }
    std::string SearchExcludeExtensions() override;
    bool SaveFileName(std::string_view fileName, bool changeName) override;
    void AddToProject() override;
    void RemoveFromProject() override;
    void AddFilesToProject(const TStrings& files) override;
    bool AddProjectFile(std::string_view fileName, std::string_view parent) override;
    bool CanRemoveModule(std::string_view fileName) override;
    void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) override;
    std::string GetFolderPath() override { return FFolderPath; }
    // Stores the text and nothing more: the project is not marked as modified by it. Until the
    // first call the path is empty.
    void SetFolderPath(std::string_view path) override { FFolderPath = path; }

    Ref<ISource> GetSource() override;
    bool IsProcessProject(int processId) override;
    void AddProcessId(int processId) override;
    Ref<IXMLDocument> GetProjectDocument() override;
    Ref<IXMLDocument> GetLocalProjectDocument() override;
    TStrings GetProjectSearchList() override;
    std::string GetDefaultSearchMask() override { return "*.*"; }
    bool InplaceRename(std::string_view fileName, std::string_view newFileName) override;
    // The storage handler for the "Transactions" section clears and refills this list when a
    // project loads, and reads it when the project is saved. It has to be a reference to the list
    // that the project really uses, as changes to a copy would be lost. There is no null answer,
    // so an implementation needs a list to give even when the project is gone.
    TTransactionList& GetTransactionList() override;

    // For the project
    void NotifyModuleAdded(std::string_view fileName);
    void NotifyModuleRemoved(std::string_view fileName);
    void NotifyModuleRenamed(std::string_view oldFileName, std::string_view newFileName);

private:
    std::string FFolderPath;
};

}  // namespace tavrin
