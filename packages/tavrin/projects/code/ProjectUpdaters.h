#pragma once

#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"

/// How the IDE reads and changes the main source of a project.
namespace tavrin {

struct IProjectUpdater : virtual IModuleUpdater {
    /// False when the file is in the project already.
    virtual bool AddModule(const TNewProjectModule& module) = 0;
    /// These three are false when the project has no such file.
    virtual bool RemoveModule(std::string_view fileName) = 0;
    virtual bool RenameModule(std::string_view oldFileName, std::string_view newFileName,
                              std::string_view newModuleName) = 0;
    virtual bool RenameForm(std::string_view fileName, std::string_view newFormName) = 0;
    /// These two answer what the caller is to hold until the change is made; mostly nothing.
    virtual Ref<TObject> PrepareRemoveModule(std::string_view fileName) = 0;
    virtual Ref<TObject> PrepareRenameModule(std::string_view oldFileName, std::string_view newFileName,
                                             std::string_view newModuleName) = 0;
    virtual TCanAddRemove CanAddRemoveModule() = 0;
    /// These two let the user choose the files.
    virtual void AddProjectModule() = 0;
    virtual void RemoveProjectModule() = 0;
    /// Also closes the file's document.
    virtual void RemoveFileName(std::string_view fileName, bool ask) = 0;
    virtual void UsesEntryChanged() = 0;
    /// The source is written once, by the last EndUpdate.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    virtual TCustomFileEntry* FindFileEntry(std::string_view fileName) = 0;
    virtual TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) = 0;
    /// The entries themselves.
    virtual TFileEntries GetUsesTList() = 0;
    int GetUsesCount() { return static_cast<int>(GetUsesTList().size()); }
    TCustomFileEntry& GetUsesEntries(int index) { return *GetUsesTList().at(index); }
    /// Copies of the visible ones.
    virtual std::vector<Ref<TCustomFileEntry>> GetUsesList() = 0;
    virtual bool IsUsesEntryVisible(const TCustomFileEntry& entry) = 0;
    virtual std::vector<Ref<TUsesEntry>> GetFormList() = 0;
    virtual TStrings GetUnitList(TUsesFormTypes formTypes) = 0;
    virtual bool IsUniqueName(std::string_view name) = 0;

    virtual TAppInfo GetAppInfo() = 0;
    virtual void SetAppInfo(const TAppInfo& info) = 0;
    virtual void SetAppFileExt(std::string_view extension) = 0;
    virtual TStrings GetCreateFormList() = 0;
    virtual void SetCreateFormList(const TStrings& formNames) = 0;
    virtual void RemoveFromCreateList(std::string_view formName) = 0;
    virtual std::string GetMainFormName() = 0;
    virtual void SetMainFormName(std::string_view formName) = 0;

    virtual TModuleTarget GetModuleTarget() = 0;
    virtual bool IsValid() = 0;
    virtual bool HasResourceRef() = 0;
    /// Writes the options that the source states as directives.
    virtual void ReflectCompilerOptions() = 0;
    virtual void SetRequiresPackages(const TStrings& packageNames) = 0;
    /// What a make file runs to build the project.
    virtual std::string GetWorkspaceCommands(std::string_view name) = 0;
    virtual std::string GetWorkspaceSourceName() = 0;
};

struct ITypeLibraryProjectUpdater : virtual IProjectUpdater {
    virtual void AddTypeLibrary(std::string_view fileName) = 0;
    virtual bool HasTypeLibrary() = 0;
    virtual bool IsLibrary() = 0;
    virtual bool IsActiveLibrary() = 0;
};

struct ICorbaProjectUpdater : virtual IProjectUpdater {
    virtual bool IsTypeLibraryCorba() = 0;
    virtual void MarkTypeLibraryAsCorba() = 0;
};

struct IProjectUpdaterAdd : virtual IInterface {
    virtual void AddUnits(const TStrings& fileNames) = 0;
};

struct IRemoveUnitName : virtual IInterface {
    virtual void RemoveUnitName(std::string_view unitName, bool ask) = 0;
};

struct IProjectVcsServices : virtual IInterface {
    /// The project's files that belong under version control.
    virtual TStrings GetVcsList() = 0;
    int GetVcsCount() { return static_cast<int>(GetVcsList().size()); }
};

}  // namespace tavrin
