#pragma once

#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace tavrin {

class TProjectGroup;

/// What another area keeps of a group in the group's file, such as the build's groups of its projects: read from the
/// file when the group is, written into it when the group is saved, and asked for interfaces on the group's behalf.
struct IProjectGroupPart : virtual IInterface {
    /// Into the group's file in memory.
    virtual void Save() = 0;
};

/// Offered at start-up, through `Service<IProjectGroupParts>()`, by the area that keeps a part of every group.
struct IProjectGroupParts : virtual IInterface {
    virtual Ref<IProjectGroupPart> NewPart(TProjectGroup& group) = 0;
};

/// The document that lists projects in build order, with the dependencies between them. At most one is open; making
/// one closes the last. Each project is a document of its own, which leaves the list when it is freed.
///
/// GroupOpening.h makes groups, and MainProjectGroup leads to the open one.
class TProjectGroup : public TBaseProject, public IOpenProjectGroup, public IProjectOwner {
public:
    explicit TProjectGroup(TProjectOrigin origin) : TBaseProject(std::move(origin)) {}

    TProjectGroup& AsGroup() override { return *this; }
    TBaseProject& AsProject() override { return *this; }

    TProjects GetItems() const override;
    TBaseProject* FindItem(std::string_view fileName) const override;
    int GetProjectIndex(const TBaseProject* project) const override;
    void SetProjectIndex(int oldIndex, int newIndex) override;

    /// Appends the project unless it is there, and activates it.
    void AddTarget(TBaseProject& project) override;
    void RemoveTarget(TBaseProject& project) override;
    void RemoveNode(TBaseProject& project) override;
    /// Throws when the group's file could not tell the project, under that name, from its other contents. The only
    /// project of a group that has no file may have any name.
    void CheckOwnedProjectName(TBaseProject& project, std::string_view fileName) override;

    TProjects GetProjectDependencies(const TBaseProject* project) const override;
    TProjects GetValidProjectDependencies(const TBaseProject* project) const override;
    void SetProjectDependencies(const TBaseProject* project, const TProjects& dependencies) override;

    /// Nothing while the group is being opened.
    /// Made once its keeper has started, if it had not when the group was read. Null without a keeper.
    const Ref<IProjectGroupPart>& GetPart();
    /// Null until the group has been read.
    const Ref<IProjectGroupPart>& Part() const { return FPart; }

    bool CloseGroup() override;

    /// The group's file as saving would write it, put into the file in memory as a save does; nothing reaches the
    /// disk, and the group stays as modified as it was.
    std::string UnsavedFileText();
    /// Its projects, their order and their dependencies become those of the file, which holds the group as a save
    /// writes it, such as a copy kept for recovery: projects that it lacks are opened into the group, and those that
    /// it does not name leave it. The group keeps its own file name and is modified.
    void LoadProjectsFrom(std::string_view fileName);

    // TBaseProject
    bool GetIsProjectGroup() override { return true; }
    bool RequiresProjectGroup() override { return false; }
    void SetActive(bool) override {}
    bool FileInProject(std::string_view fileName) override;
    bool ContainsFileEntry(const TCustomFileEntry*) override { return false; }
    TDocModule* OpenModule(std::string_view, bool) override { return nullptr; }
    void AddProjectModule() override {}
    void RemoveProjectModule() override {}
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>&) override { return {}; }
    void DisplayProject() override;

    // IProjectOwner
    void OwnedProjectClosing(std::string_view sourceName) override;
    void RenameOwnedProject(std::string_view oldName, std::string_view targetName,
                            std::string_view sourceName) override;
    void RemoveOwnedProject(std::string_view fileName) override;

    // TBaseProject
    bool PromptForSave() override;
    /// Its projects first, and last the files that are in none.
    bool Save(bool changeName, bool forceSave) override;
    void SaveFile() override;
    std::string GetSaveFilter() override;
    std::string GetSaveFileDirectory() override;
    bool CanReloadFile() override { return false; }
    void Rename(const std::string& newFileName) override;

protected:
    void Initialize() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Finalize() override;
    /// Made beside the interface object, in CodeIProjectGroup.cpp.
    Ref<TCodeIDocModule> CreateModuleIntf() override;
    std::string GetDefaultProjectPersonality() override;
    /// Brings a group file of version 11 up to 12.1, with the group targets of today. One that has no version is taken
    /// as of today's without a change, and gets the version at its next save; another is read as it is.
    bool DoUpgradeProject(bool& backup) override;

private:
    struct TItem {
        TBaseProject* Project;
        /// All of them are in the group.
        TProjects Dependencies;
    };

    void Changed();
    TStrings ProjectFileNames() const;
    void CloseProjects();
    bool SaveProjects(bool forceSave);

    // In ProjectGroupFile.cpp
    void MSBInitializeProjectGroup();
    void InitializeProjectGroup();
    TBaseProject* OpenStoredProject(const std::string& fileName);
    void ProjectDropped(std::string_view message);
    void ActivateStoredProject(std::string_view olderChoice = {});
    void MSBSaveProjectGroup();
    void SaveProjectGroup();
    /// Notes the active project in the ".local" document, if it is one of the group's.
    void UpdateActiveProjectNode();
    void UpgradeProjectToMSBuild();

    std::vector<TItem> FItems;
    Ref<IProjectGroupPart> FPart;
    /// The project that would be active if the group were opened again.
    TWeak<TBaseProject> FStoredActiveProject;
};

/// Offers to save each open file that is in no project, as the group's saving ends. False when the user cancels.
bool SaveFilesInNoProject();

}  // namespace tavrin
