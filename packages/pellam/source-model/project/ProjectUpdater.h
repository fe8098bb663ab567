#pragma once

#include <functional>

#include "pellam/source-model/project/PackageProject.h"
#include "pellam/source-model/project/ProjectCodeManager.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

/// Edits the main source of a program or library. Callers change the list of files through it, and it writes what
/// follows from the list. A change that cannot be written throws, and leaves the list as the source has it.
/// Each change is followed by a parse, which makes new entries: hold no entry across one.
class TPascalProjectUpdater : public TPascalCodeUpdater,
                              public virtual ITypeLibraryProjectUpdater,
                              public virtual ICorbaProjectUpdater,
                              public IProjectUpdaterAdd,
                              public IProjectVcsServices {
public:
    explicit TPascalProjectUpdater(Ref<TPascalProjectCodeManager> manager)
        : TPascalCodeUpdater(manager), FProjectMgr(manager) {}

    TPascalProjectCodeManager& ProjectManager() const { return *FProjectMgr; }
    void Modified() override;
    /// Marks the project modified for a change that this updater has written into the source and parsed anew
    /// already: `mark` changes no text, so the parse stands and the list is not written again.
    void MarkWritten(const std::function<void()>& mark);
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override;
    void UsesEntryChanged() override { Update(); }

    // The files

    bool AddModule(const TNewProjectModule& module) override;
    bool RemoveModule(std::string_view fileName) override;
    bool RenameModule(std::string_view oldFileName, std::string_view newFileName,
                      std::string_view newModuleName) override;
    bool RenameForm(std::string_view fileName, std::string_view newFormName) override;
    /// Names the unit first in the uses clause, unless the clause names it already.
    void UseFirst(std::string_view unitName);
    Ref<TObject> PrepareRemoveModule(std::string_view) override { return {}; }
    Ref<TObject> PrepareRenameModule(std::string_view, std::string_view, std::string_view) override { return {}; }
    void SetRequiresPackages(const TStrings&) override {}

    TCustomFileEntry* FindFileEntry(std::string_view fileName) override { return FProjectMgr->FindFileEntry(fileName); }
    TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) override {
        return FProjectMgr->FindUsesEntry(name, nameType);
    }
    TFileEntries GetUsesTList() override { return List().Entries(); }
    std::vector<Ref<TCustomFileEntry>> GetUsesList() override;
    std::vector<Ref<TUsesEntry>> GetFormList() override;
    TStrings GetUnitList(TUsesFormTypes formTypes) override;
    TStrings GetVcsList() override;
    bool IsUsesEntryVisible(const TCustomFileEntry& entry) override { return !entry.FileName().empty(); }
    bool IsUniqueName(std::string_view name) override { return FProjectMgr->IsUniqueName(name); }

    // The same, with their documents and dialogs

    TCanAddRemove CanAddRemoveModule() override;
    void AddUnits(const TStrings& fileNames) override;
    void AddProjectModule() override;
    void RemoveProjectModule() override;
    void RemoveFileName(std::string_view fileName, bool ask) override;

    // The header and the main block

    void SetModuleName(std::string_view name) override;
    TModuleTarget GetModuleTarget() override;
    bool IsValid() override { return FProjectMgr->SourceIsValid(); }
    bool HasResourceRef() override { return IsValid() && !FProjectMgr->Layout().Res.Empty(); }
    void ReflectCompilerOptions() override;
    std::string GetWorkspaceCommands(std::string_view) override { return "$(ORMIC)\r\n"; }
    std::string GetWorkspaceSourceName() override { return FSource->GetFileName(); }

    TAppInfo GetAppInfo() override;
    void SetAppInfo(const TAppInfo& info) override;
    void SetAppFileExt(std::string_view extension) override;
    TStrings GetCreateFormList() override;
    void SetCreateFormList(const TStrings& formNames) override;
    void RemoveFromCreateList(std::string_view formName) override;
    std::string GetMainFormName() override;
    void SetMainFormName(std::string_view formName) override;

    void AddTypeLibrary(std::string_view fileName) override;
    void RemoveTypeLibraryRef();
    bool HasTypeLibrary() override { return IsValid() && !FProjectMgr->Layout().TypeLibrary.Empty(); }
    bool IsLibrary() override { return IsValid() && FProjectMgr->ModuleTarget() == TModuleTarget::Library; }
    bool IsActiveLibrary() override { return IsLibrary() && FProjectMgr->UsesUnit("COMSERV"); }
    bool IsTypeLibraryCorba() override { return IsValid() && FProjectMgr->Layout().IsTLBCorba; }
    void MarkTypeLibraryAsCorba() override;

protected:
    /// Writes the source from the list of files, unless an update is open.
    void Update();
    /// Queues the clauses and directives. Throws when it cannot.
    virtual void QueueFileList();
    /// `anew`: see TUnitClause::Rewrite.
    void QueueClause(const TUnitClause& clause, std::string_view keyword,
                     const std::function<bool(const TCustomFileEntry&)>& belongs, bool anew = false);
    /// Saves and closes the file's document, if it has one and no other open project has the file. False when that
    /// was refused.
    bool CloseDocument(std::string_view fileName) const;
    bool ListedByAnotherProject(std::string_view fileName) const;

    TUsesList& List() const { return FProjectMgr->GetUsesList(); }
    /// Parses if need be.
    const TProjectLayout& Layout();

    const Ref<TPascalProjectCodeManager> FProjectMgr;

private:
    void ValidateName(std::string_view name);
    Ref<TCustomFileEntry> NewEntry(const TNewProjectModule& module) const;
    void RemoveWithDependents(TCustomFileEntry& entry);
    /// An edit of the source that keeps the files which only the list knows of.
    void EditSource(const std::function<void()>& queueEdits);
    void KeepProjectList();
    /// The forms that the next Update writes.
    std::vector<TCreatedForm>& CreatedForms();
    void QueueCreateForms();
    void QueueAssignment(std::string_view property, const TAppAssignment& assignment, std::string_view value);
    int PlaceAfterUses();

    int FUpdateCount = 0;
    /// Within MarkWritten.
    bool FMarkingWritten = false;
    std::optional<std::vector<TCreatedForm>> FPendingForms;
};

/// The updater of a package's source, whose directives mirror the project's options. Through its package state it
/// also adds to the package, takes part in the package's builds and installs it.
class TPascalPackageCodeUpdater : public TPascalProjectUpdater,
                                  public IRemoveUnitName,
                                  public IProjectInstaller,
                                  public IPascalPackageProject,
                                  public IPackageProjectAdd {
public:
    using TPascalProjectUpdater::TPascalProjectUpdater;

    bool AddModule(const TNewProjectModule& module) override;
    void AddUnits(const TStrings&) override {}
    void RemoveUnitName(std::string_view unitName, bool ask) override;
    void SetRequiresPackages(const TStrings& packageNames) override;
    bool IsUsesEntryVisible(const TCustomFileEntry& entry) override;
    void ReflectCompilerOptions() override;

    bool IsOldPackage() override;
    void UpgradePackage(std::string_view searchPath) override;

    /// Takes the state that the package editor keeps of this package.
    void SetPackageState(Ref<IPackageState> state);
    Ref<IPackageState> GetPackageState() override { return FPackageState; }
    void AddContains() override { State().AddContainsItem(); }
    void AddRequires() override { State().AddRequiresItem(); }
    void AddComponent() override { State().AddComponentItem(); }
    void AddContainsList(const TStrings& fileNames) override {
        State().AddContainsList(fileNames, TAddContainsMode::AddUnits);
    }
    void AddRequiresList(const TStrings& fileNames) override { State().AddRequiresList(fileNames); }

    /// Builds the package when it can be built, then installs its library in the IDE and tells the user.
    void InstallPackage(std::function<void()> then = {}) override;
    void PromptCompleteComponentInstall() override;

    // The package's own part of a build, for the builder of the package project, around its own steps

    /// Asks whether the package's files are to be saved first, and notes whether the package is installed and what
    /// it has put on the palette. False stops the build.
    bool BeforePackageBuild();
    /// After a build of a package that was installed: shows what the build changed on the palette.
    void AfterPackageBuild(const TBuildControl& control, bool success);

protected:
    void QueueFileList() override;

private:
    /// Throws when there is none.
    IPackageState& State() const;
    /// The bare name of the package's file, for messages.
    std::string PackageName() const;
    /// Builds the package as the user would. False when that failed.
    /// Starts the build of the package and goes on from its end: then hears whether it succeeded.
    void Make(std::function<void(bool succeeded)> then = {});
    /// The install after the build, or without one when the package cannot be built.
    void Install(const TStrings& before);

    Ref<IPackageState> FPackageState;
    bool FWasInstalled = false;
    /// The build is part of an install, which tells what it changed.
    bool FInstalling = false;
    TStrings FOldComponents;
};

}  // namespace pellam
