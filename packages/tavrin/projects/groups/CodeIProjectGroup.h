#pragma once

#include <functional>

#include "tavrin/projects/project/ProjectModule.h"

namespace tavrin {

/// New Items with only the projects, for the commands that add a new project to the group. The repository, which
/// has the dialog, offers it at start-up.
struct INewProjectItems : virtual IInterface {
    virtual void ShowNewProjectItems() = 0;
};

/// Shows New Items with only the projects; does nothing while the repository does not offer it.
void ShowNewProjectItems();

class TProjectGroup;

/// The interface object of the project group.
class TCodeIProjectGroup : public TCustomCodeIProject,
                           public virtual IOTAProjectGroup,
                           public virtual IOTAProjectGroupProjectDependencies,
                           public virtual IProjectCheckinFiles {
public:
    explicit TCodeIProjectGroup(TProjectGroup* group);

    bool QueryDelegates(TInterfaceQuery& query) override;
    void Show() override {}

    // IOTAProjectGroup
    void AddNewProject() override;
    void AddExistingProject() override;
    void RemoveProject(Ref<IOTAProject> project) override;
    Ref<IOTAProject> GetActiveProject() override;
    void SetActiveProject(Ref<IOTAProject> project) override;
    int GetProjectCount() override;
    Ref<IOTAProject> GetProject(int index) override;

    TOTAProjects GetProjectDependencies(Ref<IOTAProject> project) override;
    TOTAProjects GetValidProjectDependencies(Ref<IOTAProject> project) override;
    void SetProjectDependencies(Ref<IOTAProject> project, const TOTAProjects& dependencies) override;

    std::string GetCheckinList() override;
    std::string GetAdditionalCheckinFiles(std::string_view fileName) override { return std::string(fileName); }

private:
    /// Null once the group is gone.
    TProjectGroup* Group() const;
    /// Once projects may change, has the next project join the group and goes on with `add`.
    void AddProjectThen(std::function<void()> add);

    static constexpr bool WaitsToAdd = false;
};

}  // namespace tavrin
