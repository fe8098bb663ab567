#pragma once

#include <functional>
#include <vector>

#include "tavrin/projects/groups/GroupEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

class TProjectGroup;

using TCustomProjects = std::vector<Ref<ICustomProject>>;

/// What the main group asks of the open group, whose document (`TProjectGroup`, ProjectGroup.h) tells the main group
/// of itself as it opens and closes.
struct IOpenProjectGroup : public virtual TObject {
    virtual TProjectGroup& AsGroup() = 0;
    virtual TBaseProject& AsProject() = 0;

    /// In build order.
    virtual TProjects GetItems() const = 0;
    virtual TBaseProject* FindItem(std::string_view fileName) const = 0;
    /// -1 for a project that is not in the group.
    virtual int GetProjectIndex(const TBaseProject* project) const = 0;
    /// Does nothing unless both are places in the group.
    virtual void SetProjectIndex(int oldIndex, int newIndex) = 0;
    /// Offers to save the project, then takes it out of the group and closes it.
    virtual void RemoveTarget(TBaseProject& project) = 0;
    /// Only takes it off the list.
    virtual void RemoveNode(TBaseProject& project) = 0;

    /// These may form a cycle.
    virtual TProjects GetProjectDependencies(const TBaseProject* project) const = 0;
    /// All others but those that depend on it directly.
    virtual TProjects GetValidProjectDependencies(const TBaseProject* project) const = 0;
    virtual void SetProjectDependencies(const TBaseProject* project, const TProjects& dependencies) = 0;

    /// Frees the group and its projects, unless a plug-in objects. Answers whether it did.
    virtual bool CloseGroup() = 0;
};

/// The open project group, the active project and the projects that are open outside the group. It answers whether or
/// not a group is open: without one, it lists no projects and commands to the group do nothing. Main thread only.
///
/// The group knows projects, not their nodes: the project manager follows it through the events below.
class TProjectGroupWrapper {
public:
    // The group

    TProjectGroup* GetProjectGroup() const;
    bool HasProjectGroup() const { return GetProjectGroup(); }
    std::string GetFileName() const;
    std::string GetModuleName() const;
    bool GetModified() const;
    bool GetIsUnnamed() const;
    /// False when the user cancels.
    bool Save(bool changeName, bool forceSave);
    /// Closes it and its projects unsaved, unless a plug-in objects. Answers whether it is gone.
    bool CloseProjectGroup();
    /// The document of a group has no text to show, and this says so.
    void ShowSource();

    /// What becomes of the next project that is opened or created. It stays until it is set again.
    TProjectCreateMode GetProjectCreateMode() const { return FCreateMode; }
    void SetProjectCreateMode(TProjectCreateMode mode) { FCreateMode = mode; }

    // Its projects

    /// In build order.
    TProjects GetItems() const;
    int GetItemCount() const { return static_cast<int>(GetItems().size()); }
    bool IsProjectInProjectGroup(std::string_view fileName) const;
    /// -1 for a project that is not in the group.
    int GetProjectIndex(const TBaseProject* project) const;
    void SetProjectIndex(int oldIndex, int newIndex);
    /// One place earlier, and one place later.
    void PromoteProject(const TBaseProject* project);
    void DemoteProject(const TBaseProject* project);
    /// Offers to save the project, then takes it out of the group and closes it.
    void RemoveTarget(std::string_view fileName);

    TCustomProjects GetProjectDependencies(const Ref<ICustomProject>& project) const;
    /// Those that it could depend on.
    TCustomProjects GetValidProjectDependencies(const Ref<ICustomProject>& project) const;
    void SetProjectDependencies(const Ref<ICustomProject>& project, const TCustomProjects& dependencies);

    // The projects outside it

    /// In the order of adding.
    TProjects GetUnboundProjects() const;
    /// Also makes it the active project.
    void AddUnboundProject(TBaseProject& project);
    void RemoveUnboundProject(TBaseProject& project);
    /// For a project that is being freed.
    void ProjectDestroyed(TBaseProject& project);
    /// Offers to save every open project that is not in the group. False when the user cancels.
    bool SaveUnboundProjects();
    /// Closes, unsaved, the open projects that are listed neither in the group nor beside it.
    void CloseUnboundProjects();

    // The active project

    TBaseProject* GetActiveProjectObject() const;
    Ref<ICustomProject> GetActiveProject() const;
    /// Null leaves none active.
    void ActivateProject(TBaseProject* project);
    void ActivateCustomProject(const Ref<ICustomProject>& project);
    /// The first of the group, else the first outside it, else none.
    void ActivateNextTarget();
    void ClearActiveProject();
    /// Makes another project the active one without telling anybody, until RestoreActiveProject.
    void SaveActiveProject(TBaseProject& newActive);
    void RestoreActiveProject();

    // Among the open projects, the one used last first

    Ref<ICustomProject> FindProject(std::string_view fileName) const;
    Ref<ICustomProject> FindProjectByTargetName(std::string_view targetName) const;
    Ref<ICustomProject> FindProjectByGUID(const TGuid& guid) const;
    /// By its file's name without directory and extension.
    Ref<ICustomProject> FindProjectByName(std::string_view name) const;
    /// One that lists the file.
    Ref<ICustomProject> FindProjectOfFile(std::string_view fileName) const;
    /// One of that personality, or one that is listed neither in the group nor beside it.
    Ref<ICustomProject> FindProjectForPersonality(std::string_view personality) const;

private:
    friend TProjectGroup;

    bool IsListed(const TBaseProject* project) const;
    static Ref<ICustomProject> FindOpenProject(const std::function<bool(TBaseProject&)>& matches);

    TWeak<IOpenProjectGroup> FGroup;
    TWeak<TBaseProject> FActiveProject, FSavedActiveProject;
    TProjects FUnbound;
    TProjectCreateMode FCreateMode = TProjectCreateMode::CreateNewGroup;
};

TProjectGroupWrapper& MainProjectGroup();

/// The open projects that have finished loading, the one used last first.
TProjects OpenProjects();

}  // namespace tavrin
