#pragma once

#include <optional>
#include <vector>

#include "plugin-api/Modules.h"

/// Projects and project groups, as plug-ins see them.
inline namespace dravel {

struct IOTAProjectBuilder;
struct IOTAProjectOptions;
struct IOTATransactionItem;

enum class TOTAModuleType {
    Form,
    DataModule,
    ProjUnit,
    Unit,
    Rc,
    Asm,
    Def,
    Obj,
    Res,
    Lib,
    TypeLib,
    PackageImport,
    FormResource,
    Custom,
    IDL
};

/// A file that a project lists, whether it is open or not.
struct IOTAModuleInfo : virtual IInterface {
    virtual TOTAModuleType GetModuleType() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetFileName() = 0;
    virtual std::string GetFormName() = 0;
    virtual std::string GetDesignClass() = 0;
    virtual TStrings GetCoClasses() = 0;
    virtual TStrings GetAdditionalFiles() = 0;
    virtual Ref<IOTAModule> OpenModule() = 0;
};

/// The names under which a file was first known and is known now. An added file lacks the first, a deleted the second.
struct TOTAFileTransaction {
    std::string InitialName;
    std::string CurrentName;
    bool operator==(const TOTAFileTransaction&) const = default;
};

struct IOTAProject : virtual IOTAModule {
    virtual TGuid GetProjectGUID() = 0;
    virtual std::string GetPersonality() = 0;
    virtual std::string GetProjectType() = 0;
    virtual Ref<IOTAProjectOptions> GetProjectOptions() = 0;
    virtual Ref<IOTAProjectBuilder> GetProjectBuilder() = 0;
    virtual std::string GetCurrentConfiguration() = 0;
    virtual std::string GetCurrentPlatform() = 0;
    virtual TStrings SupportedPlatforms() = 0;

    virtual int GetModuleCount() = 0;
    virtual Ref<IOTAModuleInfo> GetModule(int index) = 0;
    virtual Ref<IOTAModuleInfo> FindModuleInfo(std::string_view fileName) = 0;
    void AddFile(std::string_view fileName, bool isUnitOrForm) { AddFileWithParent(fileName, isUnitOrForm, {}); }
    virtual void AddFileWithParent(std::string_view fileName, bool isUnitOrForm, std::string_view parent) = 0;
    virtual void RemoveFile(std::string_view fileName) = 0;
    /// Renames one of the project's files, and answers whether that happened.
    virtual bool Rename(std::string_view fileName, std::string_view newFileName) = 0;

    /// The files that belong under version control: all of them, and those that go with one.
    virtual TStrings GetCompleteFileList() = 0;
    virtual TStrings GetAssociatedFiles(std::string_view fileName) = 0;

    /// The log of added, deleted and renamed files. Committing drops what was asked for since the update began.
    virtual void BeginFileTransactionUpdate() = 0;
    virtual void EndFileTransactionUpdate(bool commit) = 0;
    virtual std::vector<Ref<IOTATransactionItem>> GetAddedDeletedFiles() = 0;
    virtual std::optional<TOTAFileTransaction> GetFileTransaction(std::string_view fileName) = 0;
    virtual std::vector<Ref<IOTATransactionItem>> GetFileTransactionList(std::string_view fileName) = 0;
};

struct IOTAProjectGroup : virtual IOTAModule {
    /// These two ask the user which.
    virtual void AddNewProject() = 0;
    virtual void AddExistingProject() = 0;
    virtual void RemoveProject(Ref<IOTAProject> project) = 0;

    virtual Ref<IOTAProject> GetActiveProject() = 0;
    virtual void SetActiveProject(Ref<IOTAProject> project) = 0;
    /// In build order.
    virtual int GetProjectCount() = 0;
    virtual Ref<IOTAProject> GetProject(int index) = 0;
};

using TOTAProjects = std::vector<Ref<IOTAProject>>;

/// Which projects of a group are built before which.
struct IOTAProjectGroupProjectDependencies : virtual IInterface {
    virtual TOTAProjects GetProjectDependencies(Ref<IOTAProject> project) = 0;
    /// Those that it could depend on.
    virtual TOTAProjects GetValidProjectDependencies(Ref<IOTAProject> project) = 0;
    virtual void SetProjectDependencies(Ref<IOTAProject> project, const TOTAProjects& dependencies) = 0;
};

}  // namespace dravel
